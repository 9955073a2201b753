// Small synthetic scenes drawn by both renderers, every pixel compared: the
// software renderer and the OpenGL ES 2.0 renderer agree within 1 per channel
// inside shapes and along the edges of axis-aligned quads, whether those
// edges fall on whole or half pixels. One table of scenes, one loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "gl_fixture.h"
#include "picture_compare.h"

using namespace eng;
using picturetest::hex;
using picturetest::makeImage;
using picturetest::rgba;

namespace {

// Runs one table of scene functions through two renderers and compares what each leaves on the
// surface and in a render texture. A scene gets only a Renderer and the shared pictures, so both
// backends receive the same calls in the same order. For each scene the test puts one renderer on
// the director, opens a frame, draws, reads the surface, closes the frame and reads the render
// texture, then does the same with the other. The software picture is also checked for enough
// colours, since two blank pictures would agree perfectly.
constexpr int kW = 48, kH = 32;  // the surface, one point one pixel

// A rectangle's four corners, as drawQuad takes them.
struct Corners {
    Vec2 p[4];
};
// The low y edge comes first, left before right: box(4, 4, 8, 8) gives (4,4), (12,4), (4,12),
// (12,12). Another order would twist the quad or turn its picture.
Corners box(float x, float y, float w, float h) { return {{{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}}}; }

// The pictures the scenes draw.
struct Pictures {
    Texture2D* opaque;    // 8 x 8: four quadrants of different colours, its top row white
    Texture2D* halfClear; // 6 x 4: opaque left half, alpha 96 on the right, a colour ramp
    RenderTexture* target;
};

Pictures makePictures() {
    Pictures p;
    p.opaque = Texture2D::createWithImage(makeImage(8, 8,
                                                    [](int x, int y) {
                                                        // Tested before the quadrants, because row 0 also
                                                        // satisfies y < 4. The white row shows which end of
                                                        // the picture is its top.
                                                        if (y == 0) return rgba(255, 255, 255);
                                                        if (x < 4) return y < 4 ? rgba(220, 30, 40) : rgba(20, 180, 60);
                                                        return y < 4 ? rgba(30, 60, 230) : rgba(240, 200, 20);
                                                    }),
                                          "quadrants");
    // The ramp stays within a byte: red runs from 0 to 40 * 5 = 200, green from 200 down to 200 -
    // 30 * 3 = 110. No two texels are alike, so a sample taken one texel off shows.
    p.halfClear = Texture2D::createWithImage(
        makeImage(6, 4, [](int x, int y) { return rgba(uint8_t(40 * x), uint8_t(200 - 30 * y), 120, x < 3 ? 255 : 96); }),
        "half-clear");
    p.target = RenderTexture::create(20, 16);
    return p;
}

const Color4B kWhite{255, 255, 255, 255};

// Opaque and as large as the surface, so every later blend starts from the same known colour in
// both renderers.
void backdrop(Renderer& r) {
    const Corners all = box(0, 0, kW, kH);
    drawQuad(r, nullptr, all.p, 0, 0, 1, 1, Color4B{40, 70, 110, 255});
}

struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below can capture nothing: whatever a scene needs
    // has to come in through its two arguments.
    void (*draw)(Renderer& r, const Pictures& p);
};

const Case kScenes[] = {
    {"alpha blend, tinted and faded, whole-pixel edges",
     [](Renderer& r, const Pictures& p) {
         backdrop(r);
         // The three overlap, so the order of drawing counts: a and b share x 9..12, y 8..12, and
         // c crosses a in x 10..12, y 4..10.
         const Corners a = box(4, 4, 8, 8), b = box(9, 8, 6, 4), c = box(10, 2, 28, 8);
         drawQuad(r, p.opaque, a.p, 0, 0, 1, 1, Color4B{255, 255, 255, 160});
         // Texel and vertex alpha multiply: on the right half 96 * 200 / 255 leaves about 75 of
         // 255.
         drawQuad(r, p.halfClear, b.p, 0, 0, 1, 1, Color4B{255, 128, 200, 200});
         drawQuad(r, nullptr, c.p, 0, 0, 1, 1, Color4B{250, 240, 10, 90});
     }},
    {"additive blend, tinted, over a picture",
     [](Renderer& r, const Pictures& p) {
         backdrop(r);
         const Corners under = box(2, 2, 8, 8), glow = box(6, 6, 6, 4), spot = box(4, 8, 30, 10);
         drawQuad(r, p.opaque, under.p, 0, 0, 1, 1, kWhite);
         drawQuad(r, p.halfClear, glow.p, 0, 0, 1, 1, Color4B{255, 160, 60, 150}, BlendMode::Additive);
         // Reaches saturation on purpose: over the bare backdrop red becomes 40 + 200 = 240, while
         // green at 70 + 200 and blue at 110 + 200 both stop at 255.
         drawQuad(r, nullptr, spot.p, 0, 0, 1, 1, Color4B{200, 200, 200, 255}, BlendMode::Additive);
     }},
    {"edges on half pixels",
     [](Renderer& r, const Pictures& p) {
         backdrop(r);
         // An edge at x 2.5 runs through the centres of pixel column 2, where a tie rule decides
         // whether the pixel is filled. Both renderers must settle such ties alike on all four
         // sides.
         const Corners a = box(2.5f, 3.5f, 9, 7), b = box(14.5f, 1.5f, 16, 16), c = box(33.5f, 20.5f, 12, 8);
         drawQuad(r, nullptr, a.p, 0, 0, 1, 1, Color4B{230, 20, 90, 255});
         drawQuad(r, p.opaque, b.p, 0, 0, 1, 1, kWhite);
         drawQuad(r, p.halfClear, c.p, 0, 0, 1, 1, Color4B{255, 255, 255, 220});
     }},
    {"edges a quarter pixel off",
     [](Renderer& r, const Pictures&) {
         backdrop(r);
         // No pixel centre lies on an edge here. By centres, a fills columns 3 to 13 and b columns
         // 21 to 27; both are untextured, so only coverage and blending are compared.
         const Corners a = box(3.25f, 2.75f, 10.5f, 6.25f), b = box(20.75f, 10.25f, 7.25f, 12.5f);
         drawQuad(r, nullptr, a.p, 0, 0, 1, 1, Color4B{10, 230, 90, 255});
         drawQuad(r, nullptr, b.p, 0, 0, 1, 1, Color4B{255, 255, 255, 128});
     }},
    {"mirrored and upside-down pictures",
     [](Renderer& r, const Pictures& p) {
         backdrop(r);
         const Corners a = box(2, 2, 16, 16), b = box(22, 4, 8, 8), c = box(32, 14, 12, 8);
         // The four numbers are u and v at one corner, then at the opposite one. Exchanging the
         // two u values mirrors, exchanging the two v values turns the picture over.
         drawQuad(r, p.opaque, a.p, 1, 0, 0, 1, kWhite);  // left for right
         drawQuad(r, p.opaque, b.p, 0, 1, 1, 0, kWhite);  // top for bottom
         drawQuad(r, p.halfClear, c.p, 1, 1, 0, 0, Color4B{255, 255, 255, 200});
     }},
    {"scaled pictures, up and down",
     [](Renderer& r, const Pictures& p) {
         backdrop(r);
         // At half size each pixel centre falls where four texels meet (0.5 of 4 pixels is 1.0 of
         // 8 texels), so a different choice of texels in one renderer would show.
         const Corners big = box(1, 0, 32, 32), wide = box(24, 22, 24, 8), small = box(36, 6, 4, 4);
         drawQuad(r, p.opaque, big.p, 0, 0, 1, 1, kWhite);                     // 4 x
         drawQuad(r, p.halfClear, wide.p, 0, 0, 1, 1, Color4B{255, 255, 255, 255});  // 4 x, 2 x
         drawQuad(r, p.opaque, small.p, 0, 0, 1, 1, kWhite);                   // half size
     }},
    {"nested clips",
     [](Renderer& r, const Pictures& p) {
         backdrop(r);
         const Corners all = box(0, 0, kW, kH);
         const Corners picture = box(16, 8, 8, 8), veil = box(18, 12, 6, 4);
         r.pushClip(Rect(4, 4, 30, 20));
         drawQuad(r, nullptr, all.p, 0, 0, 1, 1, Color4B{200, 40, 40, 255});
         drawQuad(r, p.opaque, picture.p, 0, 0, 1, 1, kWhite);
         r.pushClip(Rect(20, 10, 24, 20));  // meets the outer one in x 20..34, y 10..24
         drawQuad(r, nullptr, all.p, 0, 0, 1, 1, Color4B{255, 255, 0, 140});
         r.pushClip(Rect(40, 0, 8, 8));  // outside the outer ones: nothing
         drawQuad(r, nullptr, all.p, 0, 0, 1, 1, Color4B{255, 0, 255, 255});
         r.popClip();
         r.popClip();
         // Two pops bring back the outer clip, x 4..34, y 4..24. The veil lies wholly inside it;
         // the surface-sized quad after it is cut to it.
         drawQuad(r, p.halfClear, veil.p, 0, 0, 1, 1, Color4B{255, 255, 255, 100}, BlendMode::Additive);
         drawQuad(r, nullptr, all.p, 0, 0, 1, 1, Color4B{0, 120, 255, 70}, BlendMode::Additive);
         r.popClip();
     }},
    {"a render texture drawn into, then on screen",
     [](Renderer& r, const Pictures& p) {
         // The render texture is finished before the backdrop goes down, since its picture is used
         // further on in the same frame.
         p.target->begin();
         const Corners inside = box(2, 2, 8, 8), veil = box(6, 0, 6, 4), lit = box(0, 10, 8, 6);
         drawQuad(r, p.opaque, inside.p, 0, 0, 1, 1, kWhite);
         drawQuad(r, p.halfClear, veil.p, 0, 0, 1, 1, Color4B{255, 255, 255, 180});
         // Additive drawing leaves the destination's alpha as it was, and y 10..16 lies beyond the
         // other two quads, so this light falls where no picture was drawn.
         drawQuad(r, nullptr, lit.p, 0, 0, 1, 1, Color4B{255, 100, 0, 120}, BlendMode::Additive);
         p.target->end();
         backdrop(r);
         const Corners shown = box(2, 2, 20, 16), twice = box(26, 14, 20, 16);
         drawQuad(r, p.target->getTexture(), shown.p, 0, 0, 1, 1, kWhite);
         drawQuad(r, p.target->getTexture(), twice.p, 1, 0, 0, 1, Color4B{255, 255, 255, 200});
     }},
};

}  // namespace

class CrossBackendTest : public gltest::GlTest {};

TEST_F(CrossBackendTest, BothRenderersDrawEachSceneWithinOnePerChannel) {
    // useGl sets only the frame size, so the design size has to be given here to make one point
    // one pixel.
    GLView::sharedOpenGLView()->reset();
    GLView::sharedOpenGLView()->setDesignResolutionSize(kW, kH, ResolutionPolicy::ShowAll);
    useGl(kW, kH);
    SoftwareRenderer& soft = useSurface(kW, kH);
    const Pictures pictures = makePictures();
    ASSERT_NE(pictures.target, nullptr);

    for (const Case& scene : kScenes) {
        SCOPED_TRACE(scene.what);
        Image shots[2], targets[2];
        Renderer* renderers[2] = {&soft, gl.get()};
        for (int i = 0; i < 2; ++i) {
            Renderer& r = *renderers[i];
            dir()->setRenderer(&r);  // render textures draw through the director's renderer
            r.beginFrame();
            scene.draw(r, pictures);
            ASSERT_TRUE(r.readPixels(shots[i].width, shots[i].height, shots[i].rgba));
            r.endFrame();
            // Taken within the loop, because both renderers share this one render texture and the
            // second may draw into it again.
            targets[i] = pictures.target->newImage();
        }
        // The scene shows more than its backdrop and one shape.
        std::set<uint32_t> colours;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) colours.insert(shots[0].pixel(x, y));
        // Counted on the software picture alone; the comparison below then ties the GL picture to
        // it.
        EXPECT_GE(colours.size(), 3u);
        const gltest::PictureDifference d = gltest::compare(shots[0], shots[1], 1);
        // farShare is a fraction of the picture, so it is multiplied by 48 * 32 = 1536 to give a
        // pixel count.
        EXPECT_LE(d.worst, 1) << d.farShare * kW * kH << " pixels differ by more than 1";
        if (d.worst > 1) {
            // Names at most four pixels, in reading order; both loops test the counter so that the
            // search ends at the fourth.
            for (int y = 0, shown = 0; y < kH && shown < 4; ++y)
                for (int x = 0; x < kW && shown < 4; ++x)
                    if (!picturetest::near(shots[0].pixel(x, y), shots[1].pixel(x, y), 1)) {
                        ++shown;
                        ADD_FAILURE() << "at " << x << "," << y << ": software " << hex(shots[0].pixel(x, y))
                                      << ", gl " << hex(shots[1].pixel(x, y));
                    }
        }
        // What the render texture keeps (read back, alpha divided out) agrees too.
        EXPECT_LE(gltest::compare(targets[0], targets[1], 1).worst, 1);
    }
    dir()->setRenderer(gl.get());
}
