// The game's figures, measured beside their floors in one run:
//   frame/SCENE    one whole frame at 1024 x 768 (input, actions, timers,
//                  drawing to the software surface)
//   floor/SCENE    the same frames' final triangles replayed straight through
//                  the backend, no scene graph
//   update/SCENE   the same frames with no drawing at all
//   switch_warm/ACTIVITY, switch_cold/ACTIVITY
//                  building and entering an activity scene in one frame (not
//                  drawn), with the texture cache warm, then emptied first
//   launch         boot to the title screen's first frame
// Each is the median of several repetitions; a table of the ratios follows.
//
//   wb_bench [Google Benchmark options]
//   wb_bench --callgrind update|frame|floor SCENE FRAMES   (under valgrind
//       --tool=callgrind --collect-atstart=no --instr-atstart=no: the
//       instructions of FRAMES frames, machine-independent)
//   wb_bench --compare SCENE    (a quick look by the wall clock)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "BenchScenes.h"
#include "engine/skeleton/SkeletonData.h"
#include "OnDemandRenderer.h"
#include "SceneSwitch.h"
#include "GameGlobals.h"

namespace {

constexpr int kFrames = 120;  // two seconds of play per measure
constexpr int kRepetitions = 5;

// A host at a scene state, drawing every frame to its surface.
struct Stage {
    host::HeadlessHost host;
    host::OnDemandRenderer* surface = nullptr;
    bool ok = false;
    std::string error;

    explicit Stage(const char* screenshot) {
        host.boot({});  // draws only on demand while the autoplay gets there
        ok = bench::playUpTo(host, screenshot, error);
        surface = dynamic_cast<host::OnDemandRenderer*>(eng::Director::getInstance()->getRenderer());
        if (surface) surface->setDrawing(true);
        else if (ok) ok = false, error = "no drawing surface";
    }
};

// The loop every cost below shares: each iteration builds a fresh stage and
// drops it afterwards, both untimed. TIMED starts with the clock paused and
// leaves it paused; it resumes the clock around what it measures.
template <class Timed>
void onFreshStages(benchmark::State& state, const char* screenshot, Timed timed) {
    for (auto _ : state) {
        state.PauseTiming();
        auto stage = std::make_unique<Stage>(screenshot);
        if (!stage->ok) {
            state.SkipWithError(stage->error.c_str());
            break;
        }
        timed(*stage);
        stage.reset();
        state.ResumeTiming();
    }
}

// Times WORK with no renderer (input, actions, timers: no drawing), then
// puts the renderer back.
template <class Work>
void timedWithoutDrawing(benchmark::State& state, Work work) {
    eng::Director* director = eng::Director::getInstance();
    eng::Renderer* renderer = director->getRenderer();
    director->setRenderer(nullptr);
    state.ResumeTiming();
    work();
    state.PauseTiming();
    director->setRenderer(renderer);
}

void frameCost(benchmark::State& state, const char* screenshot) {
    onFreshStages(state, screenshot, [&](Stage& stage) {
        state.ResumeTiming();
        stage.host.frames(kFrames);
        state.PauseTiming();
    });
}

void floorCost(benchmark::State& state, const char* screenshot) {
    long triangles = 0;
    onFreshStages(state, screenshot, [&](Stage& stage) {
        const std::vector<bench::FrameRecord> frames = bench::recordFrames(stage.host, kFrames);
        triangles = 0;
        for (const auto& f : frames) triangles += f.triangles();
        state.ResumeTiming();
        for (const auto& f : frames) bench::replay(f, *stage.surface);
        state.PauseTiming();
    });
    state.counters["triangles/frame"] = double(triangles) / kFrames;
}

void updateCost(benchmark::State& state, const char* screenshot) {
    onFreshStages(state, screenshot,
                  [&](Stage& stage) { timedWithoutDrawing(state, [&] { stage.host.frames(kFrames); }); });
}

struct Activity {
    const char* name;
    int code;
};
constexpr Activity kActivities[] = {{"bath", 1}, {"dress-up", 2}, {"food", 3}, {"toys", 4}, {"photo", 5}};

// Into the activity from another one: the new scene is built, swapped in and
// entered in one frame (not drawn); cold: the picture and skeleton caches are
// emptied first, so every picture is read and decoded again.
void switchCost(benchmark::State& state, int code, bool cold) {
    onFreshStages(state, "04-bath.png", [&](Stage& stage) {
        const int away = code == 1 ? 3 : 1;
        replaceWithActivity(code);  // once, so that its pictures are in the cache
        stage.host.frames(2);
        replaceWithActivity(away);
        stage.host.frames(2);
        if (cold) {
            eng::TextureCache::instance().removeAllTextures();
            eng::clearSkeletonDataCache();
        }
        // Building and entering; the drawing of its first frame is in frame/.
        timedWithoutDrawing(state, [&] {
            replaceWithActivity(code);
            stage.host.frames(1);
        });
        if (stage.host.sceneClass().empty()) state.SkipWithError("no activity scene came");
    });
}

void launchCost(benchmark::State& state) {
    for (auto _ : state) {
        auto h = std::make_unique<host::HeadlessHost>();
        host::BootOptions boot;
        boot.drawEveryFrame = true;
        h->boot(boot);
        h->frames(1);
        state.PauseTiming();
        h.reset();
        state.ResumeTiming();
    }
}

// Collects the medians for the table at the end.
class TableReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medianMs;  // benchmark name -> CPU ms per iteration
    std::map<std::string, double> triangles;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
            const std::string name = r.run_name.function_name;
            medianMs[name] = r.GetAdjustedCPUTime();  // in the run's unit: milliseconds
            if (auto it = r.counters.find("triangles/frame"); it != r.counters.end()) triangles[name] = it->second;
        }
    }
};

void printTable(const TableReporter& t) {
    auto get = [&](const std::string& n) {
        auto it = t.medianMs.find(n);
        return it == t.medianMs.end() ? -1.0 : it->second;
    };
    std::printf("\nmedian CPU time per frame at 1024 x 768 (%d frames, %d repetitions)\n", kFrames, kRepetitions);
    std::printf("%-30s %10s %10s %7s %10s %10s\n", "scene", "frame us", "floor us", "ratio", "update us", "tris/frame");
    for (const auto& s : bench::sceneStates()) {
        const std::string n = s.name;
        const double frame = get("frame/" + n) * 1000 / kFrames, floor = get("floor/" + n) * 1000 / kFrames;
        const double update = get("update/" + n) * 1000 / kFrames;
        const auto tri = t.triangles.find("floor/" + n);
        std::printf("%-30s %10.1f %10.1f %7.3f %10.1f %10.0f\n", s.name, frame, floor, floor > 0 ? frame / floor : 0,
                    update, tri == t.triangles.end() ? 0.0 : tri->second);
    }
    std::printf("\nscene switch: build and enter in one frame, not drawn (ms)\n%-12s %10s %10s\n", "activity", "warm", "cold");
    for (const Activity& a : kActivities)
        std::printf("%-12s %10.2f %10.2f\n", a.name, get(std::string("switch_warm/") + a.name),
                    get(std::string("switch_cold/") + a.name));
    std::printf("\nlaunch to the title's first frame: %.1f ms\n", get("launch"));
}

// Instructions of FRAMES frames of a scene, for callgrind: "update" (no
// drawing), "frame" (drawn) or "floor" (the drawn frames' triangles replayed).
int callgrindMeasure(const std::string& what, const std::string& scene, int frames) {
    if (what != "update" && what != "frame" && what != "floor") {
        std::cerr << "measure 'update', 'frame' or 'floor', not '" << what << "'\n";
        return 2;
    }
    for (const auto& s : bench::sceneStates()) {
        if (scene != s.name && scene != s.screenshot) continue;
        Stage stage(s.screenshot);
        if (!stage.ok) {
            std::cerr << stage.error << "\n";
            return 1;
        }
        std::vector<bench::FrameRecord> recorded;
        if (what == "update") eng::Director::getInstance()->setRenderer(nullptr);
        if (what == "floor") recorded = bench::recordFrames(stage.host, frames);
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_TOGGLE_COLLECT;
        if (what == "floor") {
            for (const auto& f : recorded) bench::replay(f, *stage.surface);
        } else {
            stage.host.frames(frames);
        }
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_STOP_INSTRUMENTATION;
        std::cout << what << ": " << frames << " frames of " << s.name << "\n";
        return 0;
    }
    std::cerr << "no scene '" << scene << "'; scenes:";
    for (const auto& s : bench::sceneStates()) std::cerr << " '" << s.name << "' (" << s.screenshot << ")";
    std::cerr << "\n";
    return 2;
}

// One scene's frames, then the same frames replayed twice, timed by the wall
// clock: a quick look without the benchmark library.
int compareOnce(const std::string& scene) {
    for (const auto& s : bench::sceneStates()) {
        if (scene != s.name && scene != s.screenshot) continue;
        auto ms = [](auto from) {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
        };
        double frame = 0;
        {
            Stage stage(s.screenshot);
            const auto t = std::chrono::steady_clock::now();
            stage.host.frames(kFrames);
            frame = ms(t);
        }
        Stage stage(s.screenshot);
        const auto frames = bench::recordFrames(stage.host, kFrames);
        auto t = std::chrono::steady_clock::now();
        for (const auto& f : frames) bench::replay(f, *stage.surface);
        const double first = ms(t);
        t = std::chrono::steady_clock::now();
        for (const auto& f : frames) bench::replay(f, *stage.surface);
        std::printf("%s: %d frames %.1f ms, replayed %.1f ms, again %.1f ms\n", s.name, kFrames, frame, first, ms(t));
        return 0;
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--compare") == 0) return compareOnce(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "--callgrind") == 0)
        return callgrindMeasure(argv[2], argv[3], std::atoi(argv[4]));

    auto configure = [](benchmark::internal::Benchmark* b) {
        b->Iterations(1)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
    };
    for (const auto& s : bench::sceneStates()) {
        configure(benchmark::RegisterBenchmark((std::string("frame/") + s.name).c_str(), frameCost, s.screenshot));
        configure(benchmark::RegisterBenchmark((std::string("floor/") + s.name).c_str(), floorCost, s.screenshot));
        configure(benchmark::RegisterBenchmark((std::string("update/") + s.name).c_str(), updateCost, s.screenshot));
    }
    for (const Activity& a : kActivities) {
        configure(benchmark::RegisterBenchmark((std::string("switch_warm/") + a.name).c_str(), switchCost, a.code, false));
        configure(benchmark::RegisterBenchmark((std::string("switch_cold/") + a.name).c_str(), switchCost, a.code, true));
    }
    configure(benchmark::RegisterBenchmark("launch", launchCost));

    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTable(reporter);
    benchmark::Shutdown();
    return 0;
}
