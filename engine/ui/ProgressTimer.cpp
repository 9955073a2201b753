#include "ui/ProgressTimer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "render/Renderer.h"
#include "render/Texture2D.h"

namespace eng {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    timer->initWithSprite(sprite);  // without a sprite it exists and draws nothing
    timer->autorelease();
    return timer;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (sprite) sprite->retain();
    if (sprite_) sprite_->release();
    sprite_ = sprite;
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(sprite ? sprite->getContentSize() : Size{0, 0});
    return true;
}

ProgressTimer::~ProgressTimer() {
    if (sprite_) sprite_->release();
}

void ProgressTimer::setPercentage(float p) {
    // Also catches NaN, which compares false with everything.
    percentage_ = p > 0 ? std::min(p, 100.0f) : 0.0f;
}

namespace {

// The part of a bar that shows, as fractions of the picture (x and y in
// 0..1, y up). Along an axis with change rate 1 the bar is `alpha` long, with
// rate 0 it is whole; it is centred on the midpoint and pushed back inside
// the picture, so a midpoint of 0 grows from the low edge, 1 from the high
// edge and 0.5 from the middle both ways.
void barExtent(float alpha, float midpoint, float rate, float& lo, float& hi) {
    float length = (1 - rate) + alpha * rate;
    lo = midpoint - length / 2;
    hi = midpoint + length / 2;
    if (lo < 0) { hi -= lo; lo = 0; }
    if (hi > 1) { lo -= hi - 1; hi = 1; }
    lo = std::clamp(lo, 0.0f, 1.0f);
    hi = std::clamp(hi, 0.0f, 1.0f);
}

}  // namespace

void ProgressTimer::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (!sprite_ || !sprite_->getTexture()) return;
    const Size size = sprite_->getContentSize();
    if (size.width <= 0 || size.height <= 0) return;

    // Radial timers are not used by the game: they show the whole picture.
    float x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    if (type_ == ProgressTimerType::Bar) {
        float alpha = percentage_ / 100;
        barExtent(alpha, std::clamp(midpoint_.x, 0.0f, 1.0f), std::clamp(rate_.x, 0.0f, 1.0f), x0, x1);
        barExtent(alpha, std::clamp(midpoint_.y, 0.0f, 1.0f), std::clamp(rate_.y, 0.0f, 1.0f), y0, y1);
        if (x1 <= x0 || y1 <= y0) return;
    }

    const Vec2 corners[4] = {nodeToWorld.apply(Vec2{x0 * size.width, y0 * size.height}),
                             nodeToWorld.apply(Vec2{x1 * size.width, y0 * size.height}),
                             nodeToWorld.apply(Vec2{x0 * size.width, y1 * size.height}),
                             nodeToWorld.apply(Vec2{x1 * size.width, y1 * size.height})};
    // Texture rows run top down (v = 0 at the top); flips mirror the picture.
    auto u = [&](float x) { return sprite_->isFlipX() ? 1 - x : x; };
    auto v = [&](float y) { return sprite_->isFlipY() ? y : 1 - y; };
    const Color3B c = sprite_->getColor();
    const Color4B color{c.r, c.g, c.b, uint8_t(int(sprite_->getOpacity()) * int(opacity_) / 255)};
    drawQuad(r, sprite_->getTexture(), corners, u(x0), v(y1), u(x1), v(y0), color);
}

void ProgressTimer::describe(nlohmann::json& out) const {
    Node::describe(out);
    if (sprite_ && !sprite_->getPictureName().empty()) out["picture"] = sprite_->getPictureName();
    out["percentage"] = percentage_;
}

}  // namespace eng
