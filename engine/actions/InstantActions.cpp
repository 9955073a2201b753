// Instant actions: call-backs, flips, show and hide, place, remove.
#include "actions/Actions.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

namespace eng {

namespace {
template <class T>
T* make(T* a) {
    a->autorelease();
    return a;
}
}  // namespace

CallFunc* CallFunc::create(std::function<void()> fn) {
    CallFunc* a = make(new CallFunc);
    a->fn_ = std::move(fn);
    return a;
}
void CallFunc::execute() {
    if (fn_) fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    CallFuncN* a = make(new CallFuncN);
    a->fn_ = std::move(fn);
    return a;
}
void CallFuncN::execute() {
    if (fn_ && target_) fn_(target_);
}

FlipX* FlipX::create(bool flip) {
    FlipX* a = make(new FlipX);
    a->flip_ = flip;
    return a;
}
void FlipX::execute() {
    if (auto* s = dynamic_cast<Sprite*>(target_)) s->setFlipX(flip_);
}

FlipY* FlipY::create(bool flip) {
    FlipY* a = make(new FlipY);
    a->flip_ = flip;
    return a;
}
void FlipY::execute() {
    if (auto* s = dynamic_cast<Sprite*>(target_)) s->setFlipY(flip_);
}

Show* Show::create() { return make(new Show); }
void Show::execute() {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return make(new Hide); }
void Hide::execute() {
    if (target_) target_->setVisible(false);
}

Place* Place::create(Vec2 at) {
    Place* a = make(new Place);
    a->at_ = at;
    return a;
}
void Place::execute() {
    if (target_) target_->setPosition(at_);
}

RemoveSelf* RemoveSelf::create() { return make(new RemoveSelf); }
void RemoveSelf::execute() {
    // Removing runs the node's cleanup, which stops this very action; the
    // action manager keeps both alive until the step returns.
    if (target_) target_->removeFromParent();
}

}  // namespace eng
