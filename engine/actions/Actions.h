// The action set the game uses. Each class has create(...) returning an
// autoreleased action. Durations in seconds; angles in degrees, positive
// clockwise; "By" actions are relative to the value at start. Every action
// ends exactly at its end value (update(1) sets the end value itself, not a
// value computed with rounding on the way).
//
// MoveBy and JumpBy add their motion to whatever else moves the node in the
// same frame (another MoveBy in a spawn, a finger dragging it): each frame
// they move the node by the change of their own offset since the last frame.
#pragma once

#include "actions/Action.h"

namespace eng {

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, Vec2 to);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    MoveTo* clone() const override { return create(duration_, to_); }
protected:
    Vec2 from_, to_;
};
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, Vec2 delta);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    MoveBy* clone() const override { return create(duration_, delta_); }
protected:
    Vec2 from_, delta_;
    Vec2 previous_;  // where this action last put the node
};
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    ScaleTo* clone() const override { return create(duration_, toX_, toY_); }
protected:
    float fromX_ = 1, fromY_ = 1, toX_ = 1, toY_ = 1;
};
class ScaleBy : public ActionInterval {
public:
    static ScaleBy* create(float duration, float s);
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    ScaleBy* clone() const override { return create(duration_, byX_, byY_); }
protected:
    float fromX_ = 1, fromY_ = 1, byX_ = 1, byY_ = 1;
};
// Turns the short way (at most 180 degrees) to the target angle and ends on
// exactly that angle: from 350 to 10 it turns +20 and ends at 10 (it starts
// from -10, the same direction as 350).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    RotateTo* clone() const override { return create(duration_, to_); }
protected:
    float from_ = 0, to_ = 0, diff_ = 0;
};
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    RotateBy* clone() const override { return create(duration_, by_); }
protected:
    float from_ = 0, by_ = 0;
};
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    FadeTo* clone() const override { return create(duration_, to_); }
protected:
    uint8_t from_ = 255, to_ = 255;
};
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override { return create(duration_); }
};
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override { return create(duration_); }
};
// Toggles visibility `times` times over the duration: in each of the `times`
// slices the node is hidden for the first half and shown for the second.
// Restores the original visibility when it ends or is stopped.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, unsigned times);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    Blink* clone() const override { return create(duration_, times_); }
protected:
    unsigned times_ = 1;
    bool originalVisible_ = true;
};
// Jumps along the line to the end point; height is the peak above the line,
// reached in the middle of each jump: y = height * 4 * f * (1 - f) with f the
// fraction of the current jump.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, Vec2 delta, float height, unsigned jumps);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    JumpBy* clone() const override { return create(duration_, delta_, height_, jumps_); }
protected:
    Vec2 start_, delta_, end_;
    Vec2 previous_;  // where this action last put the node
    float height_ = 0;
    unsigned jumps_ = 1;
};
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, Vec2 to, float height, unsigned jumps);
    void startWithTarget(Node* t) override;
    JumpTo* clone() const override { return create(duration_, to_, height_, jumps_); }
protected:
    Vec2 to_;
};
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float) override {}
    DelayTime* clone() const override { return create(duration_); }
};
// Runs its actions one after another. Time carries over exactly: when a frame
// passes the end of a child, that child gets update(1) and stop() before the
// next one starts and takes the rest of the frame. Instant children run when
// the sequence reaches them. Null entries are skipped.
class Sequence : public ActionInterval {
public:
    static Sequence* create(FiniteTimeAction* a, ...);  // null-terminated
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    Sequence* clone() const override;
protected:
    std::vector<FiniteTimeAction*> actions_;
    std::vector<double> ends_;  // cumulative end times
    int current_ = -1;          // index of the action running now (-1: none yet)
};
// Runs its actions together; lasts as long as the longest, and each shorter
// one finishes (update(1), stop()) at its own end.
class Spawn : public ActionInterval {
public:
    static Spawn* create(FiniteTimeAction* a, ...);  // null-terminated
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    Spawn* clone() const override;
protected:
    std::vector<FiniteTimeAction*> actions_;
    std::vector<bool> finished_;
};
// Runs its action `times` times; each run restarts it on the target, so a
// "By" action continues from where the previous run left the node.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* inner, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    Repeat* clone() const override;
protected:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 1, done_ = 0;
};
// Restarts its action forever; time left over past the end of one run goes
// into the next, so the runs keep in step with the clock.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* inner);
    ~RepeatForever() override;
    void startWithTarget(Node* t) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    RepeatForever* clone() const override;
protected:
    ActionInterval* inner_ = nullptr;
};

// Easing wrappers over an interval action: the inner action gets
// update(ease(t)); t = 0 and t = 1 pass through unchanged.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    virtual float ease(float t) const = 0;
    ActionInterval* getInner() const { return inner_; }
protected:
    bool initWithAction(ActionInterval* inner);
    ActionInterval* inner_ = nullptr;
};
class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* inner);
    float ease(float t) const override;
    EaseBackIn* clone() const override { return create(inner_ ? inner_->clone() : nullptr); }
};
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* inner);
    float ease(float t) const override;
    EaseBackOut* clone() const override { return create(inner_ ? inner_->clone() : nullptr); }
};
class EaseBackInOut : public ActionEase {
public:
    static EaseBackInOut* create(ActionInterval* inner);
    float ease(float t) const override;
    EaseBackInOut* clone() const override { return create(inner_ ? inner_->clone() : nullptr); }
};
class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* inner);
    float ease(float t) const override;
    EaseBounceOut* clone() const override { return create(inner_ ? inner_->clone() : nullptr); }
};
// The easing curves themselves, t in 0..1 (exposed for tests).
float easeBackIn(float t);
float easeBackOut(float t);
float easeBackInOut(float t);
float easeBounceOut(float t);

// Instant actions.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    template <class T>
    static CallFunc* create(T* target, void (T::*fn)()) { return create([target, fn] { (target->*fn)(); }); }
    void execute() override;
    CallFunc* clone() const override { return create(fn_); }
protected:
    std::function<void()> fn_;
};
// Calls back with the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    template <class T>
    static CallFuncN* create(T* target, void (T::*fn)(Node*)) {
        return create([target, fn](Node* n) { (target->*fn)(n); });
    }
    void execute() override;
    CallFuncN* clone() const override { return create(fn_); }
protected:
    std::function<void(Node*)> fn_;
};
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flip);
    void execute() override;
    FlipX* clone() const override { return create(flip_); }
protected:
    bool flip_ = false;
};
class FlipY : public ActionInstant {
public:
    static FlipY* create(bool flip);
    void execute() override;
    FlipY* clone() const override { return create(flip_); }
protected:
    bool flip_ = false;
};
class Show : public ActionInstant {
public:
    static Show* create();
    void execute() override;
    Show* clone() const override { return create(); }
};
class Hide : public ActionInstant {
public:
    static Hide* create();
    void execute() override;
    Hide* clone() const override { return create(); }
};
class Place : public ActionInstant {
public:
    static Place* create(Vec2 at);
    void execute() override;
    Place* clone() const override { return create(at_); }
protected:
    Vec2 at_;
};
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    void execute() override;
    RemoveSelf* clone() const override { return create(); }
};

// Shows the animation's frames on the sprite it runs on, each for the
// animation's delay (frame 0 from the start); the last frame stays unless the
// animation asks for the original picture back. A frame whose picture is
// missing shows nothing. On a node that is not a sprite, or with no
// animation, it only takes its time.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    Animate* clone() const override { return create(animation_); }
    Animation* getAnimation() const { return animation_; }
protected:
    Animation* animation_ = nullptr;  // retained
    int shown_ = -1;                  // index of the frame on the sprite now
    Texture2D* originalTexture_ = nullptr;  // retained while running, to restore
    std::string originalPicture_;
};

// Tween a ProgressTimer's percentage (ui/ProgressTimer.h); on other nodes
// they only take their time.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    void update(float t) override;
    ProgressFromTo* clone() const override { return create(duration_, from_, to_); }
protected:
    float from_ = 0, to_ = 0;
};
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float toPercent);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    ProgressTo* clone() const override { return create(duration_, to_); }
protected:
    float from_ = 0, to_ = 0;
};

}  // namespace eng
