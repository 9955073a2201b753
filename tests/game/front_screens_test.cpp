// The front screens through the headless host: the title, the kitty
// selection and the closing screen, as the player sees and hears them.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "Character_Selection.h"
#include "DesignSpace.h"
#include "LastView.h"
#include "Main_Screen.h"
#include "SkeletalKitty.h"
#include "front_fixture.h"

namespace front_test {
namespace {

// A 1920 x 1080 surface keeps its size as the layout, so the design space
// stretches unevenly and every scale kind shows.
constexpr int kWideW = 1920, kWideH = 1080;
// The three factors differ on purpose: 1.875 across, 1.40625 up and 1.640625 for their mean. A
// picture sized by the wrong kind of scale therefore misses its expected value by far more than
// the 1e-4 tolerance.
constexpr float kPx = 1920.f / 1024, kPy = 1080.f / 768, kMean = (kPx + kPy) / 2;

enum class Kind { Stretched, Mean, Unscaled, Zero };
// The factor counts for Stretched and Mean alone. Unscaled leaves the switch by its break and
// takes the plain {1, 1} at the end. For example, Stretched with 0.9 gives {1.6875, 1.265625}.
eng::Vec2 expectedScale(Kind k, float factor) {
    switch (k) {
        case Kind::Stretched: return {factor * kPx, factor * kPy};
        case Kind::Mean: return {factor * kMean, factor * kMean};
        case Kind::Zero: return {0, 0};
        case Kind::Unscaled: break;
    }
    return {1, 1};
}

// One expected picture. The point is in the 1024 x 768 design space and expectLayout multiplies it
// by kPx and kPy, so a row holds only after a boot at kWideW x kWideH.
struct LayoutCase {
    const char* picture;
    float x, y;  // design point
    int z, tag;
    Kind scale;
    float factor;
};

// A picture that isn't found ends just this helper, because ASSERT_NE returns from the function it
// stands in; the caller's loop goes on with the next row. The trace puts the picture's name into
// each failure message.
void expectLayout(const host::HeadlessHost& h, const LayoutCase& c) {
    SCOPED_TRACE(c.picture);
    const eng::Node* n = h.findByPicture(c.picture);
    ASSERT_NE(n, nullptr);
    EXPECT_NEAR(n->getPositionX(), c.x * kPx, 0.01);
    EXPECT_NEAR(n->getPositionY(), c.y * kPy, 0.01);
    EXPECT_EQ(n->getZOrder(), c.z);
    EXPECT_EQ(n->getTag(), c.tag);
    const eng::Vec2 s = expectedScale(c.scale, c.factor);
    EXPECT_NEAR(n->getScaleX(), s.x, 1e-4);
    EXPECT_NEAR(n->getScaleY(), s.y, 1e-4);
}

// The screen as it stands right after its set-up, before any action moved it.
class FrontScreens : public Game {
protected:
    template <class Layer>
    void openFresh() {
        // The boot has already built a title screen, so a test that wants other globals sets them
        // between boot() and this call; the new screen is then built with them in place.
        open(Layer::scene());
    }
};

// --- title ---------------------------------------------------------------------------

TEST_F(FrontScreens, TitleLayoutAtSetUp) {
    boot(kWideW, kWideH);
    // The title starts 500 design units above its resting height: 1009 * 1.40625 is about 1419,
    // beyond the 1080 top edge. The play button starts at scale zero and grows later.
    const LayoutCase rows[] = {
        {"MainScrn_bg.png", 512, 384, 0, -1, Kind::Stretched, 1},
        {"MainScrn_play-sadow.png", 536, 117, 2, -1, Kind::Stretched, 1},
        {"Setting_sound-on.png", 893, 135, 2, 101, Kind::Stretched, 1},
        {"MainScrn_title.png", 718, 1009, 7, -1, Kind::Stretched, 0.9f},
        {"MainScrn_play.png", 535, 256, 0, 100, Kind::Zero, 0},
    };
    for (const LayoutCase& c : rows) expectLayout(h, c);

    // The button sits in a menu, so its own z of 0 only orders it inside that menu; the menu's 12
    // places it among the other pictures. With the menu at the origin, the item's position can be
    // compared like that of any other picture.
    const eng::Node* item = h.findByPicture("MainScrn_play.png");
    ASSERT_NE(item->getParent(), nullptr);
    EXPECT_STREQ(item->getParent()->typeName(), "Menu");
    EXPECT_EQ(item->getParent()->getZOrder(), 12);
    EXPECT_EQ(item->getParent()->getPosition(), eng::Vec2(0, 0));

    auto* kitty = dynamic_cast<eng::SkeletonAnimation*>(h.findByType("Skeleton"));
    ASSERT_NE(kitty, nullptr);
    EXPECT_EQ(kitty->getFile(), "Cat_1.json");
    EXPECT_NEAR(kitty->getPositionX(), 253 * kPx, 0.01);
    EXPECT_NEAR(kitty->getPositionY(), 60 * kPy, 0.01);
    EXPECT_EQ(kitty->getZOrder(), 12);
    EXPECT_FLOAT_EQ(kitty->getTimeScale(), 0.3f);
    EXPECT_FLOAT_EQ(kitty->getScaleX(), 1);  // the data scale does the sizing
}

TEST_F(FrontScreens, TitleOpeningBringsEveryPictureHome) {
    boot(kWideW, kWideH);
    // Three seconds outlast the opening. By then the title has changed from an uneven 0.9 stretch
    // to an even 0.8 of the mean, 1.3125 on both axes.
    h.wait(3.0);
    const eng::Node* title = h.findByPicture("MainScrn_title.png");
    EXPECT_NEAR(title->getPositionX(), 718 * kPx, 0.01);
    EXPECT_NEAR(title->getPositionY(), 509 * kPy, 0.01);
    EXPECT_NEAR(title->getScaleX(), 0.8f * kMean, 1e-4);
    EXPECT_NEAR(title->getScaleY(), 0.8f * kMean, 1e-4);
    EXPECT_EQ(title->getNumberOfRunningActions(), 0u);

    const eng::Node* sw = h.findByPicture("Setting_sound-on.png");
    EXPECT_NEAR(sw->getPositionX(), 906 * kPx, 0.01);
    EXPECT_NEAR(sw->getPositionY(), 148 * kPy, 0.01);
    EXPECT_GT(sw->getNumberOfRunningActions(), 0u);  // its pulse never ends

    const eng::Node* play = h.findByPicture("MainScrn_play.png");
    EXPECT_NEAR(play->getScaleX(), kMean, 1e-4);
    EXPECT_GT(play->getNumberOfRunningActions(), 0u);  // the rocking never ends
    // The extremes start far outside any angle, so the first frame replaces both. The 200 frames
    // are a little over three seconds, and the tolerance of one degree allows for a turning point
    // that falls between two frames.
    float low = 1e9, high = -1e9;
    for (int i = 0; i < 200; ++i) {
        h.frames(1);
        low = std::min(low, play->getRotation());
        high = std::max(high, play->getRotation());
    }
    EXPECT_NEAR(low, -40, 1);
    EXPECT_NEAR(high, 50, 1);
}

TEST_F(FrontScreens, SoundSwitchTurnsSoundOffAndOnAgain) {
    boot();
    // The flag and both volumes are set together, as the switch itself leaves them when it turns
    // sound off. The title from the boot was built with sound on, so a new one has to be opened to
    // show the off picture.
    sound_flag = 0;  // switched off elsewhere
    eng::AudioEngine::instance().setBackgroundMusicVolume(0);
    eng::AudioEngine::instance().setEffectsVolume(0);
    openFresh<Main_Screen>();
    ASSERT_NE(h.findByPicture("Setting_sound-off.png"), nullptr);
    EXPECT_EQ(h.findByPicture("Setting_sound-on.png"), nullptr);
    h.wait(2.0);

    struct Step {
        int flag;
        const char* picture;
        float music, effects;
    };
    // The steps build on each other: the first tap starts from the silent state and turns sound
    // on, the second turns it off again. Music comes back at 0.2, not at full volume.
    const Step steps[] = {{1, "Setting_sound-on.png", 0.2f, 1.0f}, {0, "Setting_sound-off.png", 0, 0}};
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.picture);
        // Found by its tag because the picture name, the other way to find it, changes with each
        // tap.
        const eng::Node* sw = sceneLayer()->getChildByTag(101);
        ASSERT_NE(sw, nullptr);
        // Counting before the tap lets each round ask for exactly one more click. The tap that
        // turns sound off is recorded as well, although the effects volume is then 0.
        const size_t clicks = sounds("playEffect", "Other button.mp3").size();
        tapNode(sw);
        EXPECT_EQ(sound_flag, s.flag);
        EXPECT_EQ(static_cast<const eng::Sprite*>(sw)->getPictureName(), s.picture);
        EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), s.music);
        EXPECT_FLOAT_EQ(audio.getEffectsVolume(), s.effects);
        EXPECT_EQ(sounds("playEffect", "Other button.mp3").size(), clicks + 1);
        // Every effect stops before the click plays.
        EXPECT_LT(lastIndex("sound", "op", "stopAllEffects"), lastIndex("sound", "file", "Other button.mp3"));
    }
}

TEST_F(FrontScreens, TitlePulsesOnlyWhenIdle) {
    // At the default 1024 x 768 the design scales are 1, so positions and scales below are
    // compared with the design numbers directly.
    boot();
    const eng::Node* title = h.findByPicture("MainScrn_title.png");
    const size_t effects = sounds("playEffect").size();

    // While the opening runs a tap does nothing: the title still lands.
    h.wait(0.5);
    tapNode(title);
    h.wait(2.8);
    EXPECT_NEAR(title->getPositionX(), 718, 0.01);
    EXPECT_NEAR(title->getPositionY(), 509, 0.01);
    EXPECT_NEAR(title->getScale(), 0.8f, 1e-4);
    // The later checks use the number of running actions as the sign of a pulse, so the title has
    // to be at rest here or they would prove nothing.
    ASSERT_EQ(title->getNumberOfRunningActions(), 0u);

    // Idle: the 12-step pulse of 2.4 s, which a second tap does not restart.
    tapNode(title);
    EXPECT_EQ(title->getNumberOfRunningActions(), 1u);
    float high = 0;
    // Half a second of frames is enough to see the pulse rise from 0.8 to its 0.9 peak.
    for (int i = 0; i < 30; ++i) {
        h.frames(1);
        high = std::max(high, title->getScale());
    }
    EXPECT_NEAR(high, 0.9f, 0.01);
    tapNode(title);  // at about 0.5 s into the pulse
    h.wait(1.75);    // 2.3 s into the pulse
    EXPECT_EQ(title->getNumberOfRunningActions(), 1u);
    h.wait(0.2);     // 2.5 s: over (a restarted pulse would run until 2.9 s)
    EXPECT_EQ(title->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(title->getScale(), 0.8f, 1e-4);
    EXPECT_EQ(sounds("playEffect").size(), effects);  // the pulse is silent
}

TEST_F(FrontScreens, SpokenTitlePlaysEvenWithSoundOff) {
    boot();
    // The file name ends in a space, and sounds() compares whole names, so the space must stay or
    // nothing matches.
    ASSERT_EQ(sounds("playEffect", "whiskerbloom ").size(), 1u);
    sound_flag = 0;
    eng::AudioEngine::instance().setEffectsVolume(0);
    openFresh<Main_Screen>();
    EXPECT_EQ(sounds("playEffect", "whiskerbloom ").size(), 2u);
    EXPECT_FLOAT_EQ(eng::AudioEngine::instance().getEffectsVolume(), 0);  // so it is silent
    // A fresh screen has no voice of its own to stop yet: id 0 is stopped first.
    const auto stops = sounds("stopEffect");
    ASSERT_FALSE(stops.empty());
    // The last stop in the record belongs to the second title screen. The default of -1 makes an
    // event without an id fail instead of passing as 0.
    EXPECT_EQ(stops.back().value("id", -1), 0);
}

TEST_F(FrontScreens, TitleKittyIsAlwaysTheFirstSkeletonWithRandomFaces) {
    // Both choices are tried because the title must ignore the chosen kitty; with 1 alone, a title
    // that followed the choice would pass too.
    for (int chosen : {1, 2}) {
        SCOPED_TRACE(chosen);
        boot();
        Level_Choose_Character = chosen;
        openFresh<Main_Screen>();
        auto* kitty = dynamic_cast<eng::SkeletonAnimation*>(h.findByType("Skeleton"));
        ASSERT_NE(kitty, nullptr);
        EXPECT_EQ(kitty->getFile(), "Cat_1.json");
        const std::set<std::string> faces = {"idle_eye_blink", "idle", "happy", "happy_eye_blink"};
        // The face is random, so each round accepts any of the four. Finding one running action
        // again after every 3 s wait shows that the chain renews itself, even though no single
        // animation loops.
        for (int run = 0; run < 3; ++run) {
            EXPECT_TRUE(faces.count(kitty->currentAnimation(kKittyTrack))) << kitty->currentAnimation(kKittyTrack);
            EXPECT_FALSE(kitty->currentLoops(kKittyTrack));
            EXPECT_EQ(kitty->getNumberOfRunningActions(), 1u);  // the 3 s chain
            h.wait(3.0);
        }
    }
}

TEST_F(FrontScreens, PlayButtonOpensTheSelection) {
    boot();
    // The play button starts at scale zero, so it needs time to grow before a tap can hit it.
    h.wait(1.0);
    h.tap(535, 256);
    // The tap only asks for the new scene; the swap happens in the next frame.
    h.frames(1);
    EXPECT_EQ(h.sceneClass(), "Character_Selection");
    ASSERT_EQ(sounds("playEffect", "play button.mp3").size(), 1u);
    EXPECT_LT(lastIndex("sound", "op", "stopAllEffects"), lastIndex("sound", "file", "play button.mp3"));
}

TEST_F(FrontScreens, BackKeyOnTheTitleAsksTheHostAndStays) {
    boot();
    h.wait(0.5);
    h.back();
    h.frames(2);
    const auto calls = hostCalls();
    // The question to the host shows up in the event record as a single getInstance call. Two
    // would mean that one key press asked twice.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "getInstance"), 1);
    EXPECT_EQ(h.sceneClass(), "Main_Screen");
}

TEST_F(FrontScreens, WidePhoneShowsItsBackgroundUnscaledAndShiftsEverything) {
    struct Screen {
        const char* scene;
        const char* background;
    };
    // Each screen has a separate background picture for this shape of surface, so finding it by
    // name also proves that the wide variant was chosen.
    const Screen screens[] = {{"Main_Screen", "MainScrn_bg_Iphone.png"},
                              {"Character_Selection", "Background_Iphone-5.png"},
                              {"LastView", "LastView_bg-iphone.png"}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.scene);
        boot(1136, 640);
        // The title needs no call of its own, since boot() ends on it; the other two screens
        // replace it.
        if (std::string(s.scene) == "Character_Selection") openFresh<Character_Selection>();
        if (std::string(s.scene) == "LastView") openFresh<LastView>();
        ASSERT_EQ(h.sceneClass(), s.scene);
        const eng::Node* bg = h.findByPicture(s.background);
        ASSERT_NE(bg, nullptr);
        EXPECT_FLOAT_EQ(bg->getScaleX(), 1);
        EXPECT_FLOAT_EQ(bg->getScaleY(), 1);
        EXPECT_NEAR(bg->getPositionX(), 240, 0.01);  // the centre of the 480 x 320 layout
        EXPECT_NEAR(bg->getPositionY(), 160, 0.01);
        // The shift is read from the layer's own position, and the background's 240 does not
        // include it. Half of 1136 x 640 is 568 x 320, which leaves 88 beside a 480 wide layout,
        // or 44 on each side.
        EXPECT_FLOAT_EQ(sceneLayer()->getPositionX(), 44);
    }
}

// --- kitty selection -------------------------------------------------------------------

TEST_F(FrontScreens, SelectionLayoutAtSetUp) {
    boot(kWideW, kWideH);
    openFresh<Character_Selection>();
    // Both kitties wait outside the 1024 wide design space, one to the left and one to the right.
    // They slide in to 272 and 758, which the tapping test checks.
    const LayoutCase rows[] = {
        {"Background_I-Pad.png", 512, 384, 1, -1, Kind::Stretched, 1},
        {"Character-1.png", -472, 428, 2, -1, Kind::Stretched, 1},
        {"Character-2.png", 1500, 428, 2, -1, Kind::Stretched, 1},
    };
    for (const LayoutCase& c : rows) expectLayout(h, c);

    // Checked by hand because expectLayout has no kind for a mirrored, flat picture. Its height of
    // 1500 is far above the 768 design top; it drops to 650 later.
    const eng::Node* prev = h.findByPicture("Setting_previous.png");
    ASSERT_NE(prev, nullptr);
    EXPECT_NEAR(prev->getPositionX(), 965 * kPx, 0.01);
    EXPECT_NEAR(prev->getPositionY(), 1500 * kPy, 0.01);
    EXPECT_NEAR(prev->getScaleX(), -kPx, 1e-4);  // mirrored
    EXPECT_FLOAT_EQ(prev->getScaleY(), 0);       // and flat
    EXPECT_EQ(prev->getAnchorPoint(), eng::Vec2(0.5f, 0.1f));
    EXPECT_EQ(prev->getZOrder(), 51);

    auto* sparkle = dynamic_cast<eng::ParticleSystem*>(h.findByType("ParticleSystem"));
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->getFile(), "hairselect_particle.plist");
    EXPECT_EQ(sparkle->getZOrder(), 700);
    // The sparkle exists from the start but stays off until a kitty is tapped, when it is moved to
    // that kitty and switched on.
    EXPECT_FALSE(sparkle->isActive());
    EXPECT_NEAR(sparkle->getScaleX(), kPx, 1e-4);
    EXPECT_NEAR(sparkle->getScaleY(), kPy, 1e-4);
    const auto calls = hostCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "VexoPromotion_ShowMoreButton"), 1);
}

TEST_F(FrontScreens, SelectionOnAWidePhoneStartsThePreviousButtonUpright) {
    boot(1136, 640);
    openFresh<Character_Selection>();
    const float px = 480.f / 1024, py = 320.f / 768;
    const eng::Node* prev = h.findByPicture("Setting_previous.png");
    ASSERT_NE(prev, nullptr);
    // Here the 44 is part of the button's own x: 965 * 0.46875 + 44 is about 496.3.
    EXPECT_NEAR(prev->getPositionX(), 965 * px + 44, 0.01);
    EXPECT_NEAR(prev->getScaleX(), 1.2f * px, 1e-4);
    EXPECT_NEAR(prev->getScaleY(), 1.2f * py, 1e-4);
    // Besides its stretch it pulses between 1.2 and 1.3 times the mean scale.
    float high = 0;
    for (int i = 0; i < 60 * 6; ++i) {
        h.frames(1);
        high = std::max(high, prev->getScaleX());
    }
    // The expected peak is about 0.5755, while the starting x scale is 0.5625. The tolerance of
    // 0.01 is smaller than that gap, so a button that never pulsed would fail.
    EXPECT_NEAR(high, 1.3f * (px + py) / 2, 0.01);
}

TEST_F(FrontScreens, OpeningTheSelectionStartsANewPlayThrough) {
    boot();
    // Each global gets a value it would not have in a new game, so the checks can tell a reset
    // from a value that was never touched.
    If_from_LevelScreen = 1;
    Cloth_Var = 3, Cap_Var = 2, Decoration_Var = 4, Glass_Var = 5, Shoes_Var = 6;
    progress_bar = 62;
    preValue[1] = 3;
    check_which_item = 5, Think_Item = 2, food[2] = 1;
    Running_View = 3, Level_Choose_Character = 1;

    openFresh<Character_Selection>();
    EXPECT_EQ(If_from_LevelScreen, 0);
    EXPECT_EQ(Cloth_Var + Cap_Var + Decoration_Var + Glass_Var + Shoes_Var, 0);
    EXPECT_FLOAT_EQ(progress_bar, 0);
    // The pending wish, the dress-up memory, the activity and the kitty stay.
    EXPECT_EQ(check_which_item, 5);
    EXPECT_EQ(Think_Item, 2);
    EXPECT_EQ(food[2], 1);
    EXPECT_EQ(preValue[1], 3);
    EXPECT_EQ(Running_View, 3);
    EXPECT_EQ(Level_Choose_Character, 1);

    h.back();  // only looked, then went back
    h.frames(1);
    EXPECT_EQ(h.sceneClass(), "Main_Screen");
    // Leaving without a choice does not bring the old progress back: the reset happens when the
    // selection opens, not when a kitty is chosen.
    EXPECT_FLOAT_EQ(progress_bar, 0);
    EXPECT_EQ(Cloth_Var, 0);
}

TEST_F(FrontScreens, TappingAKittyChoosesItAndOpensTheBathOneSecondLater) {
    struct Case {
        int kitty;
        const char* picture;
        float landingX;
    };
    const Case cases[] = {{1, "Character-1.png", 272}, {2, "Character-2.png", 758}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kitty);
        // Booting in each round starts the event record afresh, which is why the exact counts of
        // one below hold for the second kitty too.
        boot();
        // Starts from the other kitty (3 - 1 = 2, 3 - 2 = 1) and from activity 4, so the values
        // checked after the tap can only come from the tap.
        Level_Choose_Character = 3 - c.kitty;
        Running_View = 4;
        openFresh<Character_Selection>();
        h.wait(2.5);
        const eng::Node* kitty = h.findByPicture(c.picture);
        ASSERT_NE(kitty, nullptr);
        EXPECT_NEAR(kitty->getPositionX(), c.landingX, 0.01);
        EXPECT_NEAR(kitty->getPositionY(), 428, 0.01);
        EXPECT_NEAR(kitty->getScaleX(), 1, 1e-4);

        tapNode(kitty);
        EXPECT_EQ(Level_Choose_Character, c.kitty);
        EXPECT_EQ(Running_View, 1);
        EXPECT_EQ(sounds("playEffect", "particle 2.mp3").size(), 1u);
        auto* sparkle = dynamic_cast<eng::ParticleSystem*>(h.findByType("ParticleSystem"));
        ASSERT_NE(sparkle, nullptr);
        EXPECT_TRUE(sparkle->isActive());
        EXPECT_EQ(sparkle->getPosition(), kitty->getPosition());
        auto* layer = dynamic_cast<eng::Layer*>(sceneLayer());
        ASSERT_NE(layer, nullptr);
        // Touch is switched off at once, not when the bath opens; this keeps a second tap from
        // changing the choice during the wait.
        EXPECT_FALSE(layer->isTouchEnabled());

        // The two waits bracket the one second delay: still on the selection at 0.9 s, in the bath
        // at 1.1 s.
        h.wait(0.9);
        EXPECT_EQ(h.sceneClass(), "Character_Selection");
        h.wait(0.2);
        EXPECT_EQ(h.sceneClass(), "Phase2_BathView");
        const auto calls = hostCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "VexoPromotion_HideMoreButton"), 1);
    }
}

TEST_F(FrontScreens, ASecondTapDuringTheWaitIsIgnored) {
    boot();
    openFresh<Character_Selection>();
    h.wait(2.5);
    tapNode(h.findByPicture("Character-1.png"));
    h.wait(0.4);
    // Both taps fall inside the one second wait. The other kitty would change the choice and play
    // a second particle sound; the previous button would play its click and leave the screen.
    tapNode(h.findByPicture("Character-2.png"));
    tapNode(h.findByPicture("Setting_previous.png"));
    EXPECT_EQ(Level_Choose_Character, 1);
    EXPECT_EQ(sounds("playEffect", "particle 2.mp3").size(), 1u);
    EXPECT_TRUE(sounds("playEffect", "Other button.mp3").empty());
    EXPECT_EQ(h.sceneClass(), "Character_Selection");
}

TEST_F(FrontScreens, BackKeyAndPreviousButtonReturnToTheTitle) {
    // The back key, even during the wait after a kitty tap: the bath never opens.
    boot();
    openFresh<Character_Selection>();
    h.wait(2.5);
    tapNode(h.findByPicture("Character-2.png"));
    h.wait(0.5);
    h.back();
    h.frames(1);
    EXPECT_EQ(h.sceneClass(), "Main_Screen");
    EXPECT_LT(lastIndex("sound", "op", "stopAllEffects"), lastIndex("scene", "class", "Main_Screen"));
    // The bath was due 0.5 s after the back key. Waiting three times as long shows that the
    // pending change went away with the selection screen.
    h.wait(1.5);
    EXPECT_EQ(h.sceneClass(), "Main_Screen");
    const auto calls = hostCalls();
    // The hide call goes with opening the bath, so its absence is a second sign that the bath
    // never opened.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "VexoPromotion_HideMoreButton"), 0);

    // The previous button, once it has dropped into its corner.
    boot();
    openFresh<Character_Selection>();
    h.wait(2.5);
    const eng::Node* prev = h.findByPicture("Setting_previous.png");
    EXPECT_NEAR(prev->getPositionX(), 965, 0.01);
    EXPECT_NEAR(prev->getPositionY(), 650, 0.01);
    tapNode(prev);
    h.frames(1);
    EXPECT_EQ(h.sceneClass(), "Main_Screen");
    EXPECT_EQ(sounds("playEffect", "Other button.mp3").size(), 1u);
}

TEST_F(FrontScreens, AHostPromotionOverlayMakesTheFrontScreensIgnoreTouches) {
    boot();
    // Waits until the opening is over. Only then does a title without running actions mean that
    // the tap started no pulse.
    h.wait(3.5);
    isVexoPromotionExist = 1;
    const eng::Node* title = h.findByPicture("MainScrn_title.png");
    tapNode(title);
    EXPECT_EQ(title->getNumberOfRunningActions(), 0u);
    tapNode(sceneLayer()->getChildByTag(101));
    EXPECT_EQ(sound_flag, 1);
    EXPECT_TRUE(sounds("playEffect", "Other button.mp3").empty());

    Level_Choose_Character = 2;
    openFresh<Character_Selection>();
    h.wait(2.5);
    tapNode(h.findByPicture("Character-1.png"));
    tapNode(h.findByPicture("Setting_previous.png"));
    // Longer than the one second delay, so a tap that had been accepted would have opened the bath
    // by now.
    h.wait(1.2);
    EXPECT_EQ(h.sceneClass(), "Character_Selection");
    EXPECT_EQ(Level_Choose_Character, 2);

    isVexoPromotionExist = 0;  // the overlay went away
    // The same screen answers again without being reopened, so the flag is read at the time of the
    // touch and not just at set-up.
    tapNode(h.findByPicture("Character-1.png"));
    EXPECT_EQ(Level_Choose_Character, 1);
}

// --- closing screen ------------------------------------------------------------------------

struct EndingCase {
    // The point kiss is in design units, and kisses holds the two moments of the kiss sound in
    // seconds after the screen opens. Both kitties kiss first at 5.55 s, but the second kiss
    // differs: 8.65 s against 7.35 s.
    int kitty;
    const char* skeleton;
    float kittyX;
    eng::Vec2 kiss;
    double kisses[2];
};
const EndingCase kEndings[] = {
    {1, "cat1_screen.json", 509, {528, 192}, {5.55, 8.65}},
    {2, "cat2_screen.json", 607, {612, 186}, {5.55, 7.35}},
};

TEST_F(FrontScreens, ClosingScreenKissesOnTimeForBothKittiesAndReturnsAfterTenSeconds) {
    for (const EndingCase& c : kEndings) {
        SCOPED_TRACE(c.kitty);
        boot(kWideW, kWideH);
        Level_Choose_Character = c.kitty;
        openFresh<LastView>();
        // Sound events carry times from this same clock, so subtracting this value gives seconds
        // since the opening. openFresh has already run a frame by now, which the two-frame
        // tolerance on the kisses covers.
        const double opened = eng::events::time();
        EXPECT_EQ(h.sceneClass(), "LastView");
        EXPECT_LT(lastIndex("sound", "op", "stopAllEffects"), lastIndex("sound", "file", "CHEER.mp3"));

        auto* kitty = dynamic_cast<eng::SkeletonAnimation*>(h.findByType("Skeleton"));
        ASSERT_NE(kitty, nullptr);
        EXPECT_EQ(kitty->getFile(), c.skeleton);
        EXPECT_NEAR(kitty->getPositionX(), c.kittyX * kPx, 0.01);
        EXPECT_NEAR(kitty->getPositionY(), -180 * kPy, 0.01);
        // The negative x scale mirrors the kitty: -0.6 * 1.875 = -1.125 across and 0.6 * 1.40625 =
        // 0.84375 up. Unlike the title's kitty, this one is sized on the node.
        EXPECT_NEAR(kitty->getScaleX(), -0.6f * kPx, 1e-4);
        EXPECT_NEAR(kitty->getScaleY(), 0.6f * kPy, 1e-4);
        EXPECT_FLOAT_EQ(kitty->getTimeScale(), 0.2f);
        EXPECT_EQ(kitty->getZOrder(), 12);

        const eng::Node* kiss = h.findByPicture("LastView_kiss.png");
        ASSERT_NE(kiss, nullptr);
        EXPECT_NEAR(kiss->getPositionX(), c.kiss.x * kPx, 0.01);
        EXPECT_NEAR(kiss->getPositionY(), c.kiss.y * kPy, 0.01);
        EXPECT_EQ(kiss->getZOrder(), 15);
        auto* hearts = dynamic_cast<eng::ParticleSystem*>(h.findByType("ParticleSystem"));
        ASSERT_NE(hearts, nullptr);
        EXPECT_EQ(hearts->getFile(), "HeartScreen.plist");
        EXPECT_EQ(hearts->getPosition(), kiss->getPosition());
        // The hearts share the kiss's position but lie behind the kitty (12), while the kiss lies
        // in front of it (15).
        EXPECT_EQ(hearts->getZOrder(), 7);
        EXPECT_NEAR(hearts->getScaleX(), kMean, 1e-4);

        // Never visible before 5 s.
        while (eng::events::time() - opened < 4.99) {
            // ASSERT stops at the first frame that shows the kiss, with its time, instead of
            // repeating the failure for each frame after it.
            ASSERT_EQ(kiss->getOpacity(), 0) << "at " << eng::events::time() - opened;
            h.frames(1);
        }
        // From 4.99 s this reaches about 9.9 s: both kisses have sounded and the screen is still
        // up. The 0.15 s wait further down then crosses the ten second mark.
        h.wait(4.9);
        EXPECT_EQ(h.sceneClass(), "LastView");
        const auto kisses = sounds("playEffect", "KISS.mp3");
        ASSERT_EQ(kisses.size(), 2u);
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(kisses[i].value("t", 0.0) - opened, c.kisses[i], 2.0 / 60) << "kiss " << i;

        h.wait(0.15);
        EXPECT_EQ(h.sceneClass(), "Character_Selection");
        EXPECT_LT(lastIndex("sound", "op", "stopAllEffects"), lastIndex("scene", "class", "Character_Selection"));
    }
}

TEST_F(FrontScreens, ClosingScreenIgnoresTouchesAndTheBackKey) {
    boot();
    Level_Choose_Character = 1;
    progress_bar = 97;
    openFresh<LastView>();
    h.wait(1.0);
    // The points include the kiss itself at {528, 192} and spots near the kitty, the middle and
    // two corners, so a touch handler on any of these would be hit.
    const eng::Vec2 points[] = {{509, 100}, {528, 192}, {512, 384}, {10, 10}, {1000, 700}};
    for (const eng::Vec2& p : points) h.tap(p.x, p.y);
    h.back();
    h.wait(2.0);
    EXPECT_EQ(h.sceneClass(), "LastView");
    // About three seconds in, the kiss must still be hidden; a touch that started it early would
    // show here.
    EXPECT_EQ(h.findByPicture("LastView_kiss.png")->getOpacity(), 0);
    EXPECT_FLOAT_EQ(progress_bar, 97);  // this screen changes no shared state
    // On the title the back key asks the host; here it must not reach the host at all.
    EXPECT_TRUE(hostCalls().empty());
    h.wait(7.2);
    EXPECT_EQ(h.sceneClass(), "Character_Selection");
}

TEST_F(FrontScreens, WithoutAnyArtTheScreensStillRunTheirCourse) {
    // The fixture's boot() takes no asset folder, so the options are filled in by hand. The folder
    // is created empty, and drawing is on so that the draw path also runs without pictures.
    host::BootOptions o;
    o.assets = testing::TempDir() + "front_screens_no_art/";
    std::filesystem::create_directories(o.assets);
    o.draw = true;
    h.boot(o);
    h.wait(1.0);
    EXPECT_EQ(h.sceneClass(), "Main_Screen");
    h.tap(893, 135);  // the sound switch has no size now, but the tap is harmless
    h.back();

    Level_Choose_Character = 2;
    openFresh<Character_Selection>();
    h.wait(2.5);
    // This is where the second kitty would land. Nothing is asserted about the tap, as LastView is
    // opened next whichever scene is showing by then.
    h.tap(758, 428);
    h.wait(1.2);
    openFresh<LastView>();
    h.wait(10.2);
    EXPECT_EQ(h.sceneClass(), "Character_Selection");
    EXPECT_TRUE(h.screenshot(testing::TempDir() + "front_screens_no_art.png"));
    // The screenshot lies beside this folder, not in it, so it survives the clean-up.
    std::filesystem::remove_all(o.assets);
}

// --- the random expression routines -----------------------------------------------------------

TEST_F(FrontScreens, RandomExpressionsPickByTheirReduction) {
    boot();
    // The picks are in the order the routine numbers them, and a repeated name is simply more
    // likely: the bath shows happy for 1 and 2 out of six. The spelling "idel" is what the routine
    // returns and must stay as it is.
    struct Routine {
        KittyRoutine routine;
        std::vector<std::string> picks;
        bool byMask;  // r & 3, else r % size
    };
    const Routine routines[] = {
        {KittyRoutine::TitleOrPhoto, {"idle_eye_blink", "idle", "happy", "happy_eye_blink"}, true},
        {KittyRoutine::Bath, {"idle_eye_blink", "happy", "happy", "happy_eye_blink", "idel", "idle_eye_blink"}, false},
        {KittyRoutine::ToyRoom, {"idle", "happy_eye_blink", "tap_eye_blink", "sad_eye_blink"}, true},
    };
    eng::SkeletonAnimation* kitty = createKitty(KittyScene::Bath, sceneLayer());
    for (const Routine& r : routines) {
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            // Seeding twice with the same value lets the test read the number that the routine is
            // about to draw. This works only while the pick is the routine's first draw; an extra
            // draw before it would shift every expectation.
            eng::seedRandom(seed);
            const uint32_t n = eng::randomU32();
            eng::seedRandom(seed);
            const std::string picked = playRandomExpression(kitty, r.routine);
            // With a draw of 7, the masked routines take entry 7 & 3 = 3 and the bath takes entry
            // 7 % 6 = 1.
            EXPECT_EQ(picked, r.picks[r.byMask ? (n & 3) : (n % r.picks.size())]) << "seed " << seed;
        }
    }
}

TEST_F(FrontScreens, ToyRoomExpressionEndsInALoopingBlinkAndTheTitleOneDoesNot) {
    boot();
    eng::SkeletonAnimation* kitty = createKitty(KittyScene::Bath, sceneLayer());
    // Without loaded animation data the waits below would say nothing about how an expression
    // ends.
    ASSERT_TRUE(kitty->isLoaded());
    playRandomExpression(kitty, KittyRoutine::ToyRoom);
    h.wait(8.0);
    EXPECT_EQ(kitty->currentAnimation(kKittyTrack), "idle_eye_blink");
    EXPECT_TRUE(kitty->currentLoops(kKittyTrack));

    // The same kitty is used while its blink still loops, so this also shows that a new expression
    // replaces the loop.
    const std::string picked = playRandomExpression(kitty, KittyRoutine::TitleOrPhoto);
    h.wait(8.0);
    EXPECT_FALSE(kitty->currentLoops(kKittyTrack));
    EXPECT_EQ(kitty->currentAnimation(kKittyTrack), picked);  // holds its last pose
}

// --- the skeletal kitty per scene -------------------------------------------------------------

TEST_F(FrontScreens, EachSceneGetsItsKitty) {
    struct Case {
        KittyScene scene;
        int kitty;
        const char* file;
        float factor;  // data scale over the mean scale
        float x, y;
        int z;
        float timeScale;
        const char* first;
    };
    // The title row asks for kitty 2 and still expects Cat_1.json. The last row uses kitty 7 to
    // show that the ending falls back to the second skeleton for a number that is neither 1 nor 2.
    // An empty first animation means none is playing yet.
    const Case cases[] = {
        {KittyScene::Title, 2, "Cat_1.json", 0.9f, 253, 60, 12, 0.3f, ""},
        {KittyScene::Bath, 1, "Cat_1.json", 0.8f, 480, 190, 0, 0.3f, "idle_eye_blink"},
        {KittyScene::Bath, 2, "Cat_11.json", 0.8f, 480, 190, 0, 0.3f, "idle_eye_blink"},
        {KittyScene::Feeding, 1, "Cat_1.json", 0.85f, 256, 253, 12, 0.2f, "tap_eye_blink"},
        {KittyScene::Feeding, 2, "Cat_11.json", 0.75f, 256, 253, 12, 0.2f, "tap_eye_blink"},
        {KittyScene::ToyRoom, 2, "Cat_11.json", 0.8f, 268, 225, 200, 0.3f, "idle_eye_blink"},
        {KittyScene::PhotoBooth, 1, "Cat_1.json", 0.8f, 512, 192, 12, 0.3f, "idle_eye_blink"},
        {KittyScene::Ending, 1, "cat1_screen.json", 1.0f, 509, -180, 12, 0.2f, "on_screen_idle"},
        {KittyScene::Ending, 7, "cat2_screen.json", 1.0f, 607, -180, 12, 0.2f, "on_screen_idle"},
    };
    boot(kWideW, kWideH);
    // Loaded at data scale 1, this kitty gives the unscaled box against which the scaled ones are
    // measured.
    eng::SkeletonAnimation* reference = eng::SkeletonAnimation::createWithFile("Cat_1.json", "Cat_1.atlas", 1);
    ASSERT_TRUE(reference && reference->isLoaded());
    const eng::Rect unit = reference->getBoundingBox();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " kitty " + std::to_string(c.kitty));
        Level_Choose_Character = c.kitty;
        eng::Node* layer = sceneLayer();
        eng::SkeletonAnimation* kitty = createKitty(c.scene, layer);
        ASSERT_EQ(kitty->getParent(), layer);
        EXPECT_EQ(kitty->getFile(), c.file);
        EXPECT_NEAR(kitty->getPositionX(), c.x * kPx, 0.01);
        EXPECT_NEAR(kitty->getPositionY(), c.y * kPy, 0.01);
        EXPECT_EQ(kitty->getZOrder(), c.z);
        EXPECT_FLOAT_EQ(kitty->getTimeScale(), c.timeScale);
        EXPECT_EQ(kitty->currentAnimation(kKittyTrack), c.first);
        // The reference box belongs to this skeleton, so the width can be compared for its rows
        // alone. In the bath, 0.8 * 1.640625 makes the box 1.3125 times as wide as the reference.
        if (std::string(c.file) == "Cat_1.json") {
            // The data, not the node, carries the scale: the box grows by the factor.
            const eng::Rect box = kitty->getBoundingBox();
            EXPECT_NEAR(box.size.width, unit.size.width * c.factor * kMean, 0.5);
            EXPECT_FLOAT_EQ(kitty->getScaleX(), 1);
        }
        // Takes the kitty out again so that they don't pile up on the layer from case to case.
        layer->removeChild(kitty);
    }
}

}  // namespace
}  // namespace front_test
