// Start-up: the screen classes, the design resolution and its fit, the launch
// steps, background and foreground, a re-created surface, and the globals'
// launch values.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "AppDelegate.h"
#include "ScreenProfile.h"
#include "front_fixture.h"

namespace front_test {
namespace {

// Each row pairs a surface size with the result expected for it, and two tests walk the table:
// ScreenClass hands w and h straight to classifyScreen, while Startup boots a surface of that size
// and checks the globals, the view and the viewport. layout and design are separate fields because
// they can differ: 568x320 is laid out as 480x320 but designed at 568x320.
struct ScreenCase {
    int w, h;
    bool phone, wide, wideHd;
    eng::Size layout, design;
    // It is the smaller of w / design.width and h / design.height, so 1600x1536 over 1024x768
    // gives min(1.5625, 2) = 1.5625.
    float scale;  // the show-all scale of the design on the surface
};

// Every row of both tables, and their edges.
const ScreenCase kScreens[] = {
    // landscape
    {480, 320, true, false, false, {480, 320}, {480, 320}, 1},            // small phone, then "anything else"
    {568, 320, false, true, false, {480, 320}, {568, 320}, 1},            // wide phone
    {2208, 1242, false, true, true, {480, 320}, {568, 320}, 1242.f / 320},
    {1334, 750, false, true, true, {480, 320}, {568, 320}, 750.f / 320},
    {1136, 640, false, true, false, {480, 320}, {568, 320}, 2},
    {2048, 1536, false, false, false, {1024, 768}, {1024, 768}, 2},      // retina tablet beats "large"
    {2048, 1242, false, false, false, {1024, 768}, {1024, 768}, 1242.f / 768},  // width alone is enough
    {1600, 1536, false, false, false, {1024, 768}, {1024, 768}, 1600.f / 1024}, // height alone too
    {1024, 768, false, false, false, {1024, 768}, {1024, 768}, 1},       // large: keeps its size
    {1280, 800, false, false, false, {1280, 800}, {1280, 800}, 1},
    {1920, 1080, false, false, false, {1920, 1080}, {1920, 1080}, 1},
    {1001, 700, false, false, false, {1001, 700}, {1001, 700}, 1},       // just above 1000
    {1000, 600, false, false, false, {480, 320}, {480, 320}, 1.875f},    // 1000 is not above
    {800, 480, false, false, false, {480, 320}, {480, 320}, 1.5f},       // borders left and right
    {960, 640, false, false, false, {480, 320}, {480, 320}, 2},          // fills the screen
    {1024, 600, false, false, false, {1024, 600}, {1024, 600}, 1},
    // portrait
    {320, 480, true, false, false, {320, 480}, {320, 480}, 1},
    {320, 568, false, true, false, {320, 480}, {320, 568}, 1},
    {1242, 2208, false, true, true, {320, 568}, {320, 568}, 1242.f / 320},
    {750, 1334, false, true, true, {320, 568}, {320, 568}, 750.f / 320},
    {640, 1136, false, true, false, {320, 480}, {320, 568}, 2},
    {1536, 2048, false, false, false, {1536, 2048}, {768, 1024}, 2},     // the second resolution halves it
    {1536, 1536, false, false, false, {1536, 1536}, {1536, 1536}, 1},    // square counts as portrait
    {1200, 1536, false, false, false, {1200, 1536}, {1200, 1536}, 1},    // no 1536 row in portrait
    {768, 1024, false, false, false, {768, 1024}, {768, 1024}, 1},
    {600, 800, false, false, false, {320, 480}, {320, 480}, 800.f / 480},
    {1000, 1000, false, false, false, {320, 480}, {320, 480}, 1000.f / 480},
};

std::string name(const ScreenCase& c) { return std::to_string(c.w) + "x" + std::to_string(c.h); }

TEST(ScreenClass, EveryRowGivesItsLayoutAndFlags) {
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(name(c));
        const ScreenProfile p = classifyScreen(float(c.w), float(c.h));
        EXPECT_EQ(p.layout, c.layout);
        EXPECT_EQ(p.isIphone, c.phone);
        EXPECT_EQ(p.isIphone5, c.wide);
        EXPECT_EQ(p.isIphone6, c.wideHd);
        // 44 is half of the 88 points by which 568 exceeds 480. The rows with wideHd set are wide
        // too, so they expect it as well.
        EXPECT_EQ(p.i5Height, c.wide ? 44 : 0);
    }
}

class Startup : public Game {};

// All rows boot within one test, so nothing of one row may show in the next: a wide flag left over
// from 1136x640 would fail the 2048x1536 row after it.
TEST_F(Startup, EachSurfaceBootsWithItsProfileDesignAndFit) {
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(name(c));
        boot(c.w, c.h);
        EXPECT_EQ(My_ScreenSize, c.layout);
        EXPECT_EQ(isIphone, c.phone ? 1 : 0);
        EXPECT_EQ(isIphone5, c.wide ? 1 : 0);
        EXPECT_EQ(isIphone6, c.wideHd ? 1 : 0);
        EXPECT_EQ(I5_Height, c.wide ? 44 : 0);

        eng::GLView* view = eng::GLView::sharedOpenGLView();
        // The view takes the design size, not the layout: 1536x2048 keeps its full size in
        // My_ScreenSize while the view works in 768x1024.
        EXPECT_EQ(view->getDesignResolutionSize(), c.design);
        EXPECT_EQ(eng::Director::getInstance()->getWinSize(), c.design);
        EXPECT_NEAR(view->getScaleX(), c.scale, 1e-4);
        EXPECT_NEAR(view->getScaleY(), c.scale, 1e-4);
        // The design area is centred; the borders share what is left over.
        const eng::Rect port = view->getViewPortRect();
        EXPECT_NEAR(port.size.width, c.design.width * c.scale, 0.01);
        EXPECT_NEAR(port.size.height, c.design.height * c.scale, 0.01);
        // For 800x480 the 480x320 design at 1.5 covers 720x480, which leaves (800 - 720) / 2 = 40
        // pixels on the left and 0 at the bottom.
        EXPECT_NEAR(port.origin.x, (c.w - c.design.width * c.scale) / 2, 0.01);
        EXPECT_NEAR(port.origin.y, (c.h - c.design.height * c.scale) / 2, 0.01);
        EXPECT_EQ(h.sceneClass(), "Main_Screen");
    }
}

TEST_F(Startup, LaunchStartsMusicAtItsVolumeThenTheTitle) {
    boot();
    eng::Director* d = eng::Director::getInstance();
    EXPECT_NEAR(d->getAnimationInterval(), 1.0 / 60, 1e-9);
    EXPECT_FALSE(d->isDisplayStats());
    EXPECT_EQ(d->getOpenGLView(), eng::GLView::sharedOpenGLView());

    eng::AudioEngine& audio = eng::AudioEngine::instance();
    EXPECT_EQ(audio.music(), "Screen 1.mp3");
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.2f);

    const auto music = sounds("playMusic", "Screen 1.mp3");
    // This has to be an ASSERT, because the next line reads music[0] and an empty list must stop
    // the test first.
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].value("loop", false), true);
    const int musicAt = lastIndex("sound", "op", "playMusic");
    const int volumeAt = lastIndex("sound", "op", "musicVolume");
    const int titleAt = lastIndex("scene", "class", "Main_Screen");
    // The order is read from positions in the event log. Since the last volume event is the one
    // compared, setting the volume again after the title appeared would fail too.
    EXPECT_LT(musicAt, volumeAt);
    EXPECT_LT(volumeAt, titleAt);
    // The title is the one scene the launch opens, with no other scene shown before it.
    EXPECT_EQ(events("scene").size(), 1u);
}

// The volumes expected after the return to the foreground, for a given sound_flag.
struct ForegroundCase {
    int soundFlag;
    float music, effects;
};

TEST_F(Startup, BackgroundSilencesAndForegroundRestoresOnlyWithSoundOn) {
    const ForegroundCase cases[] = {
        {1, 0.15f, 1.0f},  // not the 0.2 of the launch
        {0, 0, 0},
    };
    for (const ForegroundCase& c : cases) {
        SCOPED_TRACE(c.soundFlag);
        boot();
        // Set after the boot, so the launch has already started the music and the flag is first
        // met on the way to the background and back.
        sound_flag = c.soundFlag;
        eng::AudioEngine& audio = eng::AudioEngine::instance();
        eng::Director* d = eng::Director::getInstance();

        h.background();
        EXPECT_FALSE(d->isAnimating());
        // Both volumes drop to 0 whatever the flag says; the two cases differ only after the
        // return.
        EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0);
        EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0);
        const unsigned long framesBefore = d->getTotalFrames();
        h.wait(1);
        // A second of waiting must add no frame: the director has to stop, not just go quiet.
        EXPECT_EQ(d->getTotalFrames(), framesBefore);

        h.foreground();
        EXPECT_TRUE(d->isAnimating());
        EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), c.music);
        EXPECT_FLOAT_EQ(audio.getEffectsVolume(), c.effects);
        EXPECT_EQ(audio.music(), "Screen 1.mp3");  // the track kept playing
        h.frames(1);
        // Shows that the count does move once the game is back, which gives the equality checked
        // in the background its meaning.
        EXPECT_GT(d->getTotalFrames(), framesBefore);
    }
}

TEST_F(Startup, ALaterSurfaceRestoresDrawingAndKeepsTheGame) {
    boot(1024, 768);
    h.wait(0.5);
    eng::Application* app = eng::Application::sharedApplication();
    // app and title are kept as plain addresses to compare later. Nothing here retains them, so
    // they must not be dereferenced after the new surface arrives.
    eng::Scene* title = eng::Director::getInstance()->getRunningScene();
    int posted = 0;
    // The callback writes to the local posted, so it must be removed before this test returns.
    // Keep the checks up to that removal as EXPECTs: a failing ASSERT would return early and leave
    // an observer holding a dead reference.
    eng::NotificationCenter::instance().addObserver(this, "event_come_to_foreground", [&](eng::Ref*) { ++posted; });

    // Another size on purpose: the screen is not classified again.
    int delegatesMade = 0;
    // The factory is there to be counted: with an application already running it must not be
    // called.
    eng::hostSurfaceCreated(800, 480, [&]() -> eng::Application* {
        ++delegatesMade;
        return new AppDelegate;
    });
    h.frames(2);

    EXPECT_EQ(delegatesMade, 0);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(eng::Application::sharedApplication(), app);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), title);
    // These two counts are the scene and the music of the boot itself; a second launch would raise
    // them to 2.
    EXPECT_EQ(events("scene").size(), 1u);
    EXPECT_EQ(sounds("playMusic").size(), 1u);
    // 800x480 would classify as 480x320, so a fresh classification would show here.
    EXPECT_EQ(My_ScreenSize, eng::Size(1024, 768));
    EXPECT_EQ(eng::GLView::sharedOpenGLView()->getDesignResolutionSize(), eng::Size(1024, 768));
    eng::NotificationCenter::instance().removeAllObservers(this);

    h.surfaceLost();  // the driver's own path does the same
    h.frames(1);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), title);
    EXPECT_EQ(sounds("playMusic").size(), 1u);
}

// --- the shared state ---------------------------------------------------------------

// Reads a scalar global of the name table as a double.
double readScalar(const GlobalVar& g) {
    switch (g.kind) {
        case GlobalVar::Kind::Int: return *static_cast<int*>(g.address);
        case GlobalVar::Kind::Float: return *static_cast<float*>(g.address);
        case GlobalVar::Kind::Flag: return *static_cast<uint8_t*>(g.address);
        // A pointer is reduced to set or not set, so a null one compares equal to the 0 expected
        // at launch.
        case GlobalVar::Kind::Pointer: return *static_cast<void**>(g.address) ? 1 : 0;
        // Sizes and arrays are no scalars. -1 matches no launch value, so one that got here by
        // mistake would fail its check.
        default: return -1;
    }
}

// Launch values that are not zero; every other scalar starts at 0.
const std::map<std::string, double> kNonZeroAtLaunch = {
    {"Level_Choose_Character", 2}, {"Running_View", 1}, {"sound_flag", 1},
    {"check_which_item", 1},       {"Think_Item", 1},   {"Think_Dress", 11},
};
// The expected length of each array global. An array in the name table that is not listed here
// fails expectLaunchValues.
const std::map<std::string, int> kArrays = {
    {"food", 20}, {"toy", 20}, {"bath", 10}, {"camera", 10}, {"dressup", 100}, {"preValue", 20},
};

// Shared by the reset test and the fresh-process test. It must return void for ASSERT_TRUE to
// compile, and a failed ASSERT leaves only this function, so the caller carries on.
void expectLaunchValues() {
    for (const GlobalVar& g : gameGlobals()) {
        SCOPED_TRACE(g.name);
        if (g.kind == GlobalVar::Kind::IntArray) {
            ASSERT_TRUE(kArrays.count(g.name));
            EXPECT_EQ(g.length, kArrays.at(g.name));
            const int* a = static_cast<int*>(g.address);
            for (int i = 0; i < g.length; ++i) EXPECT_EQ(a[i], 0) << "entry " << i;
        } else if (g.kind == GlobalVar::Kind::Size) {
            EXPECT_EQ(*static_cast<eng::Size*>(g.address), eng::Size(0, 0));
        } else {
            const auto it = kNonZeroAtLaunch.find(g.name);
            // A name not in the map is expected to be 0, so a new global with another launch value
            // needs an entry there.
            EXPECT_EQ(readScalar(g), it == kNonZeroAtLaunch.end() ? 0 : it->second);
        }
    }
}

TEST(GameGlobals, ResetPutsEveryGlobalBackToItsLaunchValue) {
    resetGameGlobals();
    expectLaunchValues();

    // Scribble over everything through the name table, then reset.
    for (const GlobalVar& g : gameGlobals()) {
        // 7 and 7.5 differ from 0 and from the values in kNonZeroAtLaunch, so an int or float that
        // the reset forgets stays visibly wrong. A new Kind needs a case here, or its globals go
        // into the reset unscribbled.
        switch (g.kind) {
            case GlobalVar::Kind::Int: *static_cast<int*>(g.address) = 7; break;
            case GlobalVar::Kind::Float: *static_cast<float*>(g.address) = 7.5f; break;
            case GlobalVar::Kind::Flag: *static_cast<uint8_t*>(g.address) = 1; break;
            case GlobalVar::Kind::Size: *static_cast<eng::Size*>(g.address) = {7, 7}; break;
            case GlobalVar::Kind::IntArray:
                for (int i = 0; i < g.length; ++i) static_cast<int*>(g.address)[i] = 2;
                break;
            // Any non-null value serves, as readScalar tests only for null. It points at no real
            // object, so nothing may follow it before the reset.
            case GlobalVar::Kind::Pointer: *static_cast<void**>(g.address) = g.address; break;
        }
    }
    resetGameGlobals();
    expectLaunchValues();
}

// A fresh process (the "threadsafe" style runs the statement in a new run of
// this program) finds the launch values before anything boots or resets.
TEST(GameGlobals, AFreshProcessStartsWithTheLaunchValues) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Failed expectations in the child process do not reach this one, so the child turns them into
    // exit code 1 and the parent checks for 0.
    EXPECT_EXIT(
        {
            expectLaunchValues();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(GameGlobals, TheNameTableHoldsEveryGlobalOnce) {
    // A global added to the name table must be added here as well, or the size check below fails.
    const std::vector<std::string> expected = {
        "My_ScreenSize", "isIphone", "isIphone5", "isIphone6", "I5_Height", "Level_Choose_Character",
        "Running_View", "progress_bar", "sound_flag", "If_from_LevelScreen", "check_which_item", "Think_Item",
        "Think_Dress", "food", "toy", "bath", "camera", "dressup", "Cloth_Var", "Glass_Var", "Shoes_Var",
        "Decoration_Var", "Cap_Var", "preValue", "isPlayerPopupShow", "isVexoPromotionExist",
        "camerasetting_obj", "toysetting_obj", "SettingPanelobj"};
    std::map<std::string, int> seen;
    for (const GlobalVar& g : gameGlobals()) ++seen[g.name];
    // seen[n] inserts a missing name with count 0, which fails right here. The size check after
    // the loop then catches the opposite case, a table name that is not expected.
    for (const std::string& n : expected) EXPECT_EQ(seen[n], 1) << n;
    EXPECT_EQ(seen.size(), expected.size());
    // The table points at the globals themselves.
    for (const GlobalVar& g : gameGlobals())
        if (std::strcmp(g.name, "dressup") == 0) { EXPECT_EQ(g.address, static_cast<void*>(dressup)); }
}

TEST(GameGlobals, WishEntriesOutsideAnArrayReadAsZeroAndIgnoreWrites) {
    resetGameGlobals();
    struct Case {
        int index, written, read;
    };
    // camera has 10 entries, so 0 and 9 are its ends and keep what is written. -1, 10 and 1000 lie
    // outside: writing 3 at 10 changes nothing and reading it gives 0.
    const Case cases[] = {{-1, 5, 0}, {0, 1, 1}, {9, 2, 2}, {10, 3, 0}, {1000, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        setWishEntry(camera, c.index, c.written);
        EXPECT_EQ(wishEntry(camera, c.index), c.read);
    }
    EXPECT_EQ(toy[0], 0);  // a write past camera touched nothing else
    // Entries 0 and 9 of camera still hold 1 and 2, which must not leak into a later test.
    resetGameGlobals();
}

}  // namespace
}  // namespace front_test
