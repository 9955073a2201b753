#include "ToyMotions.h"

#include <vector>

#include "DesignSpace.h"

namespace toymotion {

using namespace eng;

namespace {

// The ball's runs: every leg ends somewhere on the floor or against a wall,
// the last one back where the ball was set out.
constexpr BallLeg kRun0[] = {
    {{960, 638}, 0.5f}, {{343, 716}, 0.5f}, {{958, 447}, 0.5f}, {{710, 350}, 0.5f},
};
constexpr BallLeg kRun1[] = {
    {{956, 419}, 0.5f}, {{544, 312}, 0.5f}, {{957, 704}, 0.5f},
    {{716, 326}, 0.5f}, {{550, 702}, 0.5f}, {{710, 350}, 0.5f},
};
constexpr BallLeg kRun2[] = {
    {{702, 705}, 0.5f}, {{470, 362}, 0.25f}, {{462, 704}, 0.5f}, {{65, 675}, 0.25f},
    {{84, 337}, 0.5f},  {{130, 704}, 0.25f}, {{960, 540}, 0.5f}, {{710, 350}, 0.25f},
};
const std::span<const BallLeg> kRuns[kBallRuns] = {kRun0, kRun1, kRun2};

// The bird crosses at one height, 3.5 s each way.
constexpr Vec2 kBirdLeft{-100, 500}, kBirdRight{1200, 500};
constexpr float kBirdCrossing = 3.5f;
constexpr const char* kBirdFrames[] = {"toy4_bird01.png", "toy4_bird02.png", "toy4_bird03.png",
                                       "toy4_bird04.png"};
constexpr float kBirdFrameTime = 0.2f;

// The car: 2 s off to the left, round behind the screen at once, 2 s back.
struct DriveLeg {
    float dx;
    float seconds;
    float tyreTurn;  // degrees, negative: counter-clockwise, rolling left
};
constexpr DriveLeg kDrive[] = {{-850, 2, -720}, {1600, 0, -360}, {-750, 2, -720}};

// The dish: six hops, then home.
constexpr Vec2 kDishHops[] = {{-200, 100}, {400, -20}, {-200, -80}, {100, 100}, {-350, -20}, {250, -80}};
constexpr float kDishHopTime = 1, kDishHomeTime = 0.5f;

// The helicopter: each part starts off the right edge, crosses to the left in
// 3.5 s, turns and comes back; the parts keep their places on each other.
struct HelicopterRow {
    HelicopterPart part;
    float startX, leftX, backX;
    const char* frames[2];  // the rotor's pictures; null for the body
};
constexpr float kHelicopterY = 650, kHelicopterCrossing = 3.5f, kRotorFrameTime = 0.15f;
constexpr HelicopterRow kHelicopter[] = {
    {HelicopterPart::BackRotor, 1303, -203, 1303, {"toy4_back-ani02.png", "toy4_back-ani01.png"}},
    {HelicopterPart::Body,      1303, -200, 1300, {nullptr, nullptr}},
    {HelicopterPart::TopRotor,  1296, -196, 1296, {"toy4_top-ani02.png", "toy4_top-ani01.png"}},
};

// Bubbles float off the top left; random & 7 picks the corner.
constexpr Vec2 kBubbleTargets[8] = {
    {-300, 768}, {-300, 568}, {-300, 1068}, {-300, 968}, {-300, 968}, {-300, 1068}, {-200, 1068}, {-100, 1268},
};
constexpr float kBubbleGrowTime = 2, kBubbleEndScale = 0.7f;

Animation* frames(std::span<const char* const> pictures, float delay) {
    Animation* animation = Animation::create();
    for (const char* picture : pictures) animation->addSpriteFrameWithFileName(picture);
    animation->setDelayPerUnit(delay);
    return animation;
}

// Across to `far` and back to `near`, flipped on the way back.
ActionInterval* crossing(Vec2 start, Vec2 far, Vec2 back, float seconds) {
    return Sequence::create(Place::create(designPoint(start)), MoveTo::create(seconds, designPoint(far)),
                            FlipX::create(true), MoveTo::create(seconds, designPoint(back)),
                            FlipX::create(false), nullptr);
}

}  // namespace

std::span<const BallLeg> ballRun(int which) {
    return kRuns[which >= 0 && which < kBallRuns ? which : 0];
}

float ballRunTime(std::span<const BallLeg> run) {
    float total = 0;
    for (const BallLeg& leg : run) total += leg.seconds;
    return total;
}

Action* ballRunAction(std::span<const BallLeg> run, const std::function<void()>& bounce) {
    std::vector<FiniteTimeAction*> steps;
    for (size_t i = 0; i < run.size(); ++i) {
        steps.push_back(MoveTo::create(run[i].seconds, designPoint(run[i].to)));
        if (i + 1 < run.size() && bounce) steps.push_back(CallFunc::create(bounce));
    }
    return Sequence::create(steps);
}

Action* birdFlap() {
    return RepeatForever::create(Animate::create(frames(kBirdFrames, kBirdFrameTime)));
}

Action* birdFlight() {
    return RepeatForever::create(crossing(kBirdLeft, kBirdRight, kBirdLeft, kBirdCrossing));
}

Action* carDrive(bool tyre, const std::function<void()>& then) {
    std::vector<FiniteTimeAction*> steps;
    for (const DriveLeg& leg : kDrive) {
        FiniteTimeAction* move = MoveBy::create(leg.seconds, designPoint(leg.dx, 0));
        if (tyre) move = Spawn::create(move, RotateBy::create(leg.seconds, leg.tyreTurn), nullptr);
        steps.push_back(move);
    }
    if (then) steps.push_back(CallFunc::create(then));
    return Sequence::create(steps);
}

Action* dishDance(Vec2 home) {
    std::vector<FiniteTimeAction*> steps;
    for (Vec2 hop : kDishHops) steps.push_back(MoveBy::create(kDishHopTime, designPoint(hop)));
    steps.push_back(MoveTo::create(kDishHomeTime, designPoint(home)));
    return Sequence::create(steps);
}

Action* squash(Vec2 rest) {
    return Sequence::create(EaseBackIn::create(ScaleTo::create(0.3f, 0.75f * POSX(), 0.8f * POSY())),
                            EaseBounceOut::create(ScaleTo::create(0.6f, rest.x, rest.y)), nullptr);
}

Action* wobble(Vec2 rest) {
    return Sequence::create(DelayTime::create(0.1f), ScaleTo::create(0.21f, 0.9f * POSX(), 1.2f * POSY()),
                            ScaleTo::create(0.21f, POSX(), 0.85f * POSY()), ScaleTo::create(0.21f, rest.x, rest.y),
                            nullptr);
}

static const HelicopterRow& helicopterRow(HelicopterPart part) {
    for (const HelicopterRow& row : kHelicopter)
        if (row.part == part) return row;
    return kHelicopter[1];
}

Action* helicopterFlight(HelicopterPart part) {
    const HelicopterRow& row = helicopterRow(part);
    return RepeatForever::create(crossing({row.startX, kHelicopterY}, {row.leftX, kHelicopterY},
                                          {row.backX, kHelicopterY}, kHelicopterCrossing));
}

Action* rotorSpin(HelicopterPart part) {
    const HelicopterRow& row = helicopterRow(part);
    if (!row.frames[0]) return nullptr;
    return RepeatForever::create(Animate::create(frames(row.frames, kRotorFrameTime)));
}

Vec2 bubbleTarget(unsigned pick) { return kBubbleTargets[pick & 7]; }

Action* bubbleFlight(unsigned pick) {
    return Sequence::create(Spawn::create(ScaleTo::create(kBubbleGrowTime, kBubbleEndScale * meanScale()),
                                          MoveTo::create(kBubbleFlightTime, designPoint(bubbleTarget(pick))),
                                          nullptr),
                            RemoveSelf::create(), nullptr);
}

Action* discHop() { return JumpBy::create(1, {0, 0}, 10 * POSY(), 2); }

}  // namespace toymotion
