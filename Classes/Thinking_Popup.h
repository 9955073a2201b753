// The overlay every activity lays over itself: the activity bar on the right
// edge, the heart bar at the top and the kitty's wish bubble.
//
// The heart is the play-through's score. It drains 5 points after 15 s
// without a touch, gains what the scenes pass to fill_progress (3 for a use,
// 10 through the flying heart of a fulfilled wish) and at 95 percent the
// closing screen follows 0.2 s later. The value shown by the bar is the live
// score; progress_bar only carries it from one scene to the next.
//
// The wish: random_popup draws one item of one activity (every 10 s until a
// wish is pending, then it stops itself), Display_Popup shows the pending
// wish again in a new scene, hide_popup hides it when it is fulfilled, and a
// tap on the wish picture opens the activity of the wished item.
#pragma once

#include "engine/engine.h"

class Thinking_Popup : public eng::Layer {
public:
    static Thinking_Popup* create() { return eng::createAndInit<Thinking_Popup>(); }
    bool init() override;
    ~Thinking_Popup() override;

    // ---- heart ------------------------------------------------------------
    // Adds `amount` to the heart in 0.2 s and stores the new total (not
    // clamped) in progress_bar.
    void fill_progress(float amount);
    void Call_progerss();               // fill_progress(10)
    // The flying heart from the wish place to the bar: +10 after 1.0 s and the
    // heart burst after 1.2 s.
    void showHeartProgress();
    void particleHeartProgress();
    // Every second while no finger is down; the 15th tick takes 5 points off
    // the integer part of the heart.
    void Descrese_Progress_bar();
    // At set-up and every frame: 95 percent or more leaves for the closing
    // screen 0.2 s later.
    void Check_Progress_COmpleted();
    void Navigation();
    float heartPercentage() const;
    // The percentage the heart is heading to (the end of a running tween).
    float heartGoal() const;

    // ---- wish -------------------------------------------------------------
    void random_popup();
    void Display_Popup();
    void hide_popup();

    // ---- input ------------------------------------------------------------
    void ccTouchesBegan(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesMoved(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesEnded(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesCancelled(const eng::TouchSet& touches, eng::Event* event) override;
    void keyBackClicked() override;

    // ---- for the scenes, the shared picture and the tests -------------------
    // The bar background and its five icons.
    std::vector<eng::Node*> activityBarNodes() const;
    eng::Sprite* bubble() const { return bubble_; }
    eng::Sprite* wishPicture() const { return wishPicture_; }
    eng::ProgressTimer* heartBar() const { return heartBar_; }
    eng::Sprite* flyingHeart() const { return flyingHeart_; }
    int idleCounter() const { return idleCounter_; }

    const char* className() const override { return "Thinking_Popup"; }

private:
    eng::Vec2 touchPoint_;
    eng::Sprite* activityPanel_ = nullptr;
    eng::Sprite* dressIcon_ = nullptr;
    eng::Sprite* bathIcon_ = nullptr;
    eng::Sprite* toyIcon_ = nullptr;
    eng::Sprite* photoIcon_ = nullptr;
    eng::Sprite* foodIcon_ = nullptr;
    eng::Sprite* bubble_ = nullptr;
    eng::Sprite* wishPicture_ = nullptr;
    eng::Sprite* heartFrame_ = nullptr;
    eng::Sprite* heartIcon_ = nullptr;
    int idleCounter_ = 0;
    eng::ProgressTimer* heartBar_ = nullptr;
    float heartGoal_ = 0;  // end of the heart's running tween
    void moveHeart(float to);
    eng::Sprite* flyingHeart_ = nullptr;
    // The last heart burst; kept (retained) though it leaves the layer once
    // it has finished.
    eng::ParticleSystem* heartBurst_ = nullptr;

    void buildActivityBar();
    void buildHeartBar();
    eng::Sprite*& iconOf(int activityCode);
    bool tapActivityBar();
    void tapWishPicture();
    void placeWish(int runningView);
};
