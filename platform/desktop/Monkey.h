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
// Among the events are the host's calls into the game (isAdColonyAdAvailable,
// AdColonyVideoShown, saveShareCallback, ScaleMyView).
// A frame that takes more than frameLimitSeconds of real time is a fault too
// (a hang): checked after every frame and, for a frame that never returns,
// by a watchdog thread in runMonkeyCommand that reports the event and ends
// the process with status 3.
// The same seed plays the same events.
#pragma once

#include <atomic>
#include <functional>
#include <iosfwd>
#include <map>
#include <mutex>
#include <string>

#include "HeadlessHost.h"

namespace host {

struct MonkeyOptions {
    long events = 1000;
    unsigned seed = 1;
    long maxNodes = 4000;     // a running scene with more nodes is a fault
    long progressEvery = 0;   // print a progress line every this many events (0: never)
    double frameLimitSeconds = 5;  // a frame taking longer in real time is a fault
    // Real time in seconds; empty: the steady clock. Tests put in a clock of their own.
    std::function<double()> realClock;
    struct Heartbeat* heartbeat = nullptr;  // told of every event and frame (the watchdog reads it)
};

// What the monkey is doing, shared with a watchdog thread.
struct Heartbeat {
    std::atomic<double> lastBeat{0};  // steadySeconds() at the last finished frame
    std::atomic<long> event{0};
    std::mutex textLock;
    std::string eventText;
};

struct MonkeyReport {
    long events = 0;          // events played
    long frames = 0;          // frames run (and checked)
    long maxNodes = 0;        // largest node count seen in a running scene
    std::map<std::string, long> scenes;  // scene class -> frames it ran
    std::map<std::string, long> hostCalls;  // host callback -> times called
    std::string fault;        // first broken invariant, "" when none
    long faultEvent = -1;     // the event during which it was found
    std::string faultEventText;
};

// The steady clock in seconds.
double steadySeconds();

// Plays the events on a booted host; stops at the first fault.
MonkeyReport runMonkey(HeadlessHost& host, const MonkeyOptions& opts, std::ostream* progress = nullptr);

// The invariants checked after each frame: "" when they hold, else what is wrong.
std::string checkInvariants(const HeadlessHost& host, long maxNodes, long* nodeCount = nullptr);

// whiskerbloom --headless --monkey N: boots, plays, prints the report; exit
// status 0 without a fault, 3 with one.
int runMonkeyCommand(const BootOptions& boot, const MonkeyOptions& opts, std::ostream& out, std::ostream& err);

}  // namespace host
