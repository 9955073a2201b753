// A tiny built-in 5x7 pixel font for labels drawn straight into an Image:
// debug overlays, contact sheets and placeholder art. Printable ASCII only;
// any other character (one per UTF-8 code point) shows as '?'. A '\n' starts
// a new line 8 font pixels lower. Each glyph cell is 6 x 8 font pixels (one
// pixel of spacing), and every font pixel is a scale x scale block.
// The placeholder art is labelled with it: changing a glyph means bumping
// kPictureVersion in tools/assetgen/Pictures.h.
#pragma once

#include <cstdint>
#include <string>

#include "render/Image.h"

namespace eng {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = 6;     // glyph width + one pixel of spacing
constexpr int kLineAdvance = 8;      // glyph height + one pixel of spacing

// Draws text with its top-left corner at (x, y), blending rgba (0xRRGGBBAA)
// over the picture; whatever falls outside the picture is clipped. A scale
// below 1 counts as 1.
void drawText(Image& img, int x, int y, const std::string& text, uint32_t rgba, int scale);

// Width in pixels of the widest line, without the trailing spacing column;
// 0 for empty text.
int textWidth(const std::string& text, int scale);

// Height in pixels of the text: lines * 8 * scale minus the last spacing row.
int textHeight(const std::string& text, int scale);

}  // namespace eng
