// Tweens of one node property: move, scale, rotate, fade, blink, jump, delay.
#include <algorithm>
#include <cmath>

#include "actions/Actions.h"
#include "scene/Node.h"

namespace eng {

namespace {

// Tweens a node's position, scale, rotation, opacity or visibility from a progress value t, where
// 1 is the end. The create methods store the wanted end or change, startWithTarget reads the
// node's state at that moment as the starting point, and update works out the value for t from
// that start. Because the start is read late, an action in a sequence picks up where the one
// before left the node. MoveBy and the jumps go through placeStacked, so they can share a node
// with other movement.
template <class T>
T* make(T* a, float duration) {
    a->setDuration(std::max(duration, 0.0f));
    a->autorelease();
    return a;
}

// t == 1 lands on the end value itself; eased t may pass 1 (overshoot) and
// is then extrapolated like any other t.
float lerp(float from, float to, float t) { return t == 1 ? to : from + (to - from) * t; }
Vec2 lerp(Vec2 from, Vec2 to, float t) { return {lerp(from.x, to.x, t), lerp(from.y, to.y, t)}; }

// Moves the node to `wanted`, an offset action's own idea of where the node is.
// When nothing else moved the node since the last frame the node lands on it
// exactly; otherwise only this action's change since then is added.
void placeStacked(Node* n, Vec2& previous, Vec2 wanted) {
    Vec2 now = n->getPosition();
    // If previous.x is 10, wanted.x is 12 and something else has pushed the node to 15, it goes to
    // 17, keeping the outside push of 5. The exact branch avoids gathering rounding from repeated
    // additions.
    n->setPosition(now == previous ? wanted : now + (wanted - previous));
    // Stores the action's own position, not the node's, so an outside push is never counted as
    // this action's movement.
    previous = wanted;
}

}  // namespace

// --- move --------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, Vec2 to) {
    MoveTo* a = make(new MoveTo, duration);
    a->to_ = to;
    return a;
}
void MoveTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getPosition();
}
void MoveTo::update(float t) {
    // Sets an absolute position, so movement from elsewhere is overwritten at the next update,
    // unlike in MoveBy.
    if (target_) target_->setPosition(lerp(from_, to_, t));
}

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    MoveBy* a = make(new MoveBy, duration);
    a->delta_ = delta;
    return a;
}
void MoveBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // previous_ must begin at the node's position, or the first update would add a false jump.
    from_ = previous_ = t->getPosition();
}
void MoveBy::update(float t) {
    if (target_) placeStacked(target_, previous_, from_ + delta_ * t);
}

// --- scale -------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float s) { return create(duration, s, s); }
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    ScaleTo* a = make(new ScaleTo, duration);
    a->toX_ = sx;
    a->toY_ = sy;
    return a;
}
void ScaleTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    fromX_ = t->getScaleX();
    fromY_ = t->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(lerp(fromX_, toX_, t));
    target_->setScaleY(lerp(fromY_, toY_, t));
}

ScaleBy* ScaleBy::create(float duration, float s) { return create(duration, s, s); }
ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    ScaleBy* a = make(new ScaleBy, duration);
    a->byX_ = sx;
    a->byY_ = sy;
    return a;
}
void ScaleBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    fromX_ = t->getScaleX();
    fromY_ = t->getScaleY();
}
void ScaleBy::update(float t) {
    if (!target_) return;
    // The factor applies to the scale at the start: from 2 with a factor of 3 the end is 6, and
    // halfway is 4.
    target_->setScaleX(lerp(fromX_, fromX_ * byX_, t));
    target_->setScaleY(lerp(fromY_, fromY_ * byY_, t));
}

// --- rotate ------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
    RotateTo* a = make(new RotateTo, duration);
    a->to_ = degrees;
    return a;
}
void RotateTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // fmod keeps the sign, so diff lies between -360 and 360, and the two checks bring it to the
    // shorter way round. From 350 to 10 it is -340, which becomes 20; from_ is then -10, the same
    // angle as 350, and the turn runs from -10 to 10.
    float diff = std::fmod(to_ - t->getRotation(), 360.0f);
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    diff_ = diff;
    from_ = to_ - diff;  // the start angle, as seen from the target angle
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(t == 1 ? to_ : from_ + diff_ * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    RotateBy* a = make(new RotateBy, duration);
    a->by_ = degrees;
    return a;
}
void RotateBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getRotation();
}
void RotateBy::update(float t) {
    // The angle is not reduced, so 720 makes two full turns.
    if (target_) target_->setRotation(from_ + by_ * t);
}

// --- fade --------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    FadeTo* a = make(new FadeTo, duration);
    a->to_ = opacity;
    return a;
}
void FadeTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getOpacity();
}
void FadeTo::update(float t) {
    if (!target_) return;
    float v = std::round(lerp(float(from_), float(to_), t));
    // An overshooting ease can push v outside 0 to 255, and converting such a float to uint8_t is
    // undefined, so it is clamped first.
    target_->setOpacity(uint8_t(std::clamp(v, 0.0f, 255.0f)));
}

FadeIn* FadeIn::create(float duration) {
    FadeIn* a = make(new FadeIn, duration);
    a->to_ = 255;
    return a;
}
FadeOut* FadeOut::create(float duration) {
    FadeOut* a = make(new FadeOut, duration);
    a->to_ = 0;
    return a;
}

// --- blink -------------------------------------------------------------------

Blink* Blink::create(float duration, unsigned times) {
    Blink* a = make(new Blink, duration);
    a->times_ = times;
    return a;
}
void Blink::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    originalVisible_ = t->isVisible();
}
void Blink::update(float t) {
    // Zero blinks leaves the visibility alone and keeps the division below from dividing by zero.
    if (!target_ || times_ == 0) return;
    float slice = 1.0f / float(times_);
    // Each slice is hidden in its first half and visible in its second. With 2 blinks a slice is
    // 0.5: t = 0.1 hides, 0.3 shows and 0.6 hides again.
    target_->setVisible(std::fmod(t, slice) > slice / 2);
}
void Blink::stop() {
    // The last update can leave the node hidden, since t = 1 may fall on the start of a slice, so
    // the visibility from before the blink is put back here.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

// --- jump --------------------------------------------------------------------

JumpBy* JumpBy::create(float duration, Vec2 delta, float height, unsigned jumps) {
    JumpBy* a = make(new JumpBy, duration);
    a->delta_ = delta;
    a->height_ = height;
    a->jumps_ = jumps;
    return a;
}
void JumpBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    start_ = previous_ = t->getPosition();
    end_ = start_ + delta_;
}
void JumpBy::update(float t) {
    if (!target_) return;
    Vec2 wanted = end_;
    if (t != 1) {
        // f is the progress within the current jump, and 4 * f * (1 - f) rises from 0 to 1 at f =
        // 0.5 and back. With 2 jumps and height 50, t = 0.25 gives f = 0.5 and y = 50. Zero jumps
        // gives a straight line.
        float f = std::fmod(t * float(jumps_), 1.0f);
        float y = height_ * 4 * f * (1 - f);
        wanted = start_ + delta_ * t + Vec2{0, y};
    }
    placeStacked(target_, previous_, wanted);
}

JumpTo* JumpTo::create(float duration, Vec2 to, float height, unsigned jumps) {
    JumpTo* a = make(new JumpTo, duration);
    a->to_ = to;
    a->height_ = height;
    a->jumps_ = jumps;
    return a;
}
void JumpTo::startWithTarget(Node* t) {
    // The base start has to come first, as it sets start_. It also fills end_ from the old delta_,
    // so both are replaced afterwards, and a rerun from another place still lands exactly on to_.
    JumpBy::startWithTarget(t);
    delta_ = to_ - start_;
    end_ = to_;
}

// --- delay -------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) { return make(new DelayTime, duration); }

}  // namespace eng
