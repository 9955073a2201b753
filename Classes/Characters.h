// The dress-up kitty, built from separate pictures hung on nested layers so
// that its parts move on their own: the tail wags, both eyelids blink every
// 3.4 s and the eyeballs follow a finger on the upper part of the screen,
// gliding home when it lifts. The dress-up room hangs the worn cloth, shoes
// and scarf on the body picture (body()).
//
//   Characters* kitty = Characters::create();
//   room->addChild(kitty, 6);
//   kitty->Character_Create(Level_Choose_Character);
//
// The rig is a layer of the window's size; every part sits at a design point
// inside it. Kitty 1 and kitty 2 share the body, tail, ears, face and lips and
// differ in the eye area; kitty 2's eyeballs are drawn at 0.9 of the size.
#pragma once

#include "engine/engine.h"

class Characters : public eng::Layer {
public:
    static Characters* create() { return eng::createAndInit<Characters>(); }
    // Takes all touches (the eye-follow); the rig is still empty afterwards.
    bool init() override;
    ~Characters() override;

    // The parts, in the order they are built.
    enum Part {
        Body, Tail, EarL, EarR, Face, WhiteL, Nose, WhiteR, EyeballL, EyeballR, EyelidL, EyelidR, Lips,
        kPartCount
    };

    // Builds the rig of kitty 1 or 2 from its pictures and starts the tail wag
    // and the blink loop. Any other number builds the parts from that number's
    // pictures and places none of them (they stay at the origin).
    void Character_Create(int kitty);
    // The tail swings 10 degrees about its root and back, 2 s a wag, forever.
    void Tail_Rotation();
    // (Re)starts the blink loop on both eyelids: blink (0.4 s), wait 3 s.
    void fun_eyeResume();
    // Shifts each eyeball from its rest position toward the touch point by the
    // eye-follow factor.
    void fun_eyeRotateStart();

    // The eye-follow: a touch above 250 design points places the eyeballs
    // (from the screen's centre when it begins, from their own rest positions
    // once it moves); every touch end sends them home over 0.2 s.
    void ccTouchesBegan(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesMoved(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesEnded(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesCancelled(const eng::TouchSet& touches, eng::Event* event) override;

    eng::Sprite* part(Part p) const { return parts_[p]; }
    eng::Sprite* body() const { return parts_[Body]; }
    eng::Layer* rootLayer() const { return root_; }
    eng::Layer* bodyLayer() const { return bodyLayer_; }
    eng::Layer* headLayer() const { return headLayer_; }
    eng::Layer* featuresLayer() const { return featuresLayer_; }
    // Where eyeball L (0) or R (1) stood when the rig was built.
    eng::Vec2 eyeballRest(int side) const { return eyeballRest_[side & 1]; }
    eng::Vec2 touchPoint() const { return touchPoint_; }
    int kittyNumber() const { return kitty_; }

    const char* className() const override { return "Characters"; }

private:
    eng::Vec2 eyeballRest_[2];
    eng::Vec2 touchPoint_;
    eng::Layer* root_ = nullptr;
    eng::Layer* bodyLayer_ = nullptr;
    eng::Layer* headLayer_ = nullptr;
    eng::Layer* featuresLayer_ = nullptr;
    eng::Sprite* parts_[kPartCount] = {};
    int kitty_ = 0;
    eng::Animation* blinkL_ = nullptr;  // retained
    eng::Animation* blinkR_ = nullptr;  // retained
    float eyeFollowFactor_ = 0;

    void buildLayers();
    void buildParts();
    void buildBlinks();
    void placeParts();
    eng::Layer* layerOf(int which) const;
    eng::Vec2 touchInGL(const eng::TouchSet& touches);
    void eyesHome();
};
