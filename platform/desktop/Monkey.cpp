/*
 * Drives a booted HeadlessHost with random input and stops at the first broken rule.
 * runMonkeyCommand boots the host, starts a Watchdog and calls runMonkey, whose Monkey draws one
 * event at a time from a seeded generator. Each event feeds the host and then calls checked(),
 * which times the step and has checkInvariants look at the scene, the globals and the sounds. The
 * fault string in the report is the stop signal: once it is set, the loops end and later checks
 * return at once. Progress reaches the watchdog thread through the Heartbeat, which must hold a
 * fresh time before that thread starts.
 */
#include "Monkey.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "GameGlobals.h"

namespace host {

namespace {

// The classes a running scene's layer may have: the front screens, the five
// activities and the closing screen.
constexpr const char* kSceneClasses[] = {
    "Main_Screen", "Character_Selection", "Phase2_BathView", "DressUp",
    "FoodView",    "Phase4_ToyView",      "CameraView",      "LastView",
};

// What each global may hold: an inclusive range of its codes.
struct GlobalRange {
    // Compared whole with the names in gameGlobals(); a row whose name differs there checks
    // nothing and gives no message.
    const char* name;
    double low, high;
};
// A row covers a plain global or each entry of an int array of that name. A global without a row
// goes unchecked, so a new one needs a row here.
constexpr GlobalRange kGlobalRanges[] = {
    {"Level_Choose_Character", 1, 2},  // kitty 1 or 2
    {"Running_View", 1, 5},            // bath, dress-up, food, toy, camera
    {"sound_flag", 0, 1},
    {"If_from_LevelScreen", 0, 1},
    {"check_which_item", 0, 5},        // no wish, dress, bath, camera, toy, food
    {"Think_Item", 1, 20},             // an item inside its category
    {"Think_Dress", 11, 15},           // cap, cloth, decoration, glass, shoes
    {"progress_bar", 0, 1000},         // may pass 100, never negative or undefined
    {"Cloth_Var", 0, 20},   {"Glass_Var", 0, 20}, {"Shoes_Var", 0, 20},
    {"Decoration_Var", 0, 20}, {"Cap_Var", 0, 20},
    {"preValue", 0, 20},
    {"isPlayerPopupShow", 0, 1},
    {"isVexoPromotionExist", 0, 1},
    {"isIphone", 0, 1}, {"isIphone5", 0, 1}, {"isIphone6", 0, 1},
    // the wish states: not wished, wished, pulsing
    {"food", 0, 2}, {"toy", 0, 2}, {"bath", 0, 2}, {"camera", 0, 2}, {"dressup", 0, 2},
};

// The calls the host makes into the game.
constexpr const char* kHostCallbacks[] = {"isAdColonyAdAvailable", "AdColonyVideoShown", "saveShareCallback",
                                          "ScaleMyView"};

// More effects than this at once means sounds are left playing.
constexpr size_t kMaxPlayingEffects = 64;

const GlobalRange* rangeOf(const char* name) {
    for (const auto& row : kGlobalRanges)
        if (std::string(row.name) == name) return &row;
    return nullptr;
}

// Both ends of the range pass. NaN and infinity fail isfinite and are reported too. An index of -1
// marks a plain global and leaves the brackets out; a 3 in food at index 2 gives "global food[2]
// is 3, outside 0..2".
std::string checkValue(const GlobalRange& range, double v, int index) {
    if (std::isfinite(v) && v >= range.low && v <= range.high) return "";
    std::ostringstream s;
    s << "global " << range.name;
    if (index >= 0) s << "[" << index << "]";
    s << " is " << v << ", outside " << range.low << ".." << range.high;
    return s.str();
}

// Returns the first complaint, so one bad value hides those after it. The kind decides which type
// the address is read as, so a wrong kind in the table would read the wrong bytes.
std::string checkGlobals() {
    for (const GlobalVar& g : gameGlobals()) {
        const GlobalRange* range = rangeOf(g.name);
        if (!range) continue;
        switch (g.kind) {
            case GlobalVar::Kind::Int:
                if (auto e = checkValue(*range, *static_cast<const int*>(g.address), -1); !e.empty()) return e;
                break;
            case GlobalVar::Kind::Float:
                if (auto e = checkValue(*range, *static_cast<const float*>(g.address), -1); !e.empty()) return e;
                break;
            case GlobalVar::Kind::Flag:
                if (auto e = checkValue(*range, *static_cast<const uint8_t*>(g.address), -1); !e.empty()) return e;
                break;
            case GlobalVar::Kind::IntArray: {
                const int* a = static_cast<const int*>(g.address);
                for (int i = 0; i < g.length; ++i)
                    if (auto e = checkValue(*range, a[i], i); !e.empty()) return e;
                break;
            }
            // Kinds not handled above pass unchecked, even when the global has a row.
            default: break;
        }
    }
    return "";
}

// Counts the node itself and everything below it, hidden nodes included, so a leaf gives 1. The
// node must not be null; checkInvariants tests the scene first.
long countNodes(const eng::Node* node) {
    long n = 1;
    for (const eng::Node* child : node->getChildren()) n += countNodes(child);
    return n;
}

// Something on screen a finger can aim at: a rectangle in engine coordinates.
struct Target {
    eng::Rect box;
    bool menuItem;
};

void collectTargets(const eng::Node* node, std::vector<Target>& out, eng::Size win) {
    if (!node->isVisible()) return;  // hidden: neither it nor its children show
    const std::string type = node->typeName();
    const bool item = type == "MenuItemImage" || type == "MenuItem";
    // The bounding box is in the parent's coordinates, so a node without a parent cannot be
    // placed. The root is passed over here, but its children are still visited.
    if ((item || type == "Sprite" || type == "Skeleton") && node->getParent()) {
        eng::Rect box = node->getParent()->nodeToWorldTransform().apply(node->getBoundingBox());
        // Overlapping the window is enough; the box need not lie wholly inside.
        const bool onScreen = box.getMaxX() > 0 && box.getMaxY() > 0 && box.getMinX() < win.width &&
                              box.getMinY() < win.height;
        // The full-screen backgrounds would take most taps: aim at smaller things.
        const bool small = box.size.width < win.width * 0.9f || box.size.height < win.height * 0.9f;
        // A box is dropped as a background when it reaches nine tenths of both sides. In a 320 x
        // 480 window a 320 x 50 strip stays, because 50 is below 432. Empty boxes offer nothing to
        // hit.
        if (onScreen && small && box.size.width > 0 && box.size.height > 0) out.push_back({box, item});
    }
    for (const eng::Node* child : node->getChildren()) collectTargets(child, out, win);
}

class Monkey {
public:
    // Works on its own copy of the options, so filling in a missing clock leaves the caller's
    // untouched.
    Monkey(HeadlessHost& host, const MonkeyOptions& opts) : host_(host), opts_(opts), rng_(opts.seed) {
        if (!opts_.realClock) opts_.realClock = steadySeconds;
    }

    // The report and the generator are not reset here, so a second call would carry on from the
    // first; runMonkey makes a new Monkey for each run.
    MonkeyReport run(std::ostream* progress) {
        lastBeat_ = opts_.realClock();
        // The heartbeat keeps to the steady clock even when realClock is a test's own, because the
        // watchdog compares it with steadySeconds().
        if (opts_.heartbeat) opts_.heartbeat->lastBeat = steadySeconds();
        for (long e = 0; e < opts_.events && report_.fault.empty(); ++e) {
            event_ = e;
            if (opts_.heartbeat) opts_.heartbeat->event = e;
            playOne();
            // The event that shows a fault counts as played: a fault in event 0 leaves events at 1
            // and faultEvent at 0.
            report_.events = e + 1;
            if (progress && opts_.progressEvery > 0 && (e + 1) % opts_.progressEvery == 0)
                *progress << "monkey: " << (e + 1) << " events, " << report_.frames << " frames, largest scene "
                          << report_.maxNodes << " nodes\n" << std::flush;
        }
        if (!report_.fault.empty()) {
            report_.faultEvent = event_;
            report_.faultEventText = eventText_;
        }
        return report_;
    }

private:
    HeadlessHost& host_;
    MonkeyOptions opts_;
    // The one source of all draws. Adding, dropping or reordering a draw changes every event after
    // it, so an old seed then plays a different run.
    std::mt19937 rng_;
    MonkeyReport report_;
    long event_ = 0;
    std::string eventText_;
    double lastBeat_ = 0;  // real time when the last frame was checked

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    // The distribution includes both ends, so the result is 0 to n - 1 and n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    eng::Size win() const { return eng::Director::getInstance()->getWinSize(); }

    // A point on something touchable (menu items twice as likely), or anywhere.
    eng::Vec2 aim() {
        // Gathered afresh on each call, since the event before may have changed the scene.
        std::vector<Target> targets;
        if (const eng::Scene* s = host_.scene()) collectTargets(s, targets, win());
        // Holds pointers into targets, which must not grow from here on. Two sprites and one menu
        // item make four entries, so the item is picked half the time.
        std::vector<const Target*> weighted;
        for (const Target& t : targets) {
            weighted.push_back(&t);
            if (t.menuItem) weighted.push_back(&t);
        }
        // The empty test comes first because below() cannot draw from zero entries. With targets
        // present, one aim in ten still goes anywhere.
        if (weighted.empty() || below(10) == 0) return anywhere();
        const Target& t = *weighted[size_t(below(int(weighted.size())))];
        // Braces evaluate from left to right, so x is drawn before y.
        return {uniform(t.box.getMinX(), t.box.getMaxX()), uniform(t.box.getMinY(), t.box.getMaxY())};
    }
    eng::Vec2 anywhere() { return {uniform(0, win().width), uniform(0, win().height)}; }

    // One frame has run: check it.
    void checked() {
        // Keeps the first fault: an event may still have host calls to finish after one was found.
        if (!report_.fault.empty()) return;
        const double now = opts_.realClock();
        // Measured from the previous check, so all the host did in between counts as one frame,
        // the whole background stretch in playOne() included.
        const double took = now - lastBeat_;
        lastBeat_ = now;
        if (opts_.heartbeat) opts_.heartbeat->lastBeat = steadySeconds();
        if (took > opts_.frameLimitSeconds) {
            std::ostringstream s;
            s << "a frame took " << took << " s of real time, more than " << opts_.frameLimitSeconds
              << " s (the game hangs)";
            report_.fault = s.str();
            return;
        }
        // A frame over the time limit has returned above, so it is neither counted nor searched
        // for other faults.
        ++report_.frames;
        long nodes = 0;
        report_.fault = checkInvariants(host_, opts_.maxNodes, &nodes);
        if (nodes > report_.maxNodes) report_.maxNodes = nodes;
        ++report_.scenes[host_.sceneClass()];
    }

    // Must run before the event's first host call, or a frame that hangs would be reported under
    // the previous event's text. The lock is needed because the watchdog may read the string while
    // it is replaced.
    void say(const std::string& text) {
        eventText_ = text;
        if (opts_.heartbeat) {
            std::lock_guard<std::mutex> lock(opts_.heartbeat->textLock);
            opts_.heartbeat->eventText = text;
        }
    }
    // Rounds for the text only; the host gets the unrounded point.
    static std::string at(eng::Vec2 p) {
        std::ostringstream s;
        s << std::lround(p.x) << " " << std::lround(p.y);
        return s.str();
    }

    void tap(eng::Vec2 p) {
        say("tap " + at(p));
        host_.down(0, p.x, p.y);
        checked();
        host_.up(0, p.x, p.y);
        checked();
    }

    void drag(eng::Vec2 from, eng::Vec2 to, int steps, bool cancelled) {
        say(std::string(cancelled ? "drag (cancelled) " : "drag ") + at(from) + " " + at(to) + " " +
            std::to_string(steps) + " frames");
        host_.down(0, from.x, from.y);
        checked();
        // Equal steps along a straight line that end exactly at the target: with 4 steps t is
        // 0.25, 0.5, 0.75 and 1. A fault cuts the loop short, but the finger is still lifted or
        // cancelled below.
        for (int i = 1; i <= steps && report_.fault.empty(); ++i) {
            const float t = float(i) / float(steps);
            host_.move(0, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
            checked();
        }
        if (cancelled) host_.cancel(0, to.x, to.y);
        else host_.up(0, to.x, to.y);
        checked();
    }

    // Two fingers at once: the second one lands while the first is down.
    void twoFingers(eng::Vec2 a, eng::Vec2 b) {
        say("two fingers " + at(a) + " " + at(b));
        host_.down(0, a.x, a.y);
        checked();
        host_.down(1, b.x, b.y);
        checked();
        // The first finger lifts while the second is still down, so the game also sees the later
        // touch outlive the earlier one.
        host_.up(0, a.x, a.y);
        checked();
        host_.up(1, b.x, b.y);
        checked();
    }

    void waitFrames(int n) {
        say("frames " + std::to_string(n));
        // Asks for one frame at a time so that each is timed and checked; a single call for n
        // frames would get one check at its end.
        for (int i = 0; i < n && report_.fault.empty(); ++i) {
            host_.frames(1);
            checked();
        }
    }

    // One draw from 0 to 99 picks the event, and the bounds are cumulative: 45 aimed taps in 100,
    // 15 drags, 6 stray taps, 3 two-finger touches, 4 back keys, 2 trips to the background, 1 lost
    // surface, 2 host calls and 22 waits. Moving one bound also changes the share of the branch
    // after it.
    void playOne() {
        const int roll = below(100);
        if (roll < 45) {
            tap(aim());
        } else if (roll < 60) {
            const eng::Vec2 from = aim();
            drag(from, below(2) ? aim() : anywhere(), 2 + below(40), below(8) == 0);
        } else if (roll < 66) {
            tap(anywhere());
        } else if (roll < 69) {
            twoFingers(aim(), aim());
        } else if (roll < 73) {
            say("back");
            host_.back();
            checked();
        } else if (roll < 75) {
            // 0 to 119, so a return with no time away is played too.
            const int away = below(120);
            say("background, " + std::to_string(away) + " frames, foreground");
            host_.background();
            host_.frames(away);  // the clock goes on, no frame runs
            host_.foreground();
            // Gives the game a frame in the foreground before its state is checked.
            host_.frames(1);
            checked();
        } else if (roll < 76) {
            say("surface");
            host_.surfaceLost();
            host_.frames(1);
            checked();
        } else if (roll < 78) {
            const std::string name = kHostCallbacks[below(int(std::size(kHostCallbacks)))];
            say("host " + name);
            host_.hostCallback(name);
            ++report_.hostCalls[name];
            host_.frames(1);
            checked();
        } else {
            // Mostly short pauses, now and then long enough for timers
            // (a new wish, the closing screen's hand-back) to fire.
            waitFrames(below(10) == 0 ? 60 + below(700) : 1 + below(45));
        }
    }
};

}  // namespace

std::string checkInvariants(const HeadlessHost& host, long maxNodes, long* nodeCount) {
    const eng::Scene* scene = host.scene();
    const long nodes = scene ? countNodes(scene) : 0;
    // Written before any return, so the caller gets the count even when a fault is reported.
    if (nodeCount) *nodeCount = nodes;
    if (!scene) return "no scene runs";
    const std::string cls = host.sceneClass();
    bool known = false;
    for (const char* c : kSceneClasses) known = known || cls == c;
    if (!known) return "the running scene's layer is '" + cls + "', not one of the game's scenes";
    if (std::string e = checkGlobals(); !e.empty()) return e;
    // The bound itself passes: with 4000 allowed, 4001 is the first count to fail.
    if (nodes > maxNodes)
        return "the running scene has " + std::to_string(nodes) + " nodes, more than " +
               std::to_string(maxNodes);
    // Sounds end or are stopped: a list that keeps growing is sound left playing.
    const size_t effects = eng::AudioEngine::instance().playingEffects().size();
    if (effects > kMaxPlayingEffects)
        return std::to_string(effects) + " sound effects play at once, more than " +
               std::to_string(kMaxPlayingEffects);
    return "";
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {

// Ends the process when a frame has not come back for limitSeconds: the
// checks after each frame cannot see a frame that never ends.
class Watchdog {
public:
    Watchdog(Heartbeat& beat, double limitSeconds, std::ostream& err)
        : beat_(beat), limit_(limitSeconds), err_(err), thread_([this] { watch(); }) {}
    ~Watchdog() {
        // The thread sees the flag only after its current sleep, so the join can take about 200
        // ms.
        stop_ = true;
        thread_.join();
    }

private:
    Heartbeat& beat_;
    double limit_;
    std::ostream& err_;
    std::atomic<bool> stop_{false};
    // Must stay the last member. Members are initialized in the order they are declared, and the
    // thread starts running watch() at once, which reads all the others.
    std::thread thread_;

    void watch() {
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const double stuck = steadySeconds() - beat_.lastBeat;
            // With a limit of 5 s nothing happens here until more than 10 s have passed; a frame
            // that returns after 7 s is left to checked().
            if (stuck <= limit_ * 2) continue;  // the frame check reports slow frames that end
            std::string text;
            {
                std::lock_guard<std::mutex> lock(beat_.textLock);
                text = beat_.eventText;
            }
            err_ << "monkey: fault during event " << beat_.event << " (" << text << "): a frame has run "
                 << stuck << " s of real time without ending (the game hangs)\n" << std::flush;
            // The playing thread is stuck and cannot be unwound, so the process ends without
            // running destructors. The message is flushed first for that reason, and 3 matches the
            // status runMonkeyCommand returns for a fault.
            std::_Exit(3);
        }
    }
};

}  // namespace

MonkeyReport runMonkey(HeadlessHost& host, const MonkeyOptions& opts, std::ostream* progress) {
    return Monkey(host, opts).run(progress);
}

int runMonkeyCommand(const BootOptions& boot, const MonkeyOptions& opts, std::ostream& out, std::ostream& err) {
    HeadlessHost host;
    host.boot(boot);
    const auto start = std::chrono::steady_clock::now();
    Heartbeat beat;
    // A new Heartbeat holds 0, which the watchdog could take for a frame stuck since the clock
    // began. Set after boot, so the time spent booting does not count.
    beat.lastBeat = steadySeconds();
    MonkeyOptions watched = opts;
    watched.heartbeat = &beat;
    MonkeyReport r;
    {
        // The block ends the watchdog before the report is printed and before beat, which it
        // refers to, is destroyed.
        Watchdog dog(beat, opts.frameLimitSeconds, err);
        // Progress goes to err, which keeps out for the report.
        r = runMonkey(host, watched, &err);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out << "monkey: seed " << opts.seed << ", " << r.events << " events, " << r.frames << " frames ("
        << r.frames / 60.0 << " s of play) in " << seconds << " s; largest scene " << r.maxNodes << " nodes\n";
    for (const auto& [scene, frames] : r.scenes) out << "  " << scene << ": " << frames << " frames\n";
    if (!r.fault.empty()) {
        err << "monkey: fault during event " << r.faultEvent << " (" << r.faultEventText << "): " << r.fault << "\n";
        return 3;
    }
    out << "monkey: no fault\n";
    return 0;
}

}  // namespace host
