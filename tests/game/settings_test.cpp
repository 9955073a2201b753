// The settings corner: its buttons, the fold and unfold with the delayed
// enabling, back to the kitty selection and sound off and on.
#include <string>
#include <vector>

#include "DesignSpace.h"
#include "SettingPanel.h"
#include "overlay_fixture.h"

using namespace overlay_test;

namespace {

constexpr float kEps = 1e-3f;

// A button in its folded state: the picture shown, the menu's design point and z, and whether it
// starts out drawn and tappable. The set-up test reads both the expected scale and the expected
// touch flag from shown.
struct ButtonRow {
    const char* picture;
    eng::Vec2 at;
    int z;
    bool shown;
};
// Rows stand in the same order as the array in item(), so one number picks the row and the live
// button; reorder both together.
const ButtonRow kButtons[] = {
    {"Setting_setting.png", {80, 700}, 499, true},
    {"Setting_option.png", {200, 700}, 502, false},
    {"Setting_sound-on.png", {320, 700}, 503, false},
    {"Setting_share.png", {440, 700}, 504, false},
};

// Leaves out the panel's own shift, which tapButton adds.
eng::Vec2 tapPoint(int button) { return designPoint(kButtons[button].at); }

}  // namespace

class SettingsTest : public BareScene {
protected:
    // Null until a test hosts a panel; the helpers below read it unchecked, so host one first.
    SettingPanel* panel = nullptr;
    void open(int w = 1024, int h = 768) {
        boot(w, h);
        panel = hosted<SettingPanel>(10000);
    }
    eng::MenuItemImage* item(int button) const {
        eng::MenuItemImage* items[] = {panel->settingsItem(), panel->backItem(), panel->soundItem(),
                                       panel->shareItem()};
        return items[button];
    }
    // Taps the middle of the button as it stands now, taken through its current transform. A
    // folded button has scale 0 and no area to aim at, so the tap goes to its design point plus
    // the panel's position, where it would be if unfolded.
    void tapButton(int button) {
        eng::Vec2 p = item(button)->convertToWorldSpace(
            {item(button)->getContentSize().width / 2, item(button)->getContentSize().height / 2});
        if (item(button)->getScaleX() == 0) p = tapPoint(button) + panel->getPosition();
        h.tap(p.x, p.y);
    }
};

TEST_F(SettingsTest, SetUpBuildsTheFourButtonsFolded) {
    struct Screen {
        int w, h;
        bool wide;
    };
    for (Screen screen : {Screen{1024, 768, false}, Screen{1136, 640, true}}) {
        SCOPED_TRACE(screen.w);
        open(screen.w, screen.h);
        EXPECT_EQ(panel->panelState(), 1);
        EXPECT_FLOAT_EQ(panel->getPositionX(), screen.wide ? -44 : 0);
        EXPECT_FALSE(panel->isTouchEnabled());
        EXPECT_FALSE(panel->isKeypadEnabled());
        // Only the settings button is held to this size at set-up; the other three must have scale
        // 0. On the wide phone it is 1.2 times the mean scale.
        float full = meanScale() * (screen.wide ? 1.2f : 1.0f);
        for (int b = 0; b < 4; ++b) {
            SCOPED_TRACE(kButtons[b].picture);
            auto* menu = dynamic_cast<eng::Menu*>(item(b)->getParent());
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->getParent(), panel);
            // Each button has a menu to itself, which carries the place, z and touch flag while
            // the item sits at the menu's origin. That lets one button be enabled while the others
            // are not.
            EXPECT_EQ(menu->getChildrenCount(), 1u);
            EXPECT_NEAR(menu->getPositionX(), designPoint(kButtons[b].at).x, kEps);
            EXPECT_NEAR(menu->getPositionY(), designPoint(kButtons[b].at).y, kEps);
            EXPECT_EQ(menu->getZOrder(), kButtons[b].z);
            EXPECT_EQ(menu->isTouchEnabled(), kButtons[b].shown);
            EXPECT_EQ(item(b)->getPosition(), (eng::Vec2{0, 0}));
            EXPECT_NEAR(item(b)->getScaleX(), kButtons[b].shown ? full : 0, kEps);
            EXPECT_EQ(item(b)->pictureShown(), kButtons[b].picture);
        }
    }
}

TEST_F(SettingsTest, UnfoldEnablesTheButtonsAfterOneAndAHalfSeconds) {
    open();
    int clicks = effectsPlayed("Other button.mp3");
    tapButton(0);
    EXPECT_EQ(panel->panelState(), 2);
    EXPECT_EQ(effectsPlayed("Other button.mp3"), clicks + 1);

    // Mid-flip: the settings button is a flat line half-way round; the share
    // button still waits for its turn.
    h.wait(0.28);
    EXPECT_LT(item(0)->getScaleY(), 0.3f * POSY());
    EXPECT_GT(item(0)->getRotation(), 90);
    EXPECT_EQ(item(3)->getScaleX(), 0);

    h.wait(1.1);  // 1.4 s: all popped out, not yet usable
    for (int b = 0; b < 4; ++b) {
        EXPECT_NEAR(item(b)->getScaleX(), meanScale(), kEps) << b;
        EXPECT_EQ(item(b)->getRotation(), 0) << b;
    }
    EXPECT_FALSE(panel->backMenu()->isTouchEnabled());
    // At 0.28 + 1.1 = 1.38 s the back button has its full size but its menu is still off, so this
    // tap must not change the scene.
    tapButton(1);
    EXPECT_EQ(h.sceneClass(), "");

    // 0.28 + 1.1 + 0.2 = 1.58 s since the unfolding tap.
    h.wait(0.2);  // past 1.5 s
    EXPECT_TRUE(panel->backMenu()->isTouchEnabled());
    EXPECT_TRUE(panel->soundMenu()->isTouchEnabled());
    EXPECT_TRUE(panel->shareMenu()->isTouchEnabled());
    // Marks the end of the event log before the tap, so that earlier clicks and host calls are not
    // mistaken for its results.
    size_t from = eng::events::all().size();
    tapButton(1);
    h.frames(1);
    EXPECT_EQ(h.sceneClass(), "Character_Selection");
    // Back: the promotion hook, effects silenced, the click, then the selection.
    std::vector<std::string> seen;
    const auto& all = eng::events::all();
    // Keeps the first three host and sound events in order and skips other kinds; whatever is
    // logged after them does not matter.
    for (size_t i = from; i < all.size() && seen.size() < 3; ++i) {
        std::string kind = all[i].value("kind", "");
        if (kind == "host") seen.push_back(all[i].value("call", ""));
        if (kind == "sound") seen.push_back(all[i].value("op", "") + " " + all[i].value("file", ""));
    }
    // The space after stopAllEffects stays because op and file are joined with one and this event
    // gives no file.
    EXPECT_EQ(seen, (std::vector<std::string>{"VexoPromotion_ShowMoreButton", "stopAllEffects ",
                                              "playEffect Other button.mp3"}));
}

// A second tap within 1.5 s folds the panel and cancels the pending enable.
TEST_F(SettingsTest, DoubleTapLeavesTheButtonsUntouchable) {
    open();
    tapButton(0);
    h.wait(0.5);
    tapButton(0);
    EXPECT_EQ(panel->panelState(), 1);
    // Ends 3.5 s after the first tap and 3 s after the second, so an enable still pending from
    // either would have run by now.
    h.wait(3);
    EXPECT_FALSE(panel->backMenu()->isTouchEnabled());
    EXPECT_FALSE(panel->soundMenu()->isTouchEnabled());
    EXPECT_FALSE(panel->shareMenu()->isTouchEnabled());
    EXPECT_NEAR(item(0)->getScaleX(), meanScale(), kEps);
    for (int b = 1; b < 4; ++b) EXPECT_EQ(item(b)->getScaleX(), 0) << b;

    int flag = sound_flag;
    // These buttons have scale 0, so tapButton falls back to their design points. The checks below
    // look for a scene change, a flipped sound flag and a host call.
    for (int b = 1; b < 4; ++b) tapButton(b);  // where the folded buttons would be
    EXPECT_EQ(h.sceneClass(), "");
    EXPECT_EQ(sound_flag, flag);
    EXPECT_EQ(hostCalls("SaveImageAndroidJNI"), 0);
}

TEST_F(SettingsTest, SoundOffAndOnWithItsVolumes) {
    struct SoundCase {
        int startFlag;
        const char* startPicture;
    };
    const SoundCase cases[] = {{1, "Setting_sound-on.png"}, {0, "Setting_sound-off.png"}};
    boot();
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.startFlag);
        // Set before the panel is built, since the sound button's first picture depends on it.
        sound_flag = c.startFlag;
        panel = hosted<SettingPanel>(10000);
        EXPECT_EQ(item(2)->pictureShown(), c.startPicture);
        tapButton(0);
        // Past the 1.5 s delay, so the sound button takes taps.
        h.wait(2);

        auto& audio = eng::AudioEngine::instance();
        // Two taps go there and back: 1, 0, 1 from the first case and 0, 1, 0 from the second, so
        // turning off and turning on are each checked from both starts.
        for (int round = 0; round < 2; ++round) {
            int clicks = effectsPlayed("Other button.mp3");
            tapButton(2);
            // The click is counted in both directions, even when the tap leaves the effects volume
            // at 0.
            EXPECT_EQ(effectsPlayed("Other button.mp3"), clicks + 1);
            if (sound_flag == 0) {
                EXPECT_EQ(audio.getBackgroundMusicVolume(), 0);
                EXPECT_EQ(audio.getEffectsVolume(), 0);
                EXPECT_EQ(item(2)->pictureShown(), "Setting_sound-off.png");
            } else {
                EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.2f);
                EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 1.0f);
                EXPECT_EQ(item(2)->pictureShown(), "Setting_sound-on.png");
            }
            // The branches above follow whatever the flag now says, so this line is what proves
            // that the tap flipped it.
            EXPECT_EQ(sound_flag, round == 0 ? 1 - c.startFlag : c.startFlag);
            // Pressed, the button shows the same picture.
            auto* pressed = dynamic_cast<eng::Sprite*>(item(2)->getSelectedImage());
            ASSERT_NE(pressed, nullptr);
            EXPECT_EQ(pressed->getPictureName(), sound_flag ? "Setting_sound-on.png" : "Setting_sound-off.png");
        }
    }
}
