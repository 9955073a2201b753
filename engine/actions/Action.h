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

class Action : public Ref {
public:
    virtual void startWithTarget(Node* target) { target_ = target; }
    virtual void stop() { target_ = nullptr; }
    virtual bool isDone() const = 0;
    // Advance by dt seconds.
    virtual void step(float dt) = 0;
    // Set the action's progress, t in 0..1.
    virtual void update(float t) {}
    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    virtual Action* clone() const = 0;

protected:
    Node* target_ = nullptr;
    int tag_ = -1;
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
    bool isDone() const override { return elapsed_ >= duration_; }
    void step(float dt) override;
    float getElapsed() const { return elapsed_; }
    ActionInterval* clone() const override = 0;

protected:
    float elapsed_ = 0;
    bool firstTick_ = true;
};

class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override { FiniteTimeAction::startWithTarget(target); done_ = false; }
    void step(float) override { update(1); }
    void update(float t) override { if (!done_) { done_ = true; execute(); } }
    virtual void execute() = 0;
    ActionInstant* clone() const override = 0;

protected:
    bool done_ = false;
};

// Runs the action manager's list each frame.
class ActionManager {
public:
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    unsigned numberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target, bool paused);
    void update(float dt);
    void removeAll();
    size_t count() const;

private:
    struct Entry { Action* action; Node* target; bool alive = true; bool paused = false; };
    std::vector<Entry> entries_;
    int updating_ = 0;
    void compact();
};

}  // namespace eng
