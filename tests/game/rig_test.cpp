// The part-built dress-up kitty: its part tree and placement for both
// kitties and for a number that is neither, the tail wag, the blink loop, and
// the eyes that follow a finger and glide home.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Characters.h"
#include "DesignSpace.h"
#include "overlay_fixture.h"

using namespace overlay_test;

namespace {

constexpr float kEps = 1e-3f;

enum class Scale { Mirrored, Stretched, Mean, SmallMeanForKitty2 };

// The rig as drawn: parent layer (0 body, 1 head, 2 features), z, picture
// (without "char%d_"), anchor, scale and the design point for each kitty.
struct PartCase {
    Characters::Part part;
    int layer;
    int z;
    const char* picture;
    eng::Vec2 anchor;
    Scale scale;
    eng::Vec2 kitty1, kitty2;
};

const PartCase kParts[] = {
    {Characters::Body, 0, 1, "body.png", {0.5f, 0.5f}, Scale::Mirrored, {548, 247}, {548, 247}},
    {Characters::Tail, 0, 0, "tail.png", {0.85f, 0.2f}, Scale::Mirrored, {654, 242}, {654, 242}},
    {Characters::EarL, 1, 0, "ear_L.png", {0.7f, 0.2f}, Scale::Stretched, {394, 541}, {394, 541}},
    {Characters::EarR, 1, 0, "ear_R.png", {0.3f, 0.3f}, Scale::Stretched, {572, 558}, {572, 558}},
    {Characters::Face, 1, 2, "face.png", {0.5f, 0.5f}, Scale::Stretched, {478, 482}, {478, 482}},
    {Characters::WhiteL, 2, -1, "white_part_L.png", {0.5f, 0.5f}, Scale::Mean, {400, 495}, {390, 479}},
    {Characters::Nose, 2, 0, "nose.png", {0.5f, 0.5f}, Scale::Mean, {479, 444}, {479, 434}},
    {Characters::WhiteR, 2, -1, "white_part_R.png", {0.5f, 0.5f}, Scale::Mean, {557, 496}, {556, 480}},
    {Characters::EyeballL, 2, 0, "eyeball_L.png", {0.5f, 0.5f}, Scale::SmallMeanForKitty2, {404, 494}, {391, 486}},
    {Characters::EyeballR, 2, -1, "eyeball_R.png", {0.5f, 0.5f}, Scale::SmallMeanForKitty2, {556, 494}, {553, 485}},
    {Characters::EyelidL, 2, 2, "eye_blink_2_L.png", {0.5f, 0.5f}, Scale::Mean, {389, 495}, {361, 511}},
    {Characters::EyelidR, 2, 2, "eye_blink_2_R.png", {0.5f, 0.5f}, Scale::Mean, {567, 496}, {592, 512}},
    {Characters::Lips, 2, 5, "lips2.png", {0.5f, 0.5f}, Scale::Mean, {478, 398}, {478, 398}},
};

eng::Vec2 expectedScale(Scale s, int kitty) {
    const float m = (POSX() + POSY()) / 2;
    switch (s) {
        case Scale::Mirrored: return {-POSX(), POSY()};
        case Scale::Stretched: return {POSX(), POSY()};
        case Scale::Mean: return {m, m};
        case Scale::SmallMeanForKitty2: return kitty == 2 ? eng::Vec2{0.9f * m, 0.9f * m} : eng::Vec2{m, m};
    }
    return {1, 1};
}

::testing::AssertionResult near(eng::Vec2 a, eng::Vec2 b, float eps) {
    if (std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not within " << eps << " of ("
                                         << b.x << ", " << b.y << ")";
}

}  // namespace

class RigTest : public BareScene {
protected:
    // A rig of the kitty on a fresh bare scene, one frame later.
    Characters* rig(int kitty) {
        TouchCounter* layer = bareScene();
        Characters* c = Characters::create();
        layer->addChild(c);
        c->Character_Create(kitty);
        h.frames(1);
        return c;
    }
    static eng::Vec2 rest(Characters* c, Characters::Part eye) {
        return c->eyeballRest(eye == Characters::EyeballL ? 0 : 1);
    }
};

TEST_F(RigTest, PartsStandOnTheirLayersForBothKitties) {
    struct Screen {
        int w, h;
    };
    // 4:3, and a screen of another shape where stretched and mean scales differ.
    for (Screen screen : {Screen{1024, 768}, Screen{1280, 800}}) {
        boot(screen.w, screen.h);
        for (int kitty : {1, 2}) {
            SCOPED_TRACE("kitty " + std::to_string(kitty) + " on " + std::to_string(screen.w));
            Characters* c = rig(kitty);
            EXPECT_TRUE(c->isTouchEnabled());
            EXPECT_EQ(c->kittyNumber(), kitty);

            eng::Layer* root = c->rootLayer();
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->getParent(), c);
            EXPECT_EQ(root->getZOrder(), 1);
            EXPECT_TRUE(near(root->getAnchorPoint(), (eng::Vec2{0, 0}), kEps));
            eng::Layer* layers[] = {c->bodyLayer(), c->headLayer(), c->featuresLayer()};
            for (int i = 0; i < 3; ++i) {
                ASSERT_EQ(layers[i]->getParent(), root);
                EXPECT_EQ(layers[i]->getZOrder(), 0);
                EXPECT_TRUE(near(layers[i]->getAnchorPoint(), (eng::Vec2{0.5f, 0}), kEps));
                EXPECT_TRUE(near(layers[i]->getPosition(), (eng::Vec2{0, 0}), kEps));
                if (i > 0) {
                    EXPECT_LT(layers[i - 1]->arrivalOrder(), layers[i]->arrivalOrder());
                }
            }

            for (const PartCase& p : kParts) {
                SCOPED_TRACE(p.picture);
                eng::Sprite* s = c->part(p.part);
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(s->getParent(), layers[p.layer]);
                EXPECT_EQ(s->getZOrder(), p.z);
                if (p.part != Characters::EyelidL && p.part != Characters::EyelidR) {
                    EXPECT_EQ(s->getPictureName(), "char" + std::to_string(kitty) + "_" + p.picture);
                }
                EXPECT_TRUE(near(s->getAnchorPoint(), p.anchor, kEps));
                const eng::Vec2 scale = expectedScale(p.scale, kitty);
                EXPECT_NEAR(s->getScaleX(), scale.x, kEps);
                EXPECT_NEAR(s->getScaleY(), scale.y, kEps);
                const eng::Vec2 at = kitty == 1 ? p.kitty1 : p.kitty2;
                EXPECT_TRUE(near(s->getPosition(), designPoint(at), kEps));
                EXPECT_GT(s->getContentSize().width, 0) << "the placeholder picture exists";
            }
            EXPECT_TRUE(near(c->eyeballRest(0), c->part(Characters::EyeballL)->getPosition(), kEps));
            EXPECT_TRUE(near(c->eyeballRest(1), c->part(Characters::EyeballR)->getPosition(), kEps));
        }
    }
}

TEST_F(RigTest, AnotherKittyNumberBuildsItsPicturesAndPlacesNothing) {
    boot();
    for (int kitty : {0, 3}) {
        SCOPED_TRACE(kitty);
        Characters* c = rig(kitty);
        const float m = meanScale();
        for (const PartCase& p : kParts) {
            eng::Sprite* s = c->part(p.part);
            ASSERT_NE(s, nullptr);
            if (p.part != Characters::EyelidL && p.part != Characters::EyelidR) {
                EXPECT_EQ(s->getPictureName(), "char" + std::to_string(kitty) + "_" + p.picture);
            }
            EXPECT_TRUE(near(s->getPosition(), (eng::Vec2{0, 0}), kEps));
            EXPECT_EQ(s->getContentSize().width, 0) << "no such picture: nothing is drawn";
        }
        EXPECT_NEAR(c->part(Characters::EyeballL)->getScaleX(), m, kEps);
        EXPECT_TRUE(near(c->eyeballRest(0), (eng::Vec2{0, 0}), kEps));
        EXPECT_TRUE(near(c->eyeballRest(1), (eng::Vec2{0, 0}), kEps));
        h.wait(0.5);  // wags and blinks on without pictures
        EXPECT_GT(c->part(Characters::Tail)->getRotation(), 1.0f);
    }
}

// The tail swings 10 degrees clockwise and back, 2 s a wag; after any number
// of wags it stands where it stood 2 s before.
TEST_F(RigTest, TailWagsAndComesBackWithoutDrift) {
    boot();
    Characters* c = rig(1);
    eng::Sprite* tail = c->part(Characters::Tail);
    float lo = 1e9f, hi = -1e9f;
    for (int f = 0; f < 120; ++f) {
        h.frames(1);
        lo = std::min(lo, tail->getRotation());
        hi = std::max(hi, tail->getRotation());
    }
    EXPECT_NEAR(lo, 0, 0.2f);
    EXPECT_NEAR(hi, 10, 0.2f);

    for (int wags : {1, 25}) {
        h.wait(2.0 * wags - 1.3);  // any phase of the wag
        const float before = tail->getRotation();
        h.wait(2.0);
        EXPECT_NEAR(tail->getRotation(), before, 1e-3f) << "after " << wags << " wags";
    }
}

// Both eyelids show frame 1 between blinks and frame 2 in the middle of each
// blink, 0.1 s to 0.3 s into it; a blink starts every 3.4 s.
TEST_F(RigTest, EyelidsBlinkEveryThreeAndAHalfSecondsInStep) {
    boot();
    for (int kitty : {1, 2}) {
        SCOPED_TRACE(kitty);
        TouchCounter* layer = bareScene();
        Characters* c = Characters::create();
        layer->addChild(c);
        c->Character_Create(kitty);
        auto frameOf = [&](Characters::Part lid) {
            const std::string& name = c->part(lid)->getPictureName();
            for (int f : {1, 2}) {
                std::string want = "char" + std::to_string(kitty) + "_eye_blink_" + std::to_string(f) +
                                   (lid == Characters::EyelidL ? "_L.png" : "_R.png");
                if (name == want) return f;
            }
            return 0;
        };
        // Sample times (seconds since the rig was built) well inside each step.
        struct Sample {
            double t;
            int frame;
        };
        const Sample samples[] = {{0.05, 1}, {0.15, 2}, {0.25, 2}, {0.35, 1}, {1.9, 1}, {3.35, 1},
                                  {3.45, 1}, {3.55, 2}, {3.65, 2}, {3.75, 1}, {6.85, 1}, {7.0, 2}, {7.2, 1}};
        double now = 0;
        for (const Sample& s : samples) {
            h.wait(s.t - now);
            now = s.t;
            EXPECT_EQ(frameOf(Characters::EyelidL), s.frame) << "left at " << s.t;
            EXPECT_EQ(frameOf(Characters::EyelidR), s.frame) << "right at " << s.t;
        }
    }
}

// A finger on the upper part of the screen pulls the eyes: from the screen's
// centre when it lands, from their own rest positions once it moves (so they
// jump a little), home over 0.2 s when it lifts.
TEST_F(RigTest, EyesFollowAFingerAboveTheThresholdAndGlideHome) {
    struct Case {
        const char* name;
        int w, h;
        int kitty;
        eng::Vec2 down, move;
        eng::Vec2 centre;  // where a landing finger pulls from
        float k;           // the landing factor
    };
    // 1136 x 640 is a wide phone: layout 480 x 320, POSY 320 / 768.
    const float wideY = 320.0f / 768;
    const Case cases[] = {
        {"tablet kitty 1", 1024, 768, 1, {800, 600}, {700, 650}, {512, 562}, 0.0195f},
        {"tablet kitty 2", 1024, 768, 2, {100, 300}, {120, 700}, {512, 562}, 0.0195f},
        {"wide phone", 1136, 640, 1, {400, 200}, {300, 250}, {512, 512 + 50 * wideY}, 0.019f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot(c.w, c.h);
        Characters* rigNode = rig(c.kitty);
        const eng::Vec2 restL = rest(rigNode, Characters::EyeballL), restR = rest(rigNode, Characters::EyeballR);
        eng::Sprite* eyeL = rigNode->part(Characters::EyeballL);
        eng::Sprite* eyeR = rigNode->part(Characters::EyeballR);

        h.down(1, c.down.x, c.down.y);
        EXPECT_TRUE(near(rigNode->touchPoint(), c.down, 0.01f));
        const eng::Vec2 landed = (c.down - c.centre) * c.k;
        EXPECT_TRUE(near(eyeL->getPosition(), restL + landed, 0.01f));
        EXPECT_TRUE(near(eyeR->getPosition(), restR + landed, 0.01f));

        h.move(1, c.move.x, c.move.y);
        EXPECT_TRUE(near(eyeL->getPosition(), restL + (c.move - restL) * 0.015f, 0.01f));
        EXPECT_TRUE(near(eyeR->getPosition(), restR + (c.move - restR) * 0.015f, 0.01f));

        const eng::Vec2 before = eyeL->getPosition();
        h.up(1, c.move.x, c.move.y);
        h.wait(0.08);
        const eng::Vec2 half = eyeL->getPosition();
        EXPECT_TRUE(std::abs(half.x - restL.x) > 0.01f && std::abs(half.x - before.x) > 0.01f)
            << "on the way home, not jumped";
        h.wait(0.2);
        EXPECT_TRUE(near(eyeL->getPosition(), restL, 1e-3f));
        EXPECT_TRUE(near(eyeR->getPosition(), restR, 1e-3f));
    }
}

TEST_F(RigTest, LowTouchesMoveNoEyeButTheirEndStillSendsThemHome) {
    boot();
    Characters* c = rig(1);
    eng::Sprite* eye = c->part(Characters::EyeballL);
    const eng::Vec2 restL = c->eyeballRest(0);
    const float floorY = 250 * POSY();

    h.down(1, 800, 700);  // pulls the eyes up and right
    ASSERT_GT(eye->getPosition().x - restL.x, 1.0f);

    for (float y : {floorY, floorY - 100}) {  // at the threshold and below it
        const eng::Vec2 pulled = eye->getPosition();
        h.down(2, 100, y);
        EXPECT_TRUE(near(eye->getPosition(), pulled, 1e-4f)) << "a low finger lands at " << y;
        h.move(2, 50, y);
        EXPECT_TRUE(near(eye->getPosition(), pulled, 1e-4f)) << "a low finger moves at " << y;
        h.up(2, 50, y);
        h.wait(0.3);
        EXPECT_TRUE(near(eye->getPosition(), restL, 1e-3f)) << "its end sends them home";
        h.move(1, 810, 700);  // the first finger pulls them again
        ASSERT_GT(eye->getPosition().x - restL.x, 1.0f);
    }

    // Two ends in a row: the glide restarts and still ends at rest.
    h.down(3, 600, 600);
    h.up(1, 810, 700);
    h.frames(5);
    h.up(3, 600, 600);
    h.frames(3);
    EXPECT_GT(std::abs(eye->getPosition().x - restL.x) + std::abs(eye->getPosition().y - restL.y), 1e-3f);
    h.wait(0.25);
    EXPECT_TRUE(near(eye->getPosition(), restL, 1e-3f));
}
