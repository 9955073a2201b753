// The kitty selection: two kitties jump in; tapping one starts the care
// activities with it one second later. Opening this screen starts a new
// play-through (no clothes, an empty heart).
#pragma once

#include "engine/engine.h"

class Character_Selection : public eng::Layer {
public:
    static eng::Scene* scene();
    static Character_Selection* create() { return eng::createAndInit<Character_Selection>(); }
    bool init() override;
    const char* className() const override { return "Character_Selection"; }

    // 1 s after a kitty tap: off to the bath.
    void Navigation();

    void ccTouchesBegan(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesMoved(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesEnded(const eng::TouchSet& touches, eng::Event* event) override;
    void keyBackClicked() override;

private:
    eng::Sprite* background_ = nullptr;
    eng::Sprite* kitty1_ = nullptr;
    eng::Sprite* kitty2_ = nullptr;
    eng::Sprite* previous_ = nullptr;
    eng::ParticleSystem* sparkle_ = nullptr;
    eng::Vec2 touchPoint_;

    void startNewPlayThrough();
    void setBackground();
    void setKitties();
    void setPreviousButton();
    void chooseKitty(eng::Sprite* kitty, int which);
    eng::Vec2 touchInLayer(const eng::TouchSet& touches) const;
};
