/*
 * Resolves the asset folder and decides whether its absence ends the run: a folder the options
 * name must exist, while the build's own may be missing.
 */
#include "GameOptions.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "engine/base/Log.h"

namespace host {

std::string defaultAssetDir() { return WB_DEFAULT_ASSET_DIR; }

std::string assetDirOf(const GameOptions& options) {
    return options.assets.empty() ? defaultAssetDir() : options.assets;
}

bool checkAssetDir(const GameOptions& options, std::ostream& err) {
    const std::string assets = assetDirOf(options);
    std::error_code ec;
    // With an error code the query does not throw: a folder that cannot be examined counts as not
    // being one.
    if (std::filesystem::is_directory(assets, ec)) return true;
    if (!options.assets.empty()) {
        // Named on the command line: a typo, said once, before anything runs.
        const bool there = std::filesystem::exists(assets, ec);
        // A plain file given as the folder gets "is not a folder".
        err << "whiskerbloom: the asset folder '" << eng::printable(assets)
            << (there ? "' is not a folder\n" : "' does not exist\n");
        return false;
    }
    err << "warning: the generated art '" << eng::printable(assets)
        << "' does not exist (build the target assets): pictures and sounds will be missing\n";
    return true;
}

}  // namespace host
