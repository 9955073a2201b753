/*
 * Checks on which frames a node's timers fire, and what pausing, rescheduling and removal do to
 * them. A Ticker points at the fixture's frameNo, and frame() raises that counter before it runs
 * the main loop, so a callback can write down the number of the frame it runs in. The tests
 * compare these lists with exact frame numbers, 60 to the second. A node counts time only while it
 * is in the running scene and not paused, so the order of adding, scheduling and running frames
 * decides the numbers.
 */
#include "scene_fixture.h"

using namespace eng;
using scenetest::SceneTest;

namespace {

// A node whose timers write down the frame they fire on.
class Ticker : public Node {
public:
    static Ticker* create(const int* clock) {
        auto* t = new Ticker();
        t->clock = clock;
        t->autorelease();
        return t;
    }
    const int* clock = nullptr;
    std::vector<int> ticks, tocks, updates;
    std::vector<float> tickDts;
    void tick(float dt) {
        ticks.push_back(*clock);
        tickDts.push_back(dt);
    }
    void tock() { tocks.push_back(*clock); }
    void update(float) override { updates.push_back(*clock); }
};

std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

// One row of the table. repeat counts the runs after the first, so 2 gives three runs and 0 gives
// one. A delay takes the place of the first interval: with interval 0.5 and delay 1 the first run
// is on frame 60 and the next on 90.
struct TimerCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    int frames;
    std::vector<int> fires;
};

}  // namespace

TEST_F(SceneTest, TimersFireOnTheFrameTheirTimeIsReached) {
    const TimerCase cases[] = {
        {"every frame", 0, kRepeatForever, 0, 5, range(1, 5)},
        {"every second", 1, kRepeatForever, 0, 130, {60, 120}},
        {"half a second, three runs", 0.5f, 2, 0, 200, {30, 60, 90}},
        {"every frame, three runs", 0, 2, 0, 10, {1, 2, 3}},
        {"once after a quarter second", 0, 0, 0.25f, 100, {15}},
        {"after a delay, then every half second", 0.5f, 1, 1, 200, {60, 90}},
        {"a long interval counted in frames", 10, kRepeatForever, 0, 1300, {600, 1200}},
    };
    for (const auto& c : cases) {
        Ticker* t = Ticker::create(&frameNo);
        scene->addChild(t);
        // Restart the numbering so that fires counts from this row's schedule call.
        frameNo = 0;
        t->schedule(&Ticker::tick, c.interval, c.repeat, c.delay);
        frame(c.frames);
        EXPECT_EQ(t->ticks, c.fires) << c.name;
        // A timer with a count ends by itself.
        EXPECT_EQ(t->isScheduled(&Ticker::tick), c.repeat == kRepeatForever) << c.name;
        // Take the node out before the next row; a timer that repeats forever would otherwise go
        // on firing beside it.
        t->removeFromParent();
    }
}

TEST_F(SceneTest, ATimerIsToldTheTimeSinceItsLastRun) {
    Ticker* t = Ticker::create(&frameNo);
    scene->addChild(t);
    t->schedule(&Ticker::tick, 0.5f);
    frame(60);
    ASSERT_EQ(t->tickDts.size(), 2u);
    EXPECT_NEAR(t->tickDts[0], 0.5f, 1e-3);
    EXPECT_NEAR(t->tickDts[1], 0.5f, 1e-3);
}

TEST_F(SceneTest, ScheduleOnceRunsOnceAndMayScheduleItselfAgain) {
    struct Chain : Node {
        int* clock;
        std::vector<int> runs;
        void again() {
            runs.push_back(*clock);
            // Schedules itself from inside its own callback, so the finished one-shot must not
            // wipe out the new one. At 0.1 s, or 6 frames, each, the runs land on 6, 12 and 18.
            if (runs.size() < 3) scheduleOnce(&Chain::again, 0.1f);
        }
    };
    auto* c = new Chain();
    c->clock = &frameNo;
    c->autorelease();
    scene->addChild(c);
    c->scheduleOnce(&Chain::again, 0.1f);
    frame(60);
    EXPECT_EQ(c->runs, (std::vector<int>{6, 12, 18}));
    EXPECT_FALSE(c->isScheduled(&Chain::again));
}

TEST_F(SceneTest, UnscheduleStopsExactlyThatMember) {
    Ticker* t = Ticker::create(&frameNo);
    scene->addChild(t);
    t->schedule(&Ticker::tick);
    t->schedule(&Ticker::tock);
    t->scheduleUpdate();
    frame(2);
    t->unschedule(&Ticker::tick);
    EXPECT_FALSE(t->isScheduled(&Ticker::tick));
    EXPECT_TRUE(t->isScheduled(&Ticker::tock));
    frame(2);
    EXPECT_EQ(t->ticks, (std::vector<int>{1, 2}));
    EXPECT_EQ(t->tocks, (std::vector<int>{1, 2, 3, 4}));
    t->unscheduleUpdate();
    frame();
    EXPECT_EQ(t->updates, (std::vector<int>{1, 2, 3, 4}));
    t->unscheduleAllSelectors();
    frame();
    EXPECT_EQ(t->tocks.size(), 5u);
    EXPECT_EQ(dir()->getScheduler().timerCount(), 0u);
}

TEST_F(SceneTest, SchedulingAScheduledMemberChangesItsInterval) {
    Ticker* t = Ticker::create(&frameNo);
    scene->addChild(t);
    t->schedule(&Ticker::tick, 1.0f);
    frame(30);
    size_t timers = dir()->getScheduler().timerCount();
    t->schedule(&Ticker::tick, 0.25f);  // half a second already counted
    EXPECT_EQ(dir()->getScheduler().timerCount(), timers);
    frame(30);
    // The half second already counted exceeds the new 0.25 s, so it fires on the very next frame,
    // 31. The surplus is not paid out as extra runs: the next comes 15 frames later, on 46.
    EXPECT_EQ(t->ticks, (std::vector<int>{31, 46}));
}

TEST_F(SceneTest, TimersWaitUntilTheirNodeEnters) {
    Ticker* t = Ticker::create(&frameNo);
    // Frames run while the node has no parent, so this reference has to keep it alive; the release
    // at the end balances it.
    t->retain();
    t->schedule(&Ticker::tick, 0.5f);
    frame(60);  // not in the scene: no time counts
    EXPECT_TRUE(t->ticks.empty());
    scene->addChild(t);
    frame(30);
    EXPECT_EQ(t->ticks, (std::vector<int>{90}));
    // Taken out without cleanup, it pauses again, and resumes on return.
    scene->removeChild(t, false);
    frame(45);
    scene->addChild(t);
    frame(30);
    EXPECT_EQ(t->ticks, (std::vector<int>{90, 165}));
    t->release();
}

TEST_F(SceneTest, PausedTimersHoldTheirCount) {
    Ticker* t = Ticker::create(&frameNo);
    scene->addChild(t);
    t->schedule(&Ticker::tick, 0.5f);
    frame(15);
    t->pauseSchedulerAndActions();
    t->schedule(&Ticker::tock);  // a timer of a paused node starts paused
    frame(60);
    EXPECT_TRUE(t->ticks.empty());
    EXPECT_TRUE(t->tocks.empty());
    t->resumeSchedulerAndActions();
    frame(15);
    // 15 frames counted before the pause and 15 after it make up the 30 needed, and the 60 between
    // do not count: 15 + 60 + 15 = 90.
    EXPECT_EQ(t->ticks, (std::vector<int>{90}));
    EXPECT_EQ(t->tocks.size(), 15u);
}

TEST_F(SceneTest, TimersEndWhenTheirNodeIsRemoved) {
    bool dead = false;
    auto* t = scenetest::createWatched<Node>(&dead);
    scene->addChild(t);
    int runs = 0;
    t->scheduleKeyed(TimerKey::update(), [&](float) { ++runs; }, 0, kRepeatForever, 0);
    frame(3);
    t->removeFromParent();
    EXPECT_TRUE(dead);
    frame(3);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(dir()->getScheduler().timerCount(), 0u);
}

TEST_F(SceneTest, ANodeMayRemoveItselfAndOthersFromItsOwnTimer) {
    struct Leaver : Node {
        Node* sibling = nullptr;
        bool* dead = nullptr;
        int after = 0;
        ~Leaver() override { *dead = true; }
        void leave(float) {
            sibling->removeFromParent();  // its timer was due this frame too
            removeFromParent();
            after = 1;  // still alive until this callback returns
            unschedule(&Leaver::leave);
        }
    };
    bool leaverDead = false;
    auto* l = new Leaver();
    l->dead = &leaverDead;
    l->autorelease();
    int siblingRuns = 0;
    Node* sibling = Node::create();
    l->sibling = sibling;
    scene->addChild(l);
    scene->addChild(sibling);
    frame();  // from now on only the scene holds them
    // The leaver is scheduled ahead of its sibling, so its callback runs first and can cancel a
    // timer due in the same frame.
    l->schedule(&Leaver::leave);
    sibling->scheduleKeyed(TimerKey::update(), [&](float) { ++siblingRuns; }, 0, kRepeatForever, 0);
    frame();
    EXPECT_TRUE(leaverDead);
    EXPECT_EQ(siblingRuns, 0);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}
