// The OpenGL ES 2.0 renderer on small synthetic scenes: blend modes against
// their formula, nested clips, render textures, row order, batching, pictures
// too large for the GPU, a lost context, and the software backend's picture
// of the same scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/photo_group.h"
#include "gl_fixture.h"

using namespace eng;
using picturetest::hex;
using picturetest::makeImage;
using picturetest::near;
using picturetest::rgba;
using phototest::marked;
using phototest::spriteAt;

namespace {

// Draws small scenes in an off-screen context and reads them back, checking pixels against colours
// worked out here, or against the software renderer. Expected colours stay in floats through
// blendOnto, which is chained once per layer, and become bytes only in pack. A test first asks the
// fixture for a renderer of a given surface and design size, then either draws between beginFrame
// and endFrame or lets the director run a frame. Reading a picture also draws what is still
// gathered, so draw counters are looked at only after a read. Other tests follow texture names,
// log lines and the engine's picture size limit.
struct Rgba {
    float r, g, b, a;  // 0..255
};

// Clamps before the cast, since a byte would wrap (300 would become 44), and rounds to the nearest
// value, so 68.3 gives 68 and 100.6 gives 101.
uint32_t pack(Rgba c) {
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 255.0f))); };
    return rgba(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// What every backend gives: straight-alpha source (texel times vertex colour)
// blended onto dst with
//   alpha:    rgb = s.rgb * s.a + d.rgb * (1 - s.a),  a = s.a + d.a * (1 - s.a)
//   additive: rgb = s.rgb * s.a + d.rgb,              a = d.a
Rgba blendOnto(Rgba dst, Rgba texel, Rgba colour, BlendMode mode) {
    Rgba s{texel.r * colour.r / 255, texel.g * colour.g / 255, texel.b * colour.b / 255,
           texel.a * colour.a / 255};
    const float sa = s.a / 255;
    // Only a sum can pass 255, so only this branch needs the cap; the alpha branch mixes two
    // values in shares that add up to 1.
    if (mode == BlendMode::Additive)
        return {std::min(255.0f, s.r * sa + dst.r), std::min(255.0f, s.g * sa + dst.g),
                std::min(255.0f, s.b * sa + dst.b), dst.a};
    // Texel green 100 and alpha 128 with vertex green 128 and alpha 200 give s.g = 50.2 and s.a =
    // 100.4, so sa = 0.394. Over green 80 that makes 50.2 * 0.394 + 80 * 0.606 = 68.3.
    return {s.r * sa + dst.r * (1 - sa), s.g * sa + dst.g * (1 - sa), s.b * sa + dst.b * (1 - sa),
            s.a + dst.a * (1 - sa)};
}

// Cuts fractions off where pack rounds, so it suits the whole-number colours written in the tests
// and not a result of blendOnto.
Color4B toColour(Rgba c) { return Color4B{uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a)}; }

// Every texel is the same, so the colour drawn does not depend on where or how the picture is
// sampled. The name is what a log line can be searched for.
Texture2D* solidTexture(Rgba c, const std::string& name, int w = 2, int h = 2) {
    const uint32_t px = pack(c);
    return Texture2D::createWithImage(makeImage(w, h, [&](int, int) { return px; }), name);
}

// A rectangle's four corners, as drawQuad takes them.
struct Corners {
    Vec2 p[4];
};
Corners box(float x, float y, float w, float h) { return {{{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}}}; }

}  // namespace

class Gles2RendererTest : public gltest::GlTest {
protected:
    // A design of dw x dh points shown on a w x h surface.
    Gles2Renderer& useGlWithDesign(int w, int h, float dw, float dh) {
        GLView::sharedOpenGLView()->reset();
        GLView::sharedOpenGLView()->setDesignResolutionSize(dw, dh, ResolutionPolicy::ShowAll);
        // useGl drops the previous renderer and its context before making new ones, so a reference
        // returned by an earlier call must not be used after this.
        return useGl(w, h);
    }
    Gles2Renderer& useGlOneToOne(int w, int h) { return useGlWithDesign(w, h, float(w), float(h)); }
};

TEST_F(Gles2RendererTest, BlendModesFollowTheFormulaOnTheSurfaceAndInARenderTexture) {
    // An alpha of -1 cannot be a real colour, so texel.a < 0 marks the untextured case. The
    // expected colour then uses a white texel, which leaves the vertex colour unchanged.
    constexpr Rgba kNoTexture{-1, -1, -1, -1};
    const struct Case {
        const char* what;
        Rgba back;    // drawn first, untextured, alpha-blended
        Rgba texel;   // the picture's colour (kNoTexture: untextured)
        Rgba colour;  // vertex colour
        BlendMode mode;
    } cases[] = {
        {"alpha over opaque", {100, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 255, 128}, BlendMode::Alpha},
        {"additive over opaque", {100, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 255, 128}, BlendMode::Additive},
        {"tinted half-clear texel", {40, 80, 120, 255}, {200, 100, 50, 128}, {255, 128, 255, 200}, BlendMode::Alpha},
        {"tinted half-clear texel, added", {40, 80, 120, 255}, {200, 100, 50, 128}, {255, 128, 255, 200},
         BlendMode::Additive},
        {"opaque texel", {200, 200, 200, 255}, {10, 250, 90, 255}, {255, 255, 255, 255}, BlendMode::Alpha},
        {"onto nothing", {0, 0, 0, 0}, {255, 0, 0, 64}, {255, 255, 255, 255}, BlendMode::Alpha},
        {"added onto half-clear", {200, 60, 0, 128}, {0, 255, 0, 128}, {255, 255, 255, 255}, BlendMode::Additive},
        {"saturating add", {200, 200, 200, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, BlendMode::Additive},
        {"untextured", {0, 90, 200, 255}, kNoTexture, {30, 200, 60, 100}, BlendMode::Alpha},
    };
    // Case i owns x 8i to 8i + 8 and is probed at 8i + 4, well away from its neighbours.
    constexpr int kCell = 8;
    const int n = int(std::size(cases));
    Gles2Renderer& r = useGlOneToOne(kCell * n, kCell);
    std::vector<Texture2D*> textures;
    for (const Case& c : cases)
        textures.push_back(c.texel.a < 0 ? nullptr : solidTexture(c.texel, c.what));
    // As large as the surface, so the same cells and the same probes serve both passes.
    RenderTexture* rt = RenderTexture::create(kCell * n, kCell);
    ASSERT_NE(rt, nullptr);

    auto drawCells = [&] {
        for (int i = 0; i < n; ++i) {
            const Corners cell = box(float(i * kCell), 0, kCell, kCell);
            // Laid down with alpha blending whatever the case's own mode is. With alpha 0, as in
            // "onto nothing", it leaves the start colour alone.
            drawQuad(r, nullptr, cell.p, 0, 0, 1, 1, toColour(cases[i].back));
            drawQuad(r, textures[size_t(i)], cell.p, 0, 0, 1, 1, toColour(cases[i].colour), cases[i].mode);
        }
    };
    const Rgba white{255, 255, 255, 255};
    // The surface starts opaque black; a render texture starts clear.
    for (Rgba start : {Rgba{0, 0, 0, 255}, Rgba{0, 0, 0, 0}}) {
        // The start colour doubles as the switch between the passes: alpha 0 means the render
        // texture, 255 the surface.
        const bool inTexture = start.a == 0;
        SCOPED_TRACE(inTexture ? "render texture" : "surface");
        r.beginFrame();
        if (inTexture) {
            r.setTarget(rt);
            // The target is set on the renderer directly, without RenderTexture's begin, so the
            // clear start that the expected colours assume is made here.
            r.clear(Color4F{0, 0, 0, 0});
        }
        drawCells();
        // Reads whatever the current target is, so it has to come before setTarget(nullptr).
        Image img = glScreen();
        ASSERT_EQ(img.width, kCell * n);
        for (int i = 0; i < n; ++i) {
            const Case& c = cases[i];
            // Onto a clear target the stored rgb is already weighted by alpha: a back of red 200,
            // alpha 128 leaves red 200 * 128 / 255 = 100.4.
            const Rgba back = blendOnto(start, white, c.back, BlendMode::Alpha);
            const Rgba want = blendOnto(back, c.texel.a < 0 ? white : c.texel, c.colour, c.mode);
            const uint32_t got = img.pixel(i * kCell + kCell / 2, kCell / 2);
            // The renderer stores bytes after each layer while the expected colour is rounded once
            // at the end, hence the tolerance of 1.
            EXPECT_TRUE(near(got, pack(want), 1)) << c.what << ": got " << hex(got) << ", want " << hex(pack(want));
        }
        r.setTarget(nullptr);
        r.endFrame();
    }
}

TEST_F(Gles2RendererTest, NestedClipsIntersectAndPop) {
    // A 100 x 100 design on its own size, and doubled on 250 x 200 with borders.
    const struct Surface {
        int w, h;
        // Pixels per point and the width of the left border: 250 x 200 shows the square design at
        // scale 2, 200 pixels wide, leaving (250 - 200) / 2 = 25 on each side.
        float s, offX;
    } surfaces[] = {{100, 100, 1, 0}, {250, 200, 2, 25}};
    const Rgba black{0, 0, 0, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255}, halfWhite{255, 255, 255, 128};
    const Rgba white{255, 255, 255, 255};
    // What a probe sees once the last, half-white layer lies on top: black becomes 128 in each
    // colour channel, red becomes (255, 128, 128).
    auto over = [&](Rgba under) { return pack(blendOnto(under, white, halfWhite, BlendMode::Alpha)); };
    for (const Surface& sf : surfaces) {
        SCOPED_TRACE(std::to_string(sf.w) + "x" + std::to_string(sf.h));
        Gles2Renderer& r = useGlWithDesign(sf.w, sf.h, 100, 100);
        const Corners whole = box(0, 0, 100, 100);
        // Always covers the whole design, so the clip in force is the only thing that limits a
        // fill.
        auto fill = [&](Rgba c) { drawQuad(r, nullptr, whole.p, 0, 0, 1, 1, toColour(c)); };

        r.beginFrame();
        r.pushClip(Rect(10, 10, 60, 60));
        fill(red);
        r.pushClip(Rect(50, 50, 40, 40));  // meets the outer one in x 50..70, y 50..70
        fill(green);
        r.pushClip(Rect(80, 80, 10, 10));  // outside the outer one: nothing at all
        fill(Rgba{0, 0, 255, 255});
        r.popClip();
        r.popClip();
        // Does not meet the outer clip and nothing is drawn under it; pushing and popping it must
        // leave no trace in the fill that follows.
        r.pushClip(Rect(0, 0, 5, 5));
        r.popClip();
        r.popClip();
        r.popClip();  // one too many does no harm
        fill(halfWhite);  // no clip left: the whole design area
        Image img = glScreen();
        r.endFrame();

        const struct Probe {
            const char* what;
            float x, y;  // engine point
            uint32_t expected;
        } probes[] = {
            {"outside every clip", 5, 95, over(black)},
            {"outer clip only", 20, 20, over(red)},
            {"both clips", 60, 60, over(green)},
            {"inner clip beyond the outer", 80, 60, over(black)},
            {"outer clip beside the inner", 60, 40, over(red)},
            {"where the empty clip was", 85, 85, over(black)},
            {"just inside the outer clip's corner", 10.5f, 69.5f, over(red)},
            {"just outside it", 9.5f, 70.5f, over(black)},
        };
        for (const Probe& p : probes) {
            // Engine y grows upwards and image rows downwards, hence the subtraction. On the
            // larger surface point (60, 60) is column 25 + 120 = 145, row 200 - 120 = 80.
            uint32_t got = img.pixel(int(sf.offX + p.x * sf.s), int(sf.h - p.y * sf.s));
            EXPECT_TRUE(near(got, p.expected, 1)) << p.what << ": " << hex(got);
        }
        // The last fill ran without a clip; had it spilled past the design area, the border would
        // be grey 128 here instead of black.
        if (sf.offX > 0) { EXPECT_EQ(hex(img.pixel(5, sf.h / 2)), hex(rgba(0, 0, 0))); }  // the border
    }
}

// OpenGL itself hands pixels back from the bottom row up, so the order promised here has to be
// made by the renderer. The two targets are checked apart because they might be stored different
// ways up.
TEST_F(Gles2RendererTest, ReadPixelsGivesTheTopRowFirst) {
    // Red across the top (engine y high), green across the bottom, on the
    // surface and in a render texture: the first row read is red either way.
    Gles2Renderer& r = useGlOneToOne(6, 4);
    RenderTexture* rt = RenderTexture::create(6, 4);
    ASSERT_NE(rt, nullptr);
    for (bool inTexture : {false, true}) {
        SCOPED_TRACE(inTexture ? "render texture" : "surface");
        r.beginFrame();
        if (inTexture) r.setTarget(rt);
        // Two opaque halves cover all 6 x 4 pixels, so the render texture needs no clear first.
        const Corners top = box(0, 2, 6, 2), bottom = box(0, 0, 6, 2);
        drawQuad(r, nullptr, top.p, 0, 0, 1, 1, Color4B{255, 0, 0, 255});
        drawQuad(r, nullptr, bottom.p, 0, 0, 1, 1, Color4B{0, 255, 0, 255});
        Image img = glScreen();
        ASSERT_EQ(img.width, 6);
        ASSERT_EQ(img.height, 4);
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(hex(img.pixel(x, 0)), hex(rgba(255, 0, 0))) << x;
            EXPECT_EQ(hex(img.pixel(x, 3)), hex(rgba(0, 255, 0))) << x;
        }
        r.setTarget(nullptr);
        r.endFrame();
    }
}

namespace {

// A picture whose left half is red and right half blue, its top row marked
// white, so that a mirrored, turned or upside-down picture shows.
}  // namespace

TEST_F(Gles2RendererTest, ARenderTextureIsUprightAndClearWhereNothingWasDrawn) {
    useGlOneToOne(200, 200);
    RenderTexture* rt = RenderTexture::create(64, 64);
    ASSERT_NE(rt, nullptr);
    Node* group = phototest::photoGroup();
    // The group never joins the scene, so the test holds its own reference until the release at
    // the end.
    group->retain();
    rt->begin();
    group->visit();
    rt->end();
    Image img = rt->newImage();
    ASSERT_EQ(img.width, 64);
    phototest::expectPhotoProbes(img, 1);

    // On screen the picture shows upright too, and a second redraw replaces it.
    rt->setPosition(100, 100);  // centred: x 68..132, y 68..132
    scene->addChild(rt);
    frame();
    Image screen = glScreen();
    // The picture's lower left corner stands at (68, 68), so its point (12, 48) is screen column
    // 80, row 200 - 116 = 84. Eight points further right the colour must be blue, which a mirrored
    // picture would not give.
    EXPECT_EQ(hex(screen.pixel(68 + 12, 200 - (68 + 48))), hex(rgba(255, 0, 0)));
    EXPECT_EQ(hex(screen.pixel(68 + 20, 200 - (68 + 48))), hex(rgba(0, 0, 255)));
    rt->beginWithClear(0, 0, 1, 1);
    rt->end();
    frame();
    // The same pixel that was red above: it turns blue only if the screen shows the new contents
    // of the render texture.
    EXPECT_EQ(hex(glScreen().pixel(68 + 12, 200 - (68 + 48))), hex(rgba(0, 0, 255)));
    group->release();
}

TEST_F(Gles2RendererTest, DrawsTheSoftwareBackendsPictureAwayFromEdges) {
    // The same small scene through both backends. Edges differ (the software
    // path snaps corners to whole pixels); inside the shapes they agree.
    auto build = [&] {
        // build runs once per backend on the same scene; without this the second picture would
        // hold both sets of nodes.
        scene->removeAllChildren();
        LayerColor* back = LayerColor::create(Color4B{30, 60, 90, 255}, 160, 120);
        scene->addChild(back);
        Texture2D* tex = marked(24, 12);
        Sprite* plain = spriteAt(tex, 40, 90);
        scene->addChild(plain);
        Sprite* big = spriteAt(tex, 110, 80);
        big->setScale(2.5f);
        big->setOpacity(200);
        scene->addChild(big);
        Sprite* glow = spriteAt(scenetest::makeTexture(20, 20, "glow"), 50, 40);
        glow->setColor(Color3B{255, 120, 0});
        glow->setOpacity(150);
        glow->setAdditiveBlend(true);
        scene->addChild(glow);
        Sprite* turned = spriteAt(tex, 120, 30);
        // A quarter turn makes the 24 x 12 picture 12 x 24 with its edges still along the axes, so
        // it keeps a plain interior to compare.
        turned->setRotation(-90);
        scene->addChild(turned);
    };
    GLView::sharedOpenGLView()->reset();
    GLView::sharedOpenGLView()->setDesignResolutionSize(160, 120, ResolutionPolicy::ShowAll);
    useSurface(160, 120);
    build();
    frame();
    // Kept before useGl puts the other renderer on the director and the scene is built again.
    Image soft = screen();
    useGl(160, 120);
    build();
    frame();
    Image hard = glScreen();
    ASSERT_EQ(hard.width, soft.width);
    ASSERT_EQ(hard.height, soft.height);

    // Interior pixels: the software picture is the same colour all around them.
    int compared = 0, differing = 0;
    // The margin of 2 keeps the 5 x 5 neighbourhood inside the picture.
    for (int y = 2; y < soft.height - 2; ++y)
        for (int x = 2; x < soft.width - 2; ++x) {
            bool interior = true;
            for (int dy = -2; dy <= 2 && interior; ++dy)
                for (int dx = -2; dx <= 2 && interior; ++dx)
                    interior = soft.pixel(x + dx, y + dy) == soft.pixel(x, y);
            if (!interior) continue;
            ++compared;
            if (!near(hard.pixel(x, y), soft.pixel(x, y), 1)) {
                // Every differing pixel is counted, but only the first five are printed.
                if (++differing <= 5)
                    ADD_FAILURE() << "at " << x << "," << y << ": gl " << hex(hard.pixel(x, y)) << ", software "
                                  << hex(soft.pixel(x, y));
            }
        }
    // Keeps the test from passing with next to nothing compared: over 9600 of the 19200 pixels
    // must qualify.
    EXPECT_GT(compared, soft.width * soft.height / 2);  // most of the picture is interior
    EXPECT_EQ(differing, 0);
}

TEST_F(Gles2RendererTest, ConsecutiveDrawsOfOneTextureBlendAndClipAreOneDrawCall) {
    constexpr int kSprites = 8, kCell = 10;
    Gles2Renderer& r = useGlOneToOne(kSprites * kCell, kCell);
    Texture2D* red = solidTexture({255, 0, 0, 255}, "red");
    Texture2D* blue = solidTexture({0, 0, 255, 255}, "blue");
    // sprite i -> texture, blend, whether a clip (the whole surface) is pushed before it
    const struct Case {
        const char* what;
        Texture2D* (*texture)(int i, Texture2D* a, Texture2D* b);
        BlendMode (*blend)(int i);
        bool clipHalfway;
        // One call for each run of sprites with equal state: when neighbours always differ, all 8
        // need their own.
        long drawCalls;
    } cases[] = {
        {"one texture", [](int, Texture2D* a, Texture2D*) { return a; },
         [](int) { return BlendMode::Alpha; }, false, 1},
        {"alternating textures", [](int i, Texture2D* a, Texture2D* b) { return i % 2 ? b : a; },
         [](int) { return BlendMode::Alpha; }, false, kSprites},
        {"alternating blend modes", [](int, Texture2D* a, Texture2D*) { return a; },
         [](int i) { return i % 2 ? BlendMode::Additive : BlendMode::Alpha; }, false, kSprites},
        {"untextured", [](int, Texture2D*, Texture2D*) -> Texture2D* { return nullptr; },
         [](int) { return BlendMode::Alpha; }, false, 1},
        {"a clip halfway", [](int, Texture2D* a, Texture2D*) { return a; },
         [](int) { return BlendMode::Alpha; }, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.beginFrame();
        for (int i = 0; i < kSprites; ++i) {
            // One pixel narrower than the 80-pixel surface, so it differs from having no clip and
            // splits the batch into sprites 0..3 and 4..7. The lost column 79 is not probed; the
            // last probe is at x 75.
            if (c.clipHalfway && i == kSprites / 2) r.pushClip(Rect(0, 0, kSprites * kCell - 1, kCell));
            const Corners cell = box(float(i * kCell), 0, kCell, kCell);
            drawQuad(r, c.texture(i, red, blue), cell.p, 0, 0, 1, 1, Color4B{255, 255, 255, 255}, c.blend(i));
        }
        if (c.clipHalfway) r.popClip();
        Image img = glScreen();  // reading draws what is gathered
        EXPECT_EQ(r.drawCallsThisFrame(), c.drawCalls);
        // Two triangles a sprite, 16 in all, however they are shared out among draw calls.
        EXPECT_EQ(r.trianglesThisFrame(), 2 * kSprites);
        // Every sprite of the batch is there.
        for (int i = 0; i < kSprites; ++i) {
            Texture2D* t = c.texture(i, red, blue);
            // Holds for additive sprites too: the surface starts black and the cells do not
            // overlap, so adding a colour gives that colour.
            const uint32_t want = !t ? rgba(255, 255, 255) : t == red ? rgba(255, 0, 0) : rgba(0, 0, 255);
            EXPECT_EQ(hex(img.pixel(i * kCell + kCell / 2, kCell / 2)), hex(want)) << i;
        }
        r.endFrame();
    }
}

TEST_F(Gles2RendererTest, APictureAboveTheGpuLimitIsRefusedOnceAndTheRestDraws) {
    Gles2Renderer& r = useGlOneToOne(20, 10);
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    ASSERT_GT(limit, 0);
    // One texel over the limit in width and a single row high, the smallest picture that must be
    // refused.
    Texture2D* huge = solidTexture({255, 0, 0, 255}, "huge.png", limit + 1, 1);
    Texture2D* fine = solidTexture({0, 255, 0, 255}, "fine.png");
    const Corners left = box(0, 0, 10, 10), right = box(10, 0, 10, 10);
    // Two frames, so that the single log line expected below shows the refusal is remembered and
    // not reported at every draw.
    for (int frameNo = 0; frameNo < 2; ++frameNo) {
        r.beginFrame();
        drawQuad(r, huge, left.p, 0, 0, 1, 1, Color4B{255, 255, 255, 255});
        drawQuad(r, fine, right.p, 0, 0, 1, 1, Color4B{255, 255, 255, 255});
        Image img = glScreen();
        r.endFrame();
        // Black also rules out a white quad drawn without its texture in place of the picture.
        EXPECT_EQ(hex(img.pixel(5, 5)), hex(rgba(0, 0, 0)));  // nothing drawn
        EXPECT_EQ(hex(img.pixel(15, 5)), hex(rgba(0, 255, 0)));
    }
    EXPECT_EQ(picturetest::logLinesWith("huge.png"), 1);
    EXPECT_EQ(r.textureName(huge), 0u);
    EXPECT_EQ(r.textureCount(), 1u);
    // glTexImage2D raises an error for a side above the limit, so a clean error state shows that
    // the picture was turned away before reaching it.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Gles2RendererTest, ADrawNamingAMissingVertexDrawsNothing) {
    Gles2Renderer& r = useGlOneToOne(10, 10);
    const Vertex v[3] = {{0, 0, 0, 0, 255, 0, 0, 255}, {10, 0, 0, 0, 255, 0, 0, 255}, {0, 10, 0, 0, 255, 0, 0, 255}};
    // The three vertices are numbered 0 to 2, so index 3 is the first one past the end.
    const uint16_t bad[3] = {0, 1, 3};
    r.beginFrame();
    r.drawTriangles(nullptr, v, 3, bad, 3, BlendMode::Alpha);
    Image img = glScreen();
    // Row 7 from the top is y 2..3, so this pixel lies well inside the triangle with corners
    // (0,0), (10,0) and (0,10).
    EXPECT_EQ(hex(img.pixel(2, 7)), hex(rgba(0, 0, 0)));
    EXPECT_EQ(r.drawCallsThisFrame(), 0);
    EXPECT_EQ(picturetest::logLinesWith("names a vertex it does not have"), 1);
    const uint16_t good[3] = {0, 1, 2};
    r.drawTriangles(nullptr, v, 3, good, 3, BlendMode::Alpha);
    // The same vertices with good indices fill the same pixel, so the black above came from the
    // refusal, which does not carry over to later draws.
    EXPECT_EQ(hex(glScreen().pixel(2, 7)), hex(rgba(255, 0, 0)));
    r.endFrame();
}

TEST_F(Gles2RendererTest, AfterALostContextEverythingIsMadeAgainAndTheSamePictureDraws) {
    Gles2Renderer& r = useGlOneToOne(64, 64);
    writePng("blue.png", makeImage(16, 16, [](int x, int) { return x < 8 ? rgba(0, 0, 250) : rgba(250, 200, 0); }));
    Sprite* s = Sprite::create("blue.png");
    s->setPosition(32, 32);
    scene->addChild(s);
    // Covers x 0..20 while the sprite spans 24..40, so the two never overlap. It is untextured,
    // which is why one texture is counted below.
    LayerColor* veil = LayerColor::create(Color4B{0, 255, 0, 100}, 20, 64);
    scene->addChild(veil);
    frame();
    const Image before = glScreen();
    ASSERT_EQ(r.textureCount(), 1u);
    const GLuint texture = r.textureName(s->getTexture());
    const GLuint programs[2] = {r.texturedProgram(), r.colourProgram()};
    ASSERT_NE(texture, 0u);

    // The context is still alive here; only the engine is told that it is gone. That lets the test
    // ask GL about the old names afterwards.
    dir()->restoreAfterContextLoss();
    EXPECT_EQ(r.textureCount(), 0u);
    EXPECT_EQ(r.texturedProgram(), 0u);
    // Forgotten, not deleted: in a real loss those names are another context's.
    EXPECT_EQ(glIsTexture(texture), GL_TRUE);
    EXPECT_EQ(glIsProgram(programs[0]), GL_TRUE);
    EXPECT_EQ(glIsProgram(programs[1]), GL_TRUE);

    frame();
    EXPECT_EQ(r.textureCount(), 1u);
    EXPECT_NE(r.textureName(s->getTexture()), 0u);
    // GL hands out only unused names, and the old texture still exists, so a new one must have a
    // different name. Had it been deleted, the same number could have come back.
    EXPECT_NE(r.textureName(s->getTexture()), texture);  // made again
    EXPECT_NE(r.texturedProgram(), 0u);
    const Image after = glScreen();
    // Compared without tolerance, since the same renderer draws the same scene both times.
    EXPECT_EQ(after.rgba, before.rgba);
    // Column 28 is in the sprite's left half, x 24..32; this keeps two equally blank pictures from
    // passing.
    EXPECT_EQ(hex(after.pixel(28, 32)), hex(rgba(0, 0, 250)));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Gles2RendererTest, ASurfaceOfANewSizeIsDrawnAndReadWhole) {
    // A phone turned or a page resized: the host's surface shrinks to 40 x 30.
    Gles2Renderer& r = useGlOneToOne(64, 48);
    const Corners whole = box(0, 0, 64, 48), corner = box(0, 0, 8, 6);
    for (const auto& [w, h] : {std::pair{64, 48}, std::pair{40, 30}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        GLView::sharedOpenGLView()->setFrameSize(float(w), float(h));
        // The view fits the design to the frame and the renderer covers the surface, so both must
        // learn the new size before the frame begins.
        r.setSurfaceSize(w, h);
        r.beginFrame();
        drawQuad(r, nullptr, whole.p, 0, 0, 1, 1, Color4B{255, 0, 0, 255});
        drawQuad(r, nullptr, corner.p, 0, 0, 1, 1, Color4B{0, 0, 255, 255});  // the design's bottom-left
        Image img = glScreen();
        r.endFrame();
        ASSERT_EQ(img.width, w);
        ASSERT_EQ(img.height, h);
        EXPECT_EQ(hex(img.pixel(w - 1, 0)), hex(rgba(255, 0, 0)));
        EXPECT_EQ(hex(img.pixel(w / 2, h / 2)), hex(rgba(255, 0, 0)));
        EXPECT_EQ(hex(img.pixel(1, h - 1)), hex(rgba(0, 0, 255)));  // fitted: 8 x 6 points
        // On 40 x 30 the scale is 40 / 64 = 0.625 and the blue corner 8 * 0.625 = 5 pixels wide.
        // Column 40 * 8 / 64 + 1 = 6 is past it, and would be blue if the old scale were still in
        // use.
        EXPECT_EQ(hex(img.pixel(w * 8 / 64 + 1, h - 1)), hex(rgba(255, 0, 0)));
    }
}

TEST_F(Gles2RendererTest, PicturesAreLimitedToWhatTheGpuHolds) {
    // A GPU that holds less lowers the engine's limit; one that holds more,
    // or a failed query, leaves it.
    const struct Case {
        int limitBefore, gpuMax, limitAfter;
    } cases[] = {
        {kMaxPictureSide, 16384, kMaxPictureSide}, {kMaxPictureSide, 4096, 4096}, {kMaxPictureSide, 8192, 8192},
        {2048, 4096, 2048},                        {kMaxPictureSide, 0, kMaxPictureSide},
        {kMaxPictureSide, -1, kMaxPictureSide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gpuMax));
        // Set again for each case because limitPicturesTo only lowers the limit: after the 4096
        // case, 8192 would otherwise leave it at 4096.
        setPictureSideLimit(c.limitBefore);
        Gles2Renderer::limitPicturesTo(c.gpuMax);
        EXPECT_EQ(pictureSideLimit(), c.limitAfter);
    }

    // Starting on this GPU: its own limit, where below the engine's.
    setPictureSideLimit(kMaxPictureSide);
    useGlOneToOne(8, 8);
    GLint gpuMax = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gpuMax);
    EXPECT_EQ(pictureSideLimit(), std::min(kMaxPictureSide, int(gpuMax)));
    // The limit outlives the renderer, so it is put back for the tests that follow. The checks
    // above are all EXPECTs, so this is reached even when one fails.
    setPictureSideLimit(kMaxPictureSide);
}
