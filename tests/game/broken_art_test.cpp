// Broken art: the whole autoplay runs to its end, with no crash and no
// sanitizer report, when the asset folder is empty, when every asset is cut
// to half its length and when every asset is replaced by random bytes. The
// broken folders are made in a temporary folder from the generated art.
// On a folder that holds only the skeletons, without their animations, the
// autoplay also shows that every file and animation the game asks for is on
// the lists the asset checker reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "AssetCheck.h"
#include "HeadlessHost.h"
#include "SkeletalKitty.h"
#include "Monkey.h"
#include "Autoplay.h"
#include "Script.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct TempDir : TempFolder {
    TempDir() : TempFolder("broken-art") {}
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

enum class Damage { Empty, Halved, Random };

// A copy of the generated art with every file damaged the same way.
void makeBrokenArt(const fs::path& to, Damage damage) {
    if (damage == Damage::Empty) return;
    std::mt19937 random(2024);
    const fs::path from = host::defaultAssetDir();
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        if (!entry.is_regular_file()) continue;
        const fs::path target = to / fs::relative(entry.path(), from);
        fs::create_directories(target.parent_path());
        std::string bytes = readAll(entry.path());
        if (damage == Damage::Halved) {
            bytes.resize(bytes.size() / 2);
        } else {
            for (char& c : bytes) c = char(random());
        }
        std::ofstream(target, std::ios::binary) << bytes;
    }
}

// The autoplay with every touch by picture replaced by a touch at the point it
// reaches on the generated art: on broken art the pictures are not there to be
// found, and the same touches must still reach the broken game.
host::Script pinnedToPoints(const host::Script& script) {
    host::HeadlessHost h;
    host::BootOptions opts;
    opts.draw = false;
    h.boot(opts);
    TempDir out;
    host::ScriptRunner runner(h, out.path.string());
    host::Script pinned{script.name, {}};
    std::string error;
    for (const host::ScriptCommand& c : script.commands) {
        host::ScriptCommand p = c;
        if (!c.points.empty()) {
            p.verb = c.verb.substr(0, c.verb.size() - 3);  // "tap-on" -> "tap"
            p.points.clear();
            std::vector<double> xy;
            for (const host::NamedPoint& named : c.points) {
                const auto at = h.pointOn(named.picture, named.fx, named.fy);
                EXPECT_TRUE(at.has_value()) << named.picture << " (line " << c.line << ")";
                xy.push_back(at ? at->x : 0);
                xy.push_back(at ? at->y : 0);
            }
            p.numbers.insert(p.verb == "drag" ? p.numbers.begin() : p.numbers.end(), xy.begin(), xy.end());
        }
        // What the touches do follows the game; pictures and dumps change nothing.
        if (c.verb != "screenshot" && c.verb != "dump") {
            EXPECT_TRUE(runner.run(host::Script{script.name, {c}}, error)) << error;
        }
        pinned.commands.push_back(std::move(p));
    }
    return pinned;
}

TEST(BrokenArt, TheAutoplayRunsToItsEndWhateverTheArt) {
    if (!fs::is_directory(host::defaultAssetDir())) GTEST_SKIP() << "no generated art";
    struct Case {
        const char* what;
        Damage damage;
    };
    const Case cases[] = {
        {"an empty asset folder", Damage::Empty},
        {"every asset cut to half its length", Damage::Halved},
        {"every asset replaced by random bytes", Damage::Random},
    };
    host::Script script;
    std::string error;
    ASSERT_TRUE(host::parseScript(host::autoplayScript(), "autoplay", script, error)) << error;
    script = pinnedToPoints(script);
    size_t screenshots = 0;
    for (const auto& command : script.commands) screenshots += command.verb == "screenshot";
    for (const Case& c : cases) {
        TempDir art, out;
        makeBrokenArt(art.path, c.damage);
        host::HeadlessHost h;
        host::BootOptions boot;
        boot.assets = art.path.string();
        h.boot(boot);
        host::ScriptRunner runner(h, out.path.string());
        EXPECT_TRUE(runner.run(script, error)) << c.what << ": " << error;
        EXPECT_EQ(runner.screenshots().size(), screenshots) << c.what;  // every one written
        // The game is still whole: one of its scenes runs, every global is valid.
        EXPECT_EQ(host::checkInvariants(h, 4000), "") << c.what;
        // The damage was noticed and said, never shown to the player.
        bool told = false;
        const auto dump = h.dump();
        for (const auto& e : dump["events"])
            if (e["kind"] == "log") {
                const std::string text = e["text"];
                told = told || text.find("missing asset") != std::string::npos ||
                       text.find("broken asset") != std::string::npos;
            }
        EXPECT_TRUE(told) << c.what;
    }
}

// Every file the game asks for is on the list of its assets (the manifest the
// placeholder art is made from and --check-assets reads), and every animation
// it asks of a skeleton is in its table of the animations it plays.
TEST(BrokenArt, EverythingTheGameAsksForIsOnTheListsTheCheckerReads) {
    if (!fs::is_directory(host::defaultAssetDir())) GTEST_SKIP() << "no generated art";
    std::set<std::string> listed;
    for (const auto& e : host::gameAssetList().entries) {
        listed.insert(e.name);
        listed.insert(e.skeletonFiles.begin(), e.skeletonFiles.end());
    }
    std::set<std::pair<std::string, std::string>> played;  // skeleton, animation
    for (const KittyAnimationUse& use : kittyAnimationsPlayed()) {
        played.insert({use.skeleton, use.animation});
        EXPECT_TRUE(listed.count(use.skeleton) && listed.count(use.atlas)) << use.skeleton << " " << use.atlas;
    }
    // Only the skeletons, their atlases and pages, and no animation in them:
    // every other file and every animation the game asks for is said missing.
    TempDir art, out;
    const fs::path from = host::defaultAssetDir();
    for (const auto& e : host::gameAssetList().entries)
        for (const std::string& file : e.skeletonFiles) {
            std::string bytes = readAll(from / file);
            if (fs::path(file).extension() == ".json") {
                nlohmann::json j = nlohmann::json::parse(bytes);
                j["animations"] = nlohmann::json::object();
                bytes = j.dump();
            }
            std::ofstream(art.path / file, std::ios::binary) << bytes;
        }
    host::Script script;
    std::string error;
    ASSERT_TRUE(host::parseScript(host::autoplayScript(), "autoplay", script, error)) << error;
    script = pinnedToPoints(script);
    host::HeadlessHost h;
    host::BootOptions boot;
    boot.assets = art.path.string();
    h.boot(boot);
    host::ScriptRunner runner(h, out.path.string());
    ASSERT_TRUE(runner.run(script, error)) << error;

    const std::string missingAsset = "missing asset: ", missingAnimation = "missing animation: ";
    size_t files = 0, animations = 0;
    const auto dump = h.dump();
    for (const auto& e : dump["events"]) {
        if (e["kind"] != "log") continue;
        const std::string text = e["text"];
        if (text.rfind(missingAsset, 0) == 0) {
            ++files;
            EXPECT_TRUE(listed.count(text.substr(missingAsset.size()))) << text << ": not on the list";
        } else if (text.rfind(missingAnimation, 0) == 0) {
            ++animations;
            const size_t in = text.rfind(" in ");
            ASSERT_NE(in, std::string::npos) << text;
            const std::string animation = text.substr(missingAnimation.size(), in - missingAnimation.size());
            EXPECT_TRUE(played.count({text.substr(in + 4), animation})) << text << ": not in kittyAnimationsPlayed()";
        }
    }
    EXPECT_GT(files, 0u);
    EXPECT_GT(animations, 0u);
}

}  // namespace
