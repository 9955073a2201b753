// Actions: tweens from start to end, easings, sequences, spawns, repeats,
// instant actions, frame animations and the action manager's bookkeeping.
// Frames are exactly 1/60 s (SceneTest::frame) unless a test says otherwise.
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "scene_fixture.h"

using namespace eng;
using scenetest::SceneTest;

namespace {

// Compares each axis by itself, so tol is a limit per axis and not a distance. The checks are not
// fatal: both axes are reported and the test goes on.
void expectNear(Vec2 got, Vec2 want, const std::string& what, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
}

// Adds the helpers that put a node or a sprite into the running scene. They return plain pointers
// without retaining, so a test must not use one after the node has left the tree unless it holds
// its own reference.
class ActionsTest : public SceneTest {
protected:
    // A 40 x 20 node in the running scene.
    Node* addNode(Vec2 at = {0, 0}) {
        Node* n = Node::create();
        n->setContentSize({40, 20});
        n->setPosition(at);
        scene->addChild(n);
        return n;
    }
    // A sprite without a picture, enough for flips, visibility and position.
    Sprite* addSprite() {
        Sprite* s = Sprite::create();
        scene->addChild(s);
        return s;
    }
};

// --- tweens at start, middle and end ------------------------------------------------

// One property of a node as a pair (scalars in x).
using Reader = Vec2 (*)(Node*);
Vec2 position(Node* n) { return n->getPosition(); }
Vec2 scale(Node* n) { return {n->getScaleX(), n->getScaleY()}; }
// The unused y is 0 here and in the expected values, so one comparison serves pairs and scalars
// alike.
Vec2 rotation(Node* n) { return {n->getRotation(), 0}; }
Vec2 opacity(Node* n) { return {float(n->getOpacity()), 0}; }

// One tween with the values it must show. make is a function, so the action is created inside the
// running test and not while the static table is being built.
struct TweenCase {
    const char* name;
    std::function<void(Node*)> setUp;
    std::function<Action*()> make;  // a 1 s action
    Reader read;
    // The values at frames 1, 30 and 60, which are 1/60 s, 0.5 s and 1 s.
    Vec2 afterFirstFrame, middle, end;
};

// The first value is the start plus 1/60 of the change: MoveTo from x 20 to 80 gives 20 + 60/60 =
// 21. Opacity is a whole number rounded to the nearest: FadeTo from 255 to 55 gives 255 - 200/60 =
// 251.67, so 252, and FadeIn at half time gives 127.5, so 128.
const TweenCase kTweens[] = {
    {"MoveTo", [](Node* n) { n->setPosition(20, 10); }, [] { return MoveTo::create(1, {80, 70}); }, position,
     {21, 11}, {50, 40}, {80, 70}},
    {"MoveBy", [](Node* n) { n->setPosition(20, 10); }, [] { return MoveBy::create(1, {60, -30}); }, position,
     {21, 9.5f}, {50, -5}, {80, -20}},
    {"ScaleTo one value", [](Node* n) { n->setScale(1); }, [] { return ScaleTo::create(1, 3); }, scale,
     {1 + 2 / 60.f, 1 + 2 / 60.f}, {2, 2}, {3, 3}},
    {"ScaleTo two axes", [](Node* n) { n->setScale(1, 2); }, [] { return ScaleTo::create(1, 0.5f, 4); }, scale,
     {1 - 0.5f / 60, 2 + 2 / 60.f}, {0.75f, 3}, {0.5f, 4}},
    {"ScaleBy", [](Node* n) { n->setScale(2, 1); }, [] { return ScaleBy::create(1, 3, 0.5f); }, scale,
     {2 + 4 / 60.f, 1 - 0.5f / 60}, {4, 0.75f}, {6, 0.5f}},
    {"RotateBy", [](Node* n) { n->setRotation(10); }, [] { return RotateBy::create(1, 90); }, rotation,
     {11.5f, 0}, {55, 0}, {100, 0}},
    {"RotateBy backwards", [](Node* n) { n->setRotation(0); }, [] { return RotateBy::create(1, -360); }, rotation,
     {-6, 0}, {-180, 0}, {-360, 0}},
    {"RotateTo", [](Node* n) { n->setRotation(20); }, [] { return RotateTo::create(1, 80); }, rotation,
     {21, 0}, {50, 0}, {80, 0}},
    {"FadeTo", [](Node* n) { n->setOpacity(255); }, [] { return FadeTo::create(1, 55); }, opacity,
     {252, 0}, {155, 0}, {55, 0}},
    {"FadeIn", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(1); }, opacity,
     {4, 0}, {128, 0}, {255, 0}},
    {"FadeOut", [](Node* n) { n->setOpacity(255); }, [] { return FadeOut::create(1); }, opacity,
     {251, 0}, {128, 0}, {0, 0}},
    {"FadeIn from half", [](Node* n) { n->setOpacity(100); }, [] { return FadeIn::create(1); }, opacity,
     {103, 0}, {178, 0}, {255, 0}},
};

// Steps each tween by 1 + 29 + 29 + 1 frames, so that it is looked at on frames 1, 30, 59 and 60.
// Frame 59 shows that it does not end early, frame 60 that it does not end late.
TEST_F(ActionsTest, TweensStartMoveAndEndExactlyOnTheSixtiethFrame) {
    for (const auto& c : kTweens) {
        Node* n = addNode();
        c.setUp(n);
        n->runAction(c.make());
        frame();
        expectNear(c.read(n), c.afterFirstFrame, std::string(c.name) + " after the first frame", 0.01f);
        frame(29);
        expectNear(c.read(n), c.middle, std::string(c.name) + " at 0.5 s", 0.01f);
        frame(29);
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << c.name << " still runs on frame 59";
        frame();
        Vec2 end = c.read(n);
        // Compared without a tolerance: the last step has to set the end value itself, whatever
        // rounding the sixty frame times have gathered.
        EXPECT_EQ(end.x, c.end.x) << c.name << " ends exactly at its end value";
        EXPECT_EQ(end.y, c.end.y) << c.name << " ends exactly at its end value";
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << c.name << " is removed on frame 60";
        // Ten more frames would show an action that was counted as finished but still moved the
        // node.
        frame(10);
        EXPECT_EQ(c.read(n).x, c.end.x) << c.name << " stays at its end";
        n->removeFromParent();
    }
}

// With a length of 0 there is no fraction of time to work out, so the action has to go straight to
// its end.
TEST_F(ActionsTest, ZeroLengthTweenFinishesAtOnceAtItsEndValue) {
    Node* n = addNode({5, 5});
    n->runAction(MoveTo::create(0, {30, 40}));
    n->runAction(FadeTo::create(0, 7));
    // Both are still counted, because runAction only registers an action; the next frame applies
    // it.
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    frame();
    EXPECT_EQ(n->getPosition(), (Vec2{30, 40}));
    EXPECT_EQ(n->getOpacity(), 7);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ActionsOfANodeOutsideTheRunningSceneWait) {
    Node* n = Node::create();
    n->retain();  // kept by nobody else while outside the tree
    n->runAction(MoveBy::create(0.5f, {30, 0}));
    // Twice the action's length passes, yet nothing moves and the action stays registered.
    frame(60);
    EXPECT_EQ(n->getPosition(), (Vec2{0, 0}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    scene->addChild(n);
    // 15 of the action's 30 frames give 15 of its 30 units, so the 60 frames of waiting were not
    // counted.
    frame(15);
    expectNear(n->getPosition(), {15, 0}, "half way, counted from entering");
    frame(15);
    EXPECT_EQ(n->getPosition(), (Vec2{30, 0}));
    // Gives back the reference taken above; the scene still holds the node.
    n->release();
}

// --- RotateTo the short way ---------------------------------------------------------

struct TurnCase {
    // Degrees, which may lie outside 0 to 360.
    float from, to;
    float turn;  // the signed turn RotateTo takes
};
// The turn is the difference brought within half a circle by whole circles. From 350 to 10 the
// difference is -340, and adding 360 gives 20; from 720 to 90 it is -630, and adding 720 gives 90.
// Exactly half a circle, 0 to 180, turns forwards.
const TurnCase kTurns[] = {
    {350, 10, 20}, {10, 350, -20}, {0, 270, -90}, {-170, 170, -20}, {720, 90, 90}, {45, 45, 0}, {0, 180, 180},
};

// Checks the direction half way, since both ways round would end on the same target.
TEST_F(ActionsTest, RotateToTurnsTheShortWayAndEndsOnTheTarget) {
    for (const auto& c : kTurns) {
        std::string what = std::to_string(c.from) + " to " + std::to_string(c.to);
        Node* n = addNode();
        n->setRotation(c.from);
        n->runAction(RotateTo::create(1, c.to));
        frame(30);
        // Half way the node points half the turn away from where it started.
        float half = std::fmod(n->getRotation() - (c.from + c.turn / 2), 360.0f);
        // fmod keeps the sign and can leave a value close to a full circle, such as -359.9999 for
        // a node that is only 0.0001 off. Folding it into -180 to 180 makes it a true small
        // difference.
        if (half > 180) half -= 360;
        if (half < -180) half += 360;
        EXPECT_NEAR(half, 0, 1e-3) << what;
        frame(30);
        // The node must read the target as it was given: from 350 to 10 it ends at 10, not at 370.
        EXPECT_EQ(n->getRotation(), c.to) << what;
        n->removeFromParent();
    }
}

// --- easings -----------------------------------------------------------------------

double backIn(double t) {
    double s = 1.70158;
    return t * t * ((s + 1) * t - s);
}
// The mirror image of backIn: backOut(t) = 1 - backIn(1 - t). At t = 0.7 it is therefore about
// 1.08, above the end value.
double backOut(double t) {
    double s = 1.70158;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}
// A back in squeezed into the first half and a back out into the second, each at half height and
// with a larger s. At t = 0.5 the second branch is taken with t = -1 and gives -1/2 + 1 = 0.5, so
// the halves meet.
double backInOut(double t) {
    double s = 1.70158 * 1.525;
    t *= 2;
    if (t < 1) return t * t * ((s + 1) * t - s) / 2;
    t -= 2;
    return t * t * ((s + 1) * t + s) / 2 + 1;
}
// Four parabolas that meet at the value 1. Since 7.5625 is 2.75 squared, the first reaches 1 at t
// = 1/2.75. The second has its lowest point, 0.75, at 1.5/2.75 and is back at 0.75 + 0.25 = 1 at
// 2/2.75. The later two dip to 0.9375 and 0.984375.
double bounceOut(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) return 7.5625 * (t - 1.5 / 2.75) * (t - 1.5 / 2.75) + 0.75;
    if (t < 2.5 / 2.75) return 7.5625 * (t - 2.25 / 2.75) * (t - 2.25 / 2.75) + 0.9375;
    return 7.5625 * (t - 2.625 / 2.75) * (t - 2.625 / 2.75) + 0.984375;
}

// Ties an engine curve to a formula written separately in this file, in double, and to the action
// that applies the curve. The curve test uses the first two, the moving test the last two.
struct EaseCase {
    const char* name;
    float (*curve)(float);
    double (*formula)(double);
    ActionInterval* (*wrap)(ActionInterval*);
};
// The lambdas spell out ActionInterval* as their return type so that they all convert to the one
// pointer type of wrap.
const EaseCase kEases[] = {
    {"back in", easeBackIn, backIn, [](ActionInterval* a) -> ActionInterval* { return EaseBackIn::create(a); }},
    {"back out", easeBackOut, backOut, [](ActionInterval* a) -> ActionInterval* { return EaseBackOut::create(a); }},
    {"back in-out", easeBackInOut, backInOut,
     [](ActionInterval* a) -> ActionInterval* { return EaseBackInOut::create(a); }},
    {"bounce out", easeBounceOut, bounceOut,
     [](ActionInterval* a) -> ActionInterval* { return EaseBounceOut::create(a); }},
};

TEST(Easing, CurvesFollowTheirFormulas) {
    // Includes 1/2.75 and 2/2.75, where the bounce changes parabola. Both neighbours give 1 there,
    // so it does not matter to which side rounding to float pushes the sample.
    const double samples[] = {0, 0.1, 0.2, 0.3, 1 / 2.75, 0.4, 0.5, 0.6, 2 / 2.75, 0.75, 0.8, 0.9, 0.95, 1};
    for (const auto& c : kEases) {
        for (double t : samples)
            EXPECT_NEAR(c.curve(float(t)), c.formula(t), 1e-5) << c.name << " at " << t;
        EXPECT_NEAR(c.curve(0), 0, 1e-6) << c.name;
        EXPECT_NEAR(c.curve(1), 1, 1e-6) << c.name;
    }
    // The shapes the names promise.
    EXPECT_LT(easeBackIn(0.3f), 0) << "back in pulls back first";
    // The formula gives about 1.08 here, so the curve must pass 1 and come back, not be clamped.
    EXPECT_GT(easeBackOut(0.7f), 1) << "back out overshoots";
    EXPECT_LT(easeBackInOut(0.15f), 0);
    EXPECT_GT(easeBackInOut(0.85f), 1);
    EXPECT_NEAR(easeBounceOut(1 / 2.75f), 1, 1e-5) << "the first fall lands on the end";
    // 1.5/2.75 is the lowest point between the first two landings, where the formula gives 0.75.
    EXPECT_LT(easeBounceOut(1.5f / 2.75f), 0.76f) << "then bounces up and back";
}

// Looks at a quarter, three quarters and the end of each eased move. The position may leave the
// range between start and end: back in at 0.25 stands at about x = -12.8 on its way from 0 to 200.
TEST_F(ActionsTest, EasedMoveFollowsTheCurveAndEndsExactly) {
    for (const auto& c : kEases) {
        Node* n = addNode({0, 0});
        n->runAction(c.wrap(MoveTo::create(1, {200, 0})));
        frame(15);
        EXPECT_NEAR(n->getPositionX(), 200 * c.formula(0.25), 1e-2) << c.name;
        frame(30);
        EXPECT_NEAR(n->getPositionX(), 200 * c.formula(0.75), 1e-2) << c.name;
        frame(15);
        EXPECT_EQ(n->getPositionX(), 200) << c.name;
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << c.name;
        n->removeFromParent();
    }
}

// --- sequence and spawn ----------------------------------------------------------------

TEST_F(ActionsTest, SequenceRunsInTurnAndCallsBackOnTheFrameItIsReached) {
    // The callback notes both the frame number and the node's position, to show that it runs on
    // the frame that ends the first move and after that move has been applied.
    Node* n = addNode({0, 0});
    std::vector<int> calls;
    Vec2 atCall;
    // The nullptr at the end closes the argument list of this form of create; the form that takes
    // a braced list does without it.
    n->runAction(Sequence::create(MoveBy::create(0.5f, {60, 0}), CallFunc::create([&] {
                                      calls.push_back(frameNo);
                                      atCall = n->getPosition();
                                  }),
                                  MoveBy::create(0.5f, {0, 60}), nullptr));
    frame(29);
    EXPECT_TRUE(calls.empty());
    frame();
    ASSERT_EQ(calls, std::vector<int>{30});
    EXPECT_EQ(atCall, (Vec2{60, 0})) << "the move before it has finished exactly";
    // 15 of the second move's 30 frames: half of 60 upwards, with x left at 60.
    frame(15);
    expectNear(n->getPosition(), {60, 30}, "second move half way");
    frame(15);
    EXPECT_EQ(n->getPosition(), (Vec2{60, 60}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ActionsTest, SequenceCarriesTimeOverItsBoundaries) {
    // Frames of 0.2 s against children of 0.25 s: the frame that passes a
    // boundary finishes one child and gives the rest of its time to the next.
    Node* n = addNode({0, 0});
    std::vector<std::string> log;
    n->runAction(Sequence::create({MoveBy::create(0.25f, {100, 0}), CallFunc::create([&] { log.push_back("A"); }),
                                   CallFunc::create([&] { log.push_back("B"); }), MoveBy::create(0.25f, {0, 100}),
                                   DelayTime::create(0.25f), CallFunc::create([&] { log.push_back("C"); })}));
    // 0.2 of the first move's 0.25 s is 0.8 of the way, so x is 80.
    dir()->mainLoop(0.2f);
    expectNear(n->getPosition(), {80, 0}, "0.2 s");
    EXPECT_TRUE(log.empty());
    // The first move takes 0.05 s of this frame and the callbacks take none, which leaves 0.15 s
    // for the second move: 0.15 / 0.25 of 100 is 60. Both callbacks run in this one frame, in
    // order.
    dir()->mainLoop(0.2f);
    expectNear(n->getPosition(), {100, 60}, "0.4 s");
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));
    // At 0.6 s the second move, due at 0.5 s, is complete and the delay, which lasts until 0.75 s,
    // is under way.
    dir()->mainLoop(0.2f);
    EXPECT_EQ(n->getPosition(), (Vec2{100, 100}));
    EXPECT_EQ(log.size(), 2u);
    // 0.8 s is past the delay's end, so the last callback runs and the sequence is finished.
    dir()->mainLoop(0.2f);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceStartingWithAnInstantRunsItOnTheFirstFrame) {
    Node* n = addNode({0, 0});
    n->setVisible(false);
    n->runAction(Sequence::create(Show::create(), Place::create({7, 8}), DelayTime::create(1), Hide::create(), nullptr));
    frame();
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->getPosition(), (Vec2{7, 8}));
    // This reaches frame 59. Show and Place take no time, so the delay's 1 s is counted from the
    // first frame and Hide follows on frame 60.
    frame(58);
    EXPECT_TRUE(n->isVisible());
    frame();
    EXPECT_FALSE(n->isVisible());
}

// Starts a 1 s move, a 0.5 s scale and a callback after 0.25 s together. They are due on frames
// 60, 30 and 15.
TEST_F(ActionsTest, SpawnRunsTogetherAndLastsAsLongAsTheLongest) {
    Node* n = addNode({0, 0});
    std::vector<int> calls;
    auto* spawn = Spawn::create(MoveTo::create(1, {100, 0}), ScaleTo::create(0.5f, 2),
                                Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { calls.push_back(frameNo); }),
                                                 nullptr),
                                nullptr);
    // The longest child sets the length; the children's times are not added together.
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1);
    n->runAction(spawn);
    frame(15);
    EXPECT_EQ(calls, std::vector<int>{15});
    frame(15);
    EXPECT_EQ(n->getScaleX(), 2) << "the shorter one has finished exactly";
    expectNear(n->getPosition(), {50, 0}, "the longer one half way");
    // On frame 59 the scale must still be 2: a child that has finished stays at its end while the
    // others go on.
    frame(29);
    EXPECT_EQ(n->getScaleX(), 2);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    frame();
    EXPECT_EQ(n->getPosition(), (Vec2{100, 0}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// Both actions steer the position of the same node. Each has to add its own change to where the
// node is now; if each wrote a position worked out from its start alone, the last one would win.
// The jump's height of 10 is back to 0 at the end, which leaves (100, 0) + (0, 40).
TEST_F(ActionsTest, MovesInASpawnAddUp) {
    Node* n = addNode({0, 0});
    n->runAction(Spawn::create(MoveBy::create(1, {100, 0}), JumpBy::create(1, {0, 40}, 10, 1), nullptr));
    frame(60);
    expectNear(n->getPosition(), {100, 40}, "both offsets");
}

// --- repeat ---------------------------------------------------------------------------

TEST_F(ActionsTest, RepeatRestartsFromWhereTheLastRunLeftTheNode) {
    Node* n = addNode({0, 0});
    n->setScale(1);
    n->runAction(Repeat::create(ScaleBy::create(0.25f, 2), 3));
    frame(15);
    EXPECT_EQ(n->getScaleX(), 2);
    frame(15);
    EXPECT_EQ(n->getScaleX(), 4);
    // Frame 37 is 7 of 15 frames into the third run, which goes from 4 to 8.
    frame(7);
    EXPECT_NEAR(n->getScaleX(), 4 + 4 * 7 / 15.f, 1e-3);
    frame(8);
    EXPECT_EQ(n->getScaleX(), 8);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatRunsAnInstantEveryTimeItIsReached) {
    Node* n = addNode();
    std::vector<int> calls;
    n->runAction(Repeat::create(
        Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { calls.push_back(frameNo); }), nullptr), 2));
    // Ten frames beyond the second run, to show that no third call follows.
    frame(70);
    EXPECT_EQ(calls, (std::vector<int>{30, 60}));
}

TEST_F(ActionsTest, RepeatForeverKeepsGoingAndCarriesLeftoverTime) {
    Node* n = addNode();
    int runs = 0;
    n->runAction(RepeatForever::create(Sequence::create(RotateBy::create(0.5f, 90), CallFunc::create([&] { ++runs; }), nullptr)));
    // 2.5 s hold five runs of 0.5 s. The rotation adds up to 450 and is not wrapped round to 90.
    frame(150);
    EXPECT_EQ(runs, 5);
    EXPECT_EQ(n->getRotation(), 450);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << "never finishes";

    // 0.2 s frames against 0.5 s runs: the time past one run's end goes on.
    Node* m = addNode();
    m->runAction(RepeatForever::create(RotateBy::create(0.5f, 90)));
    dir()->mainLoop(0.2f);
    dir()->mainLoop(0.2f);
    dir()->mainLoop(0.2f);
    // After 0.6 s one run is complete and 0.1 s of the next has passed, a fifth of its 90 degrees.
    EXPECT_NEAR(m->getRotation(), 90 + 18, 1e-3);
    for (int i = 0; i < 7; ++i) dir()->mainLoop(0.2f);
    EXPECT_NEAR(m->getRotation(), 4 * 90, 1e-3) << "2 s make four whole runs";
}

// Each RotateTo must read its starting angle anew in every run: the first run leaves from 0, the
// later ones from 50.
TEST_F(ActionsTest, RepeatForeverRestartsASequenceOfTos) {
    // The play button's rocking: to -40, then to 50, forever.
    Node* n = addNode();
    n->runAction(RepeatForever::create(Sequence::create(RotateTo::create(1.5f, -40), RotateTo::create(1.5f, 50), nullptr)));
    frame(90);
    EXPECT_EQ(n->getRotation(), -40);
    frame(90);
    EXPECT_EQ(n->getRotation(), 50);
    frame(45);
    // Half way from 50 to -40 is 5. With the first run's start of 0 remembered, it would be -20.
    EXPECT_NEAR(n->getRotation(), 5, 1e-3);
    frame(45);
    EXPECT_EQ(n->getRotation(), -40);
}

// --- blink and jump ----------------------------------------------------------------

struct BlinkCase {
    bool visibleBefore;
    int stopAtFrame;  // 0: let it finish
};
// The two early stops fall where the blink shows the opposite of the state before it: frame 10 is
// in an off phase for the visible node, frame 20 in an on phase for the hidden one. The final
// check therefore passes only if stopping restores the visibility.
const BlinkCase kBlinks[] = {{true, 0}, {false, 0}, {true, 10}, {false, 20}};

TEST_F(ActionsTest, BlinkTogglesThenRestoresVisibility) {
    for (const auto& c : kBlinks) {
        std::string what = std::string(c.visibleBefore ? "visible" : "hidden") + ", stop at " + std::to_string(c.stopAtFrame);
        Node* n = addNode();
        n->setVisible(c.visibleBefore);
        n->runAction(Blink::create(1, 2));  // two blinks: each 0.25 s off, 0.25 s on
        if (c.stopAtFrame) {
            frame(c.stopAtFrame);
            n->stopAllActions();
        } else {
            // Frames to step, then the visibility expected: looked at on frames 10, 20, 40 and 50.
            // A phase lasts 15 frames, so each look is 5 frames away from a change. The pattern is
            // the same for a node that was hidden before.
            const std::pair<int, bool> expected[] = {{10, false}, {10, true}, {20, false}, {10, true}};
            for (auto [frames, visible] : expected) {
                frame(frames);
                EXPECT_EQ(n->isVisible(), visible) << what << " at frame " << frameNo;
            }
            // The last 10 of the 60 frames let the blink finish and put the old visibility back.
            frame(10);
        }
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << what;
        EXPECT_EQ(n->isVisible(), c.visibleBefore) << what;
        n->removeFromParent();
    }
}

TEST_F(ActionsTest, JumpPeaksInTheMiddleOfEachJump) {
    // The height within a jump is 4 * h * t * (1 - t), added to the straight move. One jump of 50
    // has 37.5 at a quarter and 50 at half. With two jumps a quarter is the top of the first, so y
    // is 20 + 10 + 50 = 80, and half is the landing between them, 20 + 20 = 40.
    struct JumpCase {
        const char* name;
        std::function<Action*()> make;
        Vec2 atQuarter, atHalf, end;
    };
    // From (10, 20), 1 s each.
    const JumpCase cases[] = {
        {"one jump by", [] { return JumpBy::create(1, {100, 0}, 50, 1); }, {35, 20 + 37.5f}, {60, 70}, {110, 20}},
        {"two jumps by", [] { return JumpBy::create(1, {100, 40}, 50, 2); }, {35, 80}, {60, 40}, {110, 60}},
        {"jump to", [] { return JumpTo::create(1, {-30, 20}, 50, 1); }, {0, 20 + 37.5f}, {-10, 70}, {-30, 20}},
        {"jump in place", [] { return JumpBy::create(1, {0, 0}, 10, 2); }, {10, 30}, {10, 20}, {10, 20}},
    };
    for (const auto& c : cases) {
        Node* n = addNode({10, 20});
        n->runAction(c.make());
        frame(15);
        expectNear(n->getPosition(), c.atQuarter, std::string(c.name) + " at 0.25 s");
        frame(15);
        expectNear(n->getPosition(), c.atHalf, std::string(c.name) + " at 0.5 s");
        frame(30);
        EXPECT_EQ(n->getPosition(), c.end) << c.name;
        n->removeFromParent();
    }
}

// --- instant actions ---------------------------------------------------------------

TEST_F(ActionsTest, InstantActionsChangeTheirNodeOnce) {
    // Registers several instants on one node as separate actions; a single frame must apply and
    // remove all of them.
    Sprite* s = addSprite();
    Node* plain = addNode({1, 1});
    Node* seen = nullptr;
    s->runAction(FlipX::create(true));
    s->runAction(FlipY::create(true));
    s->runAction(Hide::create());
    s->runAction(Place::create({40, 50}));
    // CallFuncN hands its callback the node it runs on, which is compared with s below.
    s->runAction(CallFuncN::create([&](Node* n) { seen = n; }));
    plain->runAction(FlipX::create(true));  // not a sprite: nothing happens
    frame();
    EXPECT_TRUE(s->isFlipX());
    EXPECT_TRUE(s->isFlipY());
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->getPosition(), (Vec2{40, 50}));
    EXPECT_EQ(seen, s);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);

    // The same instants work as steps of a sequence; with no time to wait for, both are done in
    // one frame.
    s->runAction(Sequence::create(FlipX::create(false), Show::create(), nullptr));
    frame();
    EXPECT_FALSE(s->isFlipX());
    EXPECT_TRUE(s->isVisible());
}

// --- the manager: removal, callbacks that change the tree -------------------------------

TEST_F(ActionsTest, StoppedAndFinishedActionsAreReleasedAndNoLongerCounted) {
    Node* n = addNode();
    Action* keep = n->runAction(MoveBy::create(1, {10, 0}));
    // Our own reference keeps the action alive after the manager drops it, so that its count and
    // target can still be read.
    keep->retain();
    Action* tagged = MoveBy::create(1, {0, 10});
    tagged->setTag(7);
    n->runAction(tagged);
    n->runAction(DelayTime::create(0.1f));
    EXPECT_EQ(n->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(n->getActionByTag(7), tagged);
    // Six frames are the delay's 0.1 s; the two moves go on.
    frame(6);
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u) << "the delay has finished";
    n->stopActionByTag(7);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(keep->getReferenceCount(), 2u) << "ours and the manager's";
    n->stopAction(keep);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(keep->getReferenceCount(), 1u) << "the manager let go";
    EXPECT_EQ(keep->getTarget(), nullptr) << "stopped";
    float x = n->getPositionX();
    // Half a second in which the move, stopped after 0.1 s, would have carried on if anything
    // still stepped it.
    frame(30);
    EXPECT_EQ(n->getPositionX(), x) << "a stopped action does not move the node";
    keep->release();
}

TEST_F(ActionsTest, AnActionThatIsRunningIsNotStartedAgain) {
    Node* a = addNode({0, 0});
    Node* b = addNode({50, 0});
    Action* move = MoveBy::create(0.5f, {10, 0});
    move->retain();  // to run it again after the manager has let it go
    a->runAction(move);
    frame(15);
    // The action is already running on a, so both calls must change nothing: b gets no action and
    // a still has one, not two.
    b->runAction(move);
    a->runAction(move);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(a->getNumberOfRunningActions(), 1u);
    frame(15);
    EXPECT_EQ(a->getPosition(), (Vec2{10, 0})) << "the first run went on undisturbed";
    EXPECT_EQ(b->getPosition(), (Vec2{50, 0}));
    // Once finished it may run again.
    b->runAction(move);
    // A full 0.5 s from b's own position, 50 to 60, so nothing is left over from the run on a.
    frame(30);
    EXPECT_EQ(b->getPosition(), (Vec2{60, 0}));
    move->release();
}

// The callback takes its node out of the tree while the manager is in the middle of stepping that
// node's sequence. The sequence and the node have to last until the step is over, and the move
// after the callback must not start.
TEST_F(ActionsTest, CallbackThatRemovesItsOwnNode) {
    bool dead = false;
    Node* n = scenetest::createWatched<Node>(&dead);
    scene->addChild(n);
    n->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([n] { n->removeFromParent(); }),
                                  MoveBy::create(1, {50, 0}), nullptr));
    // A second action on the same node, which must go with it although it is not part of the
    // sequence.
    n->runAction(RotateBy::create(1, 90));
    frame(6);
    EXPECT_TRUE(dead) << "the node is gone once the frame ends";
    EXPECT_EQ(dir()->getActionManager().count(), 0u);
    // Further frames, in which an action left behind would step a node that no longer exists.
    frame(10);
}

TEST_F(ActionsTest, RemoveSelfAndCallbacksThatRemoveOtherNodes) {
    bool deadA = false, deadB = false;
    Node* a = scenetest::createWatched<Node>(&deadA);
    Node* b = scenetest::createWatched<Node>(&deadB);
    Node* c = addNode();
    scene->addChild(a);
    scene->addChild(b);
    a->runAction(Sequence::create(DelayTime::create(0.5f), RemoveSelf::create(), nullptr));
    // c's callback removes b, whose own actions come later in the same frame.
    c->runAction(Sequence::create(DelayTime::create(0.25f), CallFunc::create([b] { b->removeFromParent(); }), nullptr));
    // Due on the very frame in which c removes b. ADD_FAILURE fails the test if the callback is
    // reached; nothing has to be checked afterwards.
    b->runAction(Sequence::create(DelayTime::create(0.25f), CallFunc::create([] { ADD_FAILURE() << "b's callback ran"; }),
                                  nullptr));
    b->runAction(MoveBy::create(1, {10, 10}));
    // Frame 15 is 0.25 s: b goes, while a has as much time again before its RemoveSelf.
    frame(15);
    EXPECT_TRUE(deadB);
    EXPECT_FALSE(deadA);
    frame(15);
    EXPECT_TRUE(deadA);
    EXPECT_EQ(c->getNumberOfRunningActions(), 0u);
    // Covers all three nodes: c's sequence has ended by itself, and those of a and b went with
    // their nodes.
    EXPECT_EQ(dir()->getActionManager().count(), 0u);
}

TEST_F(ActionsTest, CallbackThatStopsOrRestartsItsOwnSequence) {
    Node* n = addNode({0, 0});
    int calls = 0;
    // Stops everything: the move after the callback never runs.
    n->runAction(Sequence::create(CallFunc::create([n] { n->stopAllActions(); }), MoveBy::create(0.1f, {10, 0}), nullptr));
    frame(10);
    EXPECT_EQ(n->getPosition(), (Vec2{0, 0}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

    // Its last step restarts it, twice: a loop made by hand.
    Node* m = addNode({0, 0});
    // Declared before it is assigned because the callback captures it by reference; captured by
    // value, it would still be null when the callback runs.
    Sequence* loop = nullptr;
    loop = Sequence::create(MoveBy::create(0.25f, {10, 0}), CallFunc::create([&] {
                                // Calls 1 and 2 start the sequence again and call 3 lets it end,
                                // which makes three runs of 15 frames.
                                if (++calls < 3) {
                                    // The stop has to come first, since an action that is still
                                    // running is not started again. The sequence stops itself from
                                    // within its own step here, so it must stay alive until
                                    // runAction takes it back.
                                    m->stopAllActions();
                                    m->runAction(loop);
                                }
                            }),
                            nullptr);
    m->runAction(loop);
    frame(15);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m->getNumberOfRunningActions(), 1u) << "running again";
    frame(30);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(m->getPosition(), (Vec2{30, 0})) << "three whole runs";
    EXPECT_EQ(m->getNumberOfRunningActions(), 0u);
    // One more run's length, to show that the loop has really ended.
    frame(15);
    EXPECT_EQ(calls, 3);
}

// Replacing the scene removes the node whose sequence is being stepped, so the rest of that
// sequence, a 1 s move, must be dropped with it.
TEST_F(ActionsTest, CallbackThatReplacesTheScene) {
    Node* n = addNode();
    Scene* next = Scene::create();
    // The callback needs the scene only six frames later, and nothing else holds it until then.
    next->retain();  // until the director takes it
    n->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([next] { dir()->replaceScene(next); }),
                                  MoveBy::create(1, {5, 0}), nullptr));
    frame(6);
    EXPECT_EQ(dir()->getRunningScene(), next);
    EXPECT_EQ(dir()->getActionManager().count(), 0u) << "the old scene's actions went with it";
    frame(5);
    next->release();
}

// --- clone ----------------------------------------------------------------------------

TEST_F(ActionsTest, ClonesRunIndependently) {
    int calls = 0;
    // 1.5 s a run: move 0.5 s, scale twice 0.25 s each, eased turn 0.5 s, call.
    auto* original = RepeatForever::create(Sequence::create(
        MoveBy::create(0.5f, {10, 0}), Repeat::create(ScaleBy::create(0.25f, 2), 2),
        EaseBounceOut::create(RotateBy::create(0.5f, 90)), CallFunc::create([&] { ++calls; }), nullptr));
    Node* a = addNode({0, 0});
    Node* b = addNode({100, 0});
    a->runAction(original);
    frame(30);
    // Cloned when the original is 0.5 s into its run. The copy must begin at its own start, from
    // b's position, and not half a second in.
    b->runAction(original->clone());
    frame(60);  // a: one whole run; b: 1 s of its first
    // Both copies of the callback add to the same counter. Only a has finished a run by now, on
    // frame 90.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(a->getPosition(), (Vec2{10, 0}));
    EXPECT_EQ(a->getScaleX(), 4);
    EXPECT_EQ(a->getRotation(), 90);
    // b's 1 s covers the move, 100 to 110, and both scalings, 1 to 2 to 4; the turn is just about
    // to begin.
    EXPECT_EQ(b->getPosition(), (Vec2{110, 0}));
    EXPECT_EQ(b->getScaleX(), 4);
    EXPECT_EQ(b->getRotation(), 0);
    frame(15);
    // b is 1.25 s into its run, half way through the 0.5 s turn. bounceOut(0.5) is about 0.766, so
    // the angle is about 68.9 degrees and not 45.
    EXPECT_NEAR(b->getRotation(), 90 * bounceOut(0.5), 1e-3);
    expectNear(a->getPosition(), {15, 0}, "a half way through its second move");
    frame(15);
    EXPECT_EQ(b->getRotation(), 90);
    // b's first run ends on frame 30 + 90 = 120, which adds the second call.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(a->getPosition(), (Vec2{20, 0}));
}

// --- frame animation --------------------------------------------------------------------

class AnimateTest : public ActionsTest {
protected:
    // Writes small pictures into a folder of this test's own and makes it the only search path.
    // The process id and the test's name keep tests that run side by side apart.
    void SetUp() override {
        ActionsTest::SetUp();
        dirPath = std::filesystem::temp_directory_path() /
                  ("wb_animate_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dirPath);
        // FileUtils is one shared instance, so the old paths are kept here and put back in
        // TearDown; otherwise later tests would search a deleted folder.
        savedPaths = FileUtils::instance().getSearchPaths();
        FileUtils::instance().setSearchPaths({dirPath.string() + "/"});
        // Every picture has its own width, so a sprite's size tells which one it shows.
        const std::pair<const char*, int> pictures[] = {{"eye 1.png", 4}, {"eye 2.png", 6}, {"eye 3.png", 8}, {"open.png", 10}};
        for (auto [name, width] : pictures) {
            Image img;
            img.width = width;
            img.height = 2;
            // Four bytes for each pixel of a picture two rows high.
            img.rgba.assign(size_t(width) * 2 * 4, 200);
            // A fatal failure in SetUp keeps the test's body from running without its pictures.
            ASSERT_TRUE(savePng(img, (dirPath / name).string()));
        }
    }
    void TearDown() override {
        FileUtils::instance().setSearchPaths(savedPaths);
        ActionsTest::TearDown();
        std::filesystem::remove_all(dirPath);
    }
    // Adds the files in the order given, a repeated name as a further frame. delay is the time in
    // seconds of one frame, so four files at 0.1 last 0.4 s.
    Animation* animation(std::vector<std::string> files, float delay) {
        Animation* a = Animation::create();
        for (auto& f : files) a->addSpriteFrameWithFileName(f);
        a->setDelayPerUnit(delay);
        return a;
    }
    std::filesystem::path dirPath;
    std::vector<std::string> savedPaths;
};

TEST_F(AnimateTest, ShowsEachFrameInTurnAndLeavesTheLast) {
    Sprite* s = Sprite::create("open.png");
    scene->addChild(s);
    Animation* blink = animation({"eye 1.png", "eye 2.png", "eye 2.png", "eye 3.png"}, 0.1f);
    EXPECT_FLOAT_EQ(blink->getDuration(), 0.4f);
    s->runAction(Animate::create(blink));
    // Frames to step, then the picture expected: looked at on frames 1, 5, 6, 17, 18 and 24. A
    // picture lasts 6 frames and "eye 2.png" is listed twice, so it stays from frame 6 to 17. The
    // looks fall just before and on each change.
    const std::pair<int, const char*> expected[] = {{1, "eye 1.png"}, {4, "eye 1.png"}, {1, "eye 2.png"},
                                                    {11, "eye 2.png"}, {1, "eye 3.png"}, {6, "eye 3.png"}};
    for (auto [frames, picture] : expected) {
        frame(frames);
        EXPECT_EQ(s->getPictureName(), picture) << "frame " << frameNo;
    }
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(s->getContentSize(), (Size{8, 2})) << "the size follows the picture";
    ASSERT_NE(s->getTexture(), nullptr);
    EXPECT_EQ(s->getTexture()->name(), "eye 3.png");
}

TEST_F(AnimateTest, RestoresTheOriginalPictureWhenAsked) {
    Sprite* s = Sprite::create("open.png");
    scene->addChild(s);
    Animation* blink = animation({"eye 1.png", "eye 2.png"}, 0.1f);
    blink->setRestoreOriginalFrame(true);
    s->runAction(Animate::create(blink));
    frame(7);
    EXPECT_EQ(s->getPictureName(), "eye 2.png");
    // Frame 12 is the end of the 0.2 s, and the picture from before must be back on that same
    // frame, along with its size.
    frame(5);
    EXPECT_EQ(s->getPictureName(), "open.png");
    EXPECT_EQ(s->getContentSize(), (Size{10, 2}));
}

// A file that cannot be found keeps its place as a frame without a texture. Dropping it would
// shorten the animation and move every later run.
TEST_F(AnimateTest, MissingFrameShowsNothingAndLoopsKeepInStep) {
    Sprite* s = Sprite::create("open.png");
    scene->addChild(s);
    Animation* blink = animation({"eye 1.png", "no such eye.png"}, 0.1f);
    ASSERT_EQ(blink->frames().size(), 2u);
    EXPECT_EQ(blink->frames()[1].texture, nullptr);
    // Forever: the animation, then 0.3 s of rest.
    s->runAction(RepeatForever::create(Sequence::create(Animate::create(blink), DelayTime::create(0.3f), nullptr)));
    frame(6);
    EXPECT_EQ(s->getPictureName(), "no such eye.png");
    EXPECT_EQ(s->getTexture(), nullptr);
    EXPECT_EQ(s->getContentSize(), (Size{0, 0}));
    // Frame 30 is 0.5 s: 0.2 s of animation and 0.3 s of rest, so the second run shows its first
    // picture here.
    frame(24);
    EXPECT_EQ(s->getPictureName(), "eye 1.png") << "the second run starts at 0.5 s";
    frame(6);
    EXPECT_EQ(s->getPictureName(), "no such eye.png");
    // Something that is not a sprite only waits.
    Node* plain = addNode();
    plain->runAction(Animate::create(blink));
    // An Animate without an animation must also finish, without reading a picture.
    plain->runAction(Animate::create(nullptr));
    frame(12);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, AnimationKeepsItsPicturesAfterTheCacheForgetsThem) {
    Animation* blink = animation({"eye 1.png"}, 0.1f);
    // Keeps the animation through the drain below, so that only its textures are put to the test.
    blink->retain();
    TextureCache::instance().removeAllTextures();
    // Drained after the cache has been emptied: references still waiting in the pool could
    // otherwise keep the texture alive and hide that the animation holds none itself.
    AutoreleasePool::current().drain();
    ASSERT_NE(blink->frames()[0].texture, nullptr);
    // 4 is the width of "eye 1.png", so this is the same picture, still readable.
    EXPECT_EQ(blink->frames()[0].texture->pixelsWide(), 4);
    blink->release();
}

}  // namespace
