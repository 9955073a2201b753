// What every way of starting the game shares: the drawing surface, the random
// seed, the two folders and the headless surface's renderer. The command line, the headless host and the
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

// False, with one line on ERR naming the folder, when --assets names a
// folder that does not exist: the run stops with status 2 before it starts.
// When the build's generated art is missing it warns and answers true (the
// game runs on without pictures and sounds).
bool checkAssetDir(const GameOptions& options, std::ostream& err);

}  // namespace host
