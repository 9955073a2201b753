// Pictures scaled on an axis-aligned rectangle with the bilinear filter,
// drawn row by row: a background at 2 x, the curtain, a window.
//
// Why our own rows: pixman's bilinear fast path fetches and weighs the four
// texels of every pixel afresh; at 2048 x 1536 a full-screen picture at 2 x
// cost 9-19 ms the first time it was drawn (before its scaled copy is kept),
// the slowest frames of the game. Here each pixel row first blends its two
// picture rows once for every texel it reaches (the vertical step, shared by
// all the pixels between two texels), then weighs neighbours across, in
// SSE2 (a portable loop gives the same bits where SSE2 is missing).
//
// The bits are pixman's, by construction: the sample place of a pixel's
// centre is the 16.16 transform applied as pixman applies it (rounded to
// 16.16, less half a texel), stepping by the transform's scale; its 7-bit
// weights are the place's bits below the texel; texels beyond the edge
// repeat the edge (PAD); the four texels' weighted sum is cut to 8 bits;
// "over" is s + d (255 - as) / 255 rounded as mul255, with saturation.
#pragma once

#include <cstdint>

#include "render/PixelMapping.h"

namespace eng {

struct ScaledRect {
    const uint32_t* texels;  // premultiplied RGBA bytes, rows of texWidth pixels
    int texWidth, texHeight;
    // The 16.16 transform from pixels (counted from the box's corner) to
    // texels: u = scaleX x + offsetX, v = scaleY y + offsetY (pixman's
    // matrix[0][0], [0][2], [1][1], [1][2]); no turn (a scale below 0 mirrors).
    int32_t scaleX, offsetX, scaleY, offsetY;
    int boxX, boxY;  // the box's corner, in target pixels
};

// Draws the picture over the pixels of `rect` (target pixels, inside the
// box): composited "over" when over, else stored (a copy's samples).
// pixels: premultiplied RGBA, rows of stride pixels.
void drawScaledRect(const ScaledRect& picture, uint32_t* pixels, int stride, const PixelRect& rect, bool over);

}  // namespace eng
