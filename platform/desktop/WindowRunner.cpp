#include "WindowRunner.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string_view>

#include "GameBoot.h"
#include "HeadlessHost.h"
#include "WindowInput.h"
#include "engine/audio/sdl/MixerAudioBackend.h"
#include "engine/render/software/SoftwareRenderer.h"

namespace host {

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kMaxCatchUp = 0.25;  // after a stall, drop time rather than race

// SDL falls back to drivers that open no visible window (offscreen, dummy,
// evdev, a console's KMSDRM) when the display does not answer; the game would
// then run unseen and never end. Only these drivers show a window.
constexpr const char* kWindowDrivers[] = {"x11", "wayland", "cocoa", "windows", "winrt", "uikit", "android"};

bool showsWindows(const char* driver) {
    if (!driver) return false;
    for (const char* name : kWindowDrivers)
        if (std::string_view(driver) == name) return true;
    return false;
}

std::string displayDescription() {
    auto show = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(name) + (value && *value ? "=" + std::string(value) : " unset");
    };
    return show("DISPLAY") + ", " + show("WAYLAND_DISPLAY");
}

// The software renderer drawing the window: each finished frame is copied
// onto the window's surface (SDL converts to its pixel format).
std::unique_ptr<eng::SoftwareRenderer> makeSoftwareWindowRenderer(SDL_Window* window, std::ostream& err) {
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (!screen) {
        err << "cannot draw into the window: " << SDL_GetError() << "\n";
        return nullptr;
    }
    auto renderer = eng::createSoftwareRenderer(screen->w, screen->h);
    if (!renderer) {
        err << "cannot make a " << screen->w << "x" << screen->h << " picture for the window\n";
        return nullptr;
    }
    renderer->setPresenter([window](const eng::SoftwareRenderer& frame) {
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (!target || target->w != frame.width() || target->h != frame.height()) return;
        if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
        SDL_ConvertPixels(frame.width(), frame.height(), SDL_PIXELFORMAT_ARGB8888, frame.pixels(), frame.stride(),
                          target->format->format, target->pixels, target->pitch);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        SDL_UpdateWindowSurface(window);
    });
    return renderer;
}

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
        err << "no window: SDL's video did not start (" << SDL_GetError() << "; " << displayDescription()
            << "); run whiskerbloom --headless instead\n";
        return kNoWindowStatus;
    }
    if (const char* driver = SDL_GetCurrentVideoDriver(); !showsWindows(driver)) {
        err << "no window: the display does not answer and SDL fell back to its '" << (driver ? driver : "?")
            << "' video driver, which shows nothing (" << displayDescription()
            << "); run whiskerbloom --headless instead\n";
        SDL_Quit();
        return kNoWindowStatus;
    }
    SDL_Window* window = SDL_CreateWindow("Whiskerbloom", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.surfaceWidth, options.surfaceHeight, SDL_WINDOW_SHOWN);
    if (!window) {
        err << "cannot open a window of " << options.surfaceWidth << "x" << options.surfaceHeight << ": "
            << SDL_GetError() << "\n";
        SDL_Quit();
        return 1;
    }
    std::unique_ptr<eng::SoftwareRenderer> renderer = makeSoftwareWindowRenderer(window, err);
    if (!renderer) {
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }

    GameOptions game = options;
    if (game.writable.empty()) game.writable = defaultWindowWritableDir();
    if (game.writable.empty()) game.writable = makeTempDir("whiskerbloom");
    checkAssetDir(game, err);
    bootGame(game, renderer.get(), eng::makeMixerAudioBackend());

    WindowInput input(options.surfaceWidth, options.surfaceHeight);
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
