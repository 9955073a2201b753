// The settings corner of every activity: a settings button that unfolds
// three more buttons beside it (back to the kitty selection, sound on/off,
// share a picture of the scene) and folds them away on the next tap. The three
// become usable 1.5 s after unfolding and stop being usable the moment the
// panel folds.
#pragma once

#include "engine/engine.h"

class SettingPanel : public eng::Layer {
public:
    static SettingPanel* create() { return eng::createAndInit<SettingPanel>(); }
    bool init() override;

    void Setting();             // the settings button: unfold or fold
    void fun_settingTouchOn();  // the back, sound and share buttons take touches
    void fun_settingTouchOff();
    void Menu();                // back to the kitty selection
    void Sound();               // sound on or off
    void Share();               // picture of the scene into "Image_Save.png", then the share sheet

    int panelState() const { return state_; }  // 1 folded, 2 unfolded
    eng::MenuItemImage* settingsItem() const { return settingsItem_; }
    eng::MenuItemImage* backItem() const { return backItem_; }
    eng::MenuItemImage* soundItem() const { return soundItem_; }
    eng::MenuItemImage* shareItem() const { return shareItem_; }
    eng::Menu* backMenu() const { return backMenu_; }
    eng::Menu* soundMenu() const { return soundMenu_; }
    eng::Menu* shareMenu() const { return shareMenu_; }

    const char* className() const override { return "SettingPanel"; }

private:
    struct ButtonRow;
    static const ButtonRow kButtons[4];

    int state_ = 1;
    eng::MenuItemImage* settingsItem_ = nullptr;
    eng::Menu* settingsMenu_ = nullptr;
    eng::MenuItemImage* backItem_ = nullptr;
    eng::Menu* backMenu_ = nullptr;
    eng::MenuItemImage* soundItem_ = nullptr;
    eng::Menu* soundMenu_ = nullptr;
    eng::MenuItemImage* shareItem_ = nullptr;
    eng::Menu* shareMenu_ = nullptr;

    void showSoundPicture(const char* file);
    void setButtonsTouch(bool on);
};
