// Who sees a touch, in which order, and who takes it away from whom.
#include <algorithm>

#include "input_fixture.h"

using namespace eng;
using inputtest::InputTest;

namespace {

std::vector<std::string> journal;

// A layer that writes down every touch it sees. Targeted or standard.
class Probe : public Layer {
public:
    static Probe* make(const std::string& name, bool targeted, int priority, bool swallows, bool claims) {
        auto* p = new Probe();
        p->init();
        p->autorelease();
        p->name = name;
        p->claims = claims;
        p->setTouchMode(targeted ? TouchMode::OneByOne : TouchMode::AllAtOnce);
        p->setTouchPriority(priority);
        p->setSwallowsTouches(swallows);
        p->setTouchEnabled(true);
        return p;
    }
    bool ccTouchBegan(Touch*, Event*) override { note("began"); return claims; }
    void ccTouchMoved(Touch*, Event*) override { note("moved"); }
    void ccTouchEnded(Touch*, Event*) override { note("ended"); }
    void ccTouchCancelled(Touch*, Event*) override { note("cancelled"); }
    void ccTouchesBegan(const TouchSet& t, Event*) override { note("began", t.size()); }
    void ccTouchesMoved(const TouchSet& t, Event*) override { note("moved", t.size()); }
    void ccTouchesEnded(const TouchSet& t, Event*) override { note("ended", t.size()); }
    void ccTouchesCancelled(const TouchSet& t, Event*) override { note("cancelled", t.size()); }

    std::string name;
    bool claims = true;

private:
    void note(const char* what, size_t n = 1) {
        journal.push_back(name + ":" + what + (n == 1 ? "" : "x" + std::to_string(n)));
    }
};

class TouchDispatchTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        journal.clear();
    }
};

}  // namespace

TEST_F(TouchDispatchTest, TargetedByPriorityThenStandardLaterRegisteredFirst) {
    scene->addChild(Probe::make("std0", false, 0, false, false));
    scene->addChild(Probe::make("t0", true, 0, false, true));
    scene->addChild(Probe::make("tMenu", true, kMenuHandlerPriority, false, true));
    scene->addChild(Probe::make("t0late", true, 0, false, true));
    scene->addChild(Probe::make("std0late", false, 0, false, false));
    down(1, 10, 10);
    EXPECT_EQ(journal, (std::vector<std::string>{"tMenu:began", "t0late:began", "t0:began", "std0late:began",
                                                  "std0:began"}));
}

TEST_F(TouchDispatchTest, ChildBeforeParentAmongEqualPriorities) {
    auto* parent = Probe::make("parent", true, 0, false, true);
    parent->addChild(Probe::make("child", true, 0, false, true));
    scene->addChild(parent);
    down(1, 10, 10);
    EXPECT_EQ(journal, (std::vector<std::string>{"child:began", "parent:began"}));
}

TEST_F(TouchDispatchTest, OnlyClaimersGetMovesAndEnds) {
    scene->addChild(Probe::make("declines", true, 0, false, false));
    scene->addChild(Probe::make("claims", true, 1, false, true));
    down(1, 10, 10);
    move(1, 20, 10);
    up(1, 20, 10);
    EXPECT_EQ(journal, (std::vector<std::string>{"declines:began", "claims:began", "claims:moved", "claims:ended"}));
}

TEST_F(TouchDispatchTest, SwallowingClaimTakesTheTouchFromLaterHandlers) {
    scene->addChild(Probe::make("later", true, 5, false, true));
    scene->addChild(Probe::make("std", false, 0, false, false));
    scene->addChild(Probe::make("swallower", true, -10, true, true));
    down(1, 10, 10);
    move(1, 11, 10);
    cancel(1, 11, 10);
    EXPECT_EQ(journal, (std::vector<std::string>{"swallower:began", "swallower:moved", "swallower:cancelled"}));
}

TEST_F(TouchDispatchTest, SwallowerThatDeclinesLetsTheTouchThrough) {
    scene->addChild(Probe::make("std", false, 0, false, false));
    scene->addChild(Probe::make("swallower", true, -10, true, false));
    down(1, 10, 10);
    EXPECT_EQ(journal, (std::vector<std::string>{"swallower:began", "std:began"}));
}

TEST_F(TouchDispatchTest, StandardLayerSwitchedOffAndOnMidTouchGetsTheRest) {
    auto* layer = Probe::make("layer", false, 0, false, false);
    scene->addChild(layer);
    down(1, 10, 10);
    layer->setTouchEnabled(false);
    move(1, 12, 10);  // not registered: sees nothing
    layer->setTouchEnabled(true);
    move(1, 14, 10);
    up(1, 14, 10);
    EXPECT_EQ(journal, (std::vector<std::string>{"layer:began", "layer:moved", "layer:ended"}));
}

TEST_F(TouchDispatchTest, LayerRegistersOnlyWhileInTheRunningScene) {
    auto* layer = Probe::make("layer", false, 0, false, false);
    layer->retain();
    down(1, 1, 1);
    scene->addChild(layer);
    move(1, 2, 2);
    layer->removeFromParent();
    up(1, 2, 2);
    EXPECT_EQ(journal, (std::vector<std::string>{"layer:moved"}));
    layer->release();
}

TEST_F(TouchDispatchTest, EventsForAFingerNeverSeenDownAreIgnored) {
    scene->addChild(Probe::make("layer", false, 0, false, false));
    move(7, 1, 1);
    up(7, 1, 1);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(dir()->getTouchDispatcher().activeTouchCount(), 0u);
}

// No more fingers are down at once than a screen reports, whether they come
// one by one or a thousand in one report of the view; the rest are ignored
// (with their moves and ends) and logged once.
TEST_F(TouchDispatchTest, AtMostTenFingersAreDownAtOnce) {
    struct Case {
        const char* what;
        void (*press)(int count);
    } cases[] = {
        {"one by one", [](int count) { for (int id = 0; id < count; ++id) down(id, 5, 5); }},
        {"in one report of the view",
         [](int count) {
             std::vector<int> ids(static_cast<size_t>(count));
             std::vector<float> xs(static_cast<size_t>(count), 5), ys(static_cast<size_t>(count), 5);
             for (int id = 0; id < count; ++id) ids[size_t(id)] = id;
             GLView::sharedOpenGLView()->handleTouchesBegin(count, ids.data(), xs.data(), ys.data());
             dir()->getTouchDispatcher().flushQueue();
         }},
    };
    for (const Case& c : cases) {
        events::clear();
        journal.clear();
        Probe* layer = Probe::make("layer", true, 0, false, true);
        scene->addChild(layer);
        TouchDispatcher& d = dir()->getTouchDispatcher();
        c.press(1000);
        EXPECT_EQ(d.activeTouchCount(), kMaxFingers) << c.what;
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "layer:began"), long(kMaxFingers)) << c.what;
        int logged = 0;
        for (const auto& e : events::all())
            logged += e.value("kind", "") == "log" && e.value("text", "").find("more than 10 fingers") != std::string::npos;
        EXPECT_EQ(logged, 1) << c.what;

        journal.clear();
        up(500, 5, 5);  // an ignored finger: nothing to end
        EXPECT_TRUE(journal.empty()) << c.what;
        up(3, 5, 5);  // one lifted: room for one more
        down(2000, 5, 5);
        EXPECT_EQ(journal, (std::vector<std::string>{"layer:ended", "layer:began"})) << c.what;
        EXPECT_EQ(d.activeTouchCount(), kMaxFingers) << c.what;
        for (int id : {0, 1, 2, 4, 5, 6, 7, 8, 9, 2000}) up(id, 5, 5);
        EXPECT_EQ(d.activeTouchCount(), 0u) << c.what;
        layer->removeFromParent();
    }
}

TEST_F(TouchDispatchTest, HandlerRemovingItselfDuringDispatchIsSafe) {
    // A layer that leaves the scene from inside its own began (a scene switch does this).
    struct Leaver : Layer {
        bool ccTouchBegan(Touch*, Event*) override {
            journal.push_back("leaver");
            removeFromParent();
            return true;
        }
    };
    auto* leaver = new Leaver();
    leaver->init();
    leaver->autorelease();
    leaver->setTouchMode(TouchMode::OneByOne);
    leaver->setTouchEnabled(true);
    scene->addChild(leaver);
    scene->addChild(Probe::make("std", false, 0, false, false));
    down(1, 1, 1);
    frame();  // drains the pool: the leaver is gone
    up(1, 1, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"leaver", "std:began", "std:ended"}));
}

TEST_F(TouchDispatchTest, BackKeyReachesEveryLayerWithKeysOn) {
    struct KeyProbe : Layer {
        std::string name;
        void keyBackClicked() override { journal.push_back(name); }
    };
    for (const char* name : {"a", "b", "off"}) {
        auto* k = new KeyProbe();
        k->init();
        k->autorelease();
        k->name = name;
        k->setKeypadEnabled(std::string(name) != "off");
        scene->addChild(k);
    }
    eng::GLView::sharedOpenGLView()->handleBackKey();
    EXPECT_TRUE(journal.empty());  // queued for the next frame
    frame();
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));
}
