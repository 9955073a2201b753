// The options of the whiskerbloom executable.
//
//   whiskerbloom [--headless] [--surface WxH] [--seed N] [--assets DIR]
//                [--writable DIR] [--out DIR] [--script FILE] [--monkey N]
//                [--renderer software|gl] [--frame-times FILE]
//   whiskerbloom --check-assets DIR [--out DIR]
//
// Each option takes its value as the next argument or after '='.
#pragma once

#include <string>
#include <vector>

#include "GameOptions.h"

namespace host {

// The surface, seed, folders and renderer are the shared GameOptions (a
// field of the same name here would hide its twin from the boot); writable "" is a
// fresh temporary folder (headless) or ~/.local/share/whiskerbloom (window).
struct CommandLine : GameOptions {
    bool headless = false;
    bool help = false;
    std::string out = "out";
    std::string script;    // "" = the built-in autoplay; "-" = standard input
    long monkey = 0;       // > 0: play this many random events instead (headless, Monkey.h)
    std::string frameTimes;  // "" = none; else every frame drawn and timed into this CSV (FrameTimes.h)
    bool rendererGiven = false;  // --renderer was given (the window's default is gl)
    std::string checkAssets;     // --check-assets DIR: check the art in DIR instead of playing (AssetCheck.h)
    bool outGiven = false;       // --out was given (with --check-assets: where the contact sheets go)
};

// False with a message naming the bad argument.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);
std::string usageText();

}  // namespace host
