#include <nlohmann/json.hpp>

#include "scene_fixture.h"

using namespace eng;
using scenetest::RecordingRenderer;
using scenetest::SceneTest;

namespace {
size_t logLinesMentioning(const std::string& text) {
    size_t n = 0;
    for (const auto& e : events::all())
        if (e["kind"] == "log" && e["text"].get<std::string>().find(text) != std::string::npos) ++n;
    return n;
}
}  // namespace

TEST_F(SceneTest, ASpriteOfAMissingPictureIsEmptyDrawsNothingAndIsLoggedOnce) {
    RecordingRenderer r;
    Sprite* a = Sprite::create("nowhere to be found.png");
    Sprite* b = Sprite::create("nowhere to be found.png");
    ASSERT_NE(a, nullptr);
    scene->addChild(a);
    scene->addChild(b);
    a->setPosition(100, 100);
    for (Sprite* s : {a, b}) {
        EXPECT_EQ(s->getContentSize(), Size(0, 0));
        EXPECT_EQ(s->getTexture(), nullptr);
        EXPECT_EQ(s->getPictureName(), "nowhere to be found.png");
    }
    EXPECT_EQ(a->getBoundingBox(), Rect(100, 100, 0, 0));
    scene->visit(r, AffineTransform::identity());
    EXPECT_EQ(r.trianglesThisFrame(), 0);
    EXPECT_EQ(logLinesMentioning("nowhere to be found.png"), 1u);
}

TEST_F(SceneTest, ASpriteDrawsItsPictureOverItsContent) {
    RecordingRenderer r;
    Texture2D* tex = scenetest::makeTexture(40, 20, "cat.png");
    Sprite* s = Sprite::createWithTexture(tex);
    scene->addChild(s);
    frame();  // the pool lets go of the texture: the sprite keeps it
    ASSERT_EQ(s->getTexture(), tex);
    EXPECT_EQ(tex->pixelsWide(), 40);
    EXPECT_EQ(s->getContentSize(), Size(40, 20));
    EXPECT_EQ(s->getPictureName(), "cat.png");
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));

    s->setPosition(100, 50);
    s->setColor({200, 100, 50});
    s->setOpacity(128);

    struct Look {
        const char* name;
        bool flipX, flipY, opacityModifiesRGB;
        float leftU, bottomV;     // texture coordinate at the bottom-left corner
        uint8_t r, g, b, a;
    };
    const Look looks[] = {
        {"plain", false, false, false, 0, 1, 200, 100, 50, 128},
        {"flipped in x", true, false, false, 1, 1, 200, 100, 50, 128},
        {"flipped in y", false, true, false, 0, 0, 200, 100, 50, 128},
        {"opacity in the colour", false, false, true, 0, 1, 100, 50, 25, 128},
    };
    for (const auto& look : looks) {
        s->setFlipX(look.flipX);
        s->setFlipY(look.flipY);
        s->setOpacityModifyRGB(look.opacityModifiesRGB);
        r.batches.clear();
        scene->visit(r, AffineTransform::identity());
        ASSERT_EQ(r.batches.size(), 1u) << look.name;
        const auto& b = r.batches[0];
        EXPECT_EQ(b.texture, tex) << look.name;
        EXPECT_EQ(r.trianglesThisFrame(), 2) << look.name;
        ASSERT_EQ(b.vertices.size(), 4u) << look.name;
        // Bottom-left, bottom-right, top-left, top-right in engine points.
        const Vec2 corners[4] = {{80, 40}, {120, 40}, {80, 60}, {120, 60}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(b.vertices[i].x, corners[i].x, 1e-4) << look.name << " corner " << i;
            EXPECT_NEAR(b.vertices[i].y, corners[i].y, 1e-4) << look.name << " corner " << i;
        }
        EXPECT_EQ(b.vertices[0].u, look.leftU) << look.name;
        EXPECT_EQ(b.vertices[0].v, look.bottomV) << look.name;
        EXPECT_EQ(b.vertices[3].u, 1 - look.leftU) << look.name;
        EXPECT_EQ(b.vertices[3].v, 1 - look.bottomV) << look.name;
        EXPECT_EQ(b.vertices[0].r, look.r) << look.name;
        EXPECT_EQ(b.vertices[0].g, look.g) << look.name;
        EXPECT_EQ(b.vertices[0].b, look.b) << look.name;
        EXPECT_EQ(b.vertices[0].a, look.a) << look.name;
    }

    nlohmann::json d;
    dumpTree(s, d);
    EXPECT_EQ(d["picture"], "cat.png");
    EXPECT_EQ(d["flipX"], false);
}

TEST_F(SceneTest, ASpriteTurnedAndMirroredDrawsWhereItsBoxIs) {
    RecordingRenderer r;
    Sprite* s = Sprite::createWithTexture(scenetest::makeTexture(40, 20, "cat.png"));
    s->setPosition(100, 50);
    s->setRotation(90);
    s->setScaleX(-1);
    scene->addChild(s);
    scene->visit(r, AffineTransform::identity());
    ASSERT_EQ(r.batches.size(), 1u);
    Rect box = s->getBoundingBox();
    EXPECT_NEAR(box.size.width, 20, 1e-4);
    EXPECT_NEAR(box.size.height, 40, 1e-4);
    for (const auto& v : r.batches[0].vertices) EXPECT_TRUE(box.containsPoint({v.x, v.y})) << v.x << "," << v.y;
    // Mirrored, then turned clockwise: the picture's left edge ends up at the bottom.
    EXPECT_NEAR(r.batches[0].vertices[0].y, 30, 1e-4);
    EXPECT_NEAR(r.batches[0].vertices[2].y, 30, 1e-4);
}

TEST_F(SceneTest, ChangingThePictureFollowsItsSize) {
    Sprite* s = Sprite::create();
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    EXPECT_TRUE(s->getPictureName().empty());
    Texture2D* big = scenetest::makeTexture(8, 6, "big.png");
    Texture2D* small = scenetest::makeTexture(2, 2, "small.png");
    s->setTexture(big);
    EXPECT_EQ(s->getContentSize(), Size(8, 6));
    EXPECT_EQ(s->getPictureName(), "big.png");
    s->setTexture(small, "shown as.png");
    EXPECT_EQ(s->getContentSize(), Size(2, 2));
    EXPECT_EQ(s->getPictureName(), "shown as.png");
    EXPECT_EQ(big->getReferenceCount(), 1u);    // the pool's only
    EXPECT_EQ(small->getReferenceCount(), 2u);  // the pool's and the sprite's
    s->setTexture(nullptr);
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    EXPECT_EQ(small->getReferenceCount(), 1u);
}

TEST_F(SceneTest, AColourLayerFillsItsRectangle) {
    RecordingRenderer r;
    LayerColor* l = LayerColor::create({10, 20, 30, 200}, 100, 50);
    l->setPosition(5, 6);
    scene->addChild(l);
    scene->visit(r, AffineTransform::identity());
    ASSERT_EQ(r.batches.size(), 1u);
    const auto& b = r.batches[0];
    EXPECT_EQ(b.texture, nullptr);
    EXPECT_EQ(b.vertices[0].x, 5);
    EXPECT_EQ(b.vertices[0].y, 6);
    EXPECT_EQ(b.vertices[3].x, 105);
    EXPECT_EQ(b.vertices[3].y, 56);
    EXPECT_EQ(b.vertices[0].r, 10);
    EXPECT_EQ(b.vertices[0].a, 200);
    EXPECT_EQ(LayerColor::create({0, 0, 0, 255})->getContentSize(), Size(1024, 768));
}

TEST_F(SceneTest, AnInvisibleSpriteSubmitsNothingButItsChildrenDraw) {
    RecordingRenderer r;
    Texture2D* tex = scenetest::makeTexture(40, 20, "cat.png");
    Sprite* parent = Sprite::createWithTexture(tex);
    Sprite* child = Sprite::createWithTexture(tex);
    parent->setPosition(100, 50);
    parent->addChild(child);
    scene->addChild(parent);
    struct Case {
        uint8_t parentOpacity;
        bool opacityInColour;
        size_t batches;  // the child's always; the parent's when it shows at all
    } cases[] = {{0, false, 1}, {0, true, 1}, {1, false, 2}, {255, false, 2}};
    for (const Case& c : cases) {
        parent->setOpacity(c.parentOpacity);
        parent->setOpacityModifyRGB(c.opacityInColour);
        r.batches.clear();
        scene->visit(r, AffineTransform::identity());
        ASSERT_EQ(r.batches.size(), c.batches) << int(c.parentOpacity);
        EXPECT_EQ(r.batches.back().vertices[0].a, 255);  // the child, at its own opacity
        EXPECT_EQ(parent->getBoundingBox(), Rect(80, 40, 40, 20));  // still there to be touched
    }
}
