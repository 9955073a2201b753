// Tweens of a progress timer's percentage.
#include <algorithm>

#include "actions/Actions.h"
#include "ui/ProgressTimer.h"

namespace eng {

namespace {
// At t == 1 the end value is returned as it is, because from + (to - from) can miss it by a
// rounding error. From 20 to 80, t = 0.25 gives 35.
float tween(float from, float to, float t) { return t == 1 ? to : from + (to - from) * t; }
}  // namespace

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    ProgressFromTo* a = new ProgressFromTo;
    a->duration_ = std::max(duration, 0.0f);
    a->from_ = fromPercent;
    a->to_ = toPercent;
    a->autorelease();
    return a;
}

void ProgressFromTo::update(float t) {
    // The timer clamps whatever it is given to 0..100.
    if (auto* p = dynamic_cast<ProgressTimer*>(target_)) p->setPercentage(tween(from_, to_, t));
}

ProgressTo* ProgressTo::create(float duration, float toPercent) {
    ProgressTo* a = new ProgressTo;
    a->duration_ = std::max(duration, 0.0f);
    a->to_ = toPercent;
    a->autorelease();
    return a;
}

// The starting percentage is read here rather than in create, so the tween sets out from what the
// timer shows when the action starts. Another kind of node gives 0, which update never uses.
void ProgressTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    auto* p = dynamic_cast<ProgressTimer*>(t);
    from_ = p ? p->getPercentage() : 0;
}

void ProgressTo::update(float t) {
    if (auto* p = dynamic_cast<ProgressTimer*>(target_)) p->setPercentage(tween(from_, to_, t));
}

}  // namespace eng
