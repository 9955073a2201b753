#include "WindowRunner.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string_view>

#include "GameBoot.h"
#include "HeadlessHost.h"
#include "StateDump.h"
#include "WindowCheck.h"
#include "WindowFit.h"
#include "WindowInput.h"
#include "WindowSurface.h"
#include "engine/audio/sdl/MixerAudioBackend.h"
#include "engine/render/Image.h"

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
        std::string shown = name;
        if (value && *value) shown.append("=").append(eng::printable(value));
        else shown.append(" unset");
        return shown;
    };
    return show("DISPLAY") + ", " + show("WAYLAND_DISPLAY");
}

// The window's first size: the surface, scaled down to fit the display's
// usable area (less the window manager's frame, known once the window exists).
void fitToDisplay(SDL_Window* window, int surfaceW, int surfaceH) {
    SDL_Rect usable{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);  // 0s where the manager says nothing
    const WindowSize size = fitWindowToDisplay(surfaceW, surfaceH, usable.w - left - right, usable.h - top - bottom);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w == size.width && h == size.height) return;
    SDL_SetWindowSize(window, size.width, size.height);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

SDL_Window* openWindow(int surfaceW, int surfaceH, Uint32 flags) {
    SDL_Rect usable{};
    WindowSize size{surfaceW, surfaceH};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        size = fitWindowToDisplay(surfaceW, surfaceH, usable.w, usable.h);
    SDL_Window* window = SDL_CreateWindow("Whiskerbloom", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                          size.height, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | flags);
    if (window) fitToDisplay(window, surfaceW, surfaceH);
    return window;
}

struct DrawingWindow {
    SDL_Window* window = nullptr;
    std::unique_ptr<WindowSurface> surface;
};

// GL first (unless software is asked for), in each way SDL may make it, then
// the software renderer. Says in one line why GL was not used.
DrawingWindow openDrawingWindow(const CommandLine& options, std::ostream& err) {
    const int w = options.surfaceWidth, h = options.surfaceHeight;
    const bool wantGl = !options.rendererGiven || options.renderer == RendererKind::Gl;
    DrawingWindow out;
    std::string reasons;
    if (wantGl) {
        for (GlFlavour flavour : {GlFlavour::Es2, GlFlavour::Es2ThroughEgl, GlFlavour::Desktop}) {
            prepareGlWindow(flavour);
            std::string why;
            out.window = openWindow(w, h, SDL_WINDOW_OPENGL);
            if (out.window)
                out.surface = makeGlWindowSurface(out.window, flavour, w, h, why);
            else
                why = std::string("no ") + glFlavourName(flavour) + " window: " + SDL_GetError();
            if (out.surface) return out;
            if (out.window) SDL_DestroyWindow(out.window);
            out.window = nullptr;
            reasons += (reasons.empty() ? "" : "; ") + why;
        }
        err << "the window draws with the software renderer: " << reasons << "\n";
    }
    out.window = openWindow(w, h, 0);
    if (!out.window) {
        err << "cannot open a window: " << SDL_GetError() << "\n";
        return out;
    }
    std::string why;
    out.surface = makeSoftwareWindowSurface(out.window, w, h, why);
    if (!out.surface) {
        err << why << "\n";
        SDL_DestroyWindow(out.window);
        out.window = nullptr;
    }
    return out;
}

void pushClick(SDL_Window* window, int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// The end of a check run: the surface before it is shown, the window's picture and the dump.
// FRAMESSHOWN: how many of the run's frames the window showed.
bool writeCheckOutput(const WindowCheck& check, SDL_Window* window, WindowSurface& surface, long framesShown,
                      std::ostream& err) {
    if (check.out.empty()) {
        surface.compose();
        surface.show();
        return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(check.out, ec);
    const std::filesystem::path dir(check.out);
    eng::Image shot, shown;
    bool ok = surface.renderer().readPixels(shot.width, shot.height, shot.rgba) &&
              eng::savePng(shot, (dir / "screenshot.png").string());
    surface.compose();
    ok = surface.readWindow(shown) && eng::savePng(shown, (dir / "window.png").string()) && ok;
    surface.show();

    nlohmann::json dump = stateDump();
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_Rect usable{};
    SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &usable);
    dump["window"] = {{"size", {w, h}},
                      {"usable", {usable.x, usable.y, usable.w, usable.h}},
                      {"drawing", surface.description()},
                      {"framesShown", framesShown}};
    std::ofstream file(dir / "dump.json");
    file << dump.dump(1) << "\n";
    ok = ok && bool(file);
    if (!ok) err << "cannot write the window's check into " << check.out << "\n";
    return ok;
}

// Events after which the window shows its picture again even when no frame
// drew: it was uncovered, resized or moved to another display.
bool asksToShowAgain(const SDL_Event& e) {
    if (e.type != SDL_WINDOWEVENT) return false;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            return true;
        default:
            return false;
    }
}

// Handles the queued events; false when the player closed the window.
// SHOWAGAIN turns true when one of them asks for the picture again.
bool handleEvents(WindowInput& input, bool& showAgain) {
    bool running = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (asksToShowAgain(e)) showAgain = true;
        if (!input.handle(e)) running = false;
    }
    return running;
}

bool frameDrew() { return eng::Director::getInstance()->getLastFrame().drawn; }

// Exactly check.frames frames, one a turn: the same moments as the headless driver's.
// A frame that drew nothing new is not shown, as in play.
int runCheck(const WindowCheck& check, SDL_Window* window, WindowSurface& surface, WindowInput& input,
             std::ostream& err) {
    bool running = true;
    bool showAgain = true;
    long shown = 0;
    for (long frame = 1; frame <= check.frames && running; ++frame) {
        if (check.resize && check.resize->frame == frame) {
            SDL_SetWindowSize(window, check.resize->width, check.resize->height);
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            input.setWindowSize(w, h);  // its event may come later
        }
        if (check.click && check.click->frame == frame) pushClick(window, check.click->x, check.click->y, true);
        if (check.click && check.click->frame + 1 == frame) pushClick(window, check.click->x, check.click->y, false);
        running = handleEvents(input, showAgain);
        eng::Director::getInstance()->mainLoop(float(kFrame));
        if (frame < check.frames && (frameDrew() || showAgain)) {
            surface.compose();
            surface.show();
            showAgain = false;
            ++shown;
        }
    }
    return writeCheckOutput(check, window, surface, shown + 1, err) ? 0 : 1;  // the last is shown there
}

void runRealTime(WindowSurface& surface, WindowInput& input) {
    const double ticksPerSecond = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double pending = 0;
    bool running = true;
    bool showAgain = true;
    while (running) {
        running = handleEvents(input, showAgain);

        const Uint64 now = SDL_GetPerformanceCounter();
        pending += double(now - last) / ticksPerSecond;
        last = now;
        if (pending > kMaxCatchUp) pending = kMaxCatchUp;
        bool drew = false;
        while (running && pending >= kFrame) {
            eng::Director::getInstance()->mainLoop(float(kFrame));
            pending -= kFrame;
            drew = drew || frameDrew();
        }
        // A frame that shows nothing new is neither drawn nor shown: the
        // window keeps the picture it has.
        if (drew || showAgain) {
            surface.compose();
            surface.show();
            showAgain = false;
        } else {
            SDL_Delay(1);
        }
    }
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
    if (!checkAssetDir(options, err)) return 2;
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
    WindowCheck check;
    std::string checkError;
    if (!readWindowCheck([](const char* name) -> const char* { return std::getenv(name); }, check, checkError)) {
        err << checkError << "\n";
        SDL_Quit();
        return 2;
    }
    DrawingWindow drawing = openDrawingWindow(options, err);
    if (!drawing.surface) {
        SDL_Quit();
        return 1;
    }

    GameOptions game = options;
    if (game.writable.empty()) game.writable = defaultWindowWritableDir();
    if (game.writable.empty()) game.writable = makeTempDir("whiskerbloom");
    bootGame(game, &drawing.surface->renderer(), eng::makeMixerAudioBackend());

    WindowInput input(options.surfaceWidth, options.surfaceHeight);
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(drawing.window, &windowW, &windowH);
    input.setWindowSize(windowW, windowH);
    int status = 0;
    if (check.frames > 0)
        status = runCheck(check, drawing.window, *drawing.surface, input, err);
    else
        runRealTime(*drawing.surface, input);

    shutdownGame();
    drawing.surface.reset();
    SDL_DestroyWindow(drawing.window);
    SDL_Quit();
    return status;
}

}  // namespace host
