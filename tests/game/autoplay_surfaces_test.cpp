// The autoplay on every screen shape the game lays itself out for: each
// screenshot is taken in the scene its label names. Touching by picture
// (tap-on, drag-on, ...) and its failure when the picture is not on screen.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Autoplay.h"
#include "HeadlessHost.h"
#include "Script.h"

namespace fs = std::filesystem;

namespace {

// The scene a screenshot's label names (the first label part that matches).
struct LabelScene {
    const char* labelPart;
    const char* scene;
};
constexpr LabelScene kLabelScenes[] = {
    {"title", "Main_Screen"},      {"selection", "Character_Selection"}, {"bath", "Phase2_BathView"},
    {"dressup", "DressUp"},        {"food", "FoodView"},                 {"toys", "Phase4_ToyView"},
    {"photo", "CameraView"},       {"closing", "LastView"},
};

std::string sceneForLabel(const std::string& label) {
    for (const LabelScene& row : kLabelScenes)
        if (label.find(row.labelPart) != std::string::npos) return row.scene;
    return "";
}

struct Surface {
    int w, h;
};

std::string surfaceName(const ::testing::TestParamInfo<Surface>& info) {
    return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
}

fs::path freshDir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("wb-autoplay-" + name);
    fs::remove_all(dir);
    return dir;
}

class AutoplayOnSurface : public ::testing::TestWithParam<Surface> {};

}  // namespace

// Runs the autoplay one command at a time and, at each screenshot, compares
// the running scene with the scene the label names.
TEST_P(AutoplayOnSurface, EveryScreenshotShowsTheSceneItsLabelNames) {
    const Surface s = GetParam();
    host::Script script;
    std::string error;
    ASSERT_TRUE(host::parseScript(host::autoplayScript(), "autoplay", script, error)) << error;

    host::HeadlessHost host;
    host::BootOptions boot;
    boot.surfaceWidth = s.w;
    boot.surfaceHeight = s.h;
    host.boot(boot);
    const fs::path out = freshDir(std::to_string(s.w) + "x" + std::to_string(s.h));
    host::ScriptRunner runner(host, out.string());

    int screenshots = 0;
    for (const host::ScriptCommand& c : script.commands) {
        ASSERT_TRUE(runner.run(host::Script{"autoplay", {c}}, error)) << error;
        if (c.verb != "screenshot") continue;
        ++screenshots;
        const std::string wanted = sceneForLabel(c.word);
        ASSERT_FALSE(wanted.empty()) << "no scene known for the label " << c.word;
        EXPECT_EQ(host.sceneClass(), wanted) << c.word << " (autoplay line " << c.line << ")";
    }
    EXPECT_GE(screenshots, int(std::size(kLabelScenes)));
    fs::remove_all(out);
}

// The landscape rows of the launch table: exact phones, the retina tablet, the
// "one point a pixel" large screens and the fallback layout.
INSTANTIATE_TEST_SUITE_P(LaunchRows, AutoplayOnSurface,
                         ::testing::Values(Surface{1024, 768}, Surface{2048, 1536}, Surface{1136, 640},
                                           Surface{960, 640}, Surface{800, 480}, Surface{480, 320},
                                           Surface{1920, 1080}),
                         surfaceName);

// On an 800 x 480 surface (480 x 320 design points, scale 1.5, letter-boxed
// left and right) the title's play button is found by its picture and touched
// at its centre or at the fractions given.
TEST(TouchByPicture, FindsThePointOnTheTopmostVisibleNode) {
    host::HeadlessHost host;
    host::BootOptions boot;
    boot.surfaceWidth = 800;
    boot.surfaceHeight = 480;
    boot.draw = false;
    host.boot(boot);
    host.wait(2.5);
    eng::Node* play = host.findByPicture("MainScrn_play.png");
    ASSERT_NE(play, nullptr);
    const eng::Rect box = play->getParent()->nodeToWorldTransform().apply(play->getBoundingBox());

    struct Row {
        float fx, fy;
    };
    for (const Row r : {Row{0.5f, 0.5f}, Row{0.0f, 0.0f}, Row{0.25f, 0.9f}}) {
        const auto at = host.pointOn("MainScrn_play.png", r.fx, r.fy);
        ASSERT_TRUE(at.has_value());
        EXPECT_NEAR(at->x, box.origin.x + box.size.width * r.fx, 1e-3);
        EXPECT_NEAR(at->y, box.origin.y + box.size.height * r.fy, 1e-3);
    }
    // Hidden, or pushed off the surface, the button is not there to touch.
    play->setVisible(false);
    EXPECT_FALSE(host.pointOn("MainScrn_play.png").has_value());
    play->setVisible(true);
    EXPECT_FALSE(host.pointOn("MainScrn_play.png", 0.5f, 40.0f).has_value());
    EXPECT_FALSE(host.pointOn("no such picture.png").has_value());

    host::Script script;
    std::string error;
    ASSERT_TRUE(host::parseScript("tap-on MainScrn_play.png\nwait 2\n", "t", script, error)) << error;
    host::ScriptRunner runner(host, freshDir("tap-on").string());
    ASSERT_TRUE(runner.run(script, error)) << error;
    EXPECT_EQ(host.sceneClass(), "Character_Selection");
}

TEST(TouchByPicture, APictureNotOnScreenStopsTheRunWithItsLine) {
    host::HeadlessHost host;
    host::BootOptions boot;
    boot.draw = false;
    host.boot(boot);
    const fs::path out = freshDir("missing");
    const char* rows[] = {
        "frames 2\ntap-on Character-1.png\nscreenshot never.png\n",
        "frames 2\ndrag-on MainScrn_play.png nothing.png 1\nscreenshot never.png\n",
        "frames 2\ndown-on 1 nothing.png@0.5,0.5\nscreenshot never.png\n",
    };
    for (const char* text : rows) {
        host::Script script;
        std::string error;
        ASSERT_TRUE(host::parseScript(text, "play.txt", script, error)) << error;
        host::ScriptRunner runner(host, out.string());
        EXPECT_FALSE(runner.run(script, error)) << text;
        EXPECT_EQ(error.rfind("play.txt:2: no visible '", 0), 0u) << error;
        EXPECT_NE(error.find("Main_Screen"), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(out / "never.png"));
    }
    fs::remove_all(out);
}

TEST(TouchByPicture, MalformedNamedPointsAreRejectedBeforeAnythingRuns) {
    const char* rows[] = {"tap-on", "tap-on a.png@0.5", "tap-on a.png@x,1", "tap-on @0.5,0.5",
                          "drag-on a.png 1", "down-on a.png a.png", "tap-on a.png b.png"};
    for (const char* line : rows) {
        host::Script script;
        std::string error;
        EXPECT_FALSE(host::parseScript(std::string("frames 1\n") + line + "\n", "s", script, error)) << line;
        EXPECT_EQ(error.rfind("s:2: ", 0), 0u) << line << ": " << error;
    }
}
