// Every frame of the whole autoplay, drawn as a window draws it (the software
// renderer), timed one by one: where a child would see a hitch.
//
//   taskset -c 0 wb_autoplay_frames [--size WxH] [--csv FILE] [--slowest N]
//                                   [--hashes FILE] [--scaled-copies on|off]
//
// A frame is the time from the end of one drawn frame to the end of the next
// (input, actions, timers, a scene switch, drawing); its drawing part is
// beginFrame to endFrame. The autoplay runs without its screenshots and dumps
// (they write files between frames, which no player waits for). Prints the
// median, the 99th percentile, the slowest frame, the frames over 16.7 and
// 33.3 ms, the N slowest frames with their scene, and each scene switch.
// --hashes writes a hash of every drawn frame's pixels, one a line, so two
// builds or settings can be shown to draw the same frames; --scaled-copies off
// draws every scaled picture scaled (the software renderer keeps no copies).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Autoplay.h"
#include "BenchScenes.h"
#include "Script.h"
#include "engine/render/software/SoftwareRenderer.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Frame {
    long index = 0;
    std::string scene;
    double frameMs = 0, drawMs = 0;
    size_t pictures = 0;  // in the texture cache when the frame ended
    uint64_t hash = 0;    // of the surface's pixels (with --hashes)
};

uint64_t hashPixels(const eng::SoftwareRenderer& r) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the pixels' 32-bit words
    const uint8_t* p = r.pixels();
    for (size_t i = 0, n = size_t(r.width()) * size_t(r.height()); i < n; ++i, p += 4) {
        uint32_t word;
        std::memcpy(&word, p, 4);
        h = (h ^ word) * 1099511628211ull;
    }
    return h;
}

// Passes every call through and times each frame.
class FrameTimer : public eng::Renderer {
public:
    FrameTimer(eng::Renderer& backend, host::HeadlessHost& host) : backend_(backend), host_(host) {}
    std::vector<Frame> frames;
    bool hashing = false;
    size_t keptMax = 0, scaledMax = 0;  // the caches' largest, in bytes
    const eng::SoftwareRenderer* software = nullptr;

    void beginFrame() override {
        drawStart_ = Clock::now();
        backend_.beginFrame();
    }
    void endFrame() override {
        backend_.endFrame();
        const auto now = Clock::now();
        const uint64_t hash = hashing && software ? hashPixels(*software) : 0;
        Frame f;
        f.index = long(frames.size());
        f.scene = host_.sceneClass();
        f.frameMs = std::chrono::duration<double, std::milli>(now - last_).count();
        f.drawMs = std::chrono::duration<double, std::milli>(now - drawStart_).count();
        f.pictures = eng::TextureCache::instance().count();
        f.hash = hash;
        keptMax = std::max(keptMax, eng::TextureCache::instance().keptBytes());
        if (software) scaledMax = std::max(scaledMax, software->scaledCopyBytes());
        frames.push_back(std::move(f));
        last_ = Clock::now();  // the hash is not the frame's
    }
    void drawTriangles(eng::Texture2D* texture, const eng::Vertex* vertices, int vertexCount,
                       const uint16_t* indices, int indexCount, eng::BlendMode blend) override {
        backend_.drawTriangles(texture, vertices, vertexCount, indices, indexCount, blend);
    }
    void pushClip(const eng::Rect& r) override { backend_.pushClip(r); }
    void popClip() override { backend_.popClip(); }
    void setTarget(eng::RenderTexture* target) override { backend_.setTarget(target); }
    void clear(eng::Color4F color) override { backend_.clear(color); }
    bool readPixels(int& w, int& h, std::vector<uint8_t>& rgba) override { return backend_.readPixels(w, h, rgba); }
    bool takeTargetPixels(int& w, int& h, std::vector<uint8_t>& rgba) override {
        return backend_.takeTargetPixels(w, h, rgba);
    }
    void invalidateTextures() override { backend_.invalidateTextures(); }
    bool hasSpareWork() const override { return backend_.hasSpareWork(); }
    double prepareSome(double ms) override { return backend_.prepareSome(ms); }
    long trianglesThisFrame() const override { return backend_.trianglesThisFrame(); }
    void restart() { last_ = Clock::now(); }

private:
    eng::Renderer& backend_;
    host::HeadlessHost& host_;
    Clock::time_point last_ = Clock::now(), drawStart_;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    int w = 1024, h = 768, slowest = 25;
    std::string csv, hashes;
    bool scaledCopies = true;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--size")) std::sscanf(argv[i + 1], "%dx%d", &w, &h);
        else if (!std::strcmp(argv[i], "--csv")) csv = argv[i + 1];
        else if (!std::strcmp(argv[i], "--slowest")) slowest = std::max(0, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--hashes")) hashes = argv[i + 1];
        else if (!std::strcmp(argv[i], "--scaled-copies")) scaledCopies = std::strcmp(argv[i + 1], "off") != 0;
    }

    host::HeadlessHost host;
    host::BootOptions opts;
    opts.surfaceWidth = w;
    opts.surfaceHeight = h;
    opts.drawEveryFrame = true;
    host.boot(opts);
    eng::Director* director = eng::Director::getInstance();
    eng::Renderer* backend = director->getRenderer();
    if (!backend) {
        std::fprintf(stderr, "no renderer: %s\n", host.surfaceError().c_str());
        return 1;
    }

    std::string error;
    host::Script autoplay, play;
    if (!host::parseScript(host::autoplayScript(), "autoplay", autoplay, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    play.name = autoplay.name;
    for (const host::ScriptCommand& c : autoplay.commands)
        if (c.verb != "screenshot" && c.verb != "dump") play.commands.push_back(c);

    auto* software = dynamic_cast<eng::SoftwareRenderer*>(backend);
    if (software && !scaledCopies) software->setScaledCopyBudget(0);
    FrameTimer timer(*backend, host);
    timer.hashing = !hashes.empty();
    timer.software = software;
    director->setRenderer(&timer);
    timer.restart();
    host::ScriptRunner runner(host, "/tmp/whiskerbloom-bench-out");
    const bool ok = runner.run(play, error);
    director->setRenderer(backend);
    if (!ok) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    std::vector<Frame>& frames = timer.frames;
    if (!csv.empty()) {
        FILE* out = std::fopen(csv.c_str(), "w");
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", csv.c_str());
            return 1;
        }
        std::fprintf(out, "frame,scene,frame_ms,draw_ms,pictures\n");
        for (const Frame& f : frames)
            std::fprintf(out, "%ld,%s,%.3f,%.3f,%zu\n", f.index, f.scene.c_str(), f.frameMs, f.drawMs, f.pictures);
        std::fclose(out);
    }

    if (!hashes.empty()) {
        FILE* out = std::fopen(hashes.c_str(), "w");
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", hashes.c_str());
            return 1;
        }
        for (const Frame& f : frames) std::fprintf(out, "%016llx\n", static_cast<unsigned long long>(f.hash));
        std::fclose(out);
    }
    std::printf("at most %.1f MB in scaled copies, %.1f MB in pictures kept unused\n",
                double(timer.scaledMax) / (1 << 20), double(timer.keptMax) / (1 << 20));

    std::vector<double> ms;
    for (const Frame& f : frames) ms.push_back(f.frameMs);
    const double med = percentile(ms, 0.5);
    long over16 = 0, over33 = 0;
    for (double m : ms) over16 += m > 16.7, over33 += m > 33.3;
    std::printf("%d x %d: %zu frames, median %.2f ms, 99th percentile %.2f ms, slowest %.2f ms (%.1f x the median)\n",
                w, h, frames.size(), med, percentile(ms, 0.99), percentile(ms, 1.0),
                med > 0 ? percentile(ms, 1.0) / med : 0);
    std::printf("over 16.7 ms: %ld, over 33.3 ms: %ld; peak resident %ld MB\n", over16, over33,
                bench::peakResidentKiB() / 1024);

    std::printf("\nscene switches (the first frame of each scene):\n");
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i].scene != frames[i - 1].scene)
            std::printf("  frame %5ld %-22s %7.2f ms (draw %6.2f), pictures %zu -> %zu\n", frames[i].index,
                        frames[i].scene.c_str(), frames[i].frameMs, frames[i].drawMs, frames[i - 1].pictures,
                        frames[i].pictures);
    std::printf("\ntexture cache emptied:\n");
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i].pictures + 10 < frames[i - 1].pictures)
            std::printf("  frame %5ld %-22s %7.2f ms (draw %6.2f), pictures %zu -> %zu\n", frames[i].index,
                        frames[i].scene.c_str(), frames[i].frameMs, frames[i].drawMs, frames[i - 1].pictures,
                        frames[i].pictures);

    std::vector<const Frame*> order;
    for (const Frame& f : frames) order.push_back(&f);
    std::sort(order.begin(), order.end(), [](const Frame* a, const Frame* b) { return a->frameMs > b->frameMs; });
    std::printf("\nthe %d slowest frames:\n", slowest);
    for (int i = 0; i < slowest && i < int(order.size()); ++i)
        std::printf("  frame %5ld %-22s %7.2f ms (draw %6.2f)\n", order[size_t(i)]->index, order[size_t(i)]->scene.c_str(),
                    order[size_t(i)]->frameMs, order[size_t(i)]->drawMs);
    return 0;
}
