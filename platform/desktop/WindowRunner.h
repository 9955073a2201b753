// whiskerbloom with a window: the game in an SDL2 window, in real time (frames
// of 1/60 s at 60 Hz). It draws through the OpenGL ES 2.0 renderer (or a
// desktop GL context running the same shaders), else through the software
// renderer with one line saying why; --renderer software skips GL. The game
// draws at its surface's size; the window fits the display's usable area and
// shows the picture scaled, letter-boxed when resized (WindowSurface, WindowFit).
// WindowCheck's environment variables turn it into a short scripted run for tests. The mouse is finger 0, touch-screen
// fingers are fingers 1, 2, ...; Escape and Backspace are the back key;
// minimising the window sends the game to the background, restoring it brings
// the game back; closing the window quits.
#pragma once

#include <iosfwd>
#include <string>

#include "CommandLine.h"

namespace host {

// The exit status when no window can be shown (no display answers, or SDL
// chose a driver that shows nothing); the one line on err says why.
constexpr int kNoWindowStatus = 3;

int runWindow(const CommandLine& options, std::ostream& err);

// Where the window's game keeps what it writes when --writable is not given:
// $XDG_DATA_HOME/whiskerbloom, else ~/.local/share/whiskerbloom ("" when neither
// is known).
std::string defaultWindowWritableDir();

}  // namespace host
