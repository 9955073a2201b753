// The options of the whiskerbloom executable.
//
//   whiskerbloom [--headless] [--surface WxH] [--seed N] [--assets DIR]
//                [--writable DIR] [--out DIR] [--script FILE] [--monkey N]
//                [--renderer software|gl]
//
// Each option takes its value as the next argument or after '='.
#pragma once

#include <string>
#include <vector>

#include "HeadlessSurface.h"

namespace host {

struct CommandLine {
    bool headless = false;
    bool help = false;
    int surfaceWidth = 1024, surfaceHeight = 768;
    unsigned seed = 1;
    std::string assets;    // "" = the generated placeholder art
    std::string writable;  // "" = a fresh temporary folder (headless) or ~/.local/share/whiskerbloom (window)
    std::string out = "out";
    std::string script;    // "" = the built-in autoplay; "-" = standard input
    long monkey = 0;       // > 0: play this many random events instead (headless, Monkey.h)
    RendererKind renderer = RendererKind::Software;  // what draws the headless surface
};

// False with a message naming the bad argument.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);
std::string usageText();

}  // namespace host
