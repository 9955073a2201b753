// A booted game with a bare scene of our own, to hold the shared overlays
// whichever activity is built, plus small readers of the event record.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>
#include <string>

#include "GameGlobals.h"
#include "HeadlessHost.h"
#include "test_boot.h"
#include "LoadingScreen.h"
#include "engine/engine.h"

namespace overlay_test {

// A layer of the bare scene that counts the touches left over for it.
class TouchCounter : public eng::Layer {
public:
    static TouchCounter* create() { return eng::createAndInit<TouchCounter>(); }
    bool init() override {
        if (!eng::Layer::init()) return false;
        setTouchEnabled(true);
        return true;
    }
    void ccTouchesBegan(const eng::TouchSet&, eng::Event*) override { ++began; }
    void ccTouchesEnded(const eng::TouchSet&, eng::Event*) override { ++ended; }
    int began = 0, ended = 0;
};

// The middle of a node's bounding box, in engine coordinates.
inline eng::Vec2 worldCentre(const eng::Node* node) {
    const eng::Rect box = node->getBoundingBox();
    const eng::Vec2 mid{box.getMidX(), box.getMidY()};
    return node->getParent() ? node->getParent()->convertToWorldSpace(mid) : mid;
}

// A PNG file read back (empty when it is missing or broken).
inline eng::Image readPng(const std::string& path) { return eng::loadPngFile(path); }

// `layer` drawn into a w x h picture with `hidden` left out (each put back after).
inline eng::Image drawWithout(eng::Node* layer, const std::vector<eng::Node*>& hidden, int w, int h) {
    std::vector<bool> was;
    for (eng::Node* n : hidden) was.push_back(n->isVisible()), n->setVisible(false);
    eng::RenderTexture* rt = eng::RenderTexture::create(w, h);
    rt->begin();
    layer->visit();
    rt->end();
    for (size_t i = 0; i < hidden.size(); ++i) hidden[i]->setVisible(was[i]);
    return rt->newImage();
}

class BareScene : public ::testing::Test {
protected:
    host::HeadlessHost h;
    unsigned long clockStart_ = 0;

    void boot(int width = 1024, int height = 768, bool draw = false) { bootForTest(h, width, height, draw); }

    // Replaces the running scene by a new bare scene with a touch-counting
    // layer and runs one frame; the overlays go onto that layer.
    TouchCounter* bareScene() {
        eng::Scene* scene = eng::Scene::create();
        TouchCounter* layer = TouchCounter::create();
        scene->addChild(layer);
        eng::Director::getInstance()->replaceScene(scene);
        h.frames(1);
        return layer;
    }

    // Opens activity T as its scene() builds it, runs the frame that swaps it
    // in (the scene clock starts there) and, unless told otherwise, lifts its
    // curtain. The new layer, or null (a failed expectation) when it is not there.
    template <class T>
    T* openActivity(bool liftCurtain = true) {
        eng::Director::getInstance()->replaceScene(T::scene());
        h.frames(1);
        startClock();
        T* layer = dynamic_cast<T*>(h.scene()->getChildren().at(0));
        EXPECT_NE(layer, nullptr);
        auto* curtain = dynamic_cast<LoadingScreen*>(h.findByClass("LoadingScreen"));
        EXPECT_NE(curtain, nullptr);
        if (liftCurtain && curtain) tapAt(worldCentre(curtain->closeItem()));
        return layer;
    }
    // The scene clock: until(t) runs frames until t seconds after it started
    // (the frame that started it counts as 0).
    void startClock() { clockStart_ = eng::Director::getInstance()->getTotalFrames(); }
    void until(double t) {
        const long target = long(std::lround(t * 60));
        const long done = long(eng::Director::getInstance()->getTotalFrames() - clockStart_);
        if (target > done) h.frames(int(target - done));
    }
    void tapAt(eng::Vec2 p) { h.tap(p.x, p.y); }

    // Builds an overlay of type T on a fresh bare scene and runs one frame.
    template <class T>
    T* hosted(int z = 0) {
        TouchCounter* layer = bareScene();
        T* overlay = T::create();
        layer->addChild(overlay, z);
        h.frames(1);
        return overlay;
    }
};

// The wish back to its launch value (a cap-1 wish, every entry 0), the rest
// of the globals (the screen profile above all) left as they are.
inline void clearWishState() {
    check_which_item = 1, Think_Item = 1, Think_Dress = 11;
    for (int* a : {food, toy}) std::fill(a, a + 20, 0);
    for (int* a : {bath, camera}) std::fill(a, a + 10, 0);
    std::fill(dressup, dressup + 100, 0);
}

// Events of a kind since launch, filtered by one field.
inline int countEvents(const std::string& kind, const std::string& field, const std::string& value) {
    int n = 0;
    for (const auto& e : eng::events::all())
        if (e.value("kind", "") == kind && e.contains(field) && e[field].is_string() &&
            e[field].get<std::string>() == value)
            ++n;
    return n;
}
inline int effectsPlayed(const std::string& file) {
    int n = 0;
    for (const auto& e : eng::events::all())
        if (e.value("kind", "") == "sound" && e.value("op", "") == "playEffect" && e.value("file", "") == file) ++n;
    return n;
}
inline int soundOps(const std::string& op) { return countEvents("sound", "op", op); }
inline int hostCalls(const std::string& call) { return countEvents("host", "call", call); }
inline int logLines(const std::string& text) { return countEvents("log", "text", text); }
// The index in the event record of the last sound operation named (of the
// file, when given); -1 when there is none.
inline long lastSoundEvent(const std::string& op, const std::string& file = "") {
    const auto& all = eng::events::all();
    for (long i = long(all.size()) - 1; i >= 0; --i)
        if (all[i].value("kind", "") == "sound" && all[i].value("op", "") == op &&
            (file.empty() || all[i].value("file", "") == file))
            return i;
    return -1;
}

// First node below `root` (depth first) that is a Sprite, menu item or particle
// system showing `picture`, or null.
inline eng::Node* findPicture(eng::Node* root, const std::string& picture) {
    if (!root) return nullptr;
    if (auto* s = dynamic_cast<eng::Sprite*>(root); s && s->getPictureName() == picture) return root;
    if (auto* p = dynamic_cast<eng::ParticleSystem*>(root); p && p->getFile() == picture) return root;
    for (eng::Node* c : root->getChildren())
        if (eng::Node* f = findPicture(c, picture)) return f;
    return nullptr;
}
inline int countPicture(eng::Node* root, const std::string& picture) {
    if (!root) return 0;
    int n = 0;
    if (auto* s = dynamic_cast<eng::Sprite*>(root); s && s->getPictureName() == picture) ++n;
    if (auto* p = dynamic_cast<eng::ParticleSystem*>(root); p && p->getFile() == picture) ++n;
    for (eng::Node* c : root->getChildren()) n += countPicture(c, picture);
    return n;
}

// One frame of the running scene drawn through a renderer that keeps every
// batch, and what it tells of the sprites shown at opacity 0.
struct InvisibleDraws {
    std::vector<eng::Sprite*> transparent;  // shown (every parent visible), picture set, opacity 0
    int submitted = 0;      // batches drawing one of those sprites (its picture, corners and alpha)
    int clearBatches = 0;   // batches whose every vertex has alpha 0
    long triangles = 0;     // triangles of the frame
};

inline void collectTransparent(eng::Node* node, std::vector<eng::Sprite*>& out) {
    if (!node || !node->isVisible()) return;
    if (auto* s = dynamic_cast<eng::Sprite*>(node); s && s->getTexture() && s->getOpacity() == 0) out.push_back(s);
    for (eng::Node* c : node->getChildren()) collectTransparent(c, out);
}

inline InvisibleDraws drawAndCheckInvisible() {
    struct Recorder : eng::Renderer {
        struct Batch {
            eng::Texture2D* texture;
            std::vector<eng::Vertex> vertices;
        };
        std::vector<Batch> batches;
        long triangles = 0;
        void beginFrame() override { batches.clear(), triangles = 0; }
        void endFrame() override {}
        void drawTriangles(eng::Texture2D* t, const eng::Vertex* v, int n, const uint16_t*, int indexCount,
                           eng::BlendMode) override {
            batches.push_back({t, std::vector<eng::Vertex>(v, v + n)});
            triangles += indexCount / 3;
        }
        void pushClip(const eng::Rect&) override {}
        void popClip() override {}
        void setTarget(eng::RenderTexture*) override {}
        bool readPixels(int&, int&, std::vector<uint8_t>&) override { return false; }
        void invalidateTextures() override {}
        long trianglesThisFrame() const override { return triangles; }
    } recorder;
    eng::Director* director = eng::Director::getInstance();
    eng::Renderer* before = director->getRenderer();
    director->setRenderer(&recorder);
    director->drawScene();
    director->setRenderer(before);

    InvisibleDraws out;
    out.triangles = recorder.triangles;
    collectTransparent(director->getRunningScene(), out.transparent);
    auto near = [](const eng::Vertex& v, eng::Vec2 p) { return std::abs(v.x - p.x) < 0.01f && std::abs(v.y - p.y) < 0.01f; };
    for (const auto& b : recorder.batches) {
        if (std::all_of(b.vertices.begin(), b.vertices.end(), [](const eng::Vertex& v) { return v.a == 0; }))
            ++out.clearBatches;
        for (eng::Sprite* s : out.transparent) {
            const eng::Size size = s->getContentSize();
            const eng::Vec2 bottomLeft = s->convertToWorldSpace({0, 0});
            const eng::Vec2 topRight = s->convertToWorldSpace({size.width, size.height});
            // Another sprite may show the same picture in the same place (a
            // tool and its stand-in): the alpha tells them apart.
            if (b.texture == s->getTexture() && b.vertices.size() == 4 && b.vertices[0].a == s->getOpacity() &&
                near(b.vertices[0], bottomLeft) && near(b.vertices[3], topRight))
                ++out.submitted;
        }
    }
    return out;
}

}  // namespace overlay_test
