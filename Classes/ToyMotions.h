// How the toys of the toy room move when they are played with, as actions
// built from small tables: the ball's three bouncing runs, the bird's flight
// and flapping, the car's drive off and back, the dish's dance, the squash of
// a pressed button, the wobble of the duck and the teddy, the helicopter's
// flight and rotors, the water gun's bubbles and the hop of a disc.
//
// Every point and offset is a design point (mapped through POSX and POSY);
// every scale is given as (x, y) already mapped.
#pragma once

#include <functional>
#include <span>

#include "engine/engine.h"

namespace toymotion {

// One leg of a ball run: straight to a design point.
struct BallLeg {
    eng::Vec2 to;
    float seconds;
};

// The ball's runs, picked by random % 3 (the basketball always takes run 1).
std::span<const BallLeg> ballRun(int which);
constexpr int kBallRuns = 3;
// How long a run takes.
float ballRunTime(std::span<const BallLeg> run);
// The run as one sequence; `bounce` is called after every leg but the last.
eng::Action* ballRunAction(std::span<const BallLeg> run, const std::function<void()>& bounce);

// The bird flaps its four pictures, 0.2 s each, forever.
eng::Action* birdFlap();
// Across the sky and back, turning round at each end, forever.
eng::Action* birdFlight();

// The car's drive: off to the left, round behind the screen, back in from the
// right to where it started. A tyre turns as it rolls; `then` runs at the end.
eng::Action* carDrive(bool tyre, const std::function<void()>& then = nullptr);

// The dish's dance: six hops of a second each, then home over 0.5 s.
eng::Action* dishDance(eng::Vec2 home);

// A press: squeezed over 0.3 s (easing back in), then bouncing out to
// `rest` over 0.6 s.
eng::Action* squash(eng::Vec2 rest);
// The duck's and the teddy's wobble: after 0.1 s tall, then wide, then `rest`,
// 0.21 s each.
eng::Action* wobble(eng::Vec2 rest);

// The three parts of the helicopter fly together, each from its own x.
enum class HelicopterPart { BackRotor, Body, TopRotor };
eng::Action* helicopterFlight(HelicopterPart part);
// The rotors' two pictures, 0.15 s each, forever (the body has none: null).
eng::Action* rotorSpin(HelicopterPart part);

// Where a water-gun bubble floats to, by random & 7 (design point).
eng::Vec2 bubbleTarget(unsigned pick);
constexpr float kBubbleFlightTime = 10;
// It grows to 0.7 x the mean scale over 2 s while it floats off the top left
// of the room over 10 s; when it is there, off screen, it leaves the room.
eng::Action* bubbleFlight(unsigned pick);

// A chosen disc hops twice on the spot over 1 s.
eng::Action* discHop();

}  // namespace toymotion
