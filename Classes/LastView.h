// The closing screen: the kitty walks on stage, the crowd cheers, hearts rise
// and after five seconds the kitty blows two kisses. Ten seconds after it
// opened the game goes back to the kitty selection. Touches change nothing
// and the back key is not listened to.
#pragma once

#include "engine/engine.h"

class LastView : public eng::Layer {
public:
    static eng::Scene* scene();
    static LastView* create() { return eng::createAndInit<LastView>(); }
    bool init() override;
    const char* className() const override { return "LastView"; }

    void Kiss_Sound();
    // 10 s after opening: back to the kitty selection.
    void Navigation();

    void ccTouchesBegan(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesMoved(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesEnded(const eng::TouchSet& touches, eng::Event* event) override;

private:
    eng::Sprite* background_ = nullptr;
    eng::Sprite* kiss_ = nullptr;
    eng::SkeletonAnimation* kitty_ = nullptr;
    eng::Vec2 touchPoint_;

    void setSprites();
    void setBackground();
    void keepTouchPoint(const eng::TouchSet& touches);
};
