// What the benchmarks share: each measured scene state, reached by playing
// the built-in autoplay up to one of its screenshots, and a renderer that
// records a frame's final triangles so they can be replayed straight through
// the backend with no scene graph (the floor a frame is measured against).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessHost.h"
#include "engine/render/Renderer.h"

namespace bench {

// A scene state: its name in the report and the autoplay screenshot it is taken at.
struct SceneState {
    const char* name;
    const char* screenshot;
};
const std::vector<SceneState>& sceneStates();

// The figure tools' options: [--frames N] [--repetitions R] [--scene SCREENSHOT or NAME].
struct FigureOptions {
    int frames = 60, repetitions = 5;
    std::string only;  // empty: every scene
    bool wants(const SceneState& s) const { return only.empty() || only == s.screenshot || only == s.name; }
};
FigureOptions figureOptions(int argc, char** argv);

// Milliseconds of wall clock since `from`.
double msSince(std::chrono::steady_clock::time_point from);
// The middle value (the upper middle of an even count); 0 for none.
double median(std::vector<double> values);

// Plays the autoplay on a booted host up to (not including) the screenshot;
// false with a message when the autoplay has no such screenshot.
bool playUpTo(host::HeadlessHost& host, const std::string& screenshot, std::string& error);

// One frame's drawing as the backend receives it.
struct FrameRecord {
    enum class Op { Begin, End, Triangles, PushClip, PopClip, Target, Clear };
    struct Command {
        Op op = Op::Begin;
        eng::Texture2D* texture = nullptr;
        eng::BlendMode blend = eng::BlendMode::Alpha;
        size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        eng::Rect clip;
        eng::RenderTexture* target = nullptr;
        eng::Color4F color;
    };
    std::vector<Command> commands;
    std::vector<eng::Vertex> vertices;
    std::vector<uint16_t> indices;
    long triangles() const;
};

// Passes every call to the backend and, while recording, keeps a copy.
class RecordingRenderer : public eng::Renderer {
public:
    explicit RecordingRenderer(eng::Renderer& backend) : backend_(backend) {}
    void startFrameRecord() { current_ = FrameRecord{}; recording_ = true; }
    FrameRecord takeFrameRecord() { recording_ = false; return std::move(current_); }

    void beginFrame() override;
    void endFrame() override;
    void drawTriangles(eng::Texture2D* texture, const eng::Vertex* vertices, int vertexCount,
                       const uint16_t* indices, int indexCount, eng::BlendMode blend) override;
    void pushClip(const eng::Rect& engineRect) override;
    void popClip() override;
    void setTarget(eng::RenderTexture* target) override;
    void clear(eng::Color4F color) override;
    bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba) override;
    void invalidateTextures() override { backend_.invalidateTextures(); }
    long trianglesThisFrame() const override { return backend_.trianglesThisFrame(); }

private:
    eng::Renderer& backend_;
    FrameRecord current_;
    bool recording_ = false;
    void add(FrameRecord::Command c) { if (recording_) current_.commands.push_back(c); }
};

// Draws a recorded frame through the backend: the floor.
void replay(const FrameRecord& frame, eng::Renderer& backend);

// Frames of a scene state recorded as they are drawn (the host draws every frame).
std::vector<FrameRecord> recordFrames(host::HeadlessHost& host, int frames);

// Resident memory of this process now and at its peak, in KiB (/proc/self/status).
long residentKiB();
long peakResidentKiB();

// Nodes in the running scene.
long nodeCount(const host::HeadlessHost& host);

}  // namespace bench
