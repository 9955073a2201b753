#include "GameOptions.h"

#include <filesystem>
#include <ostream>
#include <system_error>

namespace host {

std::string defaultAssetDir() { return WB_DEFAULT_ASSET_DIR; }

std::string assetDirOf(const GameOptions& options) {
    return options.assets.empty() ? defaultAssetDir() : options.assets;
}

bool checkAssetDir(const GameOptions& options, std::ostream& err) {
    const std::string assets = assetDirOf(options);
    std::error_code ec;
    if (std::filesystem::is_directory(assets, ec)) return true;
    err << "warning: the asset folder '" << assets << "' does not exist: pictures and sounds will be missing\n";
    return false;
}

}  // namespace host
