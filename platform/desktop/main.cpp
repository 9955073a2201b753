// whiskerbloom: the game in a window, or with --headless driven by a script in
// simulated time (see README.md for the options and the script language).
#include <iostream>
#include <string>
#include <vector>

#include "AssetCheck.h"
#include "CommandLine.h"
#include "engine/base/Log.h"
#include "HeadlessDriver.h"
#include "WindowRunner.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    host::CommandLine options;
    std::string error;
    if (!host::parseCommandLine(args, options, error)) {
        std::cerr << "whiskerbloom: " << error << "\n" << host::usageText();
        return 2;
    }
    if (options.help) {
        std::cout << host::usageText();
        return 0;
    }
    if (!options.checkAssets.empty())
        return host::runAssetCheck(options.checkAssets, options.outGiven ? options.out : "", std::cout, std::cerr);
    eng::events::setProblemsToStderr(true);  // missing art, no sound, settings not written
    // A script or a monkey run is a headless run: in a window it would be ignored.
    const bool headless = options.headless || !options.script.empty() || options.monkey > 0;
    return headless ? host::runHeadless(options, std::cout, std::cerr) : host::runWindow(options, std::cerr);
}
