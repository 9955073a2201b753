// A bar over a sprite: shows the part of the picture given by the
// percentage, growing from the midpoint in the bar change rate's direction.
// The percentage is clamped to 0..100 whatever sets it (NaN counts as 0).
//
// Bar geometry: along an axis with change rate 1 the visible part is
// percentage/100 of the picture, with rate 0 it is whole; it is centred on the
// midpoint and kept inside the picture. Midpoint (0, 0) with rate (1, 0)
// shows the left p% of the picture, texture cut to match.
//
// The timer's content size is the sprite's size and its anchor is the middle;
// the sprite itself is not a child (the timer draws its picture with the
// sprite's colour, flips and opacity times its own). The radial type is not
// used by the game and draws the whole picture whatever the percentage. The
// state dump shows the sprite's "picture" and the "percentage".
#pragma once

#include "scene/Sprite.h"

namespace eng {

enum class ProgressTimerType { Radial, Bar };

class ProgressTimer : public Node {
public:
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);
    ~ProgressTimer() override;

    void setType(ProgressTimerType t) { type_ = t; }
    ProgressTimerType getType() const { return type_; }
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    Vec2 getBarChangeRate() const { return rate_; }
    void setPercentage(float p);
    float getPercentage() const { return percentage_; }
    Sprite* getSprite() const { return sprite_; }

    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;
    const char* typeName() const override { return "ProgressTimer"; }
    void describe(nlohmann::json& out) const override;

private:
    Sprite* sprite_ = nullptr;
    ProgressTimerType type_ = ProgressTimerType::Radial;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    float percentage_ = 0;
};

}  // namespace eng
