// whiskerbloom --headless: boots the game on a surface with no window, runs a
// script (or the built-in autoplay, which also writes a contact sheet) and
// returns the exit status: 0 done, 1 a file could not be written, 2 a bad
// option, an asset folder that does not exist, an unreadable script or a bad
// script line.
#pragma once

#include <functional>
#include <iosfwd>

#include "CommandLine.h"
#include "engine/engine.h"

namespace host {

// MAKEAPP, when given, launches another application delegate than the game's
// (the engine's example in examples/ runs this way).
int runHeadless(const CommandLine& options, std::ostream& out, std::ostream& err,
                const std::function<eng::Application*()>& makeApp = {});

// The contact sheet's file name inside the output folder.
constexpr const char* kContactSheetName = "contact-sheet.png";

}  // namespace host
