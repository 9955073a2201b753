// The monkey: a stress run that plays N random events through the game and
// checks the game's invariants after every frame.
//
//   whiskerbloom --headless --monkey N --seed S
//
// Events are taps and drags aimed mostly at what can be touched on screen
// (menu items, sprites, skeletons), a few taps anywhere, the back key, the
// application going to the background and back, a lost drawing surface and
// short waits. After every frame: one scene runs and its layer is one of the
// game's classes, every global holds a value its codes allow, every wish entry
// is 0, 1 or 2, the running scene's node count stays under a bound and no
// more than 64 sound effects play at once.
// The same seed plays the same events.
#pragma once

#include <iosfwd>
#include <map>
#include <string>

#include "HeadlessHost.h"

namespace host {

struct MonkeyOptions {
    long events = 1000;
    unsigned seed = 1;
    long maxNodes = 4000;     // a running scene with more nodes is a fault
    long progressEvery = 0;   // print a progress line every this many events (0: never)
};

struct MonkeyReport {
    long events = 0;          // events played
    long frames = 0;          // frames run (and checked)
    long maxNodes = 0;        // largest node count seen in a running scene
    std::map<std::string, long> scenes;  // scene class -> frames it ran
    std::string fault;        // first broken invariant, "" when none
    long faultEvent = -1;     // the event during which it was found
    std::string faultEventText;
};

// Plays the events on a booted host; stops at the first fault.
MonkeyReport runMonkey(HeadlessHost& host, const MonkeyOptions& opts, std::ostream* progress = nullptr);

// The invariants checked after each frame: "" when they hold, else what is wrong.
std::string checkInvariants(const HeadlessHost& host, long maxNodes, long* nodeCount = nullptr);

// whiskerbloom --headless --monkey N: boots, plays, prints the report; exit
// status 0 without a fault, 3 with one.
int runMonkeyCommand(const BootOptions& boot, const MonkeyOptions& opts, std::ostream& out, std::ostream& err);

}  // namespace host
