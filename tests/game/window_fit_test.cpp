// The window shows the surface scaled to fit, bars on the other two sides,
// and maps window points back to surface pixels through the same fit.
#include <gtest/gtest.h>

#include "WindowFit.h"

TEST(WindowFit, TheSurfaceFillsOneSideCentredAndPointsMapBack) {
    const struct {
        int windowW, windowH, surfaceW, surfaceH;
        float scale;
        int x, y, w, h;
        float wx, wy;          // a window point ...
        bool inside;           // ... on the picture or in a bar
        float sx, sy;          // ... and the surface pixel it is
    } cases[] = {
        {1024, 768, 1024, 768, 1.0f, 0, 0, 1024, 768, 10, 20, true, 10, 20},              // as large as the surface
        {1280, 960, 2048, 1536, 0.625f, 0, 0, 1280, 960, 640, 480, true, 1024, 768},      // scaled down, same shape
        {1000, 400, 2048, 1536, 400.0f / 1536, 233, 0, 533, 400, 233, 0, true, 0, 0},   // bars left and right
        {1000, 400, 2048, 1536, 400.0f / 1536, 233, 0, 533, 400, 232, 200, false, 0, 0},  // in the left bar
        {1000, 400, 2048, 1536, 400.0f / 1536, 233, 0, 533, 400, 766, 200, false, 0, 0},  // in the right bar
        {800, 1000, 1024, 768, 800.0f / 1024, 0, 200, 800, 600, 400, 199, false, 0, 0},   // bars above and below
        {800, 1000, 1024, 768, 800.0f / 1024, 0, 200, 800, 600, 400, 500, true, 512, 384},
        {2048, 1536, 1024, 768, 2.0f, 0, 0, 2048, 1536, 2047, 1535, true, 1023.5f, 767.5f},  // scaled up
        {0, 0, 1024, 768, 0.0f, 0, 0, 0, 0, 0, 0, false, 0, 0},                          // a window of nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowW << "x" << c.windowH << " showing " << c.surfaceW << "x"
                                        << c.surfaceH << ", point " << c.wx << "," << c.wy);
        const host::WindowFit fit = host::fitSurface(c.windowW, c.windowH, c.surfaceW, c.surfaceH);
        EXPECT_FLOAT_EQ(fit.scale, c.scale);
        EXPECT_EQ(fit.x, c.x);
        EXPECT_EQ(fit.y, c.y);
        EXPECT_EQ(fit.width, c.w);
        EXPECT_EQ(fit.height, c.h);
        const auto p = host::windowToSurface(fit, c.surfaceW, c.surfaceH, c.wx, c.wy);
        ASSERT_EQ(p.has_value(), c.inside);
        if (p) {
            EXPECT_NEAR(p->x, c.sx, 0.01f);
            EXPECT_NEAR(p->y, c.sy, 0.01f);
        }
    }
}

TEST(WindowFit, AFingerThatSlidesIntoABarIsHeldAtThePicturesEdge) {
    const host::WindowFit fit = host::fitSurface(1000, 400, 2048, 1536);  // the picture spans x 233..765
    const struct {
        float wx, wy, sx, sy;
    } cases[] = {
        {0, 200, 0, 768},                                      // far left: the left edge
        {999, 200, 532.0f * 2048 / 533, 768},                  // far right: the last column
        {499, -50, (499.0f - 233) * 2048 / 533, 0},             // above the window: the top row
    };
    for (const auto& c : cases) {
        const host::SurfacePoint p = host::windowToSurfaceClamped(fit, 2048, 1536, c.wx, c.wy);
        EXPECT_NEAR(p.x, c.sx, 0.01f) << c.wx << "," << c.wy;
        EXPECT_NEAR(p.y, c.sy, 0.01f) << c.wx << "," << c.wy;
    }
}

TEST(WindowFit, TheFirstWindowFitsTheUsableAreaKeepingTheShape) {
    const struct {
        int surfaceW, surfaceH, usableW, usableH, w, h;
    } cases[] = {
        {1024, 768, 1280, 1024, 1024, 768},    // fits: the surface's own size
        {2048, 1536, 1280, 1024, 1280, 960},   // too wide: scaled to the width
        {2048, 1536, 1920, 1050, 1400, 1050},  // too tall (a panel below): scaled to the height
        {1136, 640, 1024, 720, 1024, 576},
        {1024, 768, 0, 0, 1024, 768},          // the display said nothing: as asked
    };
    for (const auto& c : cases) {
        const host::WindowSize s = host::fitWindowToDisplay(c.surfaceW, c.surfaceH, c.usableW, c.usableH);
        EXPECT_EQ(s.width, c.w) << c.surfaceW << "x" << c.surfaceH << " on " << c.usableW << "x" << c.usableH;
        EXPECT_EQ(s.height, c.h) << c.surfaceW << "x" << c.surfaceH << " on " << c.usableW << "x" << c.usableH;
    }
}
