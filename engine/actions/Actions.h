// The action set the game uses. Each class has create(...) returning an
// autoreleased action. Durations in seconds; angles in degrees, positive
// clockwise; "By" actions are relative to the value at start.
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
// Turns the short way (at most 180 degrees) to the target angle.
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
// Toggles visibility `times` times over the duration; restores the original
// visibility when it ends or is stopped.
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
// Jumps along the line to the end point; height is the peak above the line.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, Vec2 delta, float height, unsigned jumps);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    JumpBy* clone() const override { return create(duration_, delta_, height_, jumps_); }
protected:
    Vec2 start_, delta_;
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
    std::vector<float> ends_;  // cumulative end times
    int current_ = -1;         // index of the action running now
};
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

// Easing wrappers over an interval action.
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
    EaseBackIn* clone() const override { return create(inner_->clone()); }
};
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* inner);
    float ease(float t) const override;
    EaseBackOut* clone() const override { return create(inner_->clone()); }
};
class EaseBackInOut : public ActionEase {
public:
    static EaseBackInOut* create(ActionInterval* inner);
    float ease(float t) const override;
    EaseBackInOut* clone() const override { return create(inner_->clone()); }
};
class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* inner);
    float ease(float t) const override;
    EaseBounceOut* clone() const override { return create(inner_->clone()); }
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

// Shows the animation's frames on the sprite it runs on; the last frame stays
// unless the animation asks for the original picture back.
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
    Animation* animation_ = nullptr;
    int shown_ = -1;
    void* originalTexture_ = nullptr;  // Texture2D*, retained while running
    std::string originalPicture_;
};

// Tweens a ProgressTimer's percentage (ui/ProgressTimer.h).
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
