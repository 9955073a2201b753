// The OpenGL ES 2.0 renderer's figures per scene and surface size, on
// whatever GL the off-screen EGL context gives (here Mesa's software GL; set
// its threads with LP_NUM_THREADS):
//  - frame: a whole frame of the game drawn by the renderer (scene graph,
//    batching, uploads, the draw calls), waited for with glFinish;
//  - raw: the same frames' triangles replayed straight through GL with the
//    fewest calls: one vertex and one index upload a frame, then for each run
//    of one texture, blend and clip only the state that changes and one
//    glDrawElements, the shaders doing the same work as the renderer's;
//  - draw calls a frame beside the runs (consecutive draws sharing texture,
//    blend, clip and target): batching is as good as it gets when they are equal.
//
//   LP_NUM_THREADS=1 wb_gl_figures [--frames N] [--repetitions R] [--scene SCREENSHOT]
//
// Medians of R repetitions of N frames, wall clock.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchScenes.h"
#include "OnDemandRenderer.h"
#include "engine/engine.h"
#include "engine/render/gles2/GlProgram.h"
#include "engine/render/gles2/Gles2Shaders.h"
#include "engine/render/gles2/Gles2Renderer.h"

namespace {

GLuint program(const char* fragment) {
    std::string error;
    GLuint p = eng::linkGlProgram(eng::kGles2VertexShader, fragment, {{0, "a_position"}, {1, "a_texCoord"}, {2, "a_color"}}, false,
                                  error);
    if (!p) std::fprintf(stderr, "raw replay: %s\n", error.c_str());
    return p;
}

// One run: consecutive triangles sharing texture, blend, clip and target.
struct Run {
    GLuint texture;
    eng::BlendMode blend;
    bool clipped;
    int sx, sy, sw, sh;  // scissor box, rows from the bottom
    size_t firstIndex, indexCount;
};

// A recorded frame turned into what the raw replay sends.
struct Plan {
    std::vector<eng::Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Run> runs;
    bool drawsIntoTarget = false;  // render textures are left out of the raw replay
};

struct ClipState {
    bool on = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels, top-first rows
    bool operator==(const ClipState& o) const {
        return on == o.on && (!on || (x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1));
    }
};


// Counts the runs and builds the replay; textures by the renderer's own GL names.
Plan plan(const bench::FrameRecord& f, const eng::Gles2Renderer& gl, int w, int h, long& runs) {
    using Op = bench::FrameRecord::Op;
    Plan p;
    const eng::PixelMapping m = eng::surfacePixelMapping(w, h);
    std::vector<ClipState> stack;
    eng::RenderTexture* target = nullptr;
    bool haveLast = false;
    GLuint lastTexture = 0;
    eng::BlendMode lastBlend{};
    ClipState lastClip;
    eng::RenderTexture* lastTarget = nullptr;
    runs = 0;
    for (const auto& c : f.commands) {
        if (c.op == Op::Target) {
            target = c.target;
            stack.clear();
        } else if (c.op == Op::PushClip) {
            ClipState s{true, int(std::lround(m.ox + c.clip.getMinX() * m.sx)),
                        int(std::lround(m.oy - c.clip.getMaxY() * m.sy)), int(std::lround(m.ox + c.clip.getMaxX() * m.sx)),
                        int(std::lround(m.oy - c.clip.getMinY() * m.sy))};
            if (!stack.empty()) {
                const ClipState& o = stack.back();
                s.x0 = std::max(s.x0, o.x0), s.y0 = std::max(s.y0, o.y0);
                s.x1 = std::min(s.x1, o.x1), s.y1 = std::min(s.y1, o.y1);
            }
            stack.push_back(s);
        } else if (c.op == Op::PopClip) {
            if (!stack.empty()) stack.pop_back();
        } else if (c.op == Op::Begin) {
            target = nullptr, stack.clear(), haveLast = false;
        } else if (c.op == Op::Triangles && c.indexCount >= 3) {
            const GLuint texture = c.texture ? gl.textureName(c.texture) : 0;
            const ClipState clip = stack.empty() ? ClipState{} : stack.back();
            if (!haveLast || texture != lastTexture || c.blend != lastBlend || !(clip == lastClip) ||
                target != lastTarget)
                ++runs;
            haveLast = true, lastTexture = texture, lastBlend = c.blend, lastClip = clip, lastTarget = target;
            if (target) {
                p.drawsIntoTarget = true;
                continue;
            }
            const size_t base = p.vertices.size();
            p.vertices.insert(p.vertices.end(), f.vertices.begin() + long(c.firstVertex),
                              f.vertices.begin() + long(c.firstVertex + c.vertexCount));
            const bool extends = !p.runs.empty() && p.runs.back().texture == texture && p.runs.back().blend == c.blend &&
                                 p.runs.back().clipped == clip.on &&
                                 (!clip.on || (p.runs.back().sx == clip.x0 && p.runs.back().sy == h - clip.y1 &&
                                               p.runs.back().sw == clip.x1 - clip.x0 && p.runs.back().sh == clip.y1 - clip.y0));
            if (!extends)
                p.runs.push_back(Run{texture, c.blend, clip.on, clip.x0, h - clip.y1, std::max(0, clip.x1 - clip.x0),
                                     std::max(0, clip.y1 - clip.y0), p.indices.size(), 0});
            for (size_t k = 0; k < c.indexCount; ++k)
                p.indices.push_back(uint16_t(base + f.indices[c.firstIndex + k]));
            p.runs.back().indexCount += c.indexCount;
        }
    }
    return p;
}

// The raw replay's GL objects and the loop that draws a plan.
struct RawReplay {
    GLuint textured = program(eng::kGles2TexturedFragmentShader), coloured = program(eng::kGles2ColourFragmentShader);
    GLuint buffers[2] = {0, 0};
    int w, h;

    RawReplay(int width, int height) : w(width), h(height) {
        glGenBuffers(2, buffers);
        const eng::PixelMapping m = eng::surfacePixelMapping(w, h);
        for (GLuint p : {textured, coloured}) {
            glUseProgram(p);
            glUniform4f(glGetUniformLocation(p, "u_mapping"), 2 * m.sx / float(w), 2 * m.ox / float(w) - 1,
                        2 * m.sy / float(h), 1 - 2 * m.oy / float(h));
        }
        glUseProgram(textured);
        glUniform1i(glGetUniformLocation(textured, "u_texture"), 0);
    }
    ~RawReplay() {
        glDeleteBuffers(2, buffers);
        glDeleteProgram(textured);
        glDeleteProgram(coloured);
    }

    void draw(const Plan& p) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(p.vertices.size() * sizeof(eng::Vertex)), p.vertices.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(p.indices.size() * 2), p.indices.data(), GL_STREAM_DRAW);
        const GLsizei stride = sizeof(eng::Vertex);
        for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(eng::Vertex, x)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(eng::Vertex, u)));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(eng::Vertex, r)));
        GLuint program = 0, texture = ~0u;
        int blend = -1, clipped = -1;
        for (const Run& r : p.runs) {
            const GLuint want = r.texture ? textured : coloured;
            if (want != program) glUseProgram(program = want);
            if (r.texture && r.texture != texture) glBindTexture(GL_TEXTURE_2D, texture = r.texture);
            if (int(r.blend) != blend) {
                blend = int(r.blend);
                if (r.blend == eng::BlendMode::Additive)
                    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
                else
                    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
            if (int(r.clipped) != clipped) {
                clipped = int(r.clipped);
                r.clipped ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
            }
            if (r.clipped) glScissor(r.sx, r.sy, r.sw, r.sh);
            glDrawElements(GL_TRIANGLES, GLsizei(r.indexCount), GL_UNSIGNED_SHORT,
                           reinterpret_cast<void*>(r.firstIndex * 2));
        }
    }
};

struct Figures {
    double frameMs = 0, rawMs = 0, drawCalls = 0, runs = 0;
    bool targets = false;
    bool replayMatches = false;  // the raw replay's last frame is the renderer's
};

bool measure(const bench::SceneState& scene, int w, int h, int frames, int repetitions, Figures& out) {
    std::vector<double> frameMs, rawMs;
    for (int r = 0; r < repetitions; ++r) {
        host::HeadlessHost host;
        host::BootOptions opts;
        opts.surfaceWidth = w;
        opts.surfaceHeight = h;
        opts.renderer = host::RendererKind::Gl;
        host.boot(opts);
        if (!host.surfaceError().empty()) {
            std::fprintf(stderr, "no GL: %s\n", host.surfaceError().c_str());
            return false;
        }
        std::string error;
        if (!bench::playUpTo(host, scene.screenshot, error)) {
            std::fprintf(stderr, "%s: %s\n", scene.name, error.c_str());
            return false;
        }
        // The autoplay up to the scene drew only its render textures; from
        // here every frame is drawn, straight by the renderer.
        auto* onDemand = dynamic_cast<host::OnDemandRenderer*>(eng::Director::getInstance()->getRenderer());
        auto* gl = onDemand ? dynamic_cast<eng::Gles2Renderer*>(&onDemand->surface()) : nullptr;
        if (!gl) return false;
        eng::Director::getInstance()->setRenderer(gl);
        host.frames(2);  // pictures uploaded
        glFinish();
        auto t = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            host.frames(1);
            glFinish();
        }
        frameMs.push_back(bench::msSince(t) / frames);

        // The frames' batches, their draw calls and runs, then the raw replay.
        std::vector<Plan> plans;
        double calls = 0, runs = 0;
        eng::Director* director = eng::Director::getInstance();
        bench::RecordingRenderer recorder(*gl);
        director->setRenderer(&recorder);
        for (int i = 0; i < frames; ++i) {
            recorder.startFrameRecord();
            host.frames(1);
            long frameRuns = 0;
            plans.push_back(plan(recorder.takeFrameRecord(), *gl, w, h, frameRuns));
            calls += double(gl->drawCallsThisFrame());
            runs += double(frameRuns);
            out.targets = out.targets || plans.back().drawsIntoTarget;
        }
        std::vector<uint8_t> drawn, replayed;
        int rw = 0, rh = 0;
        gl->readPixels(rw, rh, drawn);  // the last frame the renderer drew
        {
            RawReplay raw(w, h);
            raw.draw(plans[0]);
            glFinish();
            t = std::chrono::steady_clock::now();
            for (const Plan& p : plans) {
                raw.draw(p);
                glFinish();
            }
            rawMs.push_back(bench::msSince(t) / frames);
        }
        // The replay draws what the renderer drew (to within rounding).
        gl->readPixels(rw, rh, replayed);
        size_t off = 0;
        for (size_t i = 0; i < std::min(drawn.size(), replayed.size()); ++i)
            if (std::abs(int(drawn[i]) - int(replayed[i])) > 1) ++off;
        out.replayMatches = drawn.size() == replayed.size() && off * 1000 < drawn.size();
        director->setRenderer(onDemand);
        out.drawCalls = calls / frames;
        out.runs = runs / frames;
    }
    out.frameMs = bench::median(frameMs);
    out.rawMs = bench::median(rawMs);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::FigureOptions o = bench::figureOptions(argc, argv);
    const int frames = o.frames, repetitions = o.repetitions;
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("GLES2 renderer, LP_NUM_THREADS=%s\n", threads ? threads : "(unset)");
    const int sizes[2][2] = {{1024, 768}, {2048, 1536}};
    for (const auto& size : sizes) {
        std::printf("\n%d x %d: ms a frame (median of %d x %d frames)\n", size[0], size[1], repetitions, frames);
        std::printf("%-30s %8s %8s %7s %10s %6s\n", "scene", "frame", "raw", "ratio", "drawcalls", "runs");
        for (const auto& s : bench::sceneStates()) {
            if (!o.wants(s)) continue;
            Figures f;
            if (!measure(s, size[0], size[1], frames, repetitions, f)) return 1;
            std::printf("%-30s %8.2f %8.2f %7.2f %10.1f %6.1f%s%s\n", s.name, f.frameMs, f.rawMs,
                        f.rawMs > 0 ? f.frameMs / f.rawMs : 0, f.drawCalls, f.runs,
                        f.replayMatches ? "" : "  (the replay's picture differs)",
                        f.targets ? "  (draws into a render texture: not in the raw replay)" : "");
            std::fflush(stdout);
        }
    }
    return 0;
}
