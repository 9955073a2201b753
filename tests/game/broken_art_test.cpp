// Broken art: the whole autoplay runs to its end, with no crash and no
// sanitizer report, when the asset folder is empty, when every asset is cut
// to half its length and when every asset is replaced by random bytes. The
// broken folders are made in a temporary folder from the generated art.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "HeadlessHost.h"
#include "Monkey.h"
#include "Script.h"
#include "temp_folder.h"
#include "Autoplay.h"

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
        if (c.verb != "screenshot" && c.verb != "dump")
            EXPECT_TRUE(runner.run(host::Script{script.name, {c}}, error)) << error;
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

}  // namespace
