/*
 * Builds the point-to-pixel mapping from the view's viewport and scale, then turns engine
 * rectangles into whole-pixel ones that can be clipped against each other.
 */
#include "render/PixelMapping.h"

#include <algorithm>
#include <cmath>

#include "scene/GLView.h"

namespace eng {

PixelMapping surfacePixelMapping(int width, int height) {
    GLView* view = GLView::sharedOpenGLView();
    Size frame = view->getFrameSize();
    Rect port = view->getViewPortRect();
    if (frame.width <= 0 || frame.height <= 0 || port.size.width <= 0 || port.size.height <= 0)
        return targetPixelMapping(height);
    // Surface pixels per frame pixel: a 1600-wide surface on an 800-wide frame gives kx = 2.
    float kx = float(width) / frame.width, ky = float(height) / frame.height;
    float s = view->getScaleX();
    return {kx * port.origin.x, ky * (port.origin.y + port.size.height), kx * s, ky * s};
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Edges are rounded, not sizes, so rectangles sharing an edge meet without gap or overlap: with ox
// 0 and sx 1, an edge at 10.4 becomes 10 for both.
PixelRect pixelRectOf(const PixelMapping& m, const Rect& r) {
    int x0 = int(std::lround(m.ox + r.getMinX() * m.sx));
    int x1 = int(std::lround(m.ox + r.getMaxX() * m.sx));
    int y0 = int(std::lround(m.oy - r.getMaxY() * m.sy));  // the rectangle's top edge
    int y1 = int(std::lround(m.oy - r.getMinY() * m.sy));
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

}  // namespace eng
