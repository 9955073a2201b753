#include "SettingPanel.h"

#include "ActivityScene.h"
#include "DesignSpace.h"
#include "GameGlobals.h"
#include "ScenePicture.h"
#include "SceneSwitch.h"
#include "demoClass.h"

namespace {

const char* const kButtonSound = "Other button.mp3";
const char* const kSoundOn = "Setting_sound-on.png";
const char* const kSoundOff = "Setting_sound-off.png";

}  // namespace

// The four buttons, each alone in its own menu, in the order they are built.
struct SettingPanel::ButtonRow {
    eng::MenuItemImage* SettingPanel::*item;
    eng::Menu* SettingPanel::*menu;
    const char* picture;
    void (SettingPanel::*callback)();
    eng::Vec2 at;       // design point of the menu
    int z;
    bool shown;         // at full size and touchable from the start
    float unfoldDelay;  // seconds before its unfold or fold animation
};

namespace {

// The buttons' full size: the mean scale, a fifth larger on wide phones.
float fullScale() { return meanScale() * (isIphone5 ? 1.2f : 1.0f); }

eng::FiniteTimeAction* resetRotation() {
    return eng::CallFuncN::create([](eng::Node* n) { n->setRotation(0); });
}

// Flat line, then pop to `to` with three little jumps; `turn` is the half turn
// of each step (positive clockwise).
eng::Action* flipThrough(float delay, float turn, float to) {
    std::vector<eng::FiniteTimeAction*> steps;
    if (delay > 0) steps.push_back(eng::DelayTime::create(delay));
    steps.push_back(eng::Spawn::create(eng::RotateBy::create(0.3f, turn),
                                       eng::ScaleTo::create(0.3f, POSX(), 0.05f * POSY()), nullptr));
    steps.push_back(eng::Spawn::create(eng::EaseBackInOut::create(eng::ScaleTo::create(0.2f, to)),
                                       eng::JumpBy::create(0.2f, {0, 0}, 10, 3),
                                       eng::RotateBy::create(0.2f, turn), nullptr));
    steps.push_back(resetRotation());
    return eng::Sequence::create(steps);
}

}  // namespace

const SettingPanel::ButtonRow SettingPanel::kButtons[4] = {
    {&SettingPanel::settingsItem_, &SettingPanel::settingsMenu_, "Setting_setting.png", &SettingPanel::Setting,
     {80, 700}, 499, true, 0.0f},
    {&SettingPanel::backItem_, &SettingPanel::backMenu_, "Setting_option.png", &SettingPanel::Menu,
     {200, 700}, 502, false, 0.1f},
    {&SettingPanel::soundItem_, &SettingPanel::soundMenu_, kSoundOn, &SettingPanel::Sound,
     {320, 700}, 503, false, 0.2f},
    {&SettingPanel::shareItem_, &SettingPanel::shareMenu_, "Setting_share.png", &SettingPanel::Share,
     {440, 700}, 504, false, 0.3f},
};

bool SettingPanel::init() {
    if (!eng::Layer::init()) return false;
    state_ = 1;

    for (const ButtonRow& row : kButtons) {
        eng::MenuItemImage* item = eng::MenuItemImage::create(row.picture, "", this, row.callback);
        item->setScale(row.shown ? fullScale() : 0);
        eng::Menu* menu = eng::Menu::create(item, nullptr);
        menu->setPosition(designPoint(row.at));
        menu->setTouchEnabled(row.shown);
        addChild(menu, row.z);
        this->*row.item = item;
        this->*row.menu = menu;
    }
    showSoundPicture(sound_flag == 1 ? kSoundOn : kSoundOff);

    // The scene layer moves right by the wide-phone shift; the panel keeps to
    // the screen's left edge.
    if (isIphone5) setPositionX(getPositionX() - kWidePhoneShift);
    return true;
}

void SettingPanel::showSoundPicture(const char* file) {
    soundItem_->setNormalImage(eng::Sprite::create(file));
    soundItem_->setSelectedImage(eng::Sprite::create(file));
}

void SettingPanel::setButtonsTouch(bool on) {
    backMenu_->setTouchEnabled(on);
    soundMenu_->setTouchEnabled(on);
    shareMenu_->setTouchEnabled(on);
}

void SettingPanel::fun_settingTouchOn() { setButtonsTouch(true); }
void SettingPanel::fun_settingTouchOff() { setButtonsTouch(false); }

// Each tap switches the state at once; the three buttons become usable 1.5 s
// after unfolding and stop being usable the moment the panel folds, so a
// second tap within 1.5 s leaves them untouchable.
void SettingPanel::Setting() {
    for (const ButtonRow& row : kButtons) (this->*row.item)->stopAllActions();
    eng::AudioEngine::instance().playEffect(kButtonSound);

    if (state_ == 1) {
        state_ = 2;
        for (const ButtonRow& row : kButtons)
            (this->*row.item)->runAction(flipThrough(row.unfoldDelay, 180, fullScale()));
        unschedule(&SettingPanel::fun_settingTouchOn);
        scheduleOnce(&SettingPanel::fun_settingTouchOn, 1.5f);
    } else {
        state_ = 1;
        for (const ButtonRow& row : kButtons) {
            float to = row.shown ? fullScale() : 0;  // the settings button stays, the others vanish
            (this->*row.item)->runAction(flipThrough(row.unfoldDelay, -180, to));
        }
        unschedule(&SettingPanel::fun_settingTouchOn);
        unschedule(&SettingPanel::fun_settingTouchOff);
        fun_settingTouchOff();
    }
}

void SettingPanel::Menu() {
    demoClass::VexoPromotion_ShowMoreButton();
    auto& audio = eng::AudioEngine::instance();
    audio.stopAllEffects();
    audio.playEffect(kButtonSound);
    state_ = 1;
    replaceWithKittySelection();
}

void SettingPanel::Sound() {
    auto& audio = eng::AudioEngine::instance();
    audio.playEffect(kButtonSound);
    if (sound_flag == 1) {
        sound_flag = 0;
        audio.setBackgroundMusicVolume(0);
        audio.setEffectsVolume(0);
        showSoundPicture(kSoundOff);
    } else {
        sound_flag = 1;
        audio.setBackgroundMusicVolume(0.2f);
        audio.setEffectsVolume(1.0f);
        showSoundPicture(kSoundOn);
    }
}

// A picture of the scene as the player sees it, without the settings buttons
// (and, where the scene says so, without its shelf and the activity bar).
void SettingPanel::Share() {
    eng::AudioEngine::instance().playEffect(kButtonSound);
    eng::Node* scene = getParent();
    std::vector<eng::Node*> leftOut;
    for (const ButtonRow& row : kButtons) leftOut.push_back(this->*row.item);
    if (auto* activity = dynamic_cast<ActivityScene*>(scene)) {
        for (eng::Node* n : activity->partsHiddenFromShare()) leftOut.push_back(n);
    }
    saveScenePicture(scene, leftOut, "Image_Save.png");
    // The share sheet is asked for even when the picture could not be written.
    demoClass::Open_Share_Sheet();
}
