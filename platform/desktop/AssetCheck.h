// The asset checker: `whiskerbloom --check-assets DIR [--out SHEETS]` reads
// every file the game names from DIR the way the game reads it (the texture
// cache and its picture limits, the skeleton loader, the particle reader and
// its bounds, the MP3 frame reader that gives sound lengths) and says, one
// line each, what the game cannot use and what looks wrong, so an artist
// learns it before anyone plays.
//
// The names are the list of the game's assets the placeholder-art generator
// makes the build's art from (tools/assetgen/manifest.txt, compiled in and read
// with the generator's own reader), so the two cannot drift apart; the
// animations are the game's own table (kittyAnimationsPlayed()).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "Manifest.h"

namespace host {

struct AssetFinding {
    enum class Level {
        Error,    // the game cannot use the file: it shows or plays nothing, or clamps what it asks
        Warning,  // the game uses it, but it is likely not what the artist meant
        Note,     // worth knowing, nothing wrong: an animation the game copes without, an unused file
    } level = Level::Error;
    std::string file;  // as the game names it (relative to the folder)
    std::string why;
};

struct AssetReport {
    std::vector<AssetFinding> findings;  // in the order of the list, then the unused files
    size_t filesChecked = 0;
    size_t count(AssetFinding::Level level) const;
    bool usable() const { return count(AssetFinding::Level::Error) == 0; }
};

// The list of the game's assets compiled into the game.
const assetgen::Manifest& gameAssetList();

// The browser page's icons (web-icon-192.png, web-icon-512.png,
// web-favicon.png): the generator draws them beside the art, the page takes
// them from there, and the game never reads them, so the list above leaves
// them out and an artist's folder need not have them.
bool isPageIcon(const std::string& name);

// A side of a picture off by more than this factor from the size the game lays
// out for (the placeholder's) is warned of.
constexpr double kFarSizeFactor = 1.25;
// A picture longer on a side than many phones' GPUs hold (their
// GL_MAX_TEXTURE_SIZE; the renderer then refuses it there) is warned of.
constexpr int kPhoneSideLimit = 4096;

// Checks the folder DIR (which must exist). With a non-empty sheetDir, also
// writes contact sheets of every picture the game names there
// (asset-sheet-01.png, ...); a sheet that cannot be written is an error
// finding on its own name.
AssetReport checkAssets(const std::string& dir, const std::string& sheetDir = "");

// One line of a finding: "error: NAME: why" (a name that begins or ends with
// a blank is quoted).
std::string findingLine(const AssetFinding& finding);

// Runs the check and prints each finding and a summary on OUT: 0 when the game
// can use everything it needs, 1 when it cannot, 2 when DIR is no folder
// (said on ERR).
int runAssetCheck(const std::string& dir, const std::string& sheetDir, std::ostream& out, std::ostream& err);

}  // namespace host
