// What every way of starting the game shares: the drawing surface, the random
// seed and the two folders. The command line, the headless host and the
// window fill this one struct and add only their own knobs beside it, so a
// new start-up option is written once.
#pragma once

#include <iosfwd>
#include <string>

#include "HeadlessSurface.h"

namespace host {

struct GameOptions {
    int surfaceWidth = 1024, surfaceHeight = 768;
    unsigned seed = 1;
    std::string assets;    // read-only art; "" = the generated placeholder art of the build
    std::string writable;  // where the game writes; "" = the host's own default (see each host)
    RendererKind renderer = RendererKind::Software;  // what draws a headless surface (--renderer)
};

// Where the generated placeholder art is (set by the build).
std::string defaultAssetDir();

// The asset folder the options name ("" gives the build's placeholder art).
std::string assetDirOf(const GameOptions& options);

// Warns on ERR when the asset folder is missing (the game still runs:
// pictures and sounds are then missing); true when it exists.
bool checkAssetDir(const GameOptions& options, std::ostream& err);

}  // namespace host
