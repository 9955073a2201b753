// What the window's events mean to the game: the left mouse button is finger
// 0, touch-screen fingers are fingers 1, 2, ... (the lowest free id), Escape,
// Backspace and the Android back key are the back key, minimising the window
// sends the game to the background and restoring it brings the game back.
// Positions are window pixels: the window shows the surface scaled to fit
// (WindowFit), so they are mapped back to surface pixels. A press in the black
// bars around the picture touches nothing; a finger that slides into them is
// held at the picture's edge, and let go there.
#pragma once

#include <SDL.h>

#include "WindowFit.h"
#include "engine/input/FingerNumbers.h"

namespace host {

class WindowInput {
public:
    // The surface's size in pixels; the window starts at that size too.
    WindowInput(int surfaceWidth, int surfaceHeight)
        : width_(surfaceWidth), height_(surfaceHeight), windowW_(surfaceWidth), windowH_(surfaceHeight),
          fit_(fitSurface(surfaceWidth, surfaceHeight, surfaceWidth, surfaceHeight)) {}

    // The window's size in the units of its mouse events (SDL_GetWindowSize).
    void setWindowSize(int width, int height);

    // Hands one event to the game; false when the window was closed.
    bool handle(const SDL_Event& e);

private:
    int width_, height_;
    int windowW_, windowH_;
    WindowFit fit_;
    bool mouseDown_ = false;
    eng::FingerNumbers<SDL_FingerID> fingers_{1};  // touch-screen fingers: game ids 1, 2, ...

    bool press(int id, float x, float y);  // false: in a bar, nothing touched
    void follow(int id, float x, float y, bool lift);
    void windowEvent(Uint8 event);
};

}  // namespace host
