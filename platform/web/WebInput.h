// What the page's events mean to the game, as on the desktop window: the
// left mouse button is finger 0, touch-screen fingers are fingers 1, 2, ...
// (the lowest free id while they are down, each browser touch identifier
// keeping its finger), Escape and Backspace are the back key. Positions are
// CSS pixels of the page, turned into surface pixels of the canvas (its
// drawing buffer may be larger or smaller than it shows) and handed to the
// GL view like every other host's touches.
#pragma once

#include "engine/input/FingerNumbers.h"

namespace web {

class WebInput {
public:
    // Registers the html5 callbacks on the canvas (selector "#canvas") and the window.
    // With record, every touch handed to the game is also kept in the page's
    // Module.wbTouches ({phase, id, x, y} in surface pixels) for its tests.
    void attach(const char* canvasSelector, bool record);

private:
    eng::FingerNumbers<long> fingers_{1};  // browser touch identifiers: game fingers 1, 2, ...
    bool mouseDown_ = false;
    const char* canvas_ = nullptr;

    void toSurface(long clientX, long clientY, float& x, float& y) const;

    friend struct WebInputCallbacks;
};

}  // namespace web
