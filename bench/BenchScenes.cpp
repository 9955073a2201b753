/*
 * Supplies the pieces of a scene benchmark: option parsing, timing, bringing the game to a chosen
 * moment, and capturing and replaying its draw calls. playUpTo runs the autoplay script up to one
 * of the screenshots listed by sceneStates and leaves the host there. recordFrames then puts a
 * RecordingRenderer between the director and its real renderer, so frames are still drawn while
 * their calls are stored. replay sends a stored frame to a renderer without running the scene
 * again. The remaining helpers read memory use and count scene nodes.
 */
#include "BenchScenes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Autoplay.h"
#include "Script.h"

namespace bench {

// Arguments are read as flag and value pairs, so an unknown flag is skipped together with its
// value and a last flag without a value is ignored. Counts that are zero, negative or not numeric
// become 1.
FigureOptions figureOptions(int argc, char** argv) {
    FigureOptions o;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--frames")) o.frames = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--repetitions")) o.repetitions = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--scene")) o.only = argv[i + 1];
    }
    return o;
}

double msSince(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// Takes its own copy, so sorting leaves the caller's order alone. An even count gives the upper of
// the two middle values: for 1, 2, 3, 4 index 2 yields 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The second string must equal the word of a screenshot command in the autoplay script, or
// playUpTo fails for that state.
const std::vector<SceneState>& sceneStates() {
    static const std::vector<SceneState> states = {
        {"title", "01-title.png"},
        {"selection", "02-selection.png"},
        {"bath mid-wash (foam, drops)", "04b-bath-shower.png"},
        {"dress-up, five items worn", "05b-dressup-dressed.png"},
        {"feeding mid-bite", "06b-food-eating.png"},
        {"toy room, helicopter flying", "07c-toys-helicopter.png"},
        {"photo booth", "08-photo.png"},
        {"closing screen", "09-closing.png"},
    };
    return states;
}

bool playUpTo(host::HeadlessHost& host, const std::string& screenshot, std::string& error) {
    host::Script autoplay;
    if (!host::parseScript(host::autoplayScript(), "autoplay", autoplay, error)) return false;
    host::Script prefix;
    prefix.name = "autoplay";
    bool found = false;
    for (const host::ScriptCommand& c : autoplay.commands) {
        if (c.verb == "screenshot" && c.word == screenshot) {
            found = true;
            break;
        }
        // Earlier captures are dropped, while every other command is kept in order so the game
        // reaches the same state.
        if (c.verb != "screenshot" && c.verb != "dump") prefix.commands.push_back(c);
    }
    if (!found) {
        error = "the autoplay takes no screenshot " + screenshot;
        return false;
    }
    host::ScriptRunner runner(host, "/tmp/whiskerbloom-bench-out");  // writes nothing: no screenshot is left
    return runner.run(prefix, error);
}

namespace {
FrameRecord::Command command(FrameRecord::Op op) {
    FrameRecord::Command c;
    c.op = op;
    return c;
}
}  // namespace

long FrameRecord::triangles() const {
    long n = 0;
    // Three indices make one triangle, so a draw with 6 indices adds 2.
    for (const Command& c : commands)
        if (c.op == Op::Triangles) n += long(c.indexCount / 3);
    return n;
}

void RecordingRenderer::beginFrame() {
    add(command(FrameRecord::Op::Begin));
    backend_.beginFrame();
}

void RecordingRenderer::endFrame() {
    add(command(FrameRecord::Op::End));
    backend_.endFrame();
}

void RecordingRenderer::drawTriangles(eng::Texture2D* texture, const eng::Vertex* vertices, int vertexCount,
                                      const uint16_t* indices, int indexCount, eng::BlendMode blend) {
    if (recording_) {
        FrameRecord::Command c = command(FrameRecord::Op::Triangles);
        c.texture = texture;
        c.blend = blend;
        // Offsets are stored because the shared vectors may reallocate as they grow. After a first
        // draw of 4 vertices and 6 indices, the second gets firstVertex 4 and firstIndex 6; its
        // indices stay relative to its own vertices, since replay shifts the vertex pointer
        // instead.
        c.firstVertex = current_.vertices.size();
        c.vertexCount = size_t(vertexCount);
        c.firstIndex = current_.indices.size();
        c.indexCount = size_t(indexCount);
        current_.vertices.insert(current_.vertices.end(), vertices, vertices + vertexCount);
        current_.indices.insert(current_.indices.end(), indices, indices + indexCount);
        current_.commands.push_back(c);
    }
    backend_.drawTriangles(texture, vertices, vertexCount, indices, indexCount, blend);
}

void RecordingRenderer::pushClip(const eng::Rect& engineRect) {
    FrameRecord::Command c = command(FrameRecord::Op::PushClip);
    c.clip = engineRect;
    add(c);
    backend_.pushClip(engineRect);
}

void RecordingRenderer::popClip() {
    add(command(FrameRecord::Op::PopClip));
    backend_.popClip();
}

void RecordingRenderer::setTarget(eng::RenderTexture* target) {
    FrameRecord::Command c = command(FrameRecord::Op::Target);
    c.target = target;
    add(c);
    backend_.setTarget(target);
}

void RecordingRenderer::clear(eng::Color4F color) {
    FrameRecord::Command c = command(FrameRecord::Op::Clear);
    c.color = color;
    add(c);
    backend_.clear(color);
}

bool RecordingRenderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    return backend_.readPixels(width, height, rgba);
}

// Commands go out in recorded order with the same texture and target objects, which must therefore
// still exist.
void replay(const FrameRecord& frame, eng::Renderer& backend) {
    using Op = FrameRecord::Op;
    for (const FrameRecord::Command& c : frame.commands) {
        switch (c.op) {
            case Op::Begin: backend.beginFrame(); break;
            case Op::End: backend.endFrame(); break;
            case Op::Triangles:
                backend.drawTriangles(c.texture, frame.vertices.data() + c.firstVertex, int(c.vertexCount),
                                      frame.indices.data() + c.firstIndex, int(c.indexCount), c.blend);
                break;
            case Op::PushClip: backend.pushClip(c.clip); break;
            case Op::PopClip: backend.popClip(); break;
            case Op::Target: backend.setTarget(c.target); break;
            case Op::Clear: backend.clear(c.color); break;
        }
    }
}

std::vector<FrameRecord> recordFrames(host::HeadlessHost& host, int frames) {
    eng::Director* director = eng::Director::getInstance();
    eng::Renderer* backend = director->getRenderer();
    std::vector<FrameRecord> out;
    if (!backend) return out;
    RecordingRenderer recorder(*backend);
    director->setRenderer(&recorder);
    for (int i = 0; i < frames; ++i) {
        recorder.startFrameRecord();
        // One frame per pass gives each frame its own record.
        host.frames(1);
        out.push_back(recorder.takeFrameRecord());
    }
    // The recorder is local, so the director must get its former renderer back before this
    // function returns.
    director->setRenderer(backend);
    return out;
}

namespace {
// Returns -1 when the file cannot be read or lacks the field. The colon in the key keeps a longer
// field name from matching, and stol skips the padding and stops before the unit.
long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return -1;
}
long countNodes(const eng::Node* n) {
    long c = 1;
    for (const eng::Node* child : n->getChildren()) c += countNodes(child);
    return c;
}
}  // namespace

long residentKiB() { return statusKiB("VmRSS"); }
// The kernel's high-water mark covers the whole process, so a later scene's figure includes peaks
// of earlier ones.
long peakResidentKiB() { return statusKiB("VmHWM"); }

long nodeCount(const host::HeadlessHost& host) { return host.scene() ? countNodes(host.scene()) : 0; }

}  // namespace bench
