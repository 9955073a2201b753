// A running empty scene on a 1024 x 768 surface, for input tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace inputtest {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::resetEngineForTests();
        auto* view = eng::GLView::sharedOpenGLView();
        view->setFrameSize(1024, 768);
        dir()->setOpenGLView(view);
        scene = eng::Scene::create();
        dir()->runWithScene(scene);
        frame();
    }
    void TearDown() override { eng::resetEngineForTests(); }

    static eng::Director* dir() { return eng::Director::getInstance(); }
    static void frame() { dir()->mainLoop(1.0f / 60); }
    // Engine point to surface pixel on the 1024 x 768 surface (y flips).
    static eng::Vec2 view(float x, float y) { return {x, 768 - y}; }
    static void touch(eng::TouchDispatcher::Phase ph, int id, float x, float y) {
        dir()->getTouchDispatcher().dispatch(ph, id, view(x, y));
    }
    static void down(int id, float x, float y) { touch(eng::TouchDispatcher::Phase::Began, id, x, y); }
    static void move(int id, float x, float y) { touch(eng::TouchDispatcher::Phase::Moved, id, x, y); }
    static void up(int id, float x, float y) { touch(eng::TouchDispatcher::Phase::Ended, id, x, y); }
    static void cancel(int id, float x, float y) { touch(eng::TouchDispatcher::Phase::Cancelled, id, x, y); }

    // A touch-enabled layer added to the scene that counts the touch begins it
    // receives: what a handler further down sees.
    struct CountingLayer : eng::Layer {
        int seen = 0;
        void ccTouchesBegan(const eng::TouchSet&, eng::Event*) override { ++seen; }
    };
    CountingLayer* addCountingLayer() {
        auto* layer = new CountingLayer();
        layer->init();
        layer->autorelease();
        layer->setTouchEnabled(true);
        scene->addChild(layer);
        return layer;
    }

    eng::Scene* scene = nullptr;
};

}  // namespace inputtest
