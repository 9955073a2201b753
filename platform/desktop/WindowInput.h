// What the window's events mean to the game: the left mouse button is finger
// 0, touch-screen fingers are fingers 1, 2, ... (the lowest free id), Escape,
// Backspace and the Android back key are the back key, minimising the window
// sends the game to the background and restoring it brings the game back.
// Positions are window pixels, which are surface pixels.
#pragma once

#include <SDL.h>

#include <map>

namespace host {

class WindowInput {
public:
    WindowInput(int width, int height) : width_(width), height_(height) {}

    // Hands one event to the game; false when the window was closed.
    bool handle(const SDL_Event& e);

private:
    int width_, height_;
    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;  // touch-screen finger -> game finger id

    int fingerId(SDL_FingerID finger);
    void windowEvent(Uint8 event);
};

}  // namespace host
