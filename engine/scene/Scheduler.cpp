#include "scene/Scheduler.h"

#include <algorithm>

namespace eng {

namespace {
// Rounding allowance when accumulated frame time is compared with an
// interval or a delay (see the header).
constexpr double kTimerEpsilon = 1e-4;
bool reached(double elapsed, float goal) { return elapsed + kTimerEpsilon >= double(goal); }
}  // namespace

std::shared_ptr<Scheduler::Timer> Scheduler::find(const Node* target, const TimerKey& key) const {
    for (const auto& t : timers_)
        if (t->alive && t->target == target && t->key == key) return t;
    return nullptr;
}

void Scheduler::schedule(Node* target, const TimerKey& key, std::function<void(float)> fn, float interval,
                         unsigned repeat, float delay) {
    if (!target || !fn) return;
    interval = std::max(0.0f, interval);
    if (auto existing = find(target, key)) {
        existing->interval = interval;  // the same member again: only its interval changes
        return;
    }
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = interval;
    t->delay = std::max(0.0f, delay);
    t->repeat = repeat;
    t->delayDone = t->delay <= 0;
    t->paused = pausedTargets_.count(target) > 0;
    timers_.push_back(std::move(t));
}

void Scheduler::erase(const std::shared_ptr<Timer>& t) {
    t->alive = false;
    auto it = std::find(timers_.begin(), timers_.end(), t);
    if (it != timers_.end()) timers_.erase(it);
}

void Scheduler::unschedule(Node* target, const TimerKey& key) {
    if (auto t = find(target, key)) erase(t);
}

void Scheduler::unscheduleAll(Node* target) {
    for (auto& t : timers_)
        if (t->target == target) t->alive = false;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t->alive; }),
                  timers_.end());
    pausedTargets_.erase(target);
}

void Scheduler::removeAll() {
    for (auto& t : timers_) t->alive = false;
    timers_.clear();
    pausedTargets_.clear();
}

bool Scheduler::isScheduled(const Node* target, const TimerKey& key) const { return find(target, key) != nullptr; }

void Scheduler::pauseTarget(Node* target, bool paused) {
    if (paused)
        pausedTargets_.insert(target);
    else
        pausedTargets_.erase(target);
    for (auto& t : timers_)
        if (t->target == target) t->paused = paused;
}

size_t Scheduler::timerCount() const {
    return size_t(std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->alive; }));
}

bool Scheduler::advance(Timer& t, float dt, float& sinceLastRun) {
    t.elapsed += dt;
    float goal = t.delayDone ? t.interval : t.delay;
    if (goal > 0 && !reached(t.elapsed, goal)) return false;
    sinceLastRun = float(t.elapsed);
    t.elapsed = 0;
    t.delayDone = true;
    return true;
}

void Scheduler::tick(float dt) {
    // A snapshot: callbacks may add or remove timers. A removed timer is
    // marked dead, so the walk skips it (and never touches its target).
    std::vector<std::shared_ptr<Timer>> snapshot = timers_;
    for (const auto& t : snapshot) {
        if (!t->alive || t->paused || !t->target->isRunning()) continue;
        float sinceLastRun = 0;
        if (!advance(*t, dt, sinceLastRun)) continue;
        ++t->runs;
        // Its last run: gone before the callback, so that the callback may
        // schedule the same member afresh.
        if (t->repeat != kRepeatForever && t->runs > t->repeat) erase(t);
        RefGuard keep(t->target);
        t->fn(sinceLastRun);  // the snapshot keeps t alive even if it unschedules itself
    }
}

}  // namespace eng
