// The curtain over a newly opened activity: a full-screen picture of the
// activity and the chosen kitty, with a close button. Until the close button
// is tapped, a full-screen item under the picture takes every touch, so
// nothing of the scene can be used. Building it for any activity but the
// bath also asks the host for a full-screen ad.
#pragma once

#include "engine/engine.h"

class LoadingScreen : public eng::Layer {
public:
    static LoadingScreen* create() { return eng::createAndInit<LoadingScreen>(); }
    static eng::Scene* scene();
    bool init() override;

    void menu_action();  // the close button: the curtain goes far off screen
    void bg_action() {}  // the full-screen item only holds touches
    // Widens the full-screen item, where it stands now, until it covers the
    // whole surface: a scene that squeezes or shifts its layer (the dress-up
    // narrows it to 0.85) calls it after doing so. The curtain's picture and
    // close button keep their places.
    void coverSurface();

    eng::Sprite* curtainPicture() const { return curtain_; }
    eng::MenuItemImage* closeItem() const { return closeItem_; }
    eng::MenuItemImage* backgroundItem() const { return bgItem_; }

    const char* className() const override { return "LoadingScreen"; }

private:
    eng::Sprite* curtain_ = nullptr;
    eng::MenuItemImage* bgItem_ = nullptr;
    eng::MenuItemImage* closeItem_ = nullptr;
    eng::Menu* bgMenu_ = nullptr;
    eng::Menu* closeMenu_ = nullptr;
};
