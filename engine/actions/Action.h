// Actions: changes of a node over time (tweens) and instant changes.
//
// An action finishes exactly at its end value; an instant action inside a
// sequence runs when the sequence reaches it; a finished action is removed
// from its node (it no longer counts as running). Actions are created
// autoreleased and retained by the action manager while they run; one action
// object runs on one node.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/Ref.h"

namespace eng {

class Node;
class Animation;
class Texture2D;

// Time rule. Each frame the action manager steps an action by the frame's dt;
// the first step after a start already counts its dt, so with frames of
// exactly 1/60 s a 1 s action ends on the 60th frame that steps it. Elapsed
// time is summed in double precision, and a time within kTimeEpsilon of an
// end counts as reached, so a frame that lands on an end (up to rounding of
// dt) is the frame that finishes the action or reaches the next child of a
// sequence.
constexpr double kTimeEpsilon = 1e-4;

class Action : public Ref {
public:
    virtual void startWithTarget(Node* target) { target_ = target; ++runId_; }
    virtual void stop() { target_ = nullptr; ++runId_; }
    virtual bool isDone() const = 0;
    // Advance by dt seconds.
    virtual void step(float dt) = 0;
    // Set the action's progress, t in 0..1 (eased actions may go a little beyond).
    virtual void update(float t) {}
    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    virtual Action* clone() const = 0;

protected:
    Node* target_ = nullptr;
    int tag_ = -1;
    // Changes on every start and stop. A composite action that runs game code
    // (a CallFunc child) compares it before and after, so that an action
    // stopped or restarted from inside its own callback stops walking.
    unsigned runId_ = 0;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;

protected:
    float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return elapsed_ >= double(duration_) - kTimeEpsilon; }
    // First step after a start: elapsed = 0, then += dt; then
    // update(clamp(elapsed / duration, 0, 1)), and update(1) once the end is
    // reached. A zero-length interval finishes on its first step.
    void step(float dt) override;
    double getElapsed() const { return elapsed_; }
    ActionInterval* clone() const override = 0;

protected:
    double elapsed_ = 0;
    bool firstTick_ = true;
    float progress() const;
};

class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override { FiniteTimeAction::startWithTarget(target); done_ = false; }
    void step(float) override { update(1); }
    // Runs the instant action once per start, whatever t is.
    void update(float) override {
        if (!done_) {
            done_ = true;
            execute();
        }
    }
    virtual void execute() = 0;
    ActionInstant* clone() const override = 0;

protected:
    bool done_ = false;
};

// Runs every node's actions each frame.
//
// The manager retains each action until it finishes or is removed; it does
// not own the targets (a dying node removes its own actions) but keeps each
// target alive while its action steps. A step may run game code (CallFunc):
// it may stop or start actions of any node, remove or delete nodes, or
// replace the scene. The manager walks the entries that existed when the
// frame began, skips entries removed meanwhile, and compacts afterwards.
// Actions added during a frame first step in the next one. Actions of a
// paused target, or of one that is not in the running scene, wait.
class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target (startWithTarget) and retains it. An
    // action that is already running is left as it is.
    void addAction(Action* action, Node* target);
    // Removing stops the action (stop()) and releases it.
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);  // the first with the tag
    Action* getActionByTag(int tag, const Node* target) const;
    unsigned numberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target, bool paused);
    void update(float dt);
    void removeAll();
    size_t count() const;  // running actions of all targets

private:
    struct Entry { Action* action; Node* target; bool alive = true; bool paused = false; };
    std::vector<Entry> entries_;
    int updating_ = 0;
    void kill(Entry& e);
    void compact();
};

}  // namespace eng
