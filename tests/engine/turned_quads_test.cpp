// Turned pictures drawn by our spans (render/software/TurnedQuads.h) against
// the same draws through pixman's triangles, over a table of shapes, colours,
// blends, clips and targets: the same inside, close along the edges, and the
// portable loop the same to the bit as the SSE2 one.

#include <cmath>

#include "engine/render/software/TurnedQuads.h"
#include "picture_fixture.h"

using namespace eng;
using picturetest::hex;
using picturetest::makeImage;
using picturetest::rgba;

namespace {

// A parallelogram in pixels (y down): a w x h box centred on (cx, cy), its
// sides sheared by `shear` (x += shear y) and then turned by `degrees`.
struct Shape {
    double cx, cy, w, h, degrees, shear;
};

struct Case {
    const char* name;
    Shape shape;
    bool oneTriangle;  // the first half only
    int picture;       // 0: opaque, 1: with clear and half-clear texels, 2: a 1 x 1 texel,
                       // 3: flat patches in a clear margin
    Color4B colour;
    BlendMode mode;
    bool clipped;     // a clip across the shape
    bool intoTarget;  // a transparent render texture rather than the surface
};

constexpr int kW = 320, kH = 240;
const PixelRect kClip{60, 50, 190, 170};

struct Corners {
    double x[4], y[4];  // bottom-left, bottom-right, top-left, top-right as seen, in pixels
};

Corners cornersOf(const Shape& s) {
    const double rad = s.degrees * M_PI / 180, c = std::cos(rad), sn = std::sin(rad);
    const double offs[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    Corners k;
    for (int i = 0; i < 4; ++i) {
        const double y = offs[i][1] * s.h / 2, x = offs[i][0] * s.w / 2 + s.shear * y;
        k.x[i] = s.cx + x * c - y * sn;
        k.y[i] = s.cy + x * sn + y * c;
    }
    return k;
}

// How far a pixel's centre lies inside the drawn polygon (negative: outside).
double insideBy(const double* xs, const double* ys, int n, double px, double py) {
    double area = 0;
    for (int i = 0; i < n; ++i) area += xs[i] * ys[(i + 1) % n] - xs[(i + 1) % n] * ys[i];
    double d = 1e30;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const double ex = xs[j] - xs[i], ey = ys[j] - ys[i], len = std::hypot(ex, ey);
        const double cross = ex * (py - ys[i]) - ey * (px - xs[i]);
        d = std::min(d, (area > 0 ? cross : -cross) / len);
    }
    return d;
}

int channelDiff(uint32_t a, uint32_t b) {
    int most = 0;
    for (int s = 0; s < 32; s += 8) most = std::max(most, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
    return most;
}

}  // namespace

class TurnedQuadsTest : public picturetest::PictureTest {
protected:
    void TearDown() override {
        setTurnedWay(TurnedWay::Spans);
        PictureTest::TearDown();
    }

    Texture2D* picture(int which) {
        if (which == 2) return Texture2D::createWithImage(makeImage(1, 1, [](int, int) { return rgba(250, 120, 30); }), "dot");
        if (which == 3) {
            // A part as an atlas holds it: patches of flat colour (one opaque,
            // one half-clear) in a clear margin, so the loops' shortcuts for
            // clear texels, flat colours and opaque results all come into play.
            return Texture2D::createWithImage(makeImage(41, 29,
                                                        [](int x, int y) {
                                                            const bool margin = x < 6 || x >= 35 || y < 5 || y >= 24;
                                                            if (margin) return rgba(0, 0, 0, 0);
                                                            if (y >= 18) return rgba(40, 200, 90, 128);
                                                            return x < 20 ? rgba(230, 60, 20) : rgba(20, 90, 240);
                                                        }),
                                              "part");
        }
        // Gradients with a sharp stripe, so a sample in the wrong place shows.
        return Texture2D::createWithImage(makeImage(37, 23,
                                                    [=](int x, int y) {
                                                        const uint8_t a = which == 0 ? 255
                                                                          : x < 4 ? 0
                                                                                  : uint8_t(std::min(255, 60 + y * 9));
                                                        return rgba(uint8_t(x * 7), uint8_t(255 - y * 11),
                                                                    x % 9 == 4 ? 255 : 30, a);
                                                    }),
                                          which == 0 ? "opaque" : "clear");
    }

    // The case drawn one way: the surface (or the render texture) read back.
    Image drawn(const Case& c, TurnedWay way) {
        setTurnedWay(way);
        SoftwareRenderer& r = *renderer;
        r.beginFrame();
        RenderTexture* rt = nullptr;
        if (c.intoTarget) {
            rt = RenderTexture::create(kW, kH);
            r.setTarget(rt);
            r.clear(Color4F{0, 0, 0, 0});
        } else {
            // A coloured ground, so "over" and "add" show what they keep of it.
            const Vec2 all[4] = {{0, 0}, {float(kW), 0}, {0, float(kH)}, {float(kW), float(kH)}};
            drawQuad(r, plain_, all, 0, 0, 1, 1, Color4B{40, 90, 160, 255});
        }
        if (c.clipped) r.pushClip(Rect(float(kClip.x0), float(kH - kClip.y1), float(kClip.x1 - kClip.x0),
                                       float(kClip.y1 - kClip.y0)));
        const Corners k = cornersOf(c.shape);
        const float us[4] = {0, 1, 0, 1}, vs[4] = {1, 1, 0, 0};
        Vertex quad[4];
        for (int i = 0; i < 4; ++i)
            quad[i] = Vertex{float(k.x[i]), float(kH - k.y[i]), us[i], vs[i], c.colour.r, c.colour.g, c.colour.b,
                             c.colour.a};
        static const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
        const long before = turnedGroupsDrawn();
        r.drawTriangles(pictures_[size_t(c.picture)], quad, 4, kIndices, c.oneTriangle ? 3 : 6, c.mode);
        if (c.clipped) r.popClip();
        Image img;
        EXPECT_TRUE(r.readPixels(img.width, img.height, img.rgba));  // the frame's draws land by now
        bySpans = turnedGroupsDrawn() - before;
        if (rt) r.setTarget(nullptr);
        return img;
    }

    long bySpans = 0;  // groups of the last draw our spans drew
    Texture2D* plain_ = nullptr;
    std::vector<Texture2D*> pictures_;
};

TEST_F(TurnedQuadsTest, SpansDrawWhatPixmansTrianglesDraw) {
    useSurface(kW, kH);
    plain_ = Texture2D::createWithImage(makeImage(2, 2, [](int, int) { return rgba(255, 255, 255); }), "plain");
    pictures_ = {picture(0), picture(1), picture(2), picture(3)};
    const Color4B white{255, 255, 255, 255}, faint{255, 255, 255, 128}, tint{255, 128, 64, 255},
        tintFaint{90, 200, 255, 180};
    const Case cases[] = {
        {"a limb turned 30 degrees", {160.3, 120.7, 90, 40, 30, 0}, false, 0, white, BlendMode::Alpha, false, false},
        {"turned 45, half-clear texels", {150.5, 110.25, 120, 70, 45, 0}, false, 1, white, BlendMode::Alpha, false,
         false},
        {"nearly level (1 degree)", {160, 120, 200, 60, 1, 0}, false, 0, white, BlendMode::Alpha, false, false},
        {"nearly upright (89.5 degrees)", {161.1, 119.9, 150, 50, 89.5, 0}, false, 1, faint, BlendMode::Alpha, false,
         false},
        {"sheared", {158.6, 121.4, 100, 80, 12, 0.7}, false, 1, tint, BlendMode::Alpha, false, false},
        {"tinted and faint, upside down", {163.2, 117.8, 80, 60, 200, 0}, false, 1, tintFaint, BlendMode::Alpha,
         false, false},
        {"faint white", {140.9, 130.1, 70, 90, 300, 0}, false, 0, faint, BlendMode::Alpha, false, false},
        {"additive white", {160.4, 120.6, 110, 50, 60, 0}, false, 1, white, BlendMode::Additive, false, false},
        {"additive tinted, faint", {150.1, 125.3, 90, 90, 75, 0.3}, false, 1, tintFaint, BlendMode::Additive, false,
         false},
        {"clipped", {130.2, 110.8, 160, 110, 20, 0}, false, 1, tint, BlendMode::Alpha, true, false},
        {"one triangle", {170.7, 100.3, 100, 70, 37, 0}, true, 1, white, BlendMode::Alpha, false, false},
        {"a tiny quad", {100.37, 80.61, 2.5, 1.5, 33, 0}, false, 0, white, BlendMode::Alpha, false, false},
        {"a one-texel picture spread", {90.2, 70.9, 30, 20, 10, 0}, false, 2, tintFaint, BlendMode::Alpha, false,
         false},
        {"large, partly off the target", {200.5, 90.5, 420, 300, 28, 0}, false, 1, white, BlendMode::Alpha, false,
         false},
        {"off the left and top", {-10.3, -5.7, 120, 90, 50, 0}, false, 0, white, BlendMode::Alpha, false, false},
        {"into a render texture", {160.6, 120.2, 100, 60, 40, 0}, false, 1, tintFaint, BlendMode::Alpha, false,
         true},
        {"additive into a render texture", {160.6, 120.2, 100, 60, 140, 0}, false, 1, white, BlendMode::Additive,
         false, true},
        {"clipped in a render texture", {120.6, 100.2, 140, 100, 65, 0.2}, false, 0, faint, BlendMode::Alpha, true,
         true},
        {"an atlas part", {160.3, 118.6, 150, 110, 35, 0}, false, 3, white, BlendMode::Alpha, false, false},
        {"an atlas part tinted and faint", {150.8, 122.1, 130, 90, 160, 0.1}, false, 3, tintFaint, BlendMode::Alpha,
         false, false},
        {"an atlas part, additive and clipped", {140.2, 110.7, 160, 120, 305, 0}, false, 3, white, BlendMode::Additive,
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image pixman = drawn(c, TurnedWay::Pixman);
        EXPECT_EQ(bySpans, 0);
        const Image spans = drawn(c, TurnedWay::Spans);
        EXPECT_EQ(bySpans, 1);
        const Image portable = drawn(c, TurnedWay::PortableSpans);
        EXPECT_EQ(bySpans, 1);
        EXPECT_TRUE(spans.rgba == portable.rgba) << "the portable loop gives other bits";

        const Corners k = cornersOf(c.shape);
        // The polygon drawn, in order round it.
        const double xs[4] = {k.x[0], k.x[1], k.x[3], k.x[2]}, ys[4] = {k.y[0], k.y[1], k.y[3], k.y[2]};
        const double txs[3] = {k.x[0], k.x[1], k.x[2]}, tys[3] = {k.y[0], k.y[1], k.y[2]};
        int insideWorst = 0, edgeWorst = 0, outsideChanged = 0, edges = 0;
        double edgeSum = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t a = pixman.pixel(x, y), b = spans.pixel(x, y);
                const bool inClip = !c.clipped || (x >= kClip.x0 && x < kClip.x1 && y >= kClip.y0 && y < kClip.y1);
                const double in = c.oneTriangle ? insideBy(txs, tys, 3, x + 0.5, y + 0.5)
                                                : insideBy(xs, ys, 4, x + 0.5, y + 0.5);
                if (!inClip || in <= -0.75) {
                    outsideChanged += a != b;
                } else if (in >= 0.75) {
                    insideWorst = std::max(insideWorst, channelDiff(a, b));
                } else {
                    edgeWorst = std::max(edgeWorst, channelDiff(a, b));
                    edgeSum += int(b >> 8 & 255) - int(a >> 8 & 255);  // blue: a light stripe over a blue ground
                    ++edges;
                }
            }
        EXPECT_EQ(outsideChanged, 0);
        EXPECT_LE(insideWorst, 2);
        // Along the edges the two coverages differ by at most about one of
        // pixman's 15 sample rows (17 of 255), and on average by nothing: a
        // shape shifted by a tenth of a pixel would move the mean by ~20.
        EXPECT_LE(edgeWorst, 16);
        if (edges > 0) {
            EXPECT_LT(std::abs(edgeSum / edges), 0.5) << edgeSum << " over " << edges;
        }
    }
}

TEST_F(TurnedQuadsTest, OtherShapesAreLeftToPixman) {
    useSurface(kW, kH);
    Texture2D* pic = picture(1);
    // Corners in pixels, one mapping for all (u = x / 100, v = y / 100 times
    // `reach`), and the triangles.
    struct Shape {
        const char* name;
        std::vector<std::pair<double, double>> corners;
        std::vector<uint16_t> indices;
        float reach;
    } shapes[] = {
        {"a dart (two halves, not convex)", {{20, 20}, {200, 110}, {20, 200}, {80, 110}}, {0, 1, 3, 3, 1, 2}, 1},
        {"two triangles apart", {{10, 10}, {90, 20}, {30, 80}, {150, 120}, {230, 130}, {170, 200}}, {0, 1, 2, 3, 4, 5},
         1},
        {"three triangles", {{30, 30}, {200, 40}, {210, 190}, {40, 180}, {120, 230}}, {0, 1, 2, 0, 2, 3, 3, 2, 4}, 1},
        {"texels beyond the 16.16 range", {{20, 30}, {220, 60}, {40, 200}, {240, 230}}, {0, 1, 2, 2, 1, 3}, 2000},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        std::vector<Vertex> vs;
        for (auto [x, y] : s.corners)
            vs.push_back(Vertex{float(x), float(kH - y), float(x / 100) * s.reach, float(y / 100) * s.reach, 255,
                                255, 255, 255});
        Image got[2];
        for (int i = 0; i < 2; ++i) {
            setTurnedWay(i ? TurnedWay::Spans : TurnedWay::Pixman);
            renderer->beginFrame();
            const long before = turnedGroupsDrawn();
            renderer->drawTriangles(pic, vs.data(), int(vs.size()), s.indices.data(), int(s.indices.size()),
                                    BlendMode::Alpha);
            EXPECT_EQ(turnedGroupsDrawn(), before);
            got[i] = screen();
        }
        EXPECT_TRUE(got[0].rgba == got[1].rgba);
    }
}
