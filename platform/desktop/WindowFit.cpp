/*
 * Computes where the surface's picture lies in the window and maps window points back through that
 * WindowFit. The fit must come from the current window size and the same surface size that the
 * mapping calls are given.
 */
#include "WindowFit.h"

#include <algorithm>
#include <cmath>

namespace host {

WindowFit fitSurface(int windowWidth, int windowHeight, int surfaceWidth, int surfaceHeight) {
    if (windowWidth <= 0 || windowHeight <= 0 || surfaceWidth <= 0 || surfaceHeight <= 0) return {};
    // The tighter side decides: a 320 x 480 surface in a 1000 x 600 window gets min(3.125, 1.25) =
    // 1.25, a 400 x 600 picture at x 300.
    const double scale = std::min(double(windowWidth) / surfaceWidth, double(windowHeight) / surfaceHeight);
    // The side that fills the window fills it exactly, whatever the rounding.
    const int width = std::clamp(int(std::lround(surfaceWidth * scale)), 1, windowWidth);
    const int height = std::clamp(int(std::lround(surfaceHeight * scale)), 1, windowHeight);
    // An odd spare pixel goes to the right or bottom bar.
    return {float(scale), (windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

std::optional<SurfacePoint> windowToSurface(const WindowFit& fit, int surfaceWidth, int surfaceHeight, float x,
                                            float y) {
    const float dx = x - float(fit.x), dy = y - float(fit.y);
    // The far edges are outside: in that example x 300 maps to 0 and x 700 to none.
    if (fit.width <= 0 || fit.height <= 0 || dx < 0 || dy < 0 || dx >= float(fit.width) || dy >= float(fit.height))
        return std::nullopt;
    return SurfacePoint{dx * float(surfaceWidth) / float(fit.width), dy * float(surfaceHeight) / float(fit.height)};
}

SurfacePoint windowToSurfaceClamped(const WindowFit& fit, int surfaceWidth, int surfaceHeight, float x, float y) {
    if (fit.width <= 0 || fit.height <= 0) return {0, 0};
    // Stops at the last pixel, so the result stays below the surface's width: 399 gives 319.2.
    const float dx = std::clamp(x - float(fit.x), 0.0f, float(fit.width - 1));
    const float dy = std::clamp(y - float(fit.y), 0.0f, float(fit.height - 1));
    return {dx * float(surfaceWidth) / float(fit.width), dy * float(surfaceHeight) / float(fit.height)};
}

WindowSize fitWindowToDisplay(int surfaceWidth, int surfaceHeight, int usableWidth, int usableHeight) {
    const int w = std::max(1, surfaceWidth), h = std::max(1, surfaceHeight);
    if (usableWidth <= 0 || usableHeight <= 0) return {w, h};  // the display said nothing: as asked
    // The 1.0 prevents enlarging. 800 x 1600 in 1000 x 800 gives 0.5, so 400 x 800.
    const double scale = std::min({1.0, double(usableWidth) / w, double(usableHeight) / h});
    // Rounded down: a window one pixel too large would not fit.
    return {std::clamp(int(std::floor(w * scale)), 1, usableWidth),
            std::clamp(int(std::floor(h * scale)), 1, usableHeight)};
}

}  // namespace host
