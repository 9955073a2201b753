// The game in the browser (emscripten): the page's canvas is the drawing
// surface (WebGL 1 through the engine's GLES2 renderer), the browser's
// animation frames run the game in fixed steps of 1/60 s, the page's touch,
// mouse and key events are the game's touches and back key, the page being
// hidden or shown is background and foreground, a lost WebGL context is a
// lost surface, sound is Web Audio and the writable folder is kept in
// IndexedDB.
//
// Arguments (the page passes them from its URL): --surface WxH (the canvas's
// drawing buffer), --seed N, --test. With --test no animation frame runs the
// game: the page steps it with wbTest.step(n), exactly n frames a call, or
// runs a whole driver script with wbTest.runScript(text) (WebScript.cpp), so
// a test sees the same frames as the headless driver.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "WebHost.h"

#include "DriverHost.h"
#include "GameBoot.h"
#include "HostCallbacks.h"
#include "StateDump.h"
#include "WebAudioBackend.h"
#include "WebGLSurface.h"
#include "WebInput.h"
#include "WebSaving.h"
#include "engine/engine.h"

namespace {

constexpr double kFrame = 1.0 / 60;
// A slow animation frame catches up at most this many steps; time beyond is
// dropped rather than raced through (a tab that stalled for a second does
// not fast-forward the game).
constexpr int kMaxStepsPerAnimationFrame = 4;
// Animation frames come at the display's rate with some jitter: a frame that
// is this early still runs its step (and the clock keeps the difference).
constexpr double kEarlySlack = 0.002;

constexpr const char* kCanvas = "#canvas";
constexpr const char* kAssetDir = "/assets/";
constexpr const char* kWritableDir = "/save/";

struct Options {
    int width = 1024, height = 768;
    unsigned seed = 1;
    bool test = false;
};

struct WebHost {
    Options opts;
    web::WebGLSurface surface;
    std::unique_ptr<host::OnDemandRenderer> onDemand;  // in front of the surface in test mode
    web::WebInput input;
    std::unique_ptr<web::WebSaving> saving;
    double lastTime = 0, pending = 0;
    bool contextLost = false;
    bool firstFrameDrawn = false;
    int framesRun = 0;
    int framesDrawn = 0;  // of those, the ones that showed something new (the rest draw nothing)
    std::string lastDump;
};

WebHost* gHost = nullptr;

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--test") {
            o.test = true;
        } else if (a == "--surface" && i + 1 < argc) {
            int w = 0, h = 0;
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) == 2 && w >= 16 && h >= 16 && w <= 8192 && h <= 8192) {
                o.width = w;
                o.height = h;
            } else {
                std::fprintf(stderr, "ignoring --surface %s (want WxH)\n", argv[i]);
            }
        } else if (a == "--seed" && i + 1 < argc) {
            o.seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        }
    }
    return o;
}

// One frame of the game, by the rule every host runs it (host::runOneFrame).
void runFrame() {
    host::runOneFrame();
    ++gHost->framesRun;
    if (eng::Director::getInstance()->getLastFrame().drawn) ++gHost->framesDrawn;
    gHost->saving->afterFrame();
    if (!gHost->firstFrameDrawn && !gHost->contextLost) {
        gHost->firstFrameDrawn = true;
        EM_ASM({ Module['wbFirstFrameMs'] = performance.now(); });
    }
}

void animationFrame() {
    const double now = emscripten_get_now() / 1000;
    double elapsed = now - gHost->lastTime;
    gHost->lastTime = now;
    if (gHost->contextLost) return;  // nothing can draw; the game waits for the surface
    if (elapsed < 0) elapsed = 0;
    gHost->pending += elapsed;
    const double cap = kMaxStepsPerAnimationFrame * kFrame;
    if (gHost->pending > cap) gHost->pending = cap;
    for (int i = 0; i < kMaxStepsPerAnimationFrame && gHost->pending >= kFrame - kEarlySlack; ++i) {
        runFrame();
        gHost->pending -= kFrame;
    }
}

EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    eng::Application* app = eng::Application::sharedApplication();
    if (!app) return EM_FALSE;
    if (e->hidden && !app->isInBackground()) {
        // A page hidden may be closed: every picture handed over is saved first
        // (here the writer works in the caller, so this only confirms it).
        eng::PictureWriter::instance().finish();
        app->enterBackground();
    } else if (!e->hidden && app->isInBackground()) {
        app->enterForeground();
        // The hidden time is not caught up.
        gHost->lastTime = emscripten_get_now() / 1000;
        gHost->pending = 0;
    }
    return EM_FALSE;
}

EM_BOOL contextLost(int, const void*, void*) {
    gHost->contextLost = true;
    gHost->surface.lost();
    EM_ASM({ Module['wbContextLosses'] = (Module['wbContextLosses'] || 0) + 1; });
    return EM_TRUE;  // prevents the default: the browser will restore the context
}

EM_BOOL contextRestored(int, const void*, void*) {
    if (!gHost->surface.restored()) return EM_FALSE;
    // The engine's lost-surface path: textures forgotten and made again from
    // the pictures, the game told it came back.
    host::recreateSurface(gHost->opts.width, gHost->opts.height);
    gHost->contextLost = false;
    gHost->lastTime = emscripten_get_now() / 1000;
    gHost->pending = 0;
    EM_ASM({ Module['wbContextRestores'] = (Module['wbContextRestores'] || 0) + 1; });
    return EM_TRUE;
}

}  // namespace

namespace web {
bool inTestMode() { return gHost && gHost->opts.test; }
void runPageFrame() { runFrame(); }
bool surfaceIsLost() { return !gHost || gHost->contextLost; }
host::OnDemandRenderer* testRenderer() { return gHost ? gHost->onDemand.get() : nullptr; }
}  // namespace web

// The page's test mode (index.html wraps these as window.wbTest).
extern "C" {

EMSCRIPTEN_KEEPALIVE int wb_test_step(int frames) {
    if (!gHost || gHost->contextLost) return 0;
    for (int i = 0; i < frames; ++i) runFrame();
    return frames;
}

// Frames run since launch (the benchmark counts them against the clock).
EMSCRIPTEN_KEEPALIVE int wb_frames_run() { return gHost ? gHost->framesRun : 0; }
EMSCRIPTEN_KEEPALIVE int wb_frames_drawn() { return gHost ? gHost->framesDrawn : 0; }

// Draws the current frame again without running one (a picture after a
// restored context, compared with the one before).
EMSCRIPTEN_KEEPALIVE int wb_test_redraw() {
    if (!gHost || gHost->contextLost) return 0;
    eng::Director::getInstance()->drawScene();
    return 1;
}

// Surface pixel to engine point.
EMSCRIPTEN_KEEPALIVE double wb_view_to_engine_x(double x, double y) {
    return eng::GLView::sharedOpenGLView()->viewToEngine({float(x), float(y)}).x;
}
EMSCRIPTEN_KEEPALIVE double wb_view_to_engine_y(double x, double y) {
    return eng::GLView::sharedOpenGLView()->viewToEngine({float(x), float(y)}).y;
}

// The headless driver's state dump, as JSON text (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* wb_test_dump() {
    if (!gHost) return "null";
    gHost->lastDump = host::stateDump().dump();
    return gHost->lastDump.c_str();
}

// The host calls back into the game by the bridge's method name, as the
// Android host and the headless driver's `host NAME` do (1 when known).
EMSCRIPTEN_KEEPALIVE int wb_test_host_callback(const char* name) {
    return gHost && name && runHostCallback(name) ? 1 : 0;
}

// Engine point to canvas pixel (drawing-buffer pixels, origin top left).
EMSCRIPTEN_KEEPALIVE double wb_engine_to_view_x(double x, double y) {
    return eng::GLView::sharedOpenGLView()->engineToView({float(x), float(y)}).x;
}
EMSCRIPTEN_KEEPALIVE double wb_engine_to_view_y(double x, double y) {
    return eng::GLView::sharedOpenGLView()->engineToView({float(x), float(y)}).y;
}

}  // extern "C"

int main(int argc, char** argv) {
    gHost = new WebHost;  // lives as long as the page
    gHost->opts = parseOptions(argc, argv);
    const Options& o = gHost->opts;

    emscripten_set_canvas_element_size(kCanvas, o.width, o.height);
    if (!gHost->surface.create(kCanvas, o.test)) {
        std::fprintf(stderr, "cannot draw: this browser gives no WebGL 1 context\n");
        EM_ASM({ Module['wbError'] = 'no WebGL'; });
        return 1;
    }

    gHost->saving = std::make_unique<web::WebSaving>();
    host::GameOptions options;
    options.surfaceWidth = o.width;
    options.surfaceHeight = o.height;
    options.seed = o.seed;
    options.assets = kAssetDir;
    options.writable = kWritableDir;
    gHost->saving->markLoaded();
    eng::Renderer* renderer = gHost->surface.renderer();
    if (o.test) {
        // A script draws only for its screenshots (WebScript.cpp); stepping draws every frame.
        gHost->onDemand = std::make_unique<host::OnDemandRenderer>(*renderer);
        gHost->onDemand->setDrawing(true);
        renderer = gHost->onDemand.get();
    }
    // In test mode frames run only when stepped: one-shot effects end on the game's clock.
    host::bootGame(options, renderer, web::makeWebAudioBackend(o.test));

    gHost->input.attach(kCanvas, o.test);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityChanged);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, contextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, contextRestored);

    EM_ASM({ Module['wbBooted'] = true; });
    if (!o.test) {
        gHost->lastTime = emscripten_get_now() / 1000;
        gHost->pending = kFrame;  // the first animation frame draws the title at once
        emscripten_set_main_loop(animationFrame, 0, 0);
    }
    return 0;
}
