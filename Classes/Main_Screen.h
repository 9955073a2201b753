// The title screen: the kitty with its random faces, the title flying in, the
// rocking play button that opens the kitty selection, and the sound switch.
#pragma once

#include "engine/engine.h"

class Main_Screen : public eng::Layer {
public:
    static eng::Scene* scene();
    static Main_Screen* create() { return eng::createAndInit<Main_Screen>(); }
    bool init() override;
    const char* className() const override { return "Main_Screen"; }

    // Play button: off to the kitty selection.
    void Btnclick(eng::Ref* sender);
    // One random face of the kitty, then again 3 s later for as long as it lives.
    void randomExpretion();

    void ccTouchesBegan(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesMoved(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesEnded(const eng::TouchSet& touches, eng::Event* event) override;
    void keyBackClicked() override;

private:
    eng::Sprite* background_ = nullptr;
    eng::SkeletonAnimation* kitty_ = nullptr;
    eng::Sprite* playShadow_ = nullptr;
    eng::MenuItemImage* playButton_ = nullptr;
    eng::Menu* playMenu_ = nullptr;
    eng::Sprite* soundSwitch_ = nullptr;
    eng::Sprite* title_ = nullptr;
    eng::Vec2 touchPoint_;
    unsigned titleVoiceId_ = 0;

    void setSprites();
    void setBackground();
    void startPlayButton();
    void startSoundSwitch();
    void startTitle();
    void pulseTitle();
    void toggleSound();
    eng::Vec2 touchInLayer(const eng::TouchSet& touches) const;
};
