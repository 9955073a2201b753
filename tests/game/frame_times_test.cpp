// --frame-times: one line a frame with its scene and whether it drew, the
// screenshots of the same run unchanged; and over the whole autoplay, every
// frame that was not drawn leaves the surface showing exactly the picture
// that drawing it would have given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Autoplay.h"
#include "FrameTimes.h"
#include "HeadlessDriver.h"
#include "HeadlessHost.h"
#include "Script.h"
#include "engine/engine.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Folder : TempFolder {
    Folder() : TempFolder("wb-frame-times") {}
};

struct Row {
    unsigned long frame;
    std::string scene;
    double updateMs, drawMs;
    int drawn;
};

// The CSV's rows; fails the test on a line that is not frame,scene,ms,ms,0|1.
std::vector<Row> readRows(const fs::path& path, std::string& header) {
    std::ifstream in(path);
    std::getline(in, header);
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line);) {
        std::stringstream s(line);
        std::string field[5];
        for (auto& f : field) std::getline(s, f, ',');
        Row r{};
        char* end = nullptr;
        r.frame = std::strtoul(field[0].c_str(), &end, 10);
        EXPECT_EQ(*end, '\0') << line;
        r.scene = field[1];
        r.updateMs = std::strtod(field[2].c_str(), &end);
        EXPECT_EQ(*end, '\0') << line;
        r.drawMs = std::strtod(field[3].c_str(), &end);
        EXPECT_EQ(*end, '\0') << line;
        EXPECT_TRUE(field[4] == "0" || field[4] == "1") << line;
        r.drawn = field[4] == "1";
        rows.push_back(r);
    }
    return rows;
}

// Title, the kitty selection (the kitties jump in, then it stands still), a
// screenshot, a spell in the background (no frames), two frames more.
const char* kScript =
    "wait 2.5\ntap-on MainScrn_play.png\nwait 6\nscreenshot still.png\n"
    "background\nwait 1\nforeground\nframes 2\ndump end.json\n";

}  // namespace

TEST(FrameTimes, OneLineAFrameWithItsSceneAndWhetherItDrewAndTheScreenshotsUnchanged) {
    if (!fs::is_directory(host::defaultAssetDir())) GTEST_SKIP() << "no generated art";
    Folder dir;
    ASSERT_FALSE(dir.path.empty());
    std::ofstream(dir.path / "play.txt") << kScript;
    for (const char* run : {"timed", "plain"}) {
        host::CommandLine options;
        options.headless = true;
        options.script = (dir.path / "play.txt").string();
        options.out = (dir.path / run).string();
        if (std::string(run) == "timed") options.frameTimes = (dir.path / "times.csv").string();
        std::ostringstream out, err;
        ASSERT_EQ(host::runHeadless(options, out, err), 0) << err.str();
    }
    EXPECT_EQ(slurp(dir.path / "timed/still.png"), slurp(dir.path / "plain/still.png"));
    ASSERT_FALSE(slurp(dir.path / "plain/still.png").empty());

    std::string header;
    const std::vector<Row> rows = readRows(dir.path / "times.csv", header);
    EXPECT_EQ(header, host::FrameTimes::header());
    EXPECT_EQ(header, "frame,scene,update_ms,draw_ms,drawn");
    // Every frame that ran, numbered from the first; the background ran none.
    const std::string dump = slurp(dir.path / "timed/end.json");
    const size_t at = dump.find("\"frame\":");
    ASSERT_NE(at, std::string::npos);
    const unsigned long framesRun = std::strtoul(dump.c_str() + at + 8, nullptr, 10);
    ASSERT_EQ(rows.size(), framesRun);
    ASSERT_EQ(framesRun, 150u + 2 + 360 + 2) << "the script's frames (a tap is two), none in the background";
    int stillInSelection = 0, stillElsewhere = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].frame, i + 1);
        EXPECT_GE(rows[i].updateMs, 0);
        EXPECT_GE(rows[i].drawMs, 0);
        if (!rows[i].drawn) ++(rows[i].scene == "Character_Selection" ? stillInSelection : stillElsewhere);
    }
    EXPECT_EQ(rows.front().scene, "Main_Screen");
    EXPECT_EQ(rows.back().scene, "Character_Selection");
    EXPECT_TRUE(rows.front().drawn);
    // The title's button rocks all the time; the selection stands still once
    // its kitties have jumped in.
    EXPECT_EQ(stillElsewhere, 0);
    EXPECT_GT(stillInSelection, 120);
}

TEST(FrameTimes, AFileThatCannotBeWrittenOrAMonkeyRunIsRefused) {
    Folder dir;
    ASSERT_FALSE(dir.path.empty());
    std::ofstream(dir.path / "one.txt") << "frames 1\n";
    const struct {
        const char* what;
        std::string path;
        long monkey;
        int status;
        const char* message;
    } cases[] = {
        {"a folder that is not there", "/nonexistent-folder/times.csv", 0, 1, "cannot write the frame times"},
        {"with the monkey", (dir.path / "unused.csv").string(), 10, 2, "not a --monkey run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host::CommandLine options;
        options.headless = true;
        options.script = (dir.path / "one.txt").string();
        options.out = (dir.path / "out").string();
        options.monkey = c.monkey;
        options.frameTimes = c.path;
        std::ostringstream out, err;
        EXPECT_EQ(host::runHeadless(options, out, err), c.status);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

// The whole autoplay on a small surface, every frame drawn as a window draws
// it: after each frame that was not drawn, the surface is compared with the
// same frame drawn in full.
TEST(StillFrames, AFrameNotDrawnShowsWhatDrawingItWouldGiveOverTheWholeAutoplay) {
    if (!fs::is_directory(host::defaultAssetDir())) GTEST_SKIP() << "no generated art";
    Folder dir;
    ASSERT_FALSE(dir.path.empty());
    host::HeadlessHost h;
    host::BootOptions o;
    o.surfaceWidth = 256;
    o.surfaceHeight = 192;
    o.drawEveryFrame = true;
    h.boot(o);
    eng::Renderer* surface = eng::Director::getInstance()->getRenderer();
    ASSERT_NE(surface, nullptr);
    int still = 0, drawn = 0, differing = 0;
    std::vector<std::string> differingScenes;
    h.setFrameObserver([&] {
        if (eng::Director::getInstance()->getLastFrame().drawn) {
            ++drawn;
            return;
        }
        ++still;
        eng::Image shown, redrawn;
        ASSERT_TRUE(surface->readPixels(shown.width, shown.height, shown.rgba));
        eng::Director::getInstance()->drawScene();
        ASSERT_TRUE(surface->readPixels(redrawn.width, redrawn.height, redrawn.rgba));
        if (shown.rgba != redrawn.rgba) {
            ++differing;
            if (differingScenes.size() < 5) differingScenes.push_back(h.sceneClass());
        }
    });
    host::Script script;
    std::string error;
    ASSERT_TRUE(host::parseScript(host::autoplayScript(), "autoplay", script, error)) << error;
    host::ScriptRunner runner(h, dir.path.string());
    ASSERT_TRUE(runner.run(script, error)) << error;
    h.setFrameObserver({});
    EXPECT_GT(still, 0) << "the autoplay has still frames (the kitty selection)";
    EXPECT_GT(drawn, still);
    EXPECT_EQ(differing, 0) << "first scenes: " << ::testing::PrintToString(differingScenes);
}
