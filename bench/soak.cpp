// The soak: the autoplay's play-through again and again for a number of
// simulated minutes, with the resident memory after each play-through and
// the node count after every scene switch, to show that nothing grows from
// one play-through to the next. The play-through ends on the kitty selection;
// the back key takes it to the title, where the next one starts. Every
// play-through must meet the scenes the first one met, or the run stops
// with status 1 (a soak that only plays the title proves nothing).
//
//   wb_soak [--minutes M]        (default 30)
//   wb_soak --passes N           (N play-throughs; the test suite runs two)
//   /usr/bin/time -v wb_soak     (peak resident memory of the whole run)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Autoplay.h"
#include "BenchScenes.h"
#include "Script.h"

namespace {

// From the scene a play-through ended on back to the title.
constexpr const char* kBackToTitle = "back\nwait 1\n";
constexpr const char* kTitle = "Main_Screen";

}  // namespace

int main(int argc, char** argv) {
    double minutes = 30;
    long passes = 0;  // 0: as many as the minutes take
    if (argc == 3 && std::strcmp(argv[1], "--minutes") == 0) {
        minutes = std::atof(argv[2]);
    } else if (argc == 3 && std::strcmp(argv[1], "--passes") == 0) {
        passes = std::atol(argv[2]);
        if (passes <= 0) minutes = 0;
    } else if (argc != 1) {
        minutes = 0;
    }
    if (!(minutes > 0)) {
        std::fprintf(stderr, "usage: wb_soak [--minutes M | --passes N]\n");
        return 2;
    }
    host::Script autoplay, backToTitle;
    std::string error;
    if (!host::parseScript(host::autoplayScript(), "autoplay", autoplay, error) ||
        !host::parseScript(kBackToTitle, "back to the title", backToTitle, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    host::HeadlessHost h;
    h.boot({});
    host::ScriptRunner runner(h, "/tmp/whiskerbloom-soak-out");

    // Node counts after each switch, by scene, per play-through.
    std::vector<std::map<std::string, long>> nodesAfterSwitch;
    std::printf("%5s %8s %9s %9s %8s %8s %9s %9s\n", "pass", "minutes", "RSS KiB", "peak KiB", "pictures",
                "effects", "events", "dropped");
    int pass = 0;
    std::set<std::string> firstScenes;  // the scenes the first play-through met
    while (passes > 0 ? pass < passes : eng::Director::getInstance()->getTotalTime() < minutes * 60) {
        ++pass;
        if (h.sceneClass() != kTitle && pass > 1) {
            if (!runner.run(backToTitle, error)) {
                std::fprintf(stderr, "play-through %d: %s\n", pass, error.c_str());
                return 1;
            }
            if (h.sceneClass() != kTitle) {
                std::fprintf(stderr, "play-through %d: the back key led to %s, not the title\n", pass,
                             h.sceneClass().c_str());
                return 1;
            }
        }
        std::map<std::string, long> nodes;
        std::string scene = h.sceneClass();
        if (!scene.empty()) nodes[scene] = bench::nodeCount(h);  // the title this play-through starts on
        for (const host::ScriptCommand& c : autoplay.commands) {
            if (c.verb == "screenshot" || c.verb == "dump") continue;  // nothing written
            host::Script one;
            one.name = "autoplay";
            one.commands = {c};
            if (!runner.run(one, error)) {
                std::fprintf(stderr, "play-through %d: %s\n", pass, error.c_str());
                return 1;
            }
            if (h.sceneClass() != scene) {
                scene = h.sceneClass();
                nodes[scene] = std::max(nodes[scene], bench::nodeCount(h));
            }
        }
        std::set<std::string> met;
        for (const auto& [name, unused] : nodes) met.insert(name);
        if (pass == 1) firstScenes = met;
        if (met != firstScenes) {
            std::fprintf(stderr, "play-through %d met %zu scenes, the first met %zu: the play-through broke off\n",
                         pass, met.size(), firstScenes.size());
            return 1;
        }
        nodesAfterSwitch.push_back(nodes);
        std::printf("%5d %8.1f %9ld %9ld %8zu %8zu %9zu %9ld\n", pass,
                    eng::Director::getInstance()->getTotalTime() / 60, bench::residentKiB(), bench::peakResidentKiB(),
                    eng::TextureCache::instance().count(), eng::AudioEngine::instance().playingEffects().size(),
                    eng::events::all().size(), eng::events::dropped());
        std::fflush(stdout);
    }
    std::printf("\nnodes in the scene right after each switch, per play-through:\n%-22s", "scene");
    for (size_t i = 0; i < nodesAfterSwitch.size(); ++i) std::printf(" %5zu", i + 1);
    std::printf("\n");
    std::map<std::string, bool> scenes;
    for (const auto& m : nodesAfterSwitch)
        for (const auto& [name, n] : m) scenes[name] = true;
    for (const auto& [name, unused] : scenes) {
        std::printf("%-22s", name.c_str());
        for (const auto& m : nodesAfterSwitch) {
            auto it = m.find(name);
            if (it == m.end()) std::printf(" %5s", "-");
            else std::printf(" %5ld", it->second);
        }
        std::printf("\n");
    }
    return 0;
}
