// Actions made of actions: Sequence, Spawn, Repeat, RepeatForever.
//
// Children may run game code (a CallFunc) that stops or restarts the parent,
// removes the node or replaces the scene. After every child update the parent
// checks its runId_: when it changed, the parent was stopped or restarted
// from inside and must not touch its children again in this update.
#include <algorithm>
#include <cstdarg>

#include "actions/Actions.h"
#include "scene/Node.h"

namespace eng {

namespace {

std::vector<FiniteTimeAction*> collect(FiniteTimeAction* first, va_list rest) {
    std::vector<FiniteTimeAction*> list;
    for (FiniteTimeAction* a = first; a; a = va_arg(rest, FiniteTimeAction*)) list.push_back(a);
    return list;
}

// Retains the non-null actions of the list.
std::vector<FiniteTimeAction*> retained(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> kept;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        kept.push_back(a);
    }
    return kept;
}

std::vector<FiniteTimeAction*> clones(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions) copies.push_back(a->clone());
    return copies;
}

// Progress of a child that started at `start` and lasts `duration`, at `now`.
// Like an end, a start within kTimeEpsilon counts as reached exactly.
float childProgress(double now, double start, double duration) {
    if (duration <= 0) return 1;
    if (now - start < kTimeEpsilon) return 0;
    return float(std::clamp((now - start) / duration, 0.0, 1.0));
}

}  // namespace

// --- sequence ------------------------------------------------------------------

Sequence* Sequence::create(FiniteTimeAction* a, ...) {
    va_list rest;
    va_start(rest, a);
    std::vector<FiniteTimeAction*> list = collect(a, rest);
    va_end(rest);
    return create(list);
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    Sequence* s = new Sequence;
    s->actions_ = retained(actions);
    double total = 0;
    for (FiniteTimeAction* a : s->actions_) {
        total += a->getDuration();
        s->ends_.push_back(total);
    }
    s->duration_ = float(total);
    s->autorelease();
    return s;
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : actions_) a->release();
}

Sequence* Sequence::clone() const { return create(clones(actions_)); }

void Sequence::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    current_ = -1;
}

void Sequence::update(float t) {
    if (!target_ || actions_.empty()) return;
    const int n = int(actions_.size());
    const double now = t >= 1 ? ends_.back() : double(t) * ends_.back();
    Node* target = target_;
    const unsigned run = runId_;
    if (current_ < 0) {
        current_ = 0;
        actions_[0]->startWithTarget(target);
    }
    while (current_ < n) {
        FiniteTimeAction* a = actions_[current_];
        const double end = ends_[current_];
        const double start = end - a->getDuration();
        if (t < 1 && now < end - kTimeEpsilon) {
            a->update(childProgress(now, start, a->getDuration()));
            return;
        }
        // This child's end has been reached: it finishes before the next starts.
        a->update(1);
        if (run != runId_) return;
        a->stop();
        ++current_;
        if (current_ < n) actions_[current_]->startWithTarget(target);
    }
}

void Sequence::stop() {
    if (target_ && current_ >= 0 && current_ < int(actions_.size())) actions_[current_]->stop();
    current_ = int(actions_.size());
    ActionInterval::stop();
}

// --- spawn ---------------------------------------------------------------------

Spawn* Spawn::create(FiniteTimeAction* a, ...) {
    va_list rest;
    va_start(rest, a);
    std::vector<FiniteTimeAction*> list = collect(a, rest);
    va_end(rest);
    return create(list);
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    Spawn* s = new Spawn;
    s->actions_ = retained(actions);
    float longest = 0;
    for (FiniteTimeAction* a : s->actions_) longest = std::max(longest, a->getDuration());
    s->duration_ = longest;
    s->finished_.assign(s->actions_.size(), true);
    s->autorelease();
    return s;
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : actions_) a->release();
}

Spawn* Spawn::clone() const { return create(clones(actions_)); }

void Spawn::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    finished_.assign(actions_.size(), false);
    for (FiniteTimeAction* a : actions_) a->startWithTarget(t);
}

void Spawn::update(float t) {
    if (!target_) return;
    const double now = t >= 1 ? double(duration_) : double(t) * double(duration_);
    const unsigned run = runId_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i];
        const double d = a->getDuration();
        if (t < 1 && now < d - kTimeEpsilon) {
            a->update(childProgress(now, 0, d));
            if (run != runId_) return;
            continue;
        }
        a->update(1);
        if (run != runId_) return;
        a->stop();
        finished_[i] = true;
    }
}

void Spawn::stop() {
    if (target_) {
        for (size_t i = 0; i < actions_.size(); ++i) {
            if (!finished_[i]) actions_[i]->stop();
            finished_[i] = true;
        }
    }
    ActionInterval::stop();
}

// --- repeat --------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* inner, unsigned times) {
    Repeat* r = new Repeat;
    r->inner_ = inner;
    r->times_ = inner ? times : 0;
    if (inner) inner->retain();
    r->duration_ = inner ? inner->getDuration() * float(r->times_) : 0;
    r->done_ = r->times_;
    r->autorelease();
    return r;
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

Repeat* Repeat::clone() const { return create(inner_ ? inner_->clone() : nullptr, times_); }

void Repeat::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    done_ = 0;
    if (times_ > 0) inner_->startWithTarget(t);
}

void Repeat::update(float t) {
    if (!target_ || done_ >= times_) return;
    const double d = inner_->getDuration();
    const double now = t >= 1 ? d * times_ : double(t) * d * times_;
    Node* target = target_;
    const unsigned run = runId_;
    while (done_ < times_) {
        const double start = d * done_;
        if (t < 1 && now < start + d - kTimeEpsilon) {
            inner_->update(childProgress(now, start, d));
            return;
        }
        inner_->update(1);
        if (run != runId_) return;
        inner_->stop();
        ++done_;
        // The next run starts from the node as this one left it.
        if (done_ < times_) inner_->startWithTarget(target);
    }
}

void Repeat::stop() {
    if (target_ && done_ < times_) inner_->stop();
    done_ = times_;
    ActionInterval::stop();
}

// --- repeat forever ----------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* inner) {
    RepeatForever* r = new RepeatForever;
    r->inner_ = inner;
    if (inner) inner->retain();
    r->autorelease();
    return r;
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

RepeatForever* RepeatForever::clone() const { return create(inner_ ? inner_->clone() : nullptr); }

void RepeatForever::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    if (inner_) inner_->startWithTarget(t);
}

void RepeatForever::step(float dt) {
    if (!inner_ || !target_) return;
    const unsigned run = runId_;
    inner_->step(dt);
    if (run != runId_ || !inner_->isDone()) return;
    if (inner_->getDuration() <= kTimeEpsilon) {
        // A run that takes no time runs once a frame.
        inner_->stop();
        inner_->startWithTarget(target_);
        return;
    }
    // Carry the time past the end into the next run; a long frame may hold
    // several whole runs (bounded, so a stalled clock cannot spin here). A
    // frame that ends within kTimeEpsilon of a run's end leaves nothing over,
    // so runs stay on the frame grid instead of gathering rounding.
    for (int runs = 0; runs < 1000 && inner_->isDone(); ++runs) {
        double over = inner_->getElapsed() - double(inner_->getDuration());
        if (over < kTimeEpsilon) over = 0;
        inner_->stop();
        inner_->startWithTarget(target_);
        inner_->step(float(over));
        if (run != runId_) return;
    }
}

void RepeatForever::stop() {
    if (target_ && inner_) inner_->stop();
    Action::stop();
}

}  // namespace eng
