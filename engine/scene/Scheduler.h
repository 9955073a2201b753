// Per-node timers. Timers of a node that is not in the running scene wait
// until it enters. A timer fires when its accumulated time reaches its
// interval, then counts again from zero (no carry-over). Frames are sums of
// 1/60 s, which float cannot hold exactly, so "reaches" allows 0.1 ms of
// rounding: a 1 s timer fires on frame 60, not 61. The callback gets the time
// since its last run (or since it was scheduled).
//
// Callbacks may remove their own node, schedule or unschedule anything, or
// replace the scene: the scheduler walks a snapshot and keeps each target
// alive while its callback runs. A timer scheduled from a callback first
// counts on the next frame.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "scene/Node.h"

namespace eng {

class Scheduler {
public:
    void schedule(Node* target, const TimerKey& key, std::function<void(float)> fn, float interval,
                  unsigned repeat, float delay);
    void unschedule(Node* target, const TimerKey& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const TimerKey& key) const;
    void pauseTarget(Node* target, bool paused);
    // Every timer of every node (tests and the director's reset).
    void removeAll();

    // Advances every timer of a running target by dt.
    void tick(float dt);
    size_t timerCount() const;

private:
    struct Timer {
        Node* target;
        TimerKey key;
        std::function<void(float)> fn;
        float interval, delay;
        double elapsed = 0;  // summed in double: a 10 s timer stays on frame 600
        unsigned repeat, runs = 0;
        bool delayDone = false, alive = true, paused = false;
    };
    std::vector<std::shared_ptr<Timer>> timers_;
    std::set<const Node*> pausedTargets_;  // new timers of these start paused
    std::shared_ptr<Timer> find(const Node* target, const TimerKey& key) const;
    // Advances one timer; true when its callback is due now.
    static bool advance(Timer& t, float dt, float& sinceLastRun);
    void erase(const std::shared_ptr<Timer>& t);
};

}  // namespace eng
