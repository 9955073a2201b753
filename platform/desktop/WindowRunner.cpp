#include "WindowRunner.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "GameBoot.h"
#include "HeadlessHost.h"
#include "WindowInput.h"
#include "engine/audio/sdl/MixerAudioBackend.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace host {

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kMaxCatchUp = 0.25;  // after a stall, drop time rather than race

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
