// The headless driver: its commands, its checks of a script, its state dump,
// repeatability, the contact sheet, the options and the built-in autoplay.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "Autoplay.h"
#include "CommandLine.h"
#include "ContactSheet.h"
#include "GameGlobals.h"
#include "HeadlessDriver.h"
#include "HeadlessHost.h"
#include "Monkey.h"
#include "HostlessBridge.h"
#include "Script.h"
#include "SharedPicture.h"
#include "WindowInput.h"

namespace fs = std::filesystem;
using host::parseScript;
using host::Script;
using nlohmann::json;

namespace {

// A folder for one test's files, removed afterwards.
struct TempDir {
    // The folder name joins the run's random seed and the test's name, so two TempDirs alive at
    // once in one test would share a folder and the second would wipe the first. Tests that loop
    // over rows make one per pass; it is gone before the next pass builds the same name again.
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() /
               ("wb-driver-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that died before its destructor left under the same name, so old
        // output can't satisfy a check.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        // The error_code overload reports a failed removal instead of throwing; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Returns a string, not a path, because the options and runner calls take strings. The name
    // may hold subfolders, such as "shots/first.png", which are not created here.
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// Reads in binary so the bytes arrive unchanged. A missing file gives an empty string and no
// error, so a caller that compares two files must also check that they are not empty.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A layer that sees every touch first (targeted, lowest priority number, not
// swallowing) and the back key, and notes what it saw in engine points.
class TouchProbe : public eng::Layer {
public:
    // The phase is one of "began", "moved", "ended" and "cancelled", passed in by the four touch
    // callbacks; the position is what getLocation() gives at that moment.
    struct Seen {
        std::string phase;
        int id;
        eng::Vec2 at;
    };
    // Grows in order of arrival. The command test empties it between the set-up and the command,
    // so index 0 is the command's first touch.
    std::vector<Seen> seen;
    int backKeys = 0;

    // Only builds and configures the layer. It sees nothing until the caller adds it to the
    // running scene.
    static TouchProbe* make() {
        auto* probe = eng::createAndInit<TouchProbe>();
        probe->setTouchMode(eng::TouchMode::OneByOne);
        probe->setTouchPriority(-1000000);
        // Not swallowing leaves the touch to the game's own layers as well, so watching does not
        // change what a script does.
        probe->setSwallowsTouches(false);
        probe->setTouchEnabled(true);
        probe->setKeypadEnabled(true);
        return probe;
    }
    // Returning true claims the finger, which is what brings its later moved, ended and cancelled
    // calls to this layer.
    bool ccTouchBegan(eng::Touch* t, eng::Event*) override {
        note("began", t);
        return true;
    }
    void ccTouchMoved(eng::Touch* t, eng::Event*) override { note("moved", t); }
    void ccTouchEnded(eng::Touch* t, eng::Event*) override { note("ended", t); }
    void ccTouchCancelled(eng::Touch* t, eng::Event*) override { note("cancelled", t); }
    void keyBackClicked() override { ++backKeys; }

private:
    void note(const char* phase, eng::Touch* t) { seen.push_back({phase, t->getID(), t->getLocation()}); }
};

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. A parse error
// therefore marks the test as failed but still hands back the script. The label "test" is what
// later run errors start with, as in "test:2: ...".
Script parseOrFail(const std::string& text) {
    Script script;
    std::string error;
    EXPECT_TRUE(parseScript(text, "test", script, error)) << error;
    return script;
}

// With no field, counts the events of that kind; with one, only those whose field equals the
// value. The contains() test must come before e[field], since reading a missing key of a const
// json object is not allowed. The count covers the whole event log in the dump, so what a set-up
// caused is counted too.
size_t countEvents(const json& dump, const std::string& kind, const std::string& field = "",
                   const std::string& value = "") {
    size_t n = 0;
    for (const auto& e : dump["events"])
        if (e["kind"] == kind && (field.empty() || (e.contains(field) && e[field] == value))) ++n;
    return n;
}

// Compares positions with a small tolerance because they pass through the surface's scale and
// border as floats. At scale 1.5 with a 40 pixel border, x = 40 points lies at pixel 40 * 1.5 + 40
// = 100 and has to come back as 40.
void expectSeen(const TouchProbe::Seen& s, const char* phase, int id, float x, float y) {
    EXPECT_EQ(s.phase, phase);
    EXPECT_EQ(s.id, id);
    EXPECT_NEAR(s.at.x, x, 1e-3);
    EXPECT_NEAR(s.at.y, y, 1e-3);
}

// One row: a set-up script, the command under test, and what must follow.
struct Probe {
    TouchProbe* touches;
    host::HeadlessHost& host;
    const TempDir& out;
    // A copy taken when the check is called. The counter is not reset after the set-up, so a
    // set-up that posts the notification would add to it.
    int notified;  // "event_come_to_foreground" posts seen
};
// The set-up runs before the first dump, so its effects are in both dumps and the check sees only
// the command as a difference. Counts read from one dump alone still include the set-up.
struct CommandRow {
    const char* name;
    const char* setup;
    const char* command;
    // On only for the row that reads pixels back; the others check state and run without drawing.
    bool draw;
    std::function<void(const json& before, const json& after, const Probe& probe)> check;
};

// The dump holds a running frame number since boot, so one command's frames are the difference of
// two dumps.
long frames(const json& before, const json& after) {
    return after["frame"].get<long>() - before["frame"].get<long>();
}

}  // namespace

// An 800 x 480 surface letter-boxes the 480 x 320 design area at scale 1.5, so
// the view-to-engine path of the touches is not the identity.
TEST(DriverCommands, EachCommandDoesWhatItsRowSays) {
    // The frame counts in these rows rest on 60 frames a second. A wait of 0.51 s is 30.6 frames
    // and runs 31, while 0.5 s is exactly 30.
    const CommandRow rows[] = {
        {"wait", "", "wait 0.5", false,
         [](const json& b, const json& a, const Probe&) {
             EXPECT_EQ(frames(b, a), 30);
             // The clock is compared with a tolerance since it adds up frame steps that have no
             // exact binary value.
             EXPECT_NEAR(a["time"].get<double>() - b["time"].get<double>(), 0.5, 1e-4);
         }},
        {"wait rounds to whole frames", "", "wait 0.51", false,
         [](const json& b, const json& a, const Probe&) { EXPECT_EQ(frames(b, a), 31); }},
        {"frames", "", "frames 7", false,
         [](const json& b, const json& a, const Probe&) { EXPECT_EQ(frames(b, a), 7); }},
        {"down", "", "down 3 40 280", false,
         [](const json& b, const json& a, const Probe& p) {
             ASSERT_EQ(p.touches->seen.size(), 1u);
             expectSeen(p.touches->seen[0], "began", 3, 40, 280);
             // A touch command runs a frame of its own, so the game has handled the event before
             // the next script line.
             EXPECT_EQ(frames(b, a), 1);
         }},
        {"move", "down 3 40 280", "move 3 60 250", false,
         [](const json& b, const json& a, const Probe& p) {
             ASSERT_EQ(p.touches->seen.size(), 1u);  // the set-up's down was before
             expectSeen(p.touches->seen[0], "moved", 3, 60, 250);
             EXPECT_EQ(frames(b, a), 1);
         }},
        {"up", "down 3 40 280", "up 3 41 281", false,
         [](const json& b, const json& a, const Probe& p) {
             ASSERT_EQ(p.touches->seen.size(), 1u);  // the set-up's down was before
             expectSeen(p.touches->seen[0], "ended", 3, 41, 281);
             EXPECT_EQ(frames(b, a), 1);
         }},
        {"cancel", "down 2 40 280", "cancel 2 40 280", false,
         [](const json& b, const json& a, const Probe& p) {
             ASSERT_EQ(p.touches->seen.size(), 1u);  // the set-up's down was before
             expectSeen(p.touches->seen[0], "cancelled", 2, 40, 280);
         }},
        {"tap", "", "tap 30.5 290", false,
         [](const json& b, const json& a, const Probe& p) {
             ASSERT_EQ(p.touches->seen.size(), 2u);
             // A tap names no finger and uses id 0. Press and release each get a frame, which
             // makes two frames in all.
             expectSeen(p.touches->seen[0], "began", 0, 30.5f, 290);
             expectSeen(p.touches->seen[1], "ended", 0, 30.5f, 290);
             EXPECT_EQ(frames(b, a), 2);
         }},
        {"drag", "", "drag 30 290 130 250 0.5", false,
         [](const json& b, const json& a, const Probe& p) {
             const auto& s = p.touches->seen;
             ASSERT_EQ(s.size(), 32u);  // began, one move a frame for 30 frames, ended
             expectSeen(s[0], "began", 0, 30, 290);
             // Entry 0 is the press, so entry 15 is move 15 of 30: x = 30 + 100 * 15/30 = 80 and y
             // = 290 - 40 * 15/30 = 270.
             expectSeen(s[15], "moved", 0, 80, 270);  // half-way along the line
             // The last move already stands on the end point, and the release follows there in a
             // frame of its own.
             expectSeen(s[30], "moved", 0, 130, 250);
             expectSeen(s[31], "ended", 0, 130, 250);
             EXPECT_EQ(frames(b, a), 32);
         }},
        {"back", "", "back", false,
         [](const json& b, const json& a, const Probe& p) {
             EXPECT_EQ(p.touches->backKeys, 1);
             EXPECT_EQ(frames(b, a), 1);
         }},
        {"background stops frames, time goes on", "", "background\nwait 1", false,
         [](const json& b, const json& a, const Probe&) {
             EXPECT_FALSE(a["animating"].get<bool>());
             // A wait counts frames only while the game is in front; in the background the same
             // second moves the clock and leaves the frame number alone.
             EXPECT_EQ(frames(b, a), 0);
             EXPECT_NEAR(a["time"].get<double>() - b["time"].get<double>(), 1.0, 1e-4);
         }},
        {"foreground", "background\nwait 1", "foreground\nframes 2", false,
         [](const json& b, const json& a, const Probe&) {
             EXPECT_TRUE(a["animating"].get<bool>());
             EXPECT_EQ(frames(b, a), 2);
         }},
        {"surface", "", "surface\nframes 1", false,
         [](const json& b, const json& a, const Probe& p) {
             // The set-up is empty, so the one post comes from the surface command itself.
             EXPECT_EQ(p.notified, 1);
             // No second launch: no new scene, the music is not started again.
             EXPECT_EQ(countEvents(a, "scene"), countEvents(b, "scene"));
             EXPECT_EQ(countEvents(a, "sound", "op", "playMusic"), countEvents(b, "sound", "op", "playMusic"));
             // Together with the unchanged count of scene events above, this shows that the
             // running scene stayed in place.
             EXPECT_EQ(a["scene"], b["scene"]);
         }},
        {"host isAdColonyAdAvailable", "", "host isAdColonyAdAvailable", false,
         [](const json& b, const json& a, const Probe&) {
             // The default in value() turns a missing key into a failed comparison instead of an
             // exception that would end the test.
             EXPECT_EQ(a["userDefaults"].value("isAdColonyAdAvailable", ""), "true");
             EXPECT_EQ(countEvents(a, "messageBox", "text", "AdColony ad Available"), 1u);
         }},
        {"host AdColonyVideoShown", "host isAdColonyAdAvailable", "host AdColonyVideoShown", false,
         [](const json& b, const json& a, const Probe&) {
             EXPECT_EQ(a["userDefaults"].value("isAdColonyAdAvailable", ""), "false");
             // The text is compared letter by letter, so its spelling here has to stay the same as
             // in the message the game shows.
             EXPECT_EQ(countEvents(a, "messageBox", "text", "AdColony Video Compelte"), 1u);
         }},
        {"host saveShareCallback", "", "host saveShareCallback", false,
         [](const json& b, const json& a, const Probe&) {
             EXPECT_EQ(countEvents(a, "log", "text", "Sharing Done"), 1u);
         }},
        {"host ScaleMyView", "", "host ScaleMyView", false,
         [](const json& b, const json& a, const Probe&) { EXPECT_EQ(a["events"], b["events"]); }},
        {"set a number", "", "set progress_bar 42.5", false,
         [](const json&, const json& a, const Probe&) { EXPECT_EQ(a["globals"]["progress_bar"], 42.5); }},
        {"set an array entry", "", "set food[3] 2\nset dressup[99] 1", false,
         [](const json&, const json& a, const Probe&) {
             EXPECT_EQ(a["globals"]["food"][3], 2);
             // The neighbour is checked as well, so a write that lands one entry too low would be
             // noticed.
             EXPECT_EQ(a["globals"]["food"][2], 0);
             // Index 99 is the last of the 100 entries, the upper edge of what the command accepts
             // for this array.
             EXPECT_EQ(a["globals"]["dressup"][99], 1);
         }},
        {"set a size and a flag", "", "set My_ScreenSize 568 320\nset isIphone5 1", false,
         [](const json&, const json& a, const Probe&) {
             // A size takes two numbers in the script and appears in the dump as one pair, width
             // first.
             EXPECT_EQ(a["globals"]["My_ScreenSize"], json::array({568.0, 320.0}));
             EXPECT_EQ(a["globals"]["isIphone5"], 1);
         }},
        {"screenshot", "", "screenshot shots/first.png", true,
         [](const json&, const json&, const Probe& p) {
             eng::Image img;
             // The test never makes the "shots" folder, so the command has to create it under the
             // output folder. ASSERT stops the check here if the file can't be decoded, before the
             // sizes are read.
             ASSERT_TRUE(eng::decodePng(readFile(p.out / "shots/first.png"), img));
             // The picture has the size of the surface, borders included, and not that of the 480
             // x 320 design area.
             EXPECT_EQ(img.width, 800);
             EXPECT_EQ(img.height, 480);
         }},
        {"dump", "frames 3", "dump state.json", false,
         [](const json& b, const json&, const Probe& p) {
             const json written = json::parse(readFile(p.out / "state.json"));
             // Compared with the dump taken before the command: writing a state file must not run
             // a frame or add an event of its own.
             EXPECT_EQ(written["frame"], b["frame"]);
             EXPECT_EQ(written["scene"], b["scene"]);
             EXPECT_EQ(written["events"], b["events"]);
         }},
    };

    // Each row gets a new game, so no row depends on the one before and rows can be added or moved
    // freely.
    for (const CommandRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Declared before the host, so it is destroyed after it and the folder outlives the game.
        TempDir out;
        host::HeadlessHost host;
        host::BootOptions boot;
        boot.surfaceWidth = 800;
        boot.surfaceHeight = 480;
        boot.seed = 3;
        boot.draw = row.draw;
        host.boot(boot);
        // One frame has to run before the scene is used; the probe below needs a scene to be added
        // to.
        host.frames(1);
        ASSERT_NE(host.scene(), nullptr);
        TouchProbe* touches = TouchProbe::make();
        // The high z order puts the probe above the game's own nodes.
        host.scene()->addChild(touches, 1 << 20);
        int notified = 0;
        // The counter's address doubles as the observer's identity, which the removal at the end
        // of the loop relies on.
        eng::NotificationCenter::instance().addObserver(&notified, "event_come_to_foreground",
                                                        [&notified](eng::Ref*) { ++notified; });

        std::string error;
        host::ScriptRunner runner(host, out.path.string());
        ASSERT_TRUE(runner.run(parseOrFail(row.setup), error)) << error;
        // Has to happen after the set-up and before the command; otherwise the set-up's touches
        // would shift the indexes the checks use.
        touches->seen.clear();
        const json before = host.dump();
        ASSERT_TRUE(runner.run(parseOrFail(row.command), error)) << error;
        const json after = host.dump();
        // An ASSERT inside a check leaves only that lambda, so the clean-up below still runs after
        // it.
        row.check(before, after, Probe{touches, host, out, notified});
        // The notification centre outlives this loop pass while the callback refers to the local
        // counter, so it has to be removed before the counter goes out of scope.
        eng::NotificationCenter::instance().removeAllObservers(&notified);
    }
}

// The host runs no frame in the background even if the game left its frames
// running; the clock goes on.
TEST(DriverCommands, NoFrameRunsInTheBackground) {
    host::HeadlessHost host;
    host::BootOptions boot;
    boot.draw = false;
    host.boot(boot);
    host.frames(5);
    host.background();
    // Turns the animation flag back on behind the host's back. The zero frames below must then
    // come from the host's own background state.
    eng::Director::getInstance()->startAnimation();
    const json before = host.dump();
    host.wait(1);
    const json after = host.dump();
    // In the foreground the same one-second wait would have run 60 frames.
    EXPECT_EQ(frames(before, after), 0);
    EXPECT_NEAR(after["time"].get<double>() - before["time"].get<double>(), 1.0, 1e-4);
    // Confirms that the flag was still on during the wait, without which the frame check would
    // prove nothing new.
    EXPECT_TRUE(eng::Director::getInstance()->isAnimating());
}

// Pins the dump's layout, which the other tests and their checks read by key.
TEST(DriverDump, HasEveryFieldOfTheRunningGame) {
    host::HeadlessHost host;
    host::BootOptions boot;
    boot.surfaceWidth = 800;
    boot.surfaceHeight = 480;
    boot.draw = false;
    host.boot(boot);
    host.wait(1);
    const json d = host.dump();

    for (const char* key : {"time", "frame", "surface", "design", "animating", "scene", "globals", "audio",
                            "events", "userDefaults", "tree"})
        EXPECT_TRUE(d.contains(key)) << key;
    // Exactly 60 after one second, so booting alone adds no frame to the count.
    EXPECT_EQ(d["frame"], 60);
    EXPECT_NEAR(d["time"].get<double>(), 1.0, 1e-4);
    EXPECT_EQ(d["surface"], json::array({800, 480}));
    // 800 x 480 falls to the 480 x 320 layout: scale 1.5, 40 pixels of border left and right.
    EXPECT_EQ(d["design"]["size"], json::array({480.0, 320.0}));
    EXPECT_EQ(d["design"]["scale"], 1.5);
    // The width leaves (800 - 480 * 1.5) / 2 = 40 pixels on each side; the height is filled, since
    // 320 * 1.5 = 480.
    EXPECT_EQ(d["design"]["offset"], json::array({40.0, 0.0}));
    EXPECT_TRUE(d["animating"].get<bool>());
    EXPECT_EQ(d["scene"], host.sceneClass());
    // Without this the comparison above would also pass with two empty names.
    EXPECT_FALSE(host.sceneClass().empty());
    // Walks the table of globals itself, so a global added there is checked without a change here.
    for (const GlobalVar& g : gameGlobals()) EXPECT_TRUE(d["globals"].contains(g.name)) << g.name;
    EXPECT_EQ(d["globals"]["dressup"].size(), 100u);
    for (const char* key : {"musicVolume", "effectsVolume", "music", "effects"})
        EXPECT_TRUE(d["audio"].contains(key)) << key;
    EXPECT_EQ(d["tree"]["type"], "Scene");
    EXPECT_GE(countEvents(d, "scene"), 1u);
}

// No host is booted in this test, so names of globals and callbacks, array indexes, number formats
// and output paths are all checked while parsing, before a game exists.
TEST(DriverScript, MalformedLinesAreReportedWithTheirLineNumber) {
    // Each message is only a part of the expected error; the file name and line number in front of
    // it are checked apart.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"tapp 10 20", "unknown command 'tapp'"},
        {"wait", "usage: wait S"},
        {"wait soon", "'soon' is not a duration"},
        {"wait -1", "'-1' is not a duration"},
        {"frames 1.5", "'1.5' is not a frame count"},
        {"down -1 0 0", "'-1' is not a finger id"},
        {"tap 10", "usage: tap X Y"},
        {"tap 10 20 30", "usage: tap X Y"},
        {"drag 1 2 3 4", "usage: drag X1 Y1 X2 Y2 S"},
        {"back now", "usage: back"},
        {"host nothing", "unknown host callback 'nothing'"},
        {"set nope 1", "unknown global 'nope'"},
        {"set food 1", "'food' is an array"},
        {"set food[20] 1", "index 20 is outside 'food'"},
        {"set progress_bar[1] 1", "'progress_bar' is not an array"},
        {"set progress_bar lots", "'lots' is not a number"},
        {"set isIphone5 300", "'300' is not a flag value"},
        {"set My_ScreenSize 480", "usage: set My_ScreenSize W H"},
        {"set SettingPanelobj 1", "cannot be set"},
        {"screenshot ../outside.png", "inside the output folder"},
        {"dump /tmp/outside.json", "inside the output folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Script script;
        std::string error;
        // Comments and blank lines count as lines.
        const std::string text = std::string("# set-up\n\nframes 1  # one frame\n") + c.line + "\nframes 1\n";
        EXPECT_FALSE(parseScript(text, "play.txt", script, error));
        // rfind with position 0 finds the text only at the very start, so this is a "starts with"
        // test.
        EXPECT_EQ(error.rfind("play.txt:4: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(DriverScript, ABadLineExitsWithStatusTwoBeforeAnythingRuns) {
    TempDir dir;
    // The unnamed stream is destroyed at the end of the statement, which writes and closes the
    // file before the driver opens it.
    std::ofstream(dir / "bad.txt") << "frames 2\nscreenshot before.png\nwait 1 2\n";
    host::CommandLine options;
    options.headless = true;
    options.script = dir / "bad.txt";
    options.out = dir / "out";
    std::ostringstream out, err;
    EXPECT_EQ(host::runHeadless(options, out, err), 2);
    // The / binds tighter than the +, so the folder and name are joined first and the message is
    // added to the finished path.
    EXPECT_NE(err.str().find(dir / "bad.txt" + ":3: usage: wait S"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(dir / "out/before.png"));

    options.script = dir / "no-such-script.txt";
    // A fresh stream, so the message of the first run can't satisfy the check on the second.
    std::ostringstream err2;
    EXPECT_EQ(host::runHeadless(options, out, err2), 2);
    EXPECT_NE(err2.str().find("cannot read the script"), std::string::npos);
}

// Scripts that cannot run are refused with status 2 before anything runs: a
// folder, an endless file, a step longer than a simulated day; a bad token is
// quoted to at most 80 bytes of it.
TEST(DriverScript, ScriptsThatCannotRunAreRefused) {
    TempDir dir;
    // A million characters: far more than an error may quote, yet small enough to pass the 16 MB
    // limit on a script's size.
    const std::string huge(1000000, 'x');
    struct Case {
        const char* what;
        std::string script;  // the script's path; "" = a file holding `text`
        std::string text;
        std::string message;  // part of the error
    };
    // A day is 86400 s, or 86400 * 60 = 5184000 frames, and is itself still allowed. 10368000
    // frames are two days. A folder and an endless device can be opened like files, so they need
    // refusals of their own rather than a failed open.
    const Case cases[] = {
        {"a folder", dir.path.string(), "", "is a folder"},
        {"an endless file", "/dev/zero", "", "larger than 16 MB"},
        {"a wait of 30 years", "", "frames 1\nwait 1e9\n", "play.txt:2: '1e9' seconds is longer than one simulated day"},
        {"a drag that never ends", "", "drag 100 100 200 200 1e12\n", "play.txt:1: '1e12' seconds is longer than one"},
        {"two days of frames", "", "frames 10368000\n", "play.txt:1: '10368000' frames is longer than one"},
        {"a one-megabyte command", "", "tap 1 2\n" + huge + "\n", "play.txt:2: unknown command 'xxxxxxxx"},
        {"a one-megabyte number", "", "tap 1 " + huge + "\n", "play.txt:1: 'xxxxxxxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::CommandLine options;
        options.headless = true;
        options.script = c.script.empty() ? dir / "play.txt" : c.script;
        options.out = dir / "out";
        // The added screenshot line leaves a file behind if anything ran, even when the bad step
        // comes first. The rows that name a path of their own have no such line.
        if (c.script.empty()) std::ofstream(dir / "play.txt", std::ios::binary) << c.text << "screenshot ran.png\n";
        std::ostringstream out, err;
        EXPECT_EQ(host::runHeadless(options, out, err), 2);
        // Prints only the start of the error on failure, so a token quoted whole would not flood
        // the test log.
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str().substr(0, 300);
        // The limit leaves room for the script's path and an 80-byte quotation, while a token of a
        // million bytes would go far beyond it.
        EXPECT_LT(err.str().size(), 300u);  // no token printed whole
        EXPECT_FALSE(fs::exists(dir / "out/ran.png"));
    }
    // The longest step allowed still parses: a day exactly.
    parseOrFail("wait 86400\nframes 5184000\ndrag 1 2 3 4 86400\n");
}

TEST(DriverScript, TwoRunsWithTheSameSeedWriteTheSameDump) {
    TempDir dir;
    // Through the kitty selection into the bath, long enough for a wish to be drawn.
    std::ofstream(dir / "play.txt") << "wait 1\ntap 535 256\nwait 1.5\ntap 272 428\nwait 12\ndump state.json\n";
    std::string dumps[2];
    // Both runs happen in one process, so state that the first game leaves behind would show up as
    // a difference too. Each has its own output folder; equal dumps therefore also mean that the
    // folder's name does not get into them.
    for (int run = 0; run < 2; ++run) {
        host::CommandLine options;
        options.headless = true;
        options.seed = 11;
        options.script = dir / "play.txt";
        options.out = dir / ("run" + std::to_string(run));
        std::ostringstream out, err;
        ASSERT_EQ(host::runHeadless(options, out, err), 0) << err.str();
        dumps[run] = readFile(dir / ("run" + std::to_string(run) + "/state.json"));
    }
    // Two missing files would both read as empty and compare equal, so this has to be checked
    // first.
    ASSERT_FALSE(dumps[0].empty());
    EXPECT_EQ(dumps[0], dumps[1]);
    // Shows that the taps really led through several scenes. Without it, two runs stuck on the
    // first screen would pass as equal.
    EXPECT_GE(countEvents(json::parse(dumps[0]), "scene"), 3u);
}

// Text that is not UTF-8 reaches the dump from files and folders the game
// does not control; the dump writes U+FFFD for the broken bytes and the run
// goes on.
TEST(DriverDump, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
    if (!fs::is_directory(host::defaultAssetDir())) GTEST_SKIP() << "no generated art";
    // The generated art, linked file by file, with one file replaced.
    auto artWith = [](const fs::path& art, const std::string& name, const std::string& from,
                      const std::string& to) {
        // Made absolute because a relative link target is looked up from the link's own folder,
        // where the art is not found.
        const fs::path generated = fs::absolute(host::defaultAssetDir());
        for (const auto& entry : fs::recursive_directory_iterator(generated)) {
            const fs::path target = art / fs::relative(entry.path(), generated);
            if (entry.is_directory()) fs::create_directories(target);
            else fs::create_directories(target.parent_path()), fs::create_symlink(entry.path(), target);
        }
        std::string text = readFile((fs::path(host::defaultAssetDir()) / name).string());
        const size_t at = text.find(from);
        // Stops before replace(), which throws when given the "not found" position.
        ASSERT_NE(at, std::string::npos) << name;
        text.replace(at, from.size(), to);
        // The link has to go first: opening it for writing would follow it and overwrite the
        // generated art that other tests use.
        fs::remove(art / name);
        std::ofstream(art / name, std::ios::binary) << text;
    };
    // Leads into the kitty selection, for the two cases whose changed art is needed there.
    const std::string toSelection = "wait 1\ntap 535 256\nwait 1.5\n";
    struct Case {
        const char* what;
        // Runs before boot. A case that changes no art leaves the art folder uncreated, and the
        // host then keeps its default one.
        std::function<void(const fs::path& art, const fs::path& writable)> prepare;
        std::string script;
        bool failWrites;  // the writable folder's path reaches the dump in a failed save's log line
    };
    const Case cases[] = {
        {"a settings key",
         [](const fs::path&, const fs::path& w) {
             // The bytes FF and FE can't occur anywhere in UTF-8, so this key is broken whatever
             // stands around it.
             std::ofstream(w / "UserDefault.xml")
                 << "<userDefaults><value key=\"kitty\xff\xfe\">1</value></userDefaults>";
         },
         "wait 1\n", false},
        {"an atlas page name",
         [&](const fs::path& art, const fs::path&) { artWith(art, "Cat_1.atlas", "page: Cat_1.png", "page: \xff.png"); },
         toSelection, false},
        {"a particle texture name",
         [&](const fs::path& art, const fs::path&) {
             // C3 opens a two-byte sequence, but "(" is no continuation byte. This tests a cut-off
             // sequence, unlike the FF of the other cases.
             artWith(art, "hairselect_particle.plist", "particle_star.png", "star\xc3(.png");
         },
         toSelection, false},
        {"a writable folder's name", [](const fs::path&, const fs::path&) {}, "host isAdColonyAdAvailable\nwait 1\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path art = dir.path / "art", writable = dir.path / "saves\xff", out = dir.path / "out";
        // Made before prepare() is called, because the settings case writes its file into it.
        fs::create_directories(writable);
        c.prepare(art, writable);
        host::HeadlessHost h;
        host::BootOptions boot;
        boot.draw = false;
        boot.writable = writable.string();
        if (fs::exists(art)) boot.assets = art.string();
        h.boot(boot);
        // Set only after boot, so the game starts normally and just the saves during the script
        // fail. The hook returns an errno value: EROFS, a read-only file system, for paths naming
        // UserDefault and 0 to let the others through.
        if (c.failWrites)
            eng::setWriteFault([](const std::string& path) { return path.find("UserDefault") != std::string::npos ? EROFS : 0; });
        Script script = parseOrFail(c.script + "dump state.json\n");
        host::ScriptRunner runner(h, out.string());
        std::string error;
        EXPECT_TRUE(runner.run(script, error)) << error;
        const std::string text = readFile((out / "state.json").string());
        EXPECT_NE(text.find("\xef\xbf\xbd"), std::string::npos);  // U+FFFD where the bytes were
        // With exceptions turned off, a text that is not valid JSON comes back as a discarded
        // value, which fails here without ending the test.
        EXPECT_FALSE(json::parse(text, nullptr, false).is_discarded());
        EXPECT_EQ(host::checkInvariants(h, 4000), "");
        // The hook is not tied to this host, so it is cleared before the next case or test saves
        // anything.
        eng::setWriteFault({});
    }
}

TEST(DriverOptions, ParsesEveryOptionAndRejectsBadOnes) {
    host::CommandLine o;
    std::string error;
    // An empty argument list is valid and leaves the defaults checked below.
    ASSERT_TRUE(host::parseCommandLine({}, o, error)) << error;
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.surfaceWidth, 1024);
    EXPECT_EQ(o.surfaceHeight, 768);
    EXPECT_EQ(o.out, "out");
    EXPECT_EQ(o.script, "");

    // Mixes both spellings, "--name value" and "--name=value". A lone "-" must be taken as the
    // script's value although it starts like an option.
    ASSERT_TRUE(host::parseCommandLine({"--headless", "--surface", "1136x640", "--seed=42", "--assets", "art",
                                        "--writable=w", "--out", "o", "--script", "-", "--frame-times", "t.csv"},
                                       o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.surfaceWidth, 1136);
    EXPECT_EQ(o.surfaceHeight, 640);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.assets, "art");
    EXPECT_EQ(o.writable, "w");
    EXPECT_EQ(o.out, "o");
    EXPECT_EQ(o.script, "-");
    EXPECT_EQ(o.frameTimes, "t.csv");

    // "0x480" is read as width 0 and height 480, not as a hexadecimal number, and is refused for
    // the zero. 4294967296 is 2^32, one more than 32 bits can hold.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{"--surface", "800"}, "--surface wants WxH"},
        {{"--surface", "0x480"}, "--surface wants WxH"},
        {{"--surface=800x-4"}, "--surface wants WxH"},
        {{"--seed", "-1"}, "--seed wants a whole number"},
        {{"--seed", "4294967296"}, "--seed wants a whole number"},
        {{"--out"}, "needs a value"},
        {{"--headless=yes"}, "takes no value"},
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"--seed", "\x1b[2J1"}, "not '\\x1b[2J1'"},  // control bytes escaped, never printed raw
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.args[0]);
        // The options object is shared by all rows and is not looked at after a refusal; only the
        // result and the message count.
        EXPECT_FALSE(host::parseCommandLine(c.args, o, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(DriverOptions, TheRendererIsSoftwareUnlessGlIsAsked) {
    host::CommandLine o;
    std::string error;
    ASSERT_TRUE(host::parseCommandLine({"--headless"}, o, error)) << error;
    EXPECT_EQ(o.renderer, host::RendererKind::Software);
    const struct {
        std::vector<std::string> args;
        bool ok;
        // Read only for the rows that are accepted; in the refused ones it just fills the place.
        host::RendererKind kind;
    } cases[] = {
        {{"--renderer", "gl"}, true, host::RendererKind::Gl},
        {{"--renderer=software"}, true, host::RendererKind::Software},
        {{"--renderer", "vulkan"}, false, host::RendererKind::Software},
        {{"--renderer="}, false, host::RendererKind::Software},
        {{"--renderer"}, false, host::RendererKind::Software},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(host::parseCommandLine(c.args, o, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(o.renderer, c.kind);
            // The host boots with what the command line asked for.
            EXPECT_EQ(host::BootOptions(o).renderer, c.kind);
        } else {
            // An unknown value, an empty one and a missing one may differ in wording, but each
            // message must name the option.
            EXPECT_NE(error.find("--renderer"), std::string::npos) << error;
        }
    }
}

namespace {
// Colours are written 0xRRGGBBAA and stored with the red byte first, so 0xff0000ff becomes ff 00
// 00 ff, an opaque red. pixel() gives back the same packing, which lets tests compare the
// constants directly.
eng::Image solid(int w, int h, uint32_t rgba) {
    eng::Image img;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i)
        for (int shift : {24, 16, 8, 0}) img.rgba.push_back(uint8_t(rgba >> shift));
    return img;
}
}  // namespace

TEST(ContactSheet, ShrinkAveragesBlocksOfPixels) {
    // The colour is replaced at once; this call serves to give the image its size and its 4 * 2 *
    // 4 = 32 bytes.
    eng::Image img = solid(4, 2, 0);
    // Left 2x2 block: two white and two black pixels; right block all red.
    const uint32_t px[8] = {0xffffffff, 0x000000ff, 0xff0000ff, 0xff0000ff,
                            0x000000ff, 0xffffffff, 0xff0000ff, 0xff0000ff};
    // Pixel i starts at byte 4 * i, row by row from the top, and the shift takes red from bits 24
    // to 31 first and alpha last.
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 4; ++c) img.rgba[size_t(i * 4 + c)] = uint8_t(px[i] >> (24 - 8 * c));
    const eng::Image small = host::shrinkImage(img, 2, 1);
    ASSERT_EQ(small.width, 2);
    ASSERT_EQ(small.height, 1);
    // Two white and two black pixels average (255 + 255 + 0 + 0) / 4 = 127.5, which is cut down to
    // 127, or 7f. Alpha is 255 in all four and stays ff.
    EXPECT_EQ(small.pixel(0, 0), 0x7f7f7fffu);
    EXPECT_EQ(small.pixel(1, 0), 0xff0000ffu);
}

TEST(ContactSheet, LaysOutLabelledCellsInRows) {
    const uint32_t colours[] = {0xff0000ff, 0x00ff00ff, 0x0000ffff, 0xffff00ff, 0x00ffffff};
    std::vector<host::SheetCell> cells;
    for (uint32_t c : colours) cells.push_back({solid(64, 48, c), "cell"});
    // An empty image must still take up a cell, so that the cells after it keep their places and
    // its label shows what is missing.
    cells.push_back({eng::Image{}, "gone"});  // a screenshot that could not be read

    const eng::Image sheet = host::composeContactSheet(cells, 4, 128, 96);
    // 4 columns of 128 + 8 margin; 2 rows of 96 + label 14 + margins.
    EXPECT_EQ(sheet.width, 8 + 4 * 136);
    EXPECT_EQ(sheet.height, 8 + 2 * (96 + 8 + 14 + 8));
    for (size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        // Column and row come from i % 4 and i / 4. Cell 5, the unreadable one, is in column 1 of
        // row 1, at x = 8 + 136 = 144 and y = 8 + 126 = 134.
        const int x = 8 + int(i % 4) * 136, y = 8 + int(i / 4) * 126;
        // Looks at the middle of the 128 x 96 cell; a cell without a picture is opaque black
        // there.
        EXPECT_EQ(sheet.pixel(x + 64, y + 48), i < 5 ? colours[i] : 0x000000ffu);
        // Looks only at the red channel of the label strip, which is enough for light text and
        // does not depend on the font's shapes.
        bool labelDrawn = false;  // some light pixel in the label strip under the cell
        for (int ly = y + 96 + 8; ly < y + 96 + 8 + 14; ++ly)
            for (int lx = x; lx < x + 60; ++lx) labelDrawn |= (sheet.pixel(lx, ly) >> 24) > 0xc0;
        EXPECT_TRUE(labelDrawn);
    }
}

// Needs the placeholder art and every scene: the whole play-through runs and
// no picture, skeleton, particle file or sound it names is missing.
// The autoplay's tolerance of missing art: a named picture that is not on
// screen is passed over only when the art lacks a picture the script names.
TEST(Autoplay, APictureNotOnScreenIsPassedOverOnlyWhenTheArtLacksOne) {
    if (!fs::is_directory(host::defaultAssetDir())) GTEST_SKIP() << "no generated art";
    // The rows split the two conditions: tolerance alone and missing art alone both stop the
    // script, and only the two together let it go on.
    const struct Row {
        const char* what;
        bool lackGlass;   // the art folder lacks glass.png
        bool tolerate;    // the built-in autoplay's tolerance is on
        // Whether the script is expected to reach its end.
        bool runs;
        std::vector<std::string> missing;
    } rows[] = {
        {"complete art", false, true, false, {}},
        {"art without glass.png", true, true, true, {"glass.png"}},
        {"art without glass.png, any other script", true, false, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        const fs::path generated = fs::absolute(host::defaultAssetDir()), art = dir.path / "art";
        // Mirrors the art with links, so one file can be left out without touching the generated
        // folder.
        for (const auto& entry : fs::recursive_directory_iterator(generated)) {
            const fs::path target = art / fs::relative(entry.path(), generated);
            if (entry.is_directory()) fs::create_directories(target);
            else if (!(row.lackGlass && entry.path().filename() == "glass.png"))
                fs::create_directories(target.parent_path()), fs::create_symlink(entry.path(), target);
        }
        host::HeadlessHost h;
        host::BootOptions boot;
        boot.draw = false;
        boot.assets = art.string();
        h.boot(boot);
        host::ScriptRunner runner(h, dir / "out");
        runner.tolerateMissingArt(row.tolerate);
        std::string error;
        // The title screen shows no glasses: with glass.png in the art that is a wrong script.
        EXPECT_EQ(runner.run(parseOrFail("wait 1\ntap-on glass.png\nwait 1\n"), error), row.runs) << error;
        if (!row.runs) {
            EXPECT_EQ(error, "test:2: no visible 'glass.png' on screen in Main_Screen");
        }
        // Without tolerance the list stays empty even though the art lacks the picture, as the
        // third row expects.
        EXPECT_EQ(runner.missingPictures(), row.missing);
        EXPECT_EQ(runner.skippedUnseen(), row.runs ? 1 : 0);
        // A command that was passed over still counts as run, which gives 3; one that stops the
        // script does not, which leaves only the first wait.
        EXPECT_EQ(runner.commandsRun(), row.runs ? 3u : 1u);
    }
}

// Headless, the writable folder goes at the end: a share copies its picture
// into the output folder and prints that copy's path.
TEST(DriverShare, ASharedPictureIsKeptWhereTheRunLeavesItsFiles) {
    TempDir dir;
    const std::string picture = dir / "Image_Save.png", keep = dir / "out";
    // The folder for the copy has to be there before the share is made.
    fs::create_directories(keep);
    std::ofstream(picture, std::ios::binary) << "picture bytes";
    const struct Row {
        std::string keepIn;
        std::string printedPath;
    } rows[] = {{keep, keep + "/Image_Save.png"}, {"", picture}};
    for (const Row& row : rows) {
        // This setting outlives the call, so it is put back right after the share and before the
        // first check.
        hostless::keepSharedPictureIn(row.keepIn);
        ::testing::internal::CaptureStdout();
        hostless::shareSavedPicture(picture);
        // Ends the capture before the checks, so their failure messages reach the real output.
        const std::string printed = ::testing::internal::GetCapturedStdout();
        hostless::keepSharedPictureIn("");
        // Checks only the start of the line. With no folder given there is no copy and the
        // picture's own path is printed.
        EXPECT_EQ(printed.rfind("share: the picture is saved at " + row.printedPath + " (a phone", 0), 0u) << printed;
        EXPECT_EQ(readFile(row.printedPath), "picture bytes");
    }
}

TEST(Autoplay, PlaysThroughWithNoMissingAssetAndWritesTheSheet) {
    TempDir out;
    Script script;
    std::string error;
    ASSERT_TRUE(parseScript(host::autoplayScript(), "autoplay", script, error)) << error;

    host::HeadlessHost host;
    // Default options keep drawing on, unlike most tests here, because the script's screenshots go
    // into the sheet.
    host.boot({});
    host::ScriptRunner runner(host, out.path.string());
    ASSERT_TRUE(runner.run(script, error)) << error;
    // Without this an autoplay that takes no picture would get as far as composing an empty sheet.
    ASSERT_FALSE(runner.screenshots().empty());

    const json d = host.dump();
    // A missing asset does not stop the run but leaves a line in the event log, so the log has to
    // be searched afterwards.
    for (const auto& e : d["events"]) {
        if (e["kind"] == "log") {
            EXPECT_EQ(e["text"].get<std::string>().find("missing asset"), std::string::npos) << e["text"];
        }
    }
    EXPECT_GE(countEvents(d, "scene"), 3u);

    ASSERT_TRUE(host::writeContactSheet(runner.screenshots(), out / "sheet.png", error)) << error;
    eng::Image sheet;
    ASSERT_TRUE(eng::decodePng(readFile(out / "sheet.png"), sheet));
    // Rounds up to full rows of four: 5 screenshots give (5 + 3) / 4 = 2 rows, and 8 + 2 * 222 =
    // 452 pixels of height.
    const size_t rows = (runner.screenshots().size() + 3) / 4;
    EXPECT_EQ(sheet.height, int(8 + rows * (192 + 8 + 14 + 8)));
}

namespace {
// The braces set the whole event to zero, so fields not named here have a known value. SDL marks
// mouse events it makes from touches with SDL_TOUCH_MOUSEID in "which"; the default 0 stands for a
// real mouse.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
// Carries no button state, so whether a motion is a drag has to follow from the button events
// before it.
SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// SDL gives finger positions as fractions of the window from 0 to 1, not in pixels, with y running
// down from the top.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
// The system sends repeated key-down events while a key is held; SDL marks them in this field.
SDL_Event key(SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}
}  // namespace

// The window's events reach the game as touches, the back key and the
// background/foreground switch (window pixels are surface pixels: on a
// 1024 x 768 surface engine y = 768 - pixel y).
TEST(WindowInput, EventsBecomeFingersKeysAndBackground) {
    struct Expect {
        const char* phase;
        int id;
        float x, y;
    };
    // Finger y is scaled, then flipped: 0.75 * 768 = 576 from the top is 768 - 576 = 192. SDL ids
    // 77 and 78 become 1 and 2, and when 78 is lifted its 2 is free again for 79. Of the five
    // keys, the repeat and the space bar do nothing, which leaves 3.
    const struct {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<Expect> touches;
        int backKeys;
    } rows[] = {
        {"the mouse is finger 0",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 40, 60), mouseMotion(50, 70), mouseButton(SDL_MOUSEBUTTONUP, 55, 75)},
         {{"began", 0, 40, 708}, {"moved", 0, 50, 698}, {"ended", 0, 55, 693}},
         0},
        {"motion without a button is no touch", {mouseMotion(50, 70)}, {}, 0},
        {"mouse events made from touches are left to the finger events",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 40, 60, SDL_TOUCH_MOUSEID)},
         {},
         0},
        {"touch-screen fingers get ids from 1",
         {finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 78, 0.25f, 0.75f),
          finger(SDL_FINGERMOTION, 77, 0.5f, 0.25f), finger(SDL_FINGERUP, 78, 0.25f, 0.75f),
          finger(SDL_FINGERDOWN, 79, 0, 0)},
         {{"began", 1, 512, 384}, {"began", 2, 256, 192}, {"moved", 1, 512, 576}, {"ended", 2, 256, 192},
          {"began", 2, 0, 768}},
         0},
        {"Escape, Backspace and the back key; a held key does not repeat",
         {key(SDLK_ESCAPE), key(SDLK_ESCAPE, true), key(SDLK_BACKSPACE), key(SDLK_AC_BACK), key(SDLK_SPACE)},
         {},
         3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        host::HeadlessHost host;
        host::BootOptions boot;
        boot.draw = false;
        host.boot(boot);
        host.frames(1);
        TouchProbe* probe = TouchProbe::make();
        host.scene()->addChild(probe, 1 << 20);
        // The expected points are worked out for this size, which also turns finger fractions into
        // pixels.
        host::WindowInput input(1024, 768);
        for (const SDL_Event& e : row.events) {
            // True means the event did not ask to quit, also for events that are ignored, such as
            // motion without a button.
            EXPECT_TRUE(input.handle(e));
            // A frame after each event lets the game take them one by one, so their order in the
            // probe is the order of the row.
            host.frames(1);
        }
        // Has to stop on a mismatch, because the loop below reads both lists with the same index.
        ASSERT_EQ(probe->seen.size(), row.touches.size());
        for (size_t i = 0; i < row.touches.size(); ++i) {
            const Expect& t = row.touches[i];
            expectSeen(probe->seen[i], t.phase, t.id, t.x, t.y);
        }
        EXPECT_EQ(probe->backKeys, row.backKeys);
    }
}

TEST(WindowInput, MinimisingSendsTheGameToTheBackgroundAndClosingQuits) {
    host::HeadlessHost host;
    host::BootOptions boot;
    boot.draw = false;
    host.boot(boot);
    host.frames(1);
    host::WindowInput input(1024, 768);
    // Fetched after boot, since the application object has to exist by then.
    eng::Application* app = eng::Application::sharedApplication();
    ASSERT_NE(app, nullptr);

    EXPECT_TRUE(input.handle(windowEvent(SDL_WINDOWEVENT_MINIMIZED)));
    EXPECT_TRUE(app->isInBackground());
    // Both the application's state and the director's animation have to switch, and both have to
    // switch back on restore.
    EXPECT_FALSE(eng::Director::getInstance()->isAnimating());
    EXPECT_TRUE(input.handle(windowEvent(SDL_WINDOWEVENT_RESTORED)));
    EXPECT_FALSE(app->isInBackground());
    EXPECT_TRUE(eng::Director::getInstance()->isAnimating());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // False is the sign to end the window's loop; the events in the tests above return true.
    EXPECT_FALSE(input.handle(quit));
}
