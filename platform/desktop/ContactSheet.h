// The contact sheet: one PNG with a grid of labelled thumbnails of the
// screenshots a run took, so a whole play-through can be seen at a glance.
#pragma once

#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace host {

struct SheetCell {
    eng::Image picture;  // may be empty: the cell is then framed in red and says its mark
    std::string label;
    std::string mark = "missing";
};

// Thumbnails of at most cellWidth x cellHeight pixels (aspect kept), in rows
// of `columns`, each with its label under it (the font at labelScale times its
// size). See-through pixels show over a grey check. A picture that fits a cell
// already is drawn at its own size.
constexpr int kSheetCellWidth = 256, kSheetCellHeight = 192;
eng::Image composeContactSheet(const std::vector<SheetCell>& cells, int columns = 4, int cellWidth = kSheetCellWidth,
                               int cellHeight = kSheetCellHeight, int labelScale = 2);

// A box-filtered copy of img scaled to w x h.
eng::Image shrinkImage(const eng::Image& img, int w, int h);

// Reads each screenshot (label: its file name without the folder and ".png"),
// keeping only its thumbnail (one full-size picture in memory at a time),
// composes the sheet and saves it; false with a message when it cannot be written.
bool writeContactSheet(const std::vector<std::string>& screenshots, const std::string& path, std::string& error);

}  // namespace host
