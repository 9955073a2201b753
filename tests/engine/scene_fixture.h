// A running empty scene on a 1024 x 768 surface, and a renderer that keeps
// what it is asked to draw, for the scene-graph tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace scenetest {

// Remembers every batch of triangles of the frame.
class RecordingRenderer : public eng::Renderer {
public:
    struct Batch {
        eng::Texture2D* texture;
        std::vector<eng::Vertex> vertices;
        int indexCount;
        eng::BlendMode blend;
    };
    std::vector<Batch> batches;
    int frames = 0;
    std::vector<std::string>* journal = nullptr;  // "draw" is added at each frame's start

    void beginFrame() override {
        batches.clear();
        ++frames;
        if (journal) journal->push_back("draw");
    }
    void endFrame() override {}
    void drawTriangles(eng::Texture2D* texture, const eng::Vertex* v, int vertexCount, const uint16_t*,
                       int indexCount, eng::BlendMode blend) override {
        batches.push_back({texture, std::vector<eng::Vertex>(v, v + vertexCount), indexCount, blend});
    }
    void pushClip(const eng::Rect&) override {}
    void popClip() override {}
    void setTarget(eng::RenderTexture*) override {}
    bool readPixels(int&, int&, std::vector<uint8_t>&) override { return false; }
    void invalidateTextures() override {}
    long trianglesThisFrame() const override {
        long n = 0;
        for (auto& b : batches) n += b.indexCount / 3;
        return n;
    }
};

// A node that tells when it dies.
template <class Base>
class Watched : public Base {
public:
    bool* dead = nullptr;
    ~Watched() override {
        if (dead) *dead = true;
    }
};

template <class T>
T* createWatched(bool* dead) {
    auto* n = new Watched<T>();
    n->init();
    n->dead = dead;
    n->autorelease();
    return n;
}

// A picture of w x h pixels of one colour, named name.
inline eng::Texture2D* makeTexture(int w, int h, const std::string& name) {
    eng::Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(size_t(w) * h * 4, 255);
    return eng::Texture2D::createWithImage(img, name);
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::resetEngineForTests();
        auto* view = eng::GLView::sharedOpenGLView();
        view->reset();
        view->setFrameSize(1024, 768);
        dir()->setOpenGLView(view);
        scene = eng::Scene::create();
        dir()->runWithScene(scene);
        frame();
        frameNo = 0;
    }
    void TearDown() override { eng::resetEngineForTests(); }

    static eng::Director* dir() { return eng::Director::getInstance(); }
    // Runs n frames of exactly 1/60 s; frameNo counts them from the set-up.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ++frameNo;
            dir()->mainLoop(1.0f / 60);
        }
    }

    eng::Scene* scene = nullptr;
    int frameNo = 0;
};

}  // namespace scenetest
