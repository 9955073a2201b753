// A short, scripted window run for tests, set by environment variables (the
// window's command line stays the player's). Without WHISKERBLOOM_WINDOW_FRAMES
// the window plays in real time as usual.
//
//   WHISKERBLOOM_WINDOW_FRAMES=N    run exactly N frames of 1/60 s of game time,
//                                   one each turn of the loop however long it
//                                   takes (as the headless driver's frames), then quit
//   WHISKERBLOOM_WINDOW_CLICK=X,Y@F a left click at window pixel X,Y: the button
//                                   goes down before frame F and up before frame
//                                   F+1, through SDL's event queue like a real click
//   WHISKERBLOOM_WINDOW_SIZE=WxH@F  the window resized to WxH before frame F
//   WHISKERBLOOM_WINDOW_OUT=DIR     at the end, into DIR: screenshot.png (the
//                                   surface as the renderer drew it, before it
//                                   is shown), window.png (the window's picture,
//                                   bars included) and dump.json (the headless
//                                   driver's dump, plus "window": its size, the
//                                   display's usable area and what draws)
//
// A malformed value is refused with a message (the test would otherwise
// pass on a run that checked nothing).
#pragma once

#include <optional>
#include <string>

namespace host {

struct WindowCheck {
    long frames = 0;  // > 0: a check run
    struct Click {
        int x, y;
        long frame;
    };
    std::optional<Click> click;
    struct Resize {
        int width, height;
        long frame;
    };
    std::optional<Resize> resize;
    std::string out;
};

// Reads the variables through GETENV (std::getenv in the game). False with
// the reason in error for a value that does not parse.
bool readWindowCheck(const char* (*getenv)(const char*), WindowCheck& check, std::string& error);

}  // namespace host
