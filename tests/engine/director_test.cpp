#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

#include "scene_fixture.h"

using namespace eng;
using scenetest::SceneTest;

namespace {

// A layer that writes down what reaches it, and can replace its own scene
// from any of its callbacks.
class Journal : public Layer {
public:
    static Journal* create(std::vector<std::string>* out) {
        auto* j = new Journal();
        j->init();
        j->out = out;
        j->setTouchMode(TouchMode::OneByOne);
        j->setTouchEnabled(true);
        j->setKeypadEnabled(true);
        j->autorelease();
        return j;
    }
    const char* className() const override { return "Journal"; }
    ~Journal() override {
        if (dead) *dead = true;
    }

    std::vector<std::string>* out = nullptr;
    bool* dead = nullptr;
    Scene* replaceWith = nullptr;  // replaced from the next callback
    int afterReplace = 0;

    void note(const std::string& what) {
        out->push_back(what);
        if (!replaceWith) return;
        Director::getInstance()->replaceScene(replaceWith);
        replaceWith = nullptr;
        // The old scene is still whole while this callback runs.
        afterReplace = int(getParent()->getChildrenCount()) + (isRunning() ? 1 : 0);
    }
    bool ccTouchBegan(Touch*, Event*) override {
        note("touch");
        return true;
    }
    void keyBackClicked() override { note("back"); }
    void update(float) override { note("timer"); }
    void act() { note("action"); }
};

void queueTouch(float x, float y) {
    int id = 1;
    GLView::sharedOpenGLView()->handleTouchesBegin(1, &id, &x, &y);
}

// One journal for a frame: the renderer notes each draw in it, and a Journal
// node added to SCENE, updated every frame, notes its callbacks.
struct JournalledScene {
    std::vector<std::string> journal;
    scenetest::RecordingRenderer renderer;
    Journal* node = nullptr;

    explicit JournalledScene(Scene* scene) {
        renderer.journal = &journal;
        Director::getInstance()->setRenderer(&renderer);
        // The journal shows where a frame draws, so every frame draws here,
        // whether it shows something new or not (still_frame_test.cpp).
        Director::getInstance()->setSkipStillFrames(false);
        node = Journal::create(&journal);
        scene->addChild(node);
        node->scheduleUpdate();
    }
};

std::vector<nlohmann::json> sceneEvents() {
    std::vector<nlohmann::json> out;
    for (const auto& e : events::all())
        if (e["kind"] == "scene") out.push_back(e);
    return out;
}

}  // namespace

TEST_F(SceneTest, AFrameDeliversInputThenActionsThenTimersThenDraws) {
    JournalledScene journalled(scene);
    std::vector<std::string>& journal = journalled.journal;
    Journal* j = journalled.node;
    j->runAction(CallFunc::create(j, &Journal::act));
    queueTouch(100, 100);
    GLView::sharedOpenGLView()->handleBackKey();
    EXPECT_TRUE(journal.empty());  // queued, not delivered yet
    frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"touch", "back", "action", "timer", "draw"}));
    dir()->setRenderer(nullptr);
}

TEST_F(SceneTest, AScenePutInPlaceFromAnyOfItsCallbacksLeavesTheCallerWhole) {
    struct Trigger {
        const char* name;
        std::function<void(Journal*)> arm;  // makes the callback come in the next frame
    };
    const Trigger triggers[] = {
        {"timer", [](Journal* j) { j->scheduleUpdate(); }},
        {"touch", [](Journal*) { queueTouch(500, 400); }},
        {"back key", [](Journal*) { GLView::sharedOpenGLView()->handleBackKey(); }},
        {"action", [](Journal* j) { j->runAction(CallFunc::create(j, &Journal::act)); }},
    };
    for (const auto& trigger : triggers) {
        std::vector<std::string> journal;
        bool oldDead = false, newDead = false;
        Scene* old = Scene::create();
        Journal* oldLayer = Journal::create(&journal);
        oldLayer->dead = &oldDead;
        old->addChild(oldLayer);
        dir()->replaceScene(old);
        frame();
        ASSERT_EQ(dir()->getRunningScene(), old) << trigger.name;

        Scene* next = Scene::create();
        next->addChild(Node::create());  // a child without a class name comes first
        Journal* newLayer = Journal::create(&journal);
        newLayer->dead = &newDead;
        next->addChild(newLayer);
        oldLayer->replaceWith = next;
        trigger.arm(oldLayer);
        size_t scenesBefore = sceneEvents().size();
        frame();  // the callback replaces the scene; the swap comes after it

        EXPECT_TRUE(oldDead) << trigger.name;
        EXPECT_FALSE(newDead) << trigger.name;
        EXPECT_EQ(dir()->getRunningScene(), next) << trigger.name;
        EXPECT_TRUE(newLayer->isRunning()) << trigger.name;
        // Only the old layer saw its trigger; the new one has had nothing yet.
        EXPECT_EQ(journal.size(), 1u) << trigger.name;
        auto scenes = sceneEvents();
        ASSERT_EQ(scenes.size(), scenesBefore + 1) << trigger.name;
        EXPECT_EQ(scenes.back()["class"], "Journal") << trigger.name;
        EXPECT_NEAR(scenes.back()["t"].get<double>(), dir()->getTotalTime(), 1e-9) << trigger.name;
        newLayer->dead = nullptr;  // it dies in the next round, after newDead is gone
    }
}

TEST_F(SceneTest, OnlyTheLastSceneAskedForRuns) {
    bool firstDead = false;
    Scene* first = scenetest::createWatched<Scene>(&firstDead);
    Scene* second = Scene::create();
    dir()->replaceScene(first);
    dir()->replaceScene(second);
    EXPECT_EQ(dir()->getNextScene(), second);
    EXPECT_EQ(dir()->getRunningScene(), scene);  // nothing swaps before the frame
    frame();
    EXPECT_TRUE(firstDead);
    EXPECT_EQ(dir()->getRunningScene(), second);
    // Asking for the scene that already runs changes nothing.
    dir()->replaceScene(second);
    EXPECT_EQ(dir()->getNextScene(), nullptr);
    frame();
    EXPECT_EQ(dir()->getRunningScene(), second);
    EXPECT_TRUE(second->isRunning());
}

TEST_F(SceneTest, StoppedAnimationLetsTimePassButRunsNothing) {
    JournalledScene journalled(scene);
    std::vector<std::string>& journal = journalled.journal;
    Node* mover = Node::create();
    scene->addChild(mover);
    mover->runAction(MoveBy::create(1, {60, 0}));
    frame();
    journal.clear();
    float x = mover->getPositionX();
    unsigned long frames = dir()->getTotalFrames();
    double t = dir()->getTotalTime();

    dir()->stopAnimation();
    bool unkeptDead = false;
    scenetest::createWatched<Node>(&unkeptDead);
    frame(30);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(mover->getPositionX(), x);
    EXPECT_EQ(dir()->getTotalFrames(), frames);
    EXPECT_NEAR(dir()->getTotalTime(), t + 0.5, 1e-4);
    EXPECT_NEAR(events::time(), dir()->getTotalTime(), 1e-9);
    EXPECT_TRUE(unkeptDead);  // the pool still drains

    dir()->startAnimation();
    frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"timer", "draw"}));
    EXPECT_GT(mover->getPositionX(), x);
    dir()->setRenderer(nullptr);
}

TEST_F(SceneTest, ResetDropsTheSceneAndEverythingItRan) {
    std::vector<std::string> journal;
    bool dead = false;
    Journal* j = Journal::create(&journal);
    j->dead = &dead;
    scene->addChild(j);
    j->scheduleUpdate();
    j->runAction(MoveBy::create(5, {1, 1}));
    frame(3);
    ASSERT_TRUE(dir()->getTouchDispatcher().isRegistered(j));
    ASSERT_EQ(journal.size(), 3u);

    dir()->reset();
    EXPECT_TRUE(dead);
    EXPECT_EQ(dir()->getRunningScene(), nullptr);
    EXPECT_EQ(dir()->getScheduler().timerCount(), 0u);
    EXPECT_EQ(dir()->getActionManager().count(), 0u);
    EXPECT_EQ(dir()->getTotalFrames(), 0u);
    EXPECT_EQ(dir()->getTotalTime(), 0.0);
    EXPECT_EQ(dir()->getOpenGLView(), nullptr);
    EXPECT_TRUE(dir()->isAnimating());
    EXPECT_FALSE(dir()->getTouchDispatcher().isRegistered(j));
}

TEST_F(SceneTest, TheClockCountsFramesOfTheIntervalExactly) {
    double start = dir()->getTotalTime();
    frame(600);
    EXPECT_DOUBLE_EQ(dir()->getTotalTime() - start, 10.0);
    dir()->mainLoop(0.25f);  // a frame of another length counts as it is
    EXPECT_DOUBLE_EQ(dir()->getTotalTime() - start, 10.25);
    dir()->setAnimationInterval(1.0 / 30);
    frame(30);  // 1/60 s frames are no longer whole intervals
    dir()->mainLoop(1.0f / 30);
    EXPECT_NEAR(dir()->getTotalTime() - start, 10.25 + 0.5 + 1.0 / 30, 1e-6);
    EXPECT_EQ(events::time(), dir()->getTotalTime());
}

TEST_F(SceneTest, LayersTakeInputOnlyWhileShowingAndSwitchedOn) {
    std::vector<std::string> journal;
    Journal* j = Journal::create(&journal);
    j->retain();  // kept across the frames it spends outside the scene
    TouchDispatcher& touches = dir()->getTouchDispatcher();
    auto tapAndBack = [&](int id) {
        queueTouch(100, 100 + id);
        GLView::sharedOpenGLView()->handleBackKey();
        int ids[1] = {1};
        float x = 100, y = float(100 + id);
        GLView::sharedOpenGLView()->handleTouchesEnd(1, ids, &x, &y);
        frame();
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        bool registered;
        std::vector<std::string> heard;
    };
    const Step steps[] = {
        {"not in the scene", [] {}, false, {}},
        {"in the scene", [&] { scene->addChild(j); }, true, {"touch", "back"}},
        {"touch off", [&] { j->setTouchEnabled(false); }, false, {"back"}},
        {"touch on again", [&] { j->setTouchEnabled(true); }, true, {"touch", "back"}},
        {"keys off", [&] { j->setKeypadEnabled(false); }, true, {"touch"}},
        {"all at once: the one-by-one handler is not called", [&] { j->setTouchMode(TouchMode::AllAtOnce); }, true, {}},
        {"one by one again, new priority", [&] { j->setTouchMode(TouchMode::OneByOne); j->setTouchPriority(-5); }, true, {"touch"}},
        {"out of the scene", [&] { j->removeFromParent(); }, false, {}},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(touches.isRegistered(j), step.registered) << step.name;
        journal.clear();
        tapAndBack(1);
        EXPECT_EQ(journal, step.heard) << step.name;
    }
    j->release();
}

TEST_F(SceneTest, TheRenderersOwnWorkHasSomeTimeEvenAfterALongFrame) {
    // A renderer with work of its own (the software one's scaled copies) is
    // handed the time a frame leaves, and a quarter of the usual frame even
    // after one so long that nothing else gets any time: such a frame is
    // long for want of what that work makes.
    struct Busy : scenetest::RecordingRenderer {
        std::vector<double> given;
        bool slow = false;
        void beginFrame() override {
            RecordingRenderer::beginFrame();
            if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(6));
        }
        bool hasSpareWork() const override { return true; }
        double prepareSome(double ms) override {
            given.push_back(ms);
            return 0;
        }
    } busy;
    dir()->setRenderer(&busy);
    dir()->setSkipStillFrames(false);  // every frame drawn
    frame(40);
    ASSERT_EQ(busy.given.size(), 40u);
    for (double ms : busy.given) {
        EXPECT_GT(ms, 0);
        EXPECT_LE(ms, Director::kMostPrepareMs);
    }
    busy.given.clear();
    busy.slow = true;
    frame();
    ASSERT_EQ(busy.given.size(), 1u);  // with no room of its own it would not be called at all
    EXPECT_GT(busy.given[0], 0);
    EXPECT_LE(busy.given[0], Director::kMostPrepareMs);
    dir()->setRenderer(nullptr);
}
