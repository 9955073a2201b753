#include "WindowRunner.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>

#include "GameBoot.h"
#include "HeadlessHost.h"
#include "engine/audio/sdl/MixerAudioBackend.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace host {

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kMaxCatchUp = 0.25;  // after a stall, drop time rather than race

// Touch-screen fingers get small ids from 1 on; 0 is the mouse.
class FingerIds {
public:
    int idFor(SDL_FingerID finger) {
        auto it = ids_.find(finger);
        if (it != ids_.end()) return it->second;
        int id = 1;
        while (inUse(id)) ++id;
        ids_[finger] = id;
        return id;
    }
    void release(SDL_FingerID finger) { ids_.erase(finger); }

private:
    std::map<SDL_FingerID, int> ids_;
    bool inUse(int id) const {
        for (const auto& [finger, used] : ids_)
            if (used == id) return true;
        return false;
    }
};

using TouchHandler = void (eng::GLView::*)(int, const int[], const float[], const float[]);

void sendTouch(TouchHandler handler, int id, float x, float y) {
    (eng::GLView::sharedOpenGLView()->*handler)(1, &id, &x, &y);
}

class Window {
public:
    explicit Window(int w, int h) : width_(w), height_(h) {}

    // False when the game should stop.
    bool handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT: return false;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                    mouseDown_ = true;
                    sendTouch(&eng::GLView::handleTouchesBegin, 0, float(e.button.x), float(e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID && mouseDown_)
                    sendTouch(&eng::GLView::handleTouchesMove, 0, float(e.motion.x), float(e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    mouseDown_ = false;
                    sendTouch(&eng::GLView::handleTouchesEnd, 0, float(e.button.x), float(e.button.y));
                }
                break;
            case SDL_FINGERDOWN:
                sendTouch(&eng::GLView::handleTouchesBegin, fingers_.idFor(e.tfinger.fingerId),
                          e.tfinger.x * float(width_), e.tfinger.y * float(height_));
                break;
            case SDL_FINGERMOTION:
                sendTouch(&eng::GLView::handleTouchesMove, fingers_.idFor(e.tfinger.fingerId),
                          e.tfinger.x * float(width_), e.tfinger.y * float(height_));
                break;
            case SDL_FINGERUP:
                sendTouch(&eng::GLView::handleTouchesEnd, fingers_.idFor(e.tfinger.fingerId),
                          e.tfinger.x * float(width_), e.tfinger.y * float(height_));
                fingers_.release(e.tfinger.fingerId);
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                                      e.key.keysym.sym == SDLK_AC_BACK))
                    eng::GLView::sharedOpenGLView()->handleBackKey();
                break;
            case SDL_WINDOWEVENT: handleWindowEvent(e.window.event); break;
            default: break;
        }
        return true;
    }

private:
    int width_, height_;
    bool mouseDown_ = false;
    FingerIds fingers_;

    void handleWindowEvent(Uint8 event) {
        eng::Application* app = eng::Application::sharedApplication();
        if (!app) return;
        if (event == SDL_WINDOWEVENT_MINIMIZED && !app->isInBackground()) {
            app->enterBackground();
        } else if ((event == SDL_WINDOWEVENT_RESTORED || event == SDL_WINDOWEVENT_SHOWN) && app->isInBackground()) {
            app->enterForeground();
        }
    }
};

}  // namespace

std::string defaultWindowWritableDir() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return (std::filesystem::path(data) / "whiskerbloom").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (std::filesystem::path(home) / ".local/share/whiskerbloom").string();
    return "";
}

int runWindow(const CommandLine& options, std::ostream& err) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        err << "cannot start SDL video: " << SDL_GetError()
            << "\n(no display? run `whiskerbloom --headless` instead)\n";
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Whiskerbloom", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.surfaceWidth, options.surfaceHeight, SDL_WINDOW_SHOWN);
    if (!window) {
        err << "cannot open a window of " << options.surfaceWidth << "x" << options.surfaceHeight << ": "
            << SDL_GetError() << "\n";
        SDL_Quit();
        return 1;
    }
    std::unique_ptr<eng::SdlRenderer> renderer = eng::createWindowRenderer(window);
    if (!renderer) {
        err << "cannot draw into the window: " << SDL_GetError() << "\n";
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }

    std::string writable = options.writable.empty() ? defaultWindowWritableDir() : options.writable;
    if (writable.empty()) writable = makeTempDir("whiskerbloom");
    const std::string assets = options.assets.empty() ? defaultAssetDir() : options.assets;
    std::error_code ec;
    if (!std::filesystem::is_directory(assets, ec))
        err << "warning: the asset folder '" << assets << "' does not exist: pictures and sounds will be missing\n";

    GameBootConfig config;
    config.surfaceWidth = options.surfaceWidth;
    config.surfaceHeight = options.surfaceHeight;
    config.seed = options.seed;
    config.assetDir = assets;
    config.writableDir = writable;
    config.audio = eng::makeMixerAudioBackend();
    config.renderer = renderer.get();
    bootGame(std::move(config));

    Window input(options.surfaceWidth, options.surfaceHeight);
    const double ticksPerSecond = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double pending = 0;
    bool running = true;
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (!input.handle(e)) running = false;

        const Uint64 now = SDL_GetPerformanceCounter();
        pending += double(now - last) / ticksPerSecond;
        last = now;
        if (pending > kMaxCatchUp) pending = kMaxCatchUp;
        bool ranFrame = false;
        while (running && pending >= kFrame) {
            eng::Director::getInstance()->mainLoop(float(kFrame));
            pending -= kFrame;
            ranFrame = true;
        }
        if (!ranFrame) SDL_Delay(1);
    }

    shutdownGame();
    renderer.reset();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace host
