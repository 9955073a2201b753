// The software renderer's figures per scene and surface size: a whole frame,
// its replay floor (the same triangles straight through the backend) and the
// memory-bandwidth floor (the pixels the frame touches, 4 bytes each, at the
// speed this core copies memory: a copy reads and writes each byte once, as
// a blend reads and writes each target pixel once).
//
//   taskset -c 0 wb_draw_figures [--frames N] [--repetitions R] [--scene SCREENSHOT]
//
// Medians of R repetitions of N frames, wall clock on one core.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchScenes.h"
#include "OnDemandRenderer.h"

namespace {

// Bytes a second one core copies with memcpy (64 MiB blocks, the best of 5).
double memcpyBytesPerSecond() {
    const size_t n = size_t(64) << 20;
    std::vector<char> a(n, 1), b(n, 2);
    double best = 1e30;
    for (int i = 0; i < 5; ++i) {
        const auto t = std::chrono::steady_clock::now();
        std::memcpy(b.data(), a.data(), n);
        best = std::min(best, bench::msSince(t));
        a[size_t(i)] = b[n - 1 - size_t(i)];  // keep the copies from being optimised away
    }
    return double(n) / (best / 1000);
}

// Pixels a recorded frame touches: the clear, then each triangle's area on
// the surface (cut to the surface by the part of its box inside it).
double pixelsTouched(const bench::FrameRecord& f, int w, int h) {
    const double s = double(w) / 1024;  // the 4:3 design fills the 4:3 surface
    double pixels = 0;
    for (const auto& c : f.commands) {
        if (c.op == bench::FrameRecord::Op::Clear || c.op == bench::FrameRecord::Op::Begin) pixels += double(w) * h;
        if (c.op != bench::FrameRecord::Op::Triangles) continue;
        for (size_t k = 0; k + 2 < c.indexCount; k += 3) {
            const eng::Vertex* v[3];
            for (int j = 0; j < 3; ++j) v[j] = &f.vertices[c.firstVertex + f.indices[c.firstIndex + k + size_t(j)]];
            double area = std::abs((v[1]->x - v[0]->x) * (v[2]->y - v[0]->y) - (v[1]->y - v[0]->y) * (v[2]->x - v[0]->x)) / 2;
            double x0 = std::min({v[0]->x, v[1]->x, v[2]->x}), x1 = std::max({v[0]->x, v[1]->x, v[2]->x});
            double y0 = std::min({v[0]->y, v[1]->y, v[2]->y}), y1 = std::max({v[0]->y, v[1]->y, v[2]->y});
            double box = (x1 - x0) * (y1 - y0);
            double inside = std::max(0.0, std::min(x1, 1024.0) - std::max(x0, 0.0)) *
                            std::max(0.0, std::min(y1, 768.0) - std::max(y0, 0.0));
            if (box > 0) pixels += area * (inside / box) * s * s;
        }
    }
    return pixels;
}

struct Figures {
    double frameMs, floorMs, bandwidthMs, pixels;
    long triangles;
};

bool measure(const bench::SceneState& scene, int w, int h, int frames, int repetitions, double bytesPerSecond,
             Figures& out) {
    std::vector<double> frameMs, floorMs;
    double pixels = 0;
    long triangles = 0;
    for (int r = 0; r < repetitions; ++r) {
        host::HeadlessHost host;
        host::BootOptions opts;
        opts.surfaceWidth = w;
        opts.surfaceHeight = h;
        host.boot(opts);
        std::string error;
        if (!bench::playUpTo(host, scene.screenshot, error)) {
            std::fprintf(stderr, "%s: %s\n", scene.name, error.c_str());
            return false;
        }
        auto* surface = dynamic_cast<host::OnDemandRenderer*>(eng::Director::getInstance()->getRenderer());
        if (!surface) return false;
        surface->setDrawing(true);
        host.frames(2);  // pictures converted
        auto t = std::chrono::steady_clock::now();
        host.frames(frames);
        frameMs.push_back(bench::msSince(t) / frames);

        const auto records = bench::recordFrames(host, frames);
        t = std::chrono::steady_clock::now();
        for (const auto& f : records) bench::replay(f, *surface);
        floorMs.push_back(bench::msSince(t) / frames);
        pixels = 0, triangles = 0;
        for (const auto& f : records) pixels += pixelsTouched(f, w, h), triangles += f.triangles();
        pixels /= frames, triangles /= frames;
    }
    out = {bench::median(frameMs), bench::median(floorMs), pixels * 4 / bytesPerSecond * 1000, pixels, triangles};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::FigureOptions o = bench::figureOptions(argc, argv);
    const int frames = o.frames, repetitions = o.repetitions;
    const double bps = memcpyBytesPerSecond();
    std::printf("memcpy on this core: %.2f GB/s\n", bps / 1e9);
    const int sizes[2][2] = {{1024, 768}, {2048, 1536}};
    for (const auto& size : sizes) {
        std::printf("\n%d x %d: ms a frame (median of %d x %d frames)\n", size[0], size[1], repetitions, frames);
        std::printf("%-30s %8s %8s %7s %9s %10s %6s\n", "scene", "frame", "floor", "ratio", "bandwidth", "Mpixels", "tris");
        for (const auto& s : bench::sceneStates()) {
            if (!o.wants(s)) continue;
            Figures f{};
            if (!measure(s, size[0], size[1], frames, repetitions, bps, f)) return 1;
            std::printf("%-30s %8.2f %8.2f %7.2f %9.2f %10.2f %6ld\n", s.name, f.frameMs, f.floorMs,
                        f.floorMs > 0 ? f.frameMs / f.floorMs : 0, f.bandwidthMs, f.pixels / 1e6, f.triangles);
            std::fflush(stdout);
        }
    }
    return 0;
}
