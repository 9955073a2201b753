// Where the game's surface sits in the window. The game always draws at its
// surface's size (--surface WxH); the window shows that picture scaled to
// fit, keeping its shape, centred, with black bars on the two other sides.
// Window points (mouse, fingers) are mapped back to surface pixels through
// the same fit, so a click lands where the picture shows it.
#pragma once

#include <optional>

namespace host {

struct WindowFit {
    float scale = 0;          // window pixels per surface pixel
    int x = 0, y = 0;         // the picture's top-left corner in the window
    int width = 0, height = 0;  // the picture's size in the window (0: nothing shown)
};

struct SurfacePoint {
    float x, y;  // surface pixels, origin top left
};

// The largest picture of the surface's shape that the window holds, centred.
WindowFit fitSurface(int windowWidth, int windowHeight, int surfaceWidth, int surfaceHeight);

// A window point as a surface pixel; none when it lies in a bar (or the
// window shows nothing).
std::optional<SurfacePoint> windowToSurface(const WindowFit& fit, int surfaceWidth, int surfaceHeight, float x,
                                            float y);
// The same, a point in a bar taken to the nearest edge of the picture: where
// a finger that slid off the picture is let go.
SurfacePoint windowToSurfaceClamped(const WindowFit& fit, int surfaceWidth, int surfaceHeight, float x, float y);

struct WindowSize {
    int width, height;
};

// The window's first size: the surface's size, or scaled down keeping its
// shape until it fits the usable area given (the display's, less the window
// manager's frame). Never larger than the surface, never below 1 x 1.
WindowSize fitWindowToDisplay(int surfaceWidth, int surfaceHeight, int usableWidth, int usableHeight);

}  // namespace host
