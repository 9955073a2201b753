// The pictures prepared ahead of each scene: the built-in table holds every
// picture the autoplay's scenes ask for (on the tablet and the wide phone,
// with each kitty), and preparing changes nothing the game does.
//
// With WB_WRITE_SCENE_PICTURES=FILE set, the table test writes the table
// instead (Classes/ScenePicturesTable.inc says how).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Autoplay.h"
#include "GameBoot.h"
#include "HeadlessHost.h"
#include "PicturesAhead.h"
#include "Script.h"

namespace fs = std::filesystem;

namespace {

struct Play {
    int w, h;
    int kitty;  // the kitty the autoplay taps, every time
};
// Every row of the table; the check plays the first two (both layouts, both kitties).
constexpr Play kPlays[] = {{1024, 768, 1}, {1136, 640, 2}, {1024, 768, 2}, {1136, 640, 1}};

// The autoplay with every kitty tap on KITTY (0: the autoplay as it is).
std::string autoplayFor(int kitty) {
    std::string text = host::autoplayScript();
    if (kitty == 0) return text;
    auto replaceAll = [&text](const std::string& from, const std::string& to) {
        int n = 0;
        for (size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size(), ++n) text.replace(p, from.size(), to);
        return n;
    };
    const std::string tap = "tap-on Character-" + std::to_string(kitty) + ".png";
    EXPECT_GT(replaceAll("tap-on Character-1.png", tap) + replaceAll("tap-on Character-2.png", tap), 0)
        << "the autoplay no longer taps a kitty";
    if (kitty == 2) replaceAll("Cat_1.json", "Cat_11.json");  // the second kitty's skeleton in the activities
    return text;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

enum class Preparing { AsTheGameDoes, EverythingAfterEachFrame, Nothing };

// Plays the autoplay with the kitty and surface given. The dump it writes at
// its end, or "" when it failed; PREPARED counts the pictures prepared
// after the frames.
std::string playAutoplay(const Play& play, const fs::path& dir, Preparing preparing = Preparing::AsTheGameDoes,
                         size_t* prepared = nullptr) {
    host::Script script;
    std::string error;
    EXPECT_TRUE(host::parseScript(autoplayFor(play.kitty), "autoplay", script, error)) << error;
    fs::remove_all(dir);
    fs::create_directories(dir / "writable");
    host::HeadlessHost host;
    host::BootOptions boot;
    boot.surfaceWidth = play.w;
    boot.surfaceHeight = play.h;
    boot.writable = (dir / "writable").string();
    host.boot(boot);
    if (preparing == Preparing::Nothing) eng::TextureCache::instance().setPreparedBudget(0);
    if (preparing == Preparing::EverythingAfterEachFrame)
        host.setFrameObserver([prepared] {
            const size_t n = eng::TextureCache::instance().prepareSome(1e9);
            if (prepared) *prepared += n;
        });
    host::ScriptRunner runner(host, (dir / "out").string());
    runner.tolerateMissingArt(true);
    const bool ran = runner.run(script, error);
    host.setFrameObserver({});
    EXPECT_TRUE(ran) << error;
    return ran ? slurp(dir / "out" / "10-end.json") : "";
}

fs::path scratch(const std::string& name) {
    const std::string dir = host::makeTempDir("wb-pictures-ahead-" + name);
    EXPECT_FALSE(dir.empty());
    return dir;
}

}  // namespace

TEST(ScenePicturesTable, HoldsEveryPictureTheAutoplaysScenesAskFor) {
    if (!fs::is_directory(host::defaultAssetDir())) GTEST_SKIP() << "no generated art";
    const fs::path dir = scratch("table");
    const char* writeTo = std::getenv("WB_WRITE_SCENE_PICTURES");
    if (writeTo && *writeTo) {
        std::string table;
        for (const Play& play : kPlays) {
            playAutoplay(play, dir);
            table = learnedPicturesTable(table);
        }
        std::ofstream out(writeTo, std::ios::binary);
        out << "// The pictures each scene asks for, by layout, kitty and scene, as the\n"
               "// autoplay played them: the rows PicturesAhead prepares before a scene's first\n"
               "// visit. Made by the game itself; to make it again after the art or a scene\n"
               "// changes (the test fails, naming what is missing, until then):\n"
               "//   WB_WRITE_SCENE_PICTURES=Classes/ScenePicturesTable.inc build/asan/game_tests "
               "--gtest_filter='ScenePicturesTable.*'\n"
               "R\"table(\n"
            << table << ")table\"\n";
        EXPECT_TRUE(bool(out)) << "cannot write " << writeTo;
        fs::remove_all(dir);
        return;
    }
    for (const Play& play : {kPlays[0], kPlays[1]}) {
        SCOPED_TRACE(std::to_string(play.w) + "x" + std::to_string(play.h) + ", kitty " + std::to_string(play.kitty));
        playAutoplay(play, dir);
        EXPECT_EQ(picturesMissingFromBuiltInTable(), "")
            << "the built-in table lacks these; make it again with\n"
               "  WB_WRITE_SCENE_PICTURES=Classes/ScenePicturesTable.inc build/asan/game_tests "
               "--gtest_filter='ScenePicturesTable.*'";
    }
    fs::remove_all(dir);
}

// Every queued picture decoded after every frame, or none at all: the same
// dump to the byte.
TEST(PicturesAhead, PreparingEverythingChangesNothingTheAutoplayDoes) {
    if (!fs::is_directory(host::defaultAssetDir())) GTEST_SKIP() << "no generated art";
    const fs::path dir = scratch("dumps");
    size_t prepared = 0;
    const Play asItIs{1024, 768, 0};
    const std::string eager = playAutoplay(asItIs, dir, Preparing::EverythingAfterEachFrame, &prepared);
    const std::string none = playAutoplay(asItIs, dir, Preparing::Nothing);
    ASSERT_FALSE(eager.empty());
    EXPECT_GT(prepared, 0u);
    EXPECT_EQ(eager, none);
    fs::remove_all(dir);
}

// Each scene of the game has its followers, the most likely first, and
// every one of them is a scene of the game.
TEST(PicturesAhead, EveryScenesFollowersAreScenesOfTheGame) {
    struct Case {
        const char* scene;
        const char* first;  // the most likely next
    };
    const Case cases[] = {
        {"Main_Screen", "Character_Selection"}, {"Character_Selection", "Phase2_BathView"},
        {"Phase2_BathView", "DressUp"},         {"DressUp", "FoodView"},
        {"FoodView", "Phase4_ToyView"},         {"Phase4_ToyView", "CameraView"},
        {"CameraView", "LastView"},             {"LastView", "Character_Selection"},
    };
    for (const Case& c : cases) {
        const auto next = followersOf(c.scene);
        ASSERT_FALSE(next.empty()) << c.scene;
        EXPECT_EQ(next.front(), c.first) << c.scene;
        for (const std::string& n : next) {
            EXPECT_NE(n, c.scene);
            EXPECT_FALSE(followersOf(n).empty()) << c.scene << " -> " << n << " is no scene of the game";
        }
    }
    EXPECT_TRUE(followersOf("NoSuchScene").empty());
}
