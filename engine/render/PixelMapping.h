// Where engine points land in a backend's pixels. Every backend maps the same
// way (and rounds clip edges the same way), so their pictures agree.
#pragma once

#include "base/Geometry.h"

namespace eng {

// Engine point to pixel, pixels counted from the target's top-left corner:
//   px = ox + x * sx,  py = oy - y * sy.
struct PixelMapping {
    float ox, oy, sx, sy;
};

// A surface of width x height pixels through the GL view's show-all fit. The
// fit is in frame pixels; a surface of another size than the frame (a window
// drawable at high DPI) scales it once more. With no view yet, one point is
// one pixel.
PixelMapping surfacePixelMapping(int width, int height);

// A render texture of that height: one point is one pixel, y up.
inline PixelMapping targetPixelMapping(int height) { return {0, float(height), 1, 1}; }

// Pixels of a target: x0 <= x < x1, y0 <= y < y1, from its top-left corner.
struct PixelRect {
    int x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const PixelRect&) const = default;
};
// The pixels in both (empty when they do not meet).
PixelRect intersect(const PixelRect& a, const PixelRect& b);

// An engine rectangle's pixels, each edge rounded to the nearest pixel edge.
PixelRect pixelRectOf(const PixelMapping& m, const Rect& engineRect);

}  // namespace eng
