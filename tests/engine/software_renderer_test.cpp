// The software renderer on small synthetic scenes, pixel by pixel: blending
// against the formula every backend follows (render/README.md), quads where
// their vertices say, rotated triangles, clips and render targets.

#include <cmath>
#include <cstring>
#include <functional>

#include "picture_fixture.h"

using namespace eng;
using picturetest::hex;
using picturetest::makeImage;
using picturetest::near;
using picturetest::rgba;

namespace {

struct RGBA {
    double r, g, b, a;  // 0..255
};

RGBA channels(uint32_t c) { return {double(c >> 24), double((c >> 16) & 0xff), double((c >> 8) & 0xff), double(c & 0xff)}; }

uint32_t pack(RGBA c) {
    auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 255.0))); };
    return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}

// What glBlendFuncSeparate gives for a texel (straight alpha) times a vertex
// colour over a target pixel: (SRC_ALPHA, ONE_MINUS_SRC_ALPHA, ONE,
// ONE_MINUS_SRC_ALPHA) for alpha, (SRC_ALPHA, ONE, ZERO, ONE) for additive.
uint32_t blendFormula(uint32_t texel, Color4B colour, uint32_t target, BlendMode mode) {
    RGBA t = channels(texel), d = channels(target);
    RGBA s{t.r * colour.r / 255, t.g * colour.g / 255, t.b * colour.b / 255, t.a * colour.a / 255};
    double k = s.a / 255;
    if (mode == BlendMode::Additive) return pack({s.r * k + d.r, s.g * k + d.g, s.b * k + d.b, d.a});
    return pack({s.r * k + d.r * (1 - k), s.g * k + d.g * (1 - k), s.b * k + d.b * (1 - k), s.a + d.a * (1 - k)});
}

bool within(uint32_t got, uint32_t want, int tol) { return near(got, want, tol); }

}  // namespace

class SoftwareBackendTest : public picturetest::PictureTest {
protected:
    int surfaceH = 0;
    SoftwareRenderer& surface(int w, int h) {
        surfaceH = h;
        return useSurface(w, h);
    }
    // A quad given in pixels (x right, y down), as engine corners (y up).
    void quadPx(Renderer& r, Texture2D* tex, double x0, double y0, double x1, double y1, Color4B c,
                BlendMode mode = BlendMode::Alpha, float u0 = 0, float u1 = 1) {
        const float h = float(surfaceH);
        const Vec2 corners[4] = {{float(x0), h - float(y1)}, {float(x1), h - float(y1)},
                                 {float(x0), h - float(y0)}, {float(x1), h - float(y0)}};
        drawQuad(r, tex, corners, u0, 0, u1, 1, c, mode);
    }
    // A square of side `side` centred on (cx, cy) pixels, turned by `degrees`.
    void turnedSquarePx(Renderer& r, Texture2D* tex, double cx, double cy, double side, double degrees, Color4B c,
                        BlendMode mode = BlendMode::Alpha) {
        const double rad = degrees * M_PI / 180, half = side / 2;
        const double offs[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};  // BL, BR, TL, TR (engine, y up)
        Vec2 corners[4];
        for (int i = 0; i < 4; ++i) {
            double x = offs[i][0] * half, y = offs[i][1] * half;
            corners[i] = {float(cx + x * std::cos(rad) - y * std::sin(rad)),
                          float(surfaceH - cy + x * std::sin(rad) + y * std::cos(rad))};
        }
        drawQuad(r, tex, corners, 0, 0, 1, 1, c, mode);
    }
    static Texture2D* plain(uint32_t colour, int w = 4, int h = 4) {
        return Texture2D::createWithImage(makeImage(w, h, [=](int, int) { return colour; }), "plain");
    }
};

TEST_F(SoftwareBackendTest, BlendingFollowsTheFormulaWithinOne) {
    struct Case {
        uint32_t target, texel;
        Color4B colour;
        BlendMode mode;
    } cases[] = {
        {rgba(100, 0, 0), rgba(0, 0, 255), Color4B{255, 255, 255, 128}, BlendMode::Alpha},
        {rgba(100, 0, 0), rgba(0, 0, 255), Color4B{255, 255, 255, 128}, BlendMode::Additive},
        {rgba(30, 60, 90), rgba(200, 150, 100, 77), Color4B{255, 255, 255, 255}, BlendMode::Alpha},
        {rgba(30, 60, 90), rgba(200, 150, 100, 77), Color4B{255, 255, 255, 200}, BlendMode::Alpha},
        {rgba(30, 60, 90), rgba(200, 150, 100, 77), Color4B{90, 180, 250, 200}, BlendMode::Alpha},
        {rgba(30, 60, 90), rgba(200, 150, 100, 77), Color4B{90, 180, 250, 200}, BlendMode::Additive},
        {rgba(250, 240, 230), rgba(255, 255, 255, 255), Color4B{40, 80, 120, 255}, BlendMode::Alpha},
        {rgba(250, 240, 230), rgba(255, 255, 255, 255), Color4B{40, 80, 120, 255}, BlendMode::Additive},
        {rgba(12, 34, 56), rgba(255, 0, 128, 3), Color4B{255, 255, 255, 255}, BlendMode::Alpha},
        {rgba(12, 34, 56), rgba(9, 250, 17, 254), Color4B{128, 128, 128, 128}, BlendMode::Alpha},
    };
    // Each case drawn as a sprite (an axis-aligned quad, whole and scaled),
    // as a turned quad (the triangle path) and untextured (white texel only).
    SoftwareRenderer& r = surface(120, 40);
    for (const Case& c : cases) {
        for (int shape = 0; shape < 3; ++shape) {
            SCOPED_TRACE(hex(c.target) + " " + hex(c.texel) + " shape " + std::to_string(shape) +
                         (c.mode == BlendMode::Additive ? " additive" : " alpha"));
            r.beginFrame();
            quadPx(r, nullptr, 0, 0, 120, 40, Color4B{uint8_t(c.target >> 24), uint8_t(c.target >> 16),
                                                      uint8_t(c.target >> 8), 255});
            Texture2D* tex = plain(c.texel);
            if (shape == 0) quadPx(r, tex, 10, 10, 14, 14, c.colour, c.mode);       // 1:1
            if (shape == 1) quadPx(r, tex, 10.3, 5.6, 33.1, 30.2, c.colour, c.mode);  // scaled
            if (shape == 2) turnedSquarePx(r, tex, 12, 12, 16, 30, c.colour, c.mode);
            const uint32_t want = blendFormula(c.texel, c.colour, c.target, c.mode);
            Image img = screen();
            EXPECT_TRUE(within(img.pixel(12, 12), want, 1)) << hex(img.pixel(12, 12)) << " want " << hex(want);
            EXPECT_EQ(hex(img.pixel(100, 30)), hex(c.target));  // untouched beside it
        }
        if (c.texel == rgba(255, 255, 255, 255)) {
            r.beginFrame();
            quadPx(r, nullptr, 0, 0, 120, 40, Color4B{uint8_t(c.target >> 24), uint8_t(c.target >> 16),
                                                      uint8_t(c.target >> 8), 255});
            quadPx(r, nullptr, 10, 10, 14, 14, c.colour, c.mode);
            const uint32_t want = blendFormula(c.texel, c.colour, c.target, c.mode);
            EXPECT_TRUE(within(screen().pixel(12, 12), want, 1)) << "untextured " << hex(screen().pixel(12, 12));
        }
    }
}

TEST_F(SoftwareBackendTest, RenderTargetsHoldWhatTheBlendGivesOnClear) {
    // On a transparent target the formula leaves colour times alpha, which
    // is what a render texture keeps (premultiplied, as every picture).
    SoftwareRenderer& r = surface(64, 64);
    RenderTexture* rt = RenderTexture::create(16, 8);
    ASSERT_NE(rt, nullptr);
    struct Case {
        uint32_t texel;
        Color4B colour;
        BlendMode mode;
    } cases[] = {
        {rgba(200, 100, 50, 128), Color4B{255, 255, 255, 255}, BlendMode::Alpha},
        {rgba(200, 100, 50, 255), Color4B{255, 128, 255, 100}, BlendMode::Alpha},
        {rgba(200, 100, 50, 255), Color4B{255, 255, 255, 100}, BlendMode::Additive},
    };
    for (const Case& c : cases) {
        r.setTarget(rt);
        r.clear(Color4F{0, 0, 0, 0});
        // One point one pixel, y up: the top-left 4 x 4 pixels.
        const Vec2 corners[4] = {{0, 4}, {4, 4}, {0, 8}, {4, 8}};
        drawQuad(r, plain(c.texel), corners, 0, 0, 1, 1, c.colour, c.mode);
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        ASSERT_TRUE(r.readPixels(w, h, px));
        r.setTarget(nullptr);
        ASSERT_EQ(w, 16);
        ASSERT_EQ(h, 8);
        auto at = [&](int x, int y) {
            const uint8_t* p = &px[(size_t(y) * 16 + x) * 4];
            return rgba(p[0], p[1], p[2], p[3]);
        };
        const uint32_t want = blendFormula(c.texel, c.colour, 0, c.mode);
        EXPECT_TRUE(within(at(1, 1), want, 1)) << hex(at(1, 1)) << " want " << hex(want);  // top row first
        EXPECT_EQ(hex(at(1, 6)), hex(0));    // below it: nothing drawn, transparent
        EXPECT_EQ(hex(at(10, 1)), hex(0));   // beside it
    }
}

TEST_F(SoftwareBackendTest, QuadsCoverThePixelsWhoseCentresTheyHold) {
    // A two-texel picture, red then blue, stretched over edges between
    // pixels; mirrored, blue comes first. No edge is moved to a whole pixel.
    // A centre on an edge is in on the left and the bottom, as GL (which
    // counts rows from the bottom) fills it.
    Texture2D* redBlue = Texture2D::createWithImage(
        makeImage(2, 1, [](int x, int) { return x == 0 ? rgba(255, 0, 0) : rgba(0, 0, 255); }), "red-blue");
    struct Case {
        double x0, x1, y0, y1;
        bool mirrored;
    } cases[] = {
        {10.4, 50.6, 3.5, 9.49, false}, {10.6, 50.4, 3.51, 9.5, false}, {7.25, 33.75, 1.2, 8.8, true},
        {20, 21, 4, 5, false},  // a single pixel
        {0.5, 63.5, 0.49, 11.51, true},
    };
    SoftwareRenderer& r = surface(64, 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x0) + ".." + std::to_string(c.x1) + (c.mirrored ? " mirrored" : ""));
        r.beginFrame();
        quadPx(r, redBlue, c.x0, c.y0, c.x1, c.y1, Color4B{255, 255, 255, 255}, BlendMode::Alpha,
               c.mirrored ? 1.f : 0.f, c.mirrored ? 0.f : 1.f);
        Image img = screen();
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 64; ++x) {
                const double cx = x + 0.5, cy = y + 0.5;
                const bool inside = cx >= c.x0 && cx < c.x1 && cy > c.y0 && cy <= c.y1;
                const uint32_t got = img.pixel(x, y);
                if (!inside) {
                    ASSERT_EQ(hex(got), hex(rgba(0, 0, 0))) << x << "," << y;
                    continue;
                }
                double u = (cx - c.x0) / (c.x1 - c.x0);
                if (c.mirrored) u = 1 - u;
                if (u < 0.25) { ASSERT_EQ(hex(got), hex(rgba(255, 0, 0))) << x << "," << y; }
                if (u > 0.75) { ASSERT_EQ(hex(got), hex(rgba(0, 0, 255))) << x << "," << y; }
                if (u >= 0.25 && u <= 0.75) {  // between the texel centres: a mix of the two
                    const double t = (u - 0.25) * 2;
                    ASSERT_TRUE(within(got, rgba(uint8_t(255 * (1 - t) + 0.5), 0, uint8_t(255 * t + 0.5)), 3))
                        << x << "," << y << ": " << hex(got);
                }
            }
    }
}

TEST_F(SoftwareBackendTest, TurnedTrianglesCoverTheirAreaAndStayInsideTheClip) {
    SoftwareRenderer& r = surface(64, 64);
    Texture2D* white = plain(rgba(255, 255, 255));
    for (double degrees : {17.0, 45.0, 90.0, 123.0}) {
        SCOPED_TRACE(degrees);
        r.beginFrame();
        turnedSquarePx(r, white, 32, 32, 30, degrees, Color4B{255, 255, 255, 255});
        Image img = screen();
        double covered = 0;
        const double rad = degrees * M_PI / 180;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint32_t got = img.pixel(x, y);
                covered += double(got >> 24) / 255;  // the red channel: white over black
                // The pixel centre in the square's own frame (turned back).
                const double dx = x + 0.5 - 32, dy = 32 - (y + 0.5);
                const double lx = dx * std::cos(rad) + dy * std::sin(rad);
                const double ly = -dx * std::sin(rad) + dy * std::cos(rad);
                const double inset = 15 - std::max(std::abs(lx), std::abs(ly));  // > 0 inside
                if (inset > 1) { ASSERT_EQ(hex(got), hex(rgba(255, 255, 255))) << x << "," << y; }
                if (inset < -1) { ASSERT_EQ(hex(got), hex(rgba(0, 0, 0))) << x << "," << y; }
            }
        EXPECT_NEAR(covered, 30.0 * 30.0, 9.0);  // the edges shared by coverage: the area within 1 %
    }

    // Clipped: nothing beyond the clip, the clip's inside drawn.
    r.beginFrame();
    r.pushClip(Rect(20, 20, 10, 30));  // engine y up: pixels x 20..30, y 14..44
    turnedSquarePx(r, white, 32, 32, 40, 30, Color4B{255, 255, 255, 255});
    r.popClip();
    Image img = screen();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inClip = x >= 20 && x < 30 && y >= 14 && y < 44;
            if (!inClip) { ASSERT_EQ(hex(img.pixel(x, y)), hex(rgba(0, 0, 0))) << x << "," << y; }
        }
    EXPECT_EQ(hex(img.pixel(25, 30)), hex(rgba(255, 255, 255)));
}

TEST_F(SoftwareBackendTest, DrawsOutsideTheTargetOrAnEmptyClipTouchNothing) {
    SoftwareRenderer& r = surface(32, 32);
    Texture2D* white = plain(rgba(255, 255, 255));
    r.beginFrame();
    quadPx(r, white, -100, -100, -50, -50, Color4B{255, 255, 255, 255});
    turnedSquarePx(r, white, 200, 200, 40, 30, Color4B{255, 255, 255, 255});
    r.pushClip(Rect(5, 5, 0, 10));
    quadPx(r, white, 0, 0, 32, 32, Color4B{255, 255, 255, 255});
    r.popClip();
    quadPx(r, white, 30, 30, 40, 40, Color4B{255, 255, 255, 255});  // half out: its inside is drawn
    Image img = screen();
    int lit = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) lit += img.pixel(x, y) != rgba(0, 0, 0);
    EXPECT_EQ(lit, 4);
    EXPECT_EQ(hex(img.pixel(31, 31)), hex(rgba(255, 255, 255)));
    EXPECT_EQ(r.trianglesThisFrame(), 8);  // submitted, whether they land or not
}

TEST_F(SoftwareBackendTest, PicturesKeptScaledDrawTheSameBitsAsScaledDraws) {
    // One renderer keeps scaled copies, the other draws every frame scaled;
    // each frame of each case must come out the same, and the first must
    // really have kept a copy (or, over its budget, none).
    struct Case {
        const char* what;
        double x0, y0, x1, y1;  // the quad, pixels
        Color4B colour;
        BlendMode mode;
        bool clipped, moving, changed, translucent;
        size_t budget;  // pixels
        bool keeps;
    };
    const Color4B white{255, 255, 255, 255};
    const Case cases[] = {
        {"2x, opaque", 10, 20, 210, 180, white, BlendMode::Alpha, false, false, false, false, 1 << 20, true},
        {"1.5x, translucent picture, faded", 3.3, 7.6, 153.3, 127.6, {255, 255, 255, 140}, BlendMode::Alpha, false,
         false, false, true, 1 << 20, true},
        {"0.85 across, coloured", 0, 0, 136, 200, {200, 120, 60, 230}, BlendMode::Alpha, false, false, false, true,
         1 << 20, true},
        {"2x, additive", 20, 10, 220, 170, {255, 200, 100, 180}, BlendMode::Additive, false, false, false, true,
         1 << 20, true},
        {"2x, inside a clip", 10, 20, 210, 180, white, BlendMode::Alpha, true, false, false, true, 1 << 20, true},
        {"2x, its picture changes", 10, 20, 210, 180, white, BlendMode::Alpha, false, false, true, true, 1 << 20, true},
        {"2x, moving: at whole pixels, from a copy of the whole picture (with no budget, filtered there)", 10, 20,
         210, 180, white, BlendMode::Alpha, false, true, false, false, 1 << 20, true},
        {"2x, moving, see-through", 10.4, 20.2, 210.4, 180.2, white, BlendMode::Alpha, false, true, false, true,
         1 << 20, true},
        {"2x, over the budget", 10, 20, 210, 180, white, BlendMode::Alpha, false, false, false, false, 1000, false},
    };
    SoftwareRenderer& kept = surface(256, 256);
    std::unique_ptr<SoftwareRenderer> reference = createSoftwareRenderer(256, 256);
    ASSERT_NE(reference, nullptr);
    SoftwareRenderer& scaled = *reference;
    scaled.setScaledCopyBudget(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kept.setScaledCopyBudget(c.budget);
        const size_t draws = kept.copyDraws();
        Texture2D* picture = Texture2D::createWithImage(
            makeImage(100, 80, [&](int x, int y) {
                return rgba(uint8_t(x * 37 + y * 11), uint8_t(x * 5 ^ y * 23), uint8_t(x * y),
                            c.translucent ? uint8_t(x * 2 + y) : 255);
            }),
            "picture");
        for (int frame = 0; frame < 5; ++frame) {
            if (c.changed && frame == 2) {
                // The pixels change (as a render texture's do): the copy must not outlive them.
                Image changed = makeImage(100, 80, [](int x, int y) { return rgba(uint8_t(y), 90, uint8_t(x), 200); });
                const_cast<Image&>(picture->image()) = changed;
                ++picture->version;
            }
            const double dx = c.moving ? frame * 1.25 : 0;
            for (SoftwareRenderer* r : {&kept, &scaled}) {
                r->beginFrame();
                quadPx(*r, nullptr, 0, 0, 256, 256, Color4B{40, 80, 120, 255});  // something under it
                if (c.clipped) r->pushClip(Rect(20, 60, 180, 150));
                quadPx(*r, picture, c.x0 + dx, c.y0, c.x1 + dx, c.y1, c.colour, c.mode);
                if (c.clipped) r->popClip();
                r->endFrame();
            }
            ASSERT_EQ(std::memcmp(kept.pixels(), scaled.pixels(), size_t(kept.stride()) * 256), 0) << "frame " << frame;
            kept.prepareSlices(1000);  // the copies asked for, whole before the next frame
            EXPECT_FALSE(kept.hasSpareWork());
        }
        EXPECT_EQ(kept.scaledCopyBytes() > 0, c.keeps);
        EXPECT_EQ(kept.copyDraws() > draws, c.keeps);
        EXPECT_LE(kept.scaledCopyBytes(), c.budget * 4);
        EXPECT_EQ(scaled.scaledCopyBytes(), 0u);
    }
}

TEST_F(SoftwareBackendTest, ScaledCopiesAreMadeInSlicesAndDrawnOnlyWhenWhole) {
    // A copy is asked for at a picture's second draw in one place and made
    // between frames, a slice of rows at a time; until its last row is made
    // the picture is drawn as without copies, and then from the copy: every
    // frame is the one a renderer keeping no copies draws, however many
    // slices each gap between frames has (one by one, a few, all at once).
    struct Case {
        const char* what;
        double x0, y0, x1, y1, step;  // the quad, pixels; moved by step a frame
        bool opaque;
        size_t slicesBetween;
    } cases[] = {
        {"2x, opaque, a slice between frames", 0, 0, 512, 384, 0, true, 1},
        {"0.85 across, see-through, three slices between frames", 3.3, 7.6, 490.3, 380.1, 0, false, 3},
        {"2x, see-through, all at once", 0, 0, 512, 384, 0, false, 1000},
        {"2x, sliding, a slice between frames", 10.4, 20.2, 522.4, 404.2, -13.3, false, 1},
        {"2x, sliding, all at once", 10.4, 20.2, 522.4, 404.2, -13.3, true, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoftwareRenderer& kept = surface(512, 384);
        std::unique_ptr<SoftwareRenderer> reference = createSoftwareRenderer(512, 384);
        ASSERT_NE(reference, nullptr);
        reference->setScaledCopyBudget(0);
        Texture2D* picture = Texture2D::createWithImage(makeImage(256, 192, [&](int x, int y) {
            return rgba(uint8_t(x * 37 + y * 11), uint8_t(x * 5 ^ y * 23), uint8_t(x * y), c.opaque ? 255 : uint8_t(60 + x + y));
        }), "picture");
        size_t draws = kept.copyDraws(), made = kept.scaledCopiesMade();
        const size_t madeBefore = made;
        bool wasWhole = false;
        for (int frame = 0; frame < 12; ++frame) {
            const double dx = frame * c.step;
            for (SoftwareRenderer* r : {&kept, reference.get()}) {
                r->beginFrame();
                quadPx(*r, nullptr, 0, 0, 512, 384, Color4B{40, 80, 120, 255});
                quadPx(*r, picture, c.x0 + dx, c.y0, c.x1 + dx, c.y1, Color4B{255, 255, 255, 255});
                r->endFrame();
            }
            ASSERT_EQ(std::memcmp(kept.pixels(), reference->pixels(), size_t(kept.stride()) * 384), 0) << "frame " << frame;
            // Drawn from the copy exactly when it was whole before the frame.
            EXPECT_EQ(kept.copyDraws() - draws, wasWhole ? 1u : 0u) << "frame " << frame;
            draws = kept.copyDraws();
            const bool making = kept.hasSpareWork();
            kept.prepareSlices(c.slicesBetween);
            if (making && !kept.hasSpareWork()) {
                EXPECT_EQ(kept.scaledCopiesMade(), ++made) << "frame " << frame;
            }
            wasWhole = made > madeBefore && !kept.hasSpareWork();
        }
        EXPECT_EQ(kept.scaledCopiesMade(), made);
        EXPECT_GT(made, madeBefore);
        EXPECT_EQ(reference->copyDraws(), 0u);
    }
}

TEST_F(SoftwareBackendTest, TheCopyMadeFirstIsTheOneWhoseDrawsFilterTheMost) {
    // A background mostly hidden under a curtain, both asked for in one
    // frame: the curtain's copy is made first, whichever was asked first.
    SoftwareRenderer& r = surface(512, 384);
    auto picture = [](uint8_t tint) {
        return Texture2D::createWithImage(
            makeImage(256, 192, [=](int x, int y) { return rgba(uint8_t(x * 3 + tint), uint8_t(y * 5), tint, 255); }),
            "picture");
    };
    Texture2D* background = picture(10);
    Texture2D* curtain = picture(200);
    for (int frame = 0; frame < 2; ++frame) {
        r.beginFrame();
        quadPx(r, background, 0, 0, 512, 384, Color4B{255, 255, 255, 255});
        quadPx(r, curtain, 0, 0, 512, 360, Color4B{255, 255, 255, 255});
        r.endFrame();
    }
    const size_t made = r.scaledCopiesMade(), draws = r.copyDraws();
    while (r.scaledCopiesMade() == made) ASSERT_EQ(r.prepareSlices(1), 1u);
    EXPECT_TRUE(r.hasSpareWork());  // one of them is still being made
    for (Texture2D* alone : {background, curtain}) {
        r.beginFrame();
        quadPx(r, alone, 0, 0, 512, alone == curtain ? 360 : 384, Color4B{255, 255, 255, 255});
        r.endFrame();
        EXPECT_EQ(r.copyDraws() - draws, alone == curtain ? 1u : 0u);  // the curtain's is whole
    }
}

TEST_F(SoftwareBackendTest, ACopyDroppedWhileItIsBeingMadeIsSafe) {
    // The copy half made when its budget shrinks, its picture changes or
    // dies, or the context is lost: nothing is left to make, nothing is
    // drawn from it, and the frames look as without copies.
    enum What { Budget, NoBudget, Changes, Dies, ContextLost };
    for (What what : {Budget, NoBudget, Changes, Dies, ContextLost}) {
        SCOPED_TRACE(int(what));
        SoftwareRenderer& kept = surface(512, 384);
        std::unique_ptr<SoftwareRenderer> reference = createSoftwareRenderer(512, 384);
        ASSERT_NE(reference, nullptr);
        reference->setScaledCopyBudget(0);
        Texture2D* picture = Texture2D::createWithImage(
            makeImage(256, 192, [](int x, int y) { return rgba(uint8_t(x * 3), uint8_t(y * 5), uint8_t(x ^ y), 255); }),
            "picture");
        picture->retain();  // ours alone: it dies when we let it go
        AutoreleasePool::current().drain();
        auto frame = [&] {
            for (SoftwareRenderer* r : {&kept, reference.get()}) {
                r->beginFrame();
                quadPx(*r, nullptr, 0, 0, 512, 384, Color4B{40, 80, 120, 255});
                if (picture) quadPx(*r, picture, 0, 0, 512, 384, Color4B{255, 255, 255, 255});
                r->endFrame();
            }
            return std::memcmp(kept.pixels(), reference->pixels(), size_t(kept.stride()) * 384) == 0;
        };
        ASSERT_TRUE(frame());
        ASSERT_TRUE(frame());  // the copy is asked for
        ASSERT_TRUE(kept.hasSpareWork());
        ASSERT_EQ(kept.prepareSlices(2), 2u);
        ASSERT_TRUE(kept.hasSpareWork());
        switch (what) {
            case Budget: kept.setScaledCopyBudget(1000); break;
            case NoBudget: kept.setScaledCopyBudget(0); break;
            case Changes: {
                Image changed = makeImage(256, 192, [](int x, int y) { return rgba(uint8_t(y), 90, uint8_t(x), 255); });
                const_cast<Image&>(picture->image()) = changed;
                ++picture->version;
                break;
            }
            case Dies: break;
            case ContextLost: kept.invalidateTextures(); break;
        }
        if (what == Dies) {
            // The reference draws it no more either.
            picture->release();
            picture = nullptr;
        }
        const size_t made = kept.scaledCopiesMade(), draws = kept.copyDraws();
        if (what == Changes) {
            // Found out when the next slice would be made: dropped, not made from the new pixels.
            EXPECT_EQ(kept.prepareSlices(1000), 1u);
        } else {
            EXPECT_FALSE(kept.hasSpareWork());
            EXPECT_EQ(kept.prepareSlices(1000), 0u);
        }
        EXPECT_EQ(kept.scaledCopiesMade(), made);
        if (what != Budget && what != NoBudget) {
            EXPECT_EQ(kept.scaledCopyBytes(), 0u);
        }
        EXPECT_LE(kept.scaledCopyBytes(), what == Budget ? 4000u : 0u);
        ASSERT_TRUE(frame());
        EXPECT_EQ(kept.copyDraws(), draws);
        kept.prepareSlices(1000);
        ASSERT_TRUE(frame());
        if (picture) picture->release();
    }
}

TEST_F(SoftwareBackendTest, WhatAnOpaquePictureHidesIsNotDrawnAndTheFrameLooksTheSame) {
    // The same frame drawn with and without leaving out what later opaque
    // pictures hide must be the same to the bit; `hidden` says how many
    // groups were left out (the clear is not a group).
    Texture2D* opaque = Texture2D::createWithImage(
        makeImage(30, 20, [](int x, int y) { return rgba(uint8_t(x * 8), uint8_t(y * 12), 90, 255); }), "opaque");
    Texture2D* seeThrough = Texture2D::createWithImage(
        makeImage(30, 20, [](int x, int y) { return rgba(uint8_t(x * 8), 40, uint8_t(y * 12), 140); }), "see-through");
    const Color4B white{255, 255, 255, 255};
    auto under = [&](Renderer& r) {  // five groups of every kind
        quadPx(r, nullptr, 0, 0, 64, 64, Color4B{40, 80, 120, 255});
        quadPx(r, seeThrough, 3.5, 2.25, 40.5, 30.75, white);
        quadPx(r, seeThrough, 36, 10, 60, 50, Color4B{255, 128, 0, 200}, BlendMode::Additive);
        turnedSquarePx(r, opaque, 20, 40, 18, 30, white);
        quadPx(r, opaque, 10, 44, 60, 60, Color4B{200, 255, 255, 255});
    };
    struct Case {
        const char* what;
        std::function<void(Renderer&)> over;
        size_t hidden;
    } cases[] = {
        {"an opaque picture over everything, scaled", [&](Renderer& r) { quadPx(r, opaque, 0, 0, 64, 64, white); }, 5},
        {"over the left half: what reaches the right half is drawn there",
         [&](Renderer& r) { quadPx(r, opaque, 0, 0, 32, 64, white); }, 0},
        {"over the top, then the bottom: two pictures hide together",
         [&](Renderer& r) {
             quadPx(r, opaque, 0, 0, 64, 33.5, white);
             quadPx(r, opaque, 0, 33.5, 64, 64, white);
         }, 5},
        {"an opaque colour", [&](Renderer& r) { quadPx(r, nullptr, -5, -5, 70, 70, Color4B{9, 9, 9, 255}); }, 5},
        {"a see-through picture hides nothing", [&](Renderer& r) { quadPx(r, seeThrough, 0, 0, 64, 64, white); }, 0},
        {"nor a faded opaque one", [&](Renderer& r) { quadPx(r, opaque, 0, 0, 64, 64, Color4B{255, 255, 255, 254}); }, 0},
        {"nor a tinted one", [&](Renderer& r) { quadPx(r, opaque, 0, 0, 64, 64, Color4B{255, 250, 255, 255}); }, 0},
        {"nor one added", [&](Renderer& r) { quadPx(r, opaque, 0, 0, 64, 64, white, BlendMode::Additive); }, 0},
        {"nor a turned one", [&](Renderer& r) { turnedSquarePx(r, opaque, 32, 32, 120, 10, white); }, 0},
        {"a clipped one hides only inside its clip",
         [&](Renderer& r) {
             r.pushClip(Rect(8, 8, 30, 40));
             quadPx(r, opaque, 0, 0, 64, 64, white);
             r.popClip();
         }, 0},
        {"a render target in between: what was drawn before it stays",
         [&](Renderer& r) {
             RenderTexture* rt = RenderTexture::create(8, 8);
             ASSERT_NE(rt, nullptr);
             r.setTarget(rt);
             r.clear(Color4F{0, 0, 0, 0});
             quadPx(r, opaque, 0, 0, 8, 8, white);
             r.setTarget(nullptr);
             quadPx(r, opaque, 0, 0, 64, 20, white);
         }, 0},
    };
    SoftwareRenderer& r = surface(64, 64);
    std::unique_ptr<SoftwareRenderer> everything = createSoftwareRenderer(64, 64);
    ASSERT_NE(everything, nullptr);
    everything->setSkipCovered(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = r.coveredGroups();
        for (SoftwareRenderer* to : {&r, everything.get()}) {
            to->beginFrame();
            under(*to);
            c.over(*to);
            to->endFrame();
        }
        EXPECT_EQ(r.coveredGroups() - before, c.hidden);
        ASSERT_EQ(std::memcmp(r.pixels(), everything->pixels(), size_t(r.stride()) * 64), 0);
    }
    EXPECT_EQ(everything->coveredGroups(), 0u);

    // Read back in the middle of a frame, the pixels so far are there.
    r.beginFrame();
    quadPx(r, nullptr, 0, 0, 64, 64, Color4B{200, 10, 10, 255});
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(r.readPixels(w, h, px));
    EXPECT_EQ(hex(rgba(px[0], px[1], px[2], px[3])), hex(rgba(200, 10, 10, 255)));
    quadPx(r, opaque, 0, 0, 64, 64, white);
    r.endFrame();
    EXPECT_EQ(hex(rgba(r.pixels()[0], r.pixels()[1], r.pixels()[2], r.pixels()[3])), hex(rgba(0, 0, 90, 255)));
}

TEST_F(SoftwareBackendTest, APictureOfOneColourDrawsAsThatColourToTheBit) {
    // A dimmer or a flash (every pixel alike) is drawn as its colour; the
    // frame must be the same to the bit as sampling the picture, at any
    // scale, offset, colour and blend.
    Texture2D* dimmer = Texture2D::createWithImage(makeImage(32, 24, [](int, int) { return rgba(26, 26, 42, 150); }), "dimmer");
    Texture2D* flash = Texture2D::createWithImage(makeImage(32, 24, [](int, int) { return rgba(255, 255, 255, 255); }), "flash");
    Texture2D* almost = Texture2D::createWithImage(
        makeImage(32, 24, [](int x, int y) { return x == 31 && y == 23 ? rgba(26, 26, 42, 151) : rgba(26, 26, 42, 150); }),
        "almost");
    EXPECT_TRUE(dimmer->uniform());
    EXPECT_TRUE(flash->uniform());
    EXPECT_FALSE(almost->uniform());
    Texture2D* ground = Texture2D::createWithImage(
        makeImage(64, 64, [](int x, int y) { return rgba(uint8_t(x * 4), uint8_t(y * 4), uint8_t(x * y), 255); }), "ground");
    struct Case {
        const char* what;
        Texture2D* picture;
        double x0, y0, x1, y1;
        Color4B colour;
        BlendMode blend;
    } cases[] = {
        {"a dimmer over all, 1:1", dimmer, 16, 20, 48, 44, {255, 255, 255, 255}, BlendMode::Alpha},
        {"a dimmer stretched, at a fraction of a pixel", dimmer, -3.3, 1.6, 70.2, 60.1, {255, 255, 255, 255}, BlendMode::Alpha},
        {"a dimmer at 0.85", dimmer, 5.25, 7.5, 32.45, 27.9, {255, 255, 255, 255}, BlendMode::Alpha},
        {"the flash fading, larger than the screen", flash, -16, -12, 80, 76, {255, 255, 255, 97}, BlendMode::Alpha},
        {"the flash at its brightest", flash, -16, -12, 80, 76, {255, 255, 255, 255}, BlendMode::Alpha},
        {"a tinted dimmer", dimmer, 2, 2, 60, 50, {200, 120, 255, 180}, BlendMode::Alpha},
        {"a dimmer added", dimmer, 2, 2, 60, 50, {255, 255, 255, 255}, BlendMode::Additive},
        {"a tinted one added", dimmer, 2.5, 2.5, 60, 50, {90, 255, 30, 200}, BlendMode::Additive},
    };
    SoftwareRenderer& r = surface(64, 64);
    std::unique_ptr<SoftwareRenderer> sampled = createSoftwareRenderer(64, 64);
    ASSERT_NE(sampled, nullptr);
    sampled->setUniformAsColour(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (SoftwareRenderer* to : {&r, sampled.get()}) {
            to->beginFrame();
            quadPx(*to, ground, 0, 0, 64, 64, Color4B{255, 255, 255, 255});
            quadPx(*to, c.picture, c.x0, c.y0, c.x1, c.y1, c.colour, c.blend);
            to->endFrame();
        }
        ASSERT_EQ(std::memcmp(r.pixels(), sampled->pixels(), size_t(r.stride()) * 64), 0);
    }
}

TEST_F(SoftwareBackendTest, ColourLayersOverTheSamePixelsDrawInOnePassToTheBit) {
    // The flash's two pictures fading, a dimmer on a dimmer: plain colour
    // layers over the same pixels are laid in one pass, with the bits of one
    // pixman pass after another.
    Texture2D* dimmer = Texture2D::createWithImage(makeImage(32, 24, [](int, int) { return rgba(26, 26, 42, 150); }), "dimmer");
    Texture2D* flash = Texture2D::createWithImage(makeImage(32, 24, [](int, int) { return rgba(255, 255, 255, 255); }), "flash");
    Texture2D* ground = Texture2D::createWithImage(
        makeImage(64, 64, [](int x, int y) { return rgba(uint8_t(x * 4), uint8_t(y * 4), uint8_t(x * y), 255); }), "ground");
    Texture2D* door = plain(rgba(90, 200, 30, 255), 8, 8);  // opaque, drawn over part of the layers
    struct Layer {
        Texture2D* picture;  // null: a plain colour
        Color4B colour;
    };
    const Color4B white{255, 255, 255, 255};
    struct Case {
        const char* what;
        std::vector<Layer> layers;
        double x0, y0, x1, y1;
        bool doorOver;
        size_t fused;
    } cases[] = {
        {"the flash's two pictures fading", {{flash, {255, 255, 255, 97}}, {flash, {255, 255, 255, 31}}}, -16, -12, 80, 76, false, 1},
        {"a dimmer on a dimmer, 1:1, part of the screen", {{dimmer, white}, {dimmer, white}}, 5, 7, 50, 41, false, 1},
        {"three: a dimmer, a plain colour, the flash", {{dimmer, white}, {nullptr, {10, 200, 90, 77}}, {flash, {255, 255, 255, 200}}}, 0, 0, 64, 64, false, 2},
        {"an opaque colour under two see-through ones", {{nullptr, {0, 0, 0, 255}}, {nullptr, {255, 0, 0, 40}}, {flash, {255, 255, 255, 250}}}, 3.5, 2.5, 60, 61, false, 2},
        {"partly hidden by a picture drawn over them", {{dimmer, white}, {flash, {255, 255, 255, 120}}}, 0, 0, 64, 64, true, 1},
        {"a tinted dimmer is not a plain colour: drawn alone", {{dimmer, {200, 120, 255, 180}}, {dimmer, white}}, 0, 0, 64, 64, false, 0},
    };
    SoftwareRenderer& r = surface(64, 64);
    std::unique_ptr<SoftwareRenderer> apart = createSoftwareRenderer(64, 64);
    ASSERT_NE(apart, nullptr);
    apart->setFuseColourLayers(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = r.fusedColourLayers();
        for (SoftwareRenderer* to : {&r, apart.get()}) {
            to->beginFrame();
            quadPx(*to, ground, 0, 0, 64, 64, white);
            for (const Layer& l : c.layers) quadPx(*to, l.picture, c.x0, c.y0, c.x1, c.y1, l.colour);
            if (c.doorOver) quadPx(*to, door, 20, 10, 40, 30, white);
            to->endFrame();
        }
        EXPECT_EQ(r.fusedColourLayers() - before, c.fused);
        ASSERT_EQ(std::memcmp(r.pixels(), apart->pixels(), size_t(r.stride()) * 64), 0);
    }
    EXPECT_EQ(apart->fusedColourLayers(), 0u);
}

TEST_F(SoftwareBackendTest, ALargePictureSlidingAtOneToOneIsDrawnAtWholePixelsOnlyWhileItMoves) {
    // Every texel its own colour, so a filtered pixel and a copied texel differ.
    auto texel = [](int x, int y) { return rgba(uint8_t(x * 2), uint8_t(y * 2), uint8_t((x * 7 + y * 3) & 255), 255); };
    Texture2D* window = Texture2D::createWithImage(makeImage(128, 128, texel), "window");
    Texture2D* small = Texture2D::createWithImage(makeImage(40, 40, texel), "small");
    SoftwareRenderer& r = surface(200, 200);
    auto drawAt = [this](SoftwareRenderer& to, Texture2D* tex, double x, double y) {
        to.beginFrame();
        to.clear(Color4F{0, 0, 0, 1});
        quadPx(to, tex, x, y, x + tex->pixelsWide(), y + tex->pixelsHigh(), Color4B{255, 255, 255, 255});
        to.endFrame();
    };
    auto pixel = [&](int x, int y) {
        const uint8_t* p = r.pixels() + size_t(y) * size_t(r.stride()) + size_t(x) * 4;
        return rgba(p[0], p[1], p[2], p[3]);
    };
    auto sameAsDrawnOnce = [&](Texture2D* tex, double x, double y) {  // by a renderer that never saw it
        std::unique_ptr<SoftwareRenderer> fresh = createSoftwareRenderer(200, 200);
        drawAt(*fresh, tex, x, y);
        return std::memcmp(r.pixels(), fresh->pixels(), size_t(r.stride()) * 200) == 0;
    };
    drawAt(r, window, 20.3, 30.6);  // first seen: filtered where it is
    EXPECT_TRUE(sameAsDrawnOnce(window, 20.3, 30.6));
    drawAt(r, window, 24.7, 31.2);  // moved: the texels, 25 and 31 pixels in
    EXPECT_FALSE(sameAsDrawnOnce(window, 24.7, 31.2));
    for (int y : {32, 90, 157})
        for (int x : {26, 80, 151}) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(hex(pixel(x, y)), hex(texel(x - 25, y - 31)));
        }
    drawAt(r, window, 24.7, 31.2);  // standing still: filtered again, to the bit
    EXPECT_TRUE(sameAsDrawnOnce(window, 24.7, 31.2));
    // A small picture moving is filtered as ever.
    drawAt(r, small, 20.3, 30.6);
    drawAt(r, small, 24.7, 31.2);
    EXPECT_TRUE(sameAsDrawnOnce(small, 24.7, 31.2));

    // At 2 x, moving, it is the picture filtered with its corner on the
    // nearest whole pixel, drawn from its copy; still, filtered where it is.
    Texture2D* half = Texture2D::createWithImage(makeImage(64, 64, texel), "half");
    auto drawAtTwoX = [this](SoftwareRenderer& to, Texture2D* tex, double x, double y) {
        to.beginFrame();
        to.clear(Color4F{0, 0, 0, 1});
        quadPx(to, tex, x, y, x + 2 * tex->pixelsWide(), y + 2 * tex->pixelsHigh(), Color4B{255, 255, 255, 255});
        to.endFrame();
    };
    auto sameAsDrawnOnceAtTwoX = [&](double x, double y, Texture2D* tex = nullptr) {
        std::unique_ptr<SoftwareRenderer> fresh = createSoftwareRenderer(200, 200);
        drawAtTwoX(*fresh, tex ? tex : half, x, y);
        return std::memcmp(r.pixels(), fresh->pixels(), size_t(r.stride()) * 200) == 0;
    };
    const size_t copies = r.scaledCopiesMade(), draws = r.copyDraws();
    drawAtTwoX(r, half, 20.3, 30.6);
    drawAtTwoX(r, half, 24.7, 31.2);  // its first frame moving: filtered there, its copy asked for
    EXPECT_EQ(r.copyDraws(), draws);
    EXPECT_TRUE(sameAsDrawnOnceAtTwoX(25, 31));
    r.prepareSlices(1000);  // made between frames
    EXPECT_EQ(r.scaledCopiesMade(), copies + 1);
    drawAtTwoX(r, half, 27.6, 32.1);  // its second: from the copy
    EXPECT_EQ(r.copyDraws(), draws + 1);
    EXPECT_TRUE(sameAsDrawnOnceAtTwoX(28, 32));
    drawAtTwoX(r, half, 29.1, 33.8);  // on: the same copy
    EXPECT_EQ(r.scaledCopiesMade(), copies + 1);
    EXPECT_EQ(r.copyDraws(), draws + 2);
    EXPECT_TRUE(sameAsDrawnOnceAtTwoX(29, 34));
    drawAtTwoX(r, half, 29.1, 33.8);
    EXPECT_TRUE(sameAsDrawnOnceAtTwoX(29.1, 33.8));

    // Kept standing still with its origin on a whole pixel, its copy is the
    // moving one when it starts to slide, as far as it holds what is seen;
    // beyond that a copy of the whole picture is made.
    struct Step {
        double x, y;
        size_t draws, made;  // from copies, copies made whole, since the step before
        int picture;         // 0, 1: two pictures alike
        bool shows = false;  // after a frame without it: it shows there, not slides there
    };
    const Step steps[] = {
        {4, 3, 0, 0, 0, true}, {4, 3, 0, 1, 0}, {4, 3, 1, 0, 0},  // seen, its copy asked for and made, drawn from it
        {2.6, 1.9, 1, 0, 0}, {7.3, -9.8, 1, 0, 0},                // sliding: the same copy, however far
        {100, 4, 0, 0, 1, true}, {100, 4, 0, 1, 1}, {100, 4, 1, 0, 1},  // standing, half of it in view
        {90.4, 4, 0, 1, 1}, {80.2, 4.3, 1, 0, 1},                    // sliding into view: the whole picture's copy
    };
    Texture2D* wide[2] = {Texture2D::createWithImage(makeImage(96, 96, texel), "wide"),
                          Texture2D::createWithImage(makeImage(96, 96, texel), "wide too")};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
        if (s.shows) {
            r.beginFrame();
            r.endFrame();
        }
        const size_t draws = r.copyDraws(), made = r.scaledCopiesMade();
        drawAtTwoX(r, wide[s.picture], s.x, s.y);
        r.prepareSlices(1000);
        EXPECT_EQ(r.copyDraws() - draws, s.draws);
        EXPECT_EQ(r.scaledCopiesMade() - made, s.made);
        EXPECT_TRUE(sameAsDrawnOnceAtTwoX(std::round(s.x), std::round(s.y), wide[s.picture]));
    }
}

TEST_F(SoftwareBackendTest, ScaledPicturesInOurOwnRowsAreTheBitsPixmanDraws) {
    // Every texel its own colour and alpha, so a weight or a texel off by one shows.
    Texture2D* seeThrough = Texture2D::createWithImage(
        makeImage(37, 29, [](int x, int y) { return rgba(uint8_t(x * 37 + y * 11), uint8_t(x * 5 ^ y * 23), uint8_t(x * y), uint8_t(40 + x * 3 + y * 2)); }),
        "see-through");
    Texture2D* opaque = Texture2D::createWithImage(
        makeImage(37, 29, [](int x, int y) { return rgba(uint8_t(x * 7), uint8_t(y * 9), uint8_t(x ^ y), 255); }), "opaque");
    Texture2D* ground = Texture2D::createWithImage(
        makeImage(16, 16, [](int x, int y) { return rgba(uint8_t(x * 16), uint8_t(y * 16), 77, 255); }), "ground");
    struct Case {
        const char* what;
        double x0, y0, x1, y1;
        bool clipped, intoTarget, partHidden;
    } cases[] = {
        {"2 x on whole pixels", 10, 20, 84, 78, false, false, false},
        {"2 x off them", 10.3, 20.6, 84.3, 78.6, false, false, false},
        {"1.5 x", 3.3, 7.6, 58.8, 51.1, false, false, false},
        {"0.85 x", 5.25, 7.5, 36.7, 32.15, false, false, false},
        {"shrunk to a third", 1, 2, 13.3, 11.7, false, false, false},
        {"stretched one way, shrunk the other", -4.5, 8.25, 120.5, 30, false, false, false},
        {"larger than the target (the edges repeat)", -30.2, -25.7, 150.4, 140.9, false, false, false},
        {"inside a clip", 10.3, 20.6, 84.3, 78.6, true, false, false},
        {"into a render target", 2.5, 3.5, 60, 50, false, true, false},
        {"mirrored across, at 0.85 (the dress-up's kitty)", 36.7, 7.5, 5.25, 32.15, false, false, false},
        {"flipped down, at 2 x", 10.3, 78.6, 84.3, 20.6, false, false, false},
        {"its middle hidden by a later opaque colour (drawn around it)", 10.3, 20.6, 84.3, 78.6, false, false, true},
    };
    SoftwareRenderer& ours = surface(128, 128);
    std::unique_ptr<SoftwareRenderer> pixmans = createSoftwareRenderer(128, 128);
    ASSERT_NE(pixmans, nullptr);
    pixmans->setOwnScaledRows(false);
    ours.setScaledCopyBudget(0);  // drawn scaled every frame, not from copies
    pixmans->setScaledCopyBudget(0);
    for (const Case& c : cases)
        for (Texture2D* picture : {seeThrough, opaque}) {
            SCOPED_TRACE(testing::Message() << c.what << (picture == opaque ? ", opaque" : ", see-through"));
            std::vector<uint8_t> read[2];
            int i = 0;
            for (SoftwareRenderer* r : {&ours, pixmans.get()}) {
                r->beginFrame();
                RenderTexture* rt = c.intoTarget ? RenderTexture::create(64, 64) : nullptr;
                if (rt) {
                    r->setTarget(rt);
                    r->clear(Color4F{0, 0, 0, 0});
                }
                quadPx(*r, ground, 0, 0, 128, 128, Color4B{255, 255, 255, 255});
                if (c.clipped) r->pushClip(Rect(20, 30, 50, 35));
                quadPx(*r, picture, c.x0, c.y0, c.x1, c.y1, Color4B{255, 255, 255, 255});
                if (c.clipped) r->popClip();
                if (c.partHidden) quadPx(*r, nullptr, 30, 40, 60, 55, Color4B{9, 9, 9, 255});
                int w = 0, h = 0;
                ASSERT_TRUE(r->readPixels(w, h, read[i++]));
                if (rt) r->setTarget(nullptr);
                r->endFrame();
            }
            ASSERT_EQ(read[0], read[1]);
        }
}

TEST_F(SoftwareBackendTest, BrokenDrawsDrawNothingAndABadIndexIsLoggedOnce) {
    // The checks every backend's draws pass first (the GL backend's own test
    // holds the same for it).
    SoftwareRenderer& r = surface(10, 10);
    const Vertex v[3] = {{0, 0, 0, 0, 255, 0, 0, 255}, {10, 0, 0, 0, 255, 0, 0, 255}, {0, 10, 0, 0, 255, 0, 0, 255}};
    const uint16_t bad[3] = {0, 1, 3}, good[3] = {0, 1, 2};
    struct Case {
        const char* what;
        const Vertex* vertices;
        int vertexCount;
        const uint16_t* indices;
        int indexCount;
        long triangles;  // counted as submitted
    };
    const Case cases[] = {
        {"no vertices", nullptr, 3, good, 3, 0},
        {"no vertex count", v, 0, good, 3, 0},
        {"no index count", v, 3, good, 0, 0},
        {"two vertices, no indices", v, 2, nullptr, 0, 0},
        {"an index past the vertices", v, 3, bad, 3, 1},
        {"the same again", v, 3, bad, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.beginFrame();
        r.drawTriangles(nullptr, c.vertices, c.vertexCount, c.indices, c.indexCount, BlendMode::Alpha);
        EXPECT_EQ(r.trianglesThisFrame(), c.triangles);
        EXPECT_EQ(hex(screen().pixel(2, 7)), hex(rgba(0, 0, 0)));
    }
    EXPECT_EQ(picturetest::logLinesWith("names a vertex it does not have"), 1);
    r.drawTriangles(nullptr, v, 3, good, 3, BlendMode::Alpha);
    EXPECT_EQ(hex(screen().pixel(2, 7)), hex(rgba(255, 0, 0)));
}
