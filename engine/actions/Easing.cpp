// Easing curves and the actions that apply them to an inner action.
#include "actions/Actions.h"

namespace eng {

namespace {
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackInOutOvershoot = 1.70158f * 1.525f;
}  // namespace

// Pulls back a little before setting off.
float easeBackIn(float t) {
    const float s = kBackOvershoot;
    return t * t * ((s + 1) * t - s);
}

// Overshoots the end a little, then settles.
float easeBackOut(float t) {
    const float s = kBackOvershoot;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}

// Pulls back at the start and overshoots at the end, each half a back-in or
// back-out of double speed with a larger overshoot.
float easeBackInOut(float t) {
    const float s = kBackInOutOvershoot;
    t *= 2;
    if (t < 1) return (t * t * ((s + 1) * t - s)) / 2;
    t -= 2;
    return (t * t * ((s + 1) * t + s)) / 2 + 1;
}

// A ball dropped on the end value: a fall, then three ever smaller bounces.
// Each piece is the parabola 7.5625 (t - c)^2 + floor, touching 1 at its ends.
float easeBounceOut(float t) {
    const float k = 7.5625f;
    if (t < 1 / 2.75f) return k * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

// --- the wrapper ---------------------------------------------------------------

bool ActionEase::initWithAction(ActionInterval* inner) {
    inner_ = inner;
    if (inner_) inner_->retain();
    duration_ = inner_ ? inner_->getDuration() : 0;
    return true;
}

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    if (inner_) inner_->startWithTarget(t);
}

void ActionEase::update(float t) {
    if (!inner_ || !target_) return;
    // The ends pass through untouched so the inner action starts and ends
    // exactly where it would without easing.
    inner_->update(t <= 0 ? 0.0f : t >= 1 ? 1.0f : ease(t));
}

void ActionEase::stop() {
    if (target_ && inner_) inner_->stop();
    ActionInterval::stop();
}

// One create and one curve per easing.
#define WB_EASE(Class, curve)                                   \
    Class* Class::create(ActionInterval* inner) {               \
        Class* e = new Class;                                   \
        e->initWithAction(inner);                               \
        e->autorelease();                                       \
        return e;                                               \
    }                                                           \
    float Class::ease(float t) const { return curve(t); }

WB_EASE(EaseBackIn, easeBackIn)
WB_EASE(EaseBackOut, easeBackOut)
WB_EASE(EaseBackInOut, easeBackInOut)
WB_EASE(EaseBounceOut, easeBounceOut)

#undef WB_EASE

}  // namespace eng
