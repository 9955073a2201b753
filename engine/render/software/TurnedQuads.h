// Turned pictures, drawn span by span: a textured group that is one triangle
// or a convex quad (a sprite or a skeleton's part turned or sheared, a
// particle), under one affine mapping from pixels to texels.
//
// Why our own spans: pixman draws such a group by rasterising a coverage
// mask over the whole bounding box, then fetching and blending every pixel
// of that box through its generic (not vectorised) affine bilinear fetcher.
// A limb turned by 45 degrees has a box twice its area, and each pixel of it
// costs some five times a scaled rectangle's. Here only the pixels the shape
// touches are visited, row by row, and each is sampled and blended once in
// an SSE2 loop (a portable loop gives the same bits where SSE2 is missing).
//
// Coverage (the smooth edges): each pixel row is cut into kSubRows
// horizontal lines at the centres of equal slices; on each line the convex
// shape is one interval, and a pixel's coverage is the length of that
// interval inside the pixel, averaged over the lines: exact across, sampled
// down, 0..255 rounded to nearest. Pixels every line crosses from side to
// side are the span's inside, coverage 255, and need no sum; only the
// pixels at the ends of a row are summed. The shape is one polygon, so a
// quad's two halves leave no seam. pixman samples a grid (15 x 17 points a
// pixel), so along edges the two differ by a fraction of a pixel's coverage
// (tests/engine/turned_quads_test.cpp holds the bound); inside they agree.
//
// Sampling and blending, as the pixman path rounds them, so the two agree
// within 1 per channel inside the shape: the sample position of a pixel's
// centre is in 16.16 fixed point, made from the mapping rounded to 16.16
// and counted from the corner of the box being drawn (`originX/Y`), with
// half a 1/128 texel added so that cutting it to 7 bits of bilinear weight
// rounds; along a span it steps by the rounded mapping, no division. The
// four texels (clamped to the picture's edge) are weighted by 7-bit weights
// and the sum cut to 8 bits. Then, each product rounded as mul255: times
// the colour (white: nothing; white with alpha: every channel by it; a
// colour: each channel by the premultiplied colour's; additive: the
// premultiplied colour with alpha 0, so the target keeps its alpha), times
// the coverage, then premultiplied "over" (s + d (1 - as)) or a saturating
// add. Pixels are premultiplied RGBA bytes, alpha the fourth.
//
// Work left out, none of it changing a bit: a pixel whose four texels are
// all zero changes nothing under "over" or "add" (a skeleton part's clear
// padding in its atlas; a row whose edges lie in it is drawn without
// cutting its lines or summing its edges' coverage); a pixel whose four
// texels are one gets that texel, unfiltered (a cartoon's flat colours); a
// result that is opaque under "over" is stored without reading the target.
// The SSE2 loop asks each question of four pixels at once.
#pragma once

#include <cstdint>

#include "base/Geometry.h"
#include "render/PixelMapping.h"
#include "render/Renderer.h"

namespace eng {

// Half of the 1/128 texel to which a bilinear sample's place is cut (pixman's
// filter, and so ours): added to the place, it rounds to the nearest 1/128,
// as close to GL's weights as 7 bits go. Scaled and turned pictures share it.
constexpr double kBilinearRounding = 0.5 / 128;

// One group to draw.
struct TurnedGroup {
    const double* corners;  // x, y of each triangle's three corners, in pixels (6 or 12 numbers)
    int triangles;          // 1 or 2 (two must share an edge and make a convex quad)
    double a, b, c, d, e, f;  // texel (u, v) = (a x + b y + c, d x + e y + f) at pixel (x, y)
    int originX, originY;     // the pixel the sample positions are counted from
    const uint32_t* texels;   // premultiplied RGBA bytes, rows of texWidth pixels
    int texWidth, texHeight;
    Color4B colour;
    BlendMode blend;
};

// Where it lands: premultiplied RGBA pixels, rows of `stride` pixels, and
// the pixels that may change (the target cut by the clip).
struct TurnedTarget {
    uint32_t* pixels;
    int stride;
    PixelRect bounds;
};

// Draws the group; false (nothing drawn) when it is no shape drawn here: not
// one triangle or a convex quad, or texels beyond the 16.16 range.
bool drawTurnedGroup(const TurnedGroup& group, const TurnedTarget& target);

// How turned groups are drawn: our spans (SSE2 where the machine has it,
// the default), our spans through the portable loop (the same bits), or not
// here at all, so that pixman draws them (the tests compare the three).
enum class TurnedWay { Spans, PortableSpans, Pixman };
void setTurnedWay(TurnedWay way);
// Groups drawn by our spans so far (tests: which way a draw went).
long turnedGroupsDrawn();

}  // namespace eng
