/*
 * Lays pictures out in a labelled grid on one RGBA image and saves it as a PNG. writeContactSheet
 * loads each screenshot, shrinks it at once and keeps the small copy in a SheetCell;
 * composeContactSheet then sizes the sheet from the number of cells and draws them one by one
 * through fill, blit and drawText. Both get their sizes from fitSize and their pixels from
 * shrinkImage. A picture that could not be loaded still takes its place in the grid.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/render/BitmapFont.h"

namespace host {

namespace {

constexpr int kMargin = 8;
constexpr int kMarkFrame = 3;  // the red frame of a cell without its picture
// Colours are 0xRRGGBBAA, which fill takes apart from the top byte down: 0xff6060ff becomes 255,
// 96, 96, 255.
constexpr uint32_t kBackground = 0x202428ff;
constexpr uint32_t kCellBackground = 0x000000ff;
constexpr uint32_t kLabelColour = 0xf0f0f0ff;
constexpr uint32_t kMissingColour = 0xff6060ff;

constexpr uint32_t kCheckLight = 0x9a9a9aff, kCheckDark = 0x6a6a6aff;
constexpr int kCheckSide = 8;

// The rectangle is cut to the image, so one partly or wholly outside is fine. Pixels are
// overwritten, alpha included, not blended.
void fill(eng::Image& img, int x0, int y0, int w, int h, uint32_t rgba) {
    for (int y = std::max(0, y0); y < std::min(img.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x0 + w); ++x) {
            uint8_t* p = &img.rgba[size_t(y * img.width + x) * 4];
            p[0] = uint8_t(rgba >> 24);
            p[1] = uint8_t(rgba >> 16);
            p[2] = uint8_t(rgba >> 8);
            p[3] = uint8_t(rgba);
        }
}

// An opaque picture is copied; one with see-through pixels is laid over a
// grey check, so that what is see-through can be told from what is black.
void blit(eng::Image& dst, const eng::Image& src, int x0, int y0) {
    bool opaque = true;
    for (size_t i = 3; i < src.rgba.size() && opaque; i += 4) opaque = src.rgba[i] == 255;
    for (int y = 0; y < src.height; ++y) {
        const int dy = y0 + y;
        if (dy < 0 || dy >= dst.height) continue;
        for (int x = 0; x < src.width; ++x) {
            const int dx = x0 + x;
            if (dx < 0 || dx >= dst.width) continue;
            uint8_t* d = &dst.rgba[size_t(dy * dst.width + dx) * 4];
            const uint8_t* s = &src.rgba[size_t(y * src.width + x) * 4];
            if (opaque) {
                std::memcpy(d, s, 4);
                continue;
            }
            // Counted from the picture's own corner, so the check starts light there: (8, 0) gives
            // 1, dark; (8, 8) gives 2, light.
            const uint32_t check = ((x / kCheckSide + y / kCheckSide) % 2) ? kCheckDark : kCheckLight;
            for (int c = 0; c < 3; ++c) {
                const int under = int(check >> (24 - 8 * c)) & 0xFF;
                // Mix by alpha, with 127 added to round to nearest: white at alpha 128 over the
                // dark check (106) gives (32640 + 13462 + 127) / 255 = 181.
                d[c] = uint8_t((s[c] * s[3] + under * (255 - s[3]) + 127) / 255);
            }
            d[3] = 255;
        }
    }
}

// The label cut to fit the width, with ".." when shortened.
std::string fitLabel(std::string label, int width, int scale) {
    // When even ".." is wider than the width, the loop ends on an empty label and ".." is returned
    // all the same.
    if (eng::textWidth(label, scale) <= width) return label;
    while (!label.empty() && eng::textWidth(label + "..", scale) > width) label.pop_back();
    return label + "..";
}

// The picture's size inside a cell, with its own aspect.
void fitSize(const eng::Image& pic, int cellWidth, int cellHeight, int& w, int& h) {
    // The smaller ratio fits both sides, and it can enlarge: 100x50 in a 200x200 cell has ratios 2
    // and 4 and becomes 200x100. pic must not be empty, as its sides are divisors. The minimum of
    // 1 keeps a very thin picture from vanishing.
    const double s = std::min(double(cellWidth) / pic.width, double(cellHeight) / pic.height);
    w = std::max(1, int(pic.width * s));
    h = std::max(1, int(pic.height * s));
}

}  // namespace

eng::Image shrinkImage(const eng::Image& img, int w, int h) {
    eng::Image out;
    if (img.empty() || w <= 0 || h <= 0) return out;
    out.width = w;
    out.height = h;
    out.rgba.assign(size_t(w) * size_t(h) * 4, 0);
    for (int y = 0; y < h; ++y) {
        // Each output pixel is the mean of a block of source pixels. From 5 rows to 2, the blocks
        // are rows 0-1 and 2-4, so none is skipped or counted twice. Taking at least start + 1
        // leaves one row in the block even when the target is larger, so n below is never 0.
        const int sy0 = int(int64_t(y) * img.height / h);
        const int sy1 = std::max(sy0 + 1, int(int64_t(y + 1) * img.height / h));
        for (int x = 0; x < w; ++x) {
            const int sx0 = int(int64_t(x) * img.width / w);
            const int sx1 = std::max(sx0 + 1, int(int64_t(x + 1) * img.width / w));
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx)
                    for (int c = 0; c < 4; ++c) sum[c] += img.rgba[size_t(sy * img.width + sx) * 4 + c];
            const uint64_t n = uint64_t(sy1 - sy0) * uint64_t(sx1 - sx0);
            for (int c = 0; c < 4; ++c) out.rgba[size_t(y * w + x) * 4 + c] = uint8_t(sum[c] / n);
        }
    }
    return out;
}

eng::Image composeContactSheet(const std::vector<SheetCell>& cells, int columns, int cellWidth, int cellHeight,
                               int labelScale) {
    labelScale = std::max(1, labelScale);
    const int labelHeight = eng::kGlyphHeight * labelScale;
    // No more columns than cells, and at least one, so an empty list still gives a sheet with one
    // blank place.
    columns = std::max(1, std::min<int>(columns, int(std::max<size_t>(cells.size(), 1))));
    // Rounded up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = std::max<int>(1, int((cells.size() + size_t(columns) - 1) / size_t(columns)));
    const int stepX = cellWidth + kMargin;
    const int stepY = cellHeight + kMargin + labelHeight + kMargin;

    eng::Image sheet;
    // Each step carries its own trailing margin, so one more goes in front: 3 columns of 100 make
    // 8 + 3 * 108 = 332.
    sheet.width = kMargin + columns * stepX;
    sheet.height = kMargin + rows * stepY;
    sheet.rgba.assign(size_t(sheet.width) * size_t(sheet.height) * 4, 0);
    fill(sheet, 0, 0, sheet.width, sheet.height, kBackground);

    for (size_t i = 0; i < cells.size(); ++i) {
        const int x0 = kMargin + int(i % size_t(columns)) * stepX;
        const int y0 = kMargin + int(i / size_t(columns)) * stepY;
        fill(sheet, x0, y0, cellWidth, cellHeight, kCellBackground);
        const eng::Image& pic = cells[i].picture;
        if (pic.empty()) {
            fill(sheet, x0, y0, cellWidth, kMarkFrame, kMissingColour);
            fill(sheet, x0, y0 + cellHeight - kMarkFrame, cellWidth, kMarkFrame, kMissingColour);
            fill(sheet, x0, y0, kMarkFrame, cellHeight, kMissingColour);
            fill(sheet, x0 + cellWidth - kMarkFrame, y0, kMarkFrame, cellHeight, kMissingColour);
            eng::drawText(sheet, x0 + kMargin, y0 + kMargin, cells[i].mark, kMissingColour, 2);
        } else {
            // Fit inside the cell with the picture's own aspect, centred; a
            // thumbnail made for the cell already is drawn as it is.
            const bool thumbnail = pic.width <= cellWidth && pic.height <= cellHeight;
            int w = pic.width, h = pic.height;
            // fitSize would enlarge a small picture, so it runs only when a side is too long,
            // where the scale is below 1.
            if (!thumbnail) fitSize(pic, cellWidth, cellHeight, w, h);
            blit(sheet, thumbnail ? pic : shrinkImage(pic, w, h), x0 + (cellWidth - w) / 2, y0 + (cellHeight - h) / 2);
        }
        eng::drawText(sheet, x0, y0 + cellHeight + kMargin, fitLabel(cells[i].label, cellWidth, labelScale),
                      kLabelColour, labelScale);
    }
    return sheet;
}

bool writeContactSheet(const std::vector<std::string>& screenshots, const std::string& path, std::string& error) {
    std::vector<SheetCell> cells;
    for (const std::string& shot : screenshots) {
        SheetCell cell;
        std::filesystem::path p(shot);
        cell.label = p.extension() == ".png" ? p.stem().string() : p.filename().string();
        // Only the thumbnail is kept: a run at 2048 x 1536 takes a dozen
        // screenshots of 12 MB each.
        const eng::Image full = eng::loadPngFile(shot);
        // An unreadable screenshot keeps its empty picture and does not make the function fail;
        // only a sheet that cannot be saved does.
        if (!full.empty()) {
            int w = 0, h = 0;
            fitSize(full, kSheetCellWidth, kSheetCellHeight, w, h);
            cell.picture = shrinkImage(full, w, h);
        }
        cells.push_back(std::move(cell));
    }
    if (!eng::savePng(composeContactSheet(cells), path)) {
        error = "cannot write the contact sheet '" + eng::printable(path) + "'";
        return false;
    }
    return true;
}

}  // namespace host
