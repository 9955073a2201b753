// The monkey: random taps, drags, back keys, trips to the background and lost
// surfaces through every scene, with the game's invariants checked after
// every frame. A short run here under the sanitizers; the long runs are in
// bench/README.md.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <sstream>

#include "CommandLine.h"
#include "GameGlobals.h"
#include "HeadlessHost.h"
#include "Monkey.h"

namespace {

host::BootOptions bootOptions() {
    host::BootOptions boot;
    boot.seed = 7;
    return boot;
}

TEST(Monkey, ShortRunsThroughTheScenesFindNoFault) {
    for (unsigned seed : {1u, 2u}) {
        host::HeadlessHost h;
        h.boot(bootOptions());
        host::MonkeyOptions opts;
        opts.events = 300;
        opts.seed = seed;
        const host::MonkeyReport r = host::runMonkey(h, opts);
        EXPECT_EQ(r.fault, "") << "seed " << seed << ", event " << r.faultEvent << ": " << r.faultEventText;
        EXPECT_EQ(r.events, 300) << seed;
        // It gets past the front screens into the activities.
        EXPECT_GE(r.scenes.size(), 3u) << "seed " << seed;
        EXPECT_GT(r.maxNodes, 10) << seed;
        EXPECT_LE(r.maxNodes, opts.maxNodes) << seed;
    }
}

TEST(Monkey, TheSameSeedPlaysTheSameGame) {
    host::MonkeyReport runs[2];
    std::string trees[2];
    for (int i = 0; i < 2; ++i) {
        host::HeadlessHost h;
        h.boot(bootOptions());
        host::MonkeyOptions opts;
        opts.events = 120;
        opts.seed = 11;
        runs[i] = host::runMonkey(h, opts);
        trees[i] = h.dump()["tree"].dump();
    }
    EXPECT_EQ(runs[0].frames, runs[1].frames);
    EXPECT_EQ(runs[0].scenes, runs[1].scenes);
    EXPECT_EQ(trees[0], trees[1]);
}

// The checks themselves catch what they are there for.
TEST(Monkey, InvariantsCatchABrokenState) {
    host::HeadlessHost h;
    host::BootOptions boot = bootOptions();
    boot.draw = false;
    h.boot(boot);
    h.wait(1);
    ASSERT_EQ(host::checkInvariants(h, 4000), "");

    struct Case {
        const char* what;
        void (*breakIt)();
        const char* expected;  // part of the message
    };
    const Case cases[] = {
        {"an activity code out of range", [] { Running_View = 9; }, "Running_View"},
        {"a wish entry of 3", [] { food[4] = 3; }, "food[4]"},
        {"a negative wish entry", [] { dressup[57] = -1; }, "dressup[57]"},
        {"an undefined heart", [] { progress_bar = std::numeric_limits<float>::quiet_NaN(); }, "progress_bar"},
        {"a third kitty", [] { Level_Choose_Character = 3; }, "Level_Choose_Character"},
        {"sound neither on nor off", [] { sound_flag = 2; }, "sound_flag"},
    };
    for (const Case& c : cases) {
        resetGameGlobals();
        c.breakIt();
        EXPECT_NE(host::checkInvariants(h, 4000).find(c.expected), std::string::npos) << c.what;
    }
    resetGameGlobals();
    EXPECT_NE(host::checkInvariants(h, 5).find("nodes"), std::string::npos);  // a tiny bound is exceeded
    for (int i = 0; i < 65; ++i) eng::AudioEngine::instance().playEffect("Other button.mp3", true);
    EXPECT_NE(host::checkInvariants(h, 4000).find("sound effects"), std::string::npos);  // loops left playing
    eng::AudioEngine::instance().stopAllEffects();
    EXPECT_EQ(host::checkInvariants(h, 4000), "");
}

TEST(Monkey, TheCommandLineTakesANumberOfEvents) {
    host::CommandLine cl;
    std::string error;
    ASSERT_TRUE(host::parseCommandLine({"--headless", "--monkey", "5000", "--seed", "9"}, cl, error)) << error;
    EXPECT_EQ(cl.monkey, 5000);
    EXPECT_EQ(cl.seed, 9u);
    ASSERT_TRUE(host::parseCommandLine({"--headless", "--monkey=12"}, cl, error)) << error;
    EXPECT_EQ(cl.monkey, 12);
    for (const char* bad : {"0", "-3", "many", ""}) {
        EXPECT_FALSE(host::parseCommandLine({"--headless", "--monkey", bad}, cl, error)) << bad;
        EXPECT_NE(error.find("--monkey"), std::string::npos) << bad;
    }
}


// A clock that runs 1 ms a reading and jumps by `jump` seconds at reading `at`:
// one frame that took that long in real time.
struct SlowFrameClock {
    long at;
    double jump;
    long readings = 0;
    double operator()() {
        ++readings;
        return readings * 0.001 + (readings >= at ? jump : 0);
    }
};

TEST(Monkey, AFrameTooSlowInRealTimeIsAFault) {
    struct Case {
        double jump;
        bool fault;
    };
    for (const Case c : {Case{6, true}, Case{4, false}}) {
        host::HeadlessHost h;
        h.boot(bootOptions());
        host::MonkeyOptions opts;
        opts.events = 40;
        opts.frameLimitSeconds = 5;
        auto clock = std::make_shared<SlowFrameClock>(SlowFrameClock{150, c.jump});
        opts.realClock = [clock] { return (*clock)(); };
        const host::MonkeyReport r = host::runMonkey(h, opts);
        if (!c.fault) {
            EXPECT_EQ(r.fault, "") << c.jump;
            continue;
        }
        EXPECT_NE(r.fault.find("real time"), std::string::npos) << r.fault;
        EXPECT_EQ(r.frames, 148);  // the readings before the slow one were frames that passed
        EXPECT_GE(r.faultEvent, 0);
        EXPECT_LT(r.faultEvent, 40);
        EXPECT_FALSE(r.faultEventText.empty());
    }
}

TEST(Monkey, TheCommandReportsASlowFrameWithItsEventAndStatus3) {
    host::MonkeyOptions opts;
    opts.events = 40;
    auto clock = std::make_shared<SlowFrameClock>(SlowFrameClock{150, 6});
    opts.realClock = [clock] { return (*clock)(); };
    std::ostringstream out, err;
    EXPECT_EQ(host::runMonkeyCommand(bootOptions(), opts, out, err), 3);
    EXPECT_NE(err.str().find("fault during event"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("real time"), std::string::npos) << err.str();
}

// The host's calls into the game are among the events.
TEST(Monkey, CallsTheHostCallbacks) {
    host::HeadlessHost h;
    h.boot(bootOptions());
    host::MonkeyOptions opts;
    opts.events = 800;
    const host::MonkeyReport r = host::runMonkey(h, opts);
    ASSERT_EQ(r.fault, "") << r.faultEventText;
    for (const char* name : {"isAdColonyAdAvailable", "AdColonyVideoShown", "saveShareCallback", "ScaleMyView"})
        EXPECT_GT(r.hostCalls.count(name) ? r.hostCalls.at(name) : 0, 0) << name;
}

}  // namespace
