// Per-node timers. Timers of a node that is not in the running scene wait
// until it enters. A timer fires when its accumulated time reaches its
// interval, then counts again from zero. Callbacks may remove their own node,
// schedule or unschedule anything, or replace the scene: the scheduler walks
// a snapshot and keeps each target alive while its callback runs.
#pragma once

#include <functional>
#include <memory>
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

    // Advances every timer of a running target by dt.
    void tick(float dt);
    size_t timerCount() const;

private:
    struct Timer {
        Node* target;
        TimerKey key;
        std::function<void(float)> fn;
        float interval, delay, elapsed = 0;
        unsigned repeat, runs = 0;
        bool delayDone = false, alive = true, paused = false;
    };
    std::vector<std::shared_ptr<Timer>> timers_;
};

}  // namespace eng
