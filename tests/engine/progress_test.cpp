// The progress timer: clamping whatever sets the percentage, the bar's cut
// of the picture, and its dump entry.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "scene_fixture.h"

using namespace eng;
using scenetest::RecordingRenderer;
using scenetest::SceneTest;

namespace {

// Drives progress timers through a running scene and checks the percentage they report, the quad
// they hand to the renderer and their dump entry. The fixture puts a recording renderer into the
// director, so after a call to frame a test can read what was drawn as plain vertices. Most tests
// build their bar with addBar, whose fixed size and position the expected coordinates rely on, and
// the table-driven ones run one bar per row.
class ProgressTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        dir()->setRenderer(&renderer);
    }
    void TearDown() override {
        // The renderer is a member of this fixture, so the director must drop its pointer before
        // the fixture is destroyed.
        dir()->setRenderer(nullptr);
        SceneTest::TearDown();
    }
    // A bar over a 40 x 20 picture, its bottom-left corner at (100, 200).
    ProgressTimer* addBar(Vec2 midpoint, Vec2 rate, float percent) {
        Sprite* sprite = Sprite::createWithTexture(scenetest::makeTexture(40, 20, "bar.png"), "bar.png");
        ProgressTimer* bar = ProgressTimer::create(sprite);
        bar->setType(ProgressTimerType::Bar);
        bar->setMidpoint(midpoint);
        bar->setBarChangeRate(rate);
        bar->setPercentage(percent);
        bar->setPosition(120, 210);  // anchor in the middle
        scene->addChild(bar);
        return bar;
    }
    RecordingRenderer renderer;
};

struct ClampCase {
    float set;
    float shown;
};
// NaN compares false with every number, so a clamp made of plain comparisons could let it through;
// it must show as 0. The 42.5 row shows that values in range are not rounded.
const ClampCase kDirect[] = {{-5, 0}, {120, 100}, {0, 0}, {100, 100}, {42.5f, 42.5f},
                             {std::numeric_limits<float>::quiet_NaN(), 0}};

TEST_F(ProgressTest, PercentageSetDirectlyIsClamped) {
    ProgressTimer* bar = addBar({0, 0}, {1, 0}, 0);
    for (const auto& c : kDirect) {
        bar->setPercentage(c.set);
        EXPECT_EQ(bar->getPercentage(), c.shown) << "set " << c.set;
    }
}

struct TweenCase {
    const char* name;
    float start;
    // A factory, not a ready action, because the table is built before any test runs.
    std::function<Action*()> make;  // 0.2 s
    float atHalf, end;
};
const TweenCase kTweens[] = {
    {"from-to below zero", 50, [] { return ProgressFromTo::create(0.2f, 10, -3); }, 3.5f, 0},
    {"from-to above 100", 0, [] { return ProgressFromTo::create(0.2f, 90, 130); }, 100, 100},
    {"from-to up", 0, [] { return ProgressFromTo::create(0.2f, 20, 30); }, 25, 30},
    {"to above 100", 80, [] { return ProgressTo::create(0.2f, 140); }, 100, 100},
    {"to below zero", 10, [] { return ProgressTo::create(0.2f, -10); }, 0, 0},
};

TEST_F(ProgressTest, TweenedPercentageIsClampedAndEndsOnTheTarget) {
    for (const auto& c : kTweens) {
        ProgressTimer* bar = addBar({0, 0}, {1, 0}, c.start);
        bar->runAction(c.make());
        // Six frames make up 0.1 s, half the tween. From 10 to -3 that gives 3.5; from 90 to 130
        // it gives 110, shown as 100.
        frame(6);
        EXPECT_NEAR(bar->getPercentage(), c.atHalf, 1e-3) << c.name;
        frame(6);
        // Compared exactly: the last step must land on the clamped target, not just near it.
        EXPECT_EQ(bar->getPercentage(), c.end) << c.name;
        EXPECT_EQ(bar->getNumberOfRunningActions(), 0u) << c.name;
        bar->removeFromParent();
    }
}

TEST_F(ProgressTest, TweenOnANodeThatIsNotATimerOnlyTakesItsTime) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(ProgressFromTo::create(0.1f, 0, 50));
    n->runAction(ProgressTo::create(0.1f, 50));
    frame(6);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// What part of the picture shows, as fractions (x, y up) of its width and height.
struct CutCase {
    const char* name;
    // A rate of 1 makes that axis follow the percentage, while 0 leaves it whole. The midpoint is
    // the point the cut grows from: at x = 1 and 25 percent, 0.75 to 1 shows.
    Vec2 midpoint, rate;
    float percent;
    float x0, x1, y0, y1;
};
const CutCase kCuts[] = {
    {"fills from the left", {0, 0}, {1, 0}, 25, 0, 0.25f, 0, 1},
    {"fills from the right", {1, 0}, {1, 0}, 25, 0.75f, 1, 0, 1},
    {"fills from the middle outwards", {0.5f, 0.5f}, {1, 0}, 50, 0.25f, 0.75f, 0, 1},
    {"fills from the bottom", {0, 0}, {0, 1}, 40, 0, 1, 0, 0.4f},
    {"fills from the top", {0, 1}, {0, 1}, 40, 0, 1, 0.6f, 1},
    {"grows both ways from a corner", {0, 0}, {1, 1}, 50, 0, 0.5f, 0, 0.5f},
    {"full", {0, 0}, {1, 0}, 100, 0, 1, 0, 1},
};

TEST_F(ProgressTest, BarDrawsTheMatchingCutOfThePicture) {
    for (const auto& c : kCuts) {
        ProgressTimer* bar = addBar(c.midpoint, c.rate, c.percent);
        frame();
        // Counts the last frame's batches alone, so a bar left over from an earlier row would
        // break it.
        ASSERT_EQ(renderer.batches.size(), 1u) << c.name;
        const auto& v = renderer.batches[0].vertices;
        ASSERT_EQ(v.size(), 4u) << c.name;
        ASSERT_NE(renderer.batches[0].texture, nullptr);
        // Each corner: where it lands on screen and which texel it shows
        // (texture rows run top down).
        for (const auto& corner : v) {
            float fx = (corner.x - 100) / 40, fy = (corner.y - 200) / 20;
            // Corners may come in any order, so each need only lie on one of the two expected
            // edges.
            EXPECT_TRUE(std::fabs(fx - c.x0) < 1e-4 || std::fabs(fx - c.x1) < 1e-4) << c.name << " x " << fx;
            EXPECT_TRUE(std::fabs(fy - c.y0) < 1e-4 || std::fabs(fy - c.y1) < 1e-4) << c.name << " y " << fy;
            EXPECT_NEAR(corner.u, fx, 1e-4) << c.name;
            // With 40 percent filled from the bottom, the upper corners have fy 0.4 and so v 0.6.
            EXPECT_NEAR(corner.v, 1 - fy, 1e-4) << c.name;
        }
        float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
        for (const auto& corner : v) {
            minX = std::min(minX, corner.x), maxX = std::max(maxX, corner.x);
            minY = std::min(minY, corner.y), maxY = std::max(maxY, corner.y);
        }
        // Four corners collapsed onto one edge would pass the checks above; the extent rules that
        // out.
        EXPECT_NEAR(maxX - minX, 40 * (c.x1 - c.x0), 1e-3) << c.name;
        EXPECT_NEAR(maxY - minY, 20 * (c.y1 - c.y0), 1e-3) << c.name;
        bar->removeFromParent();
    }
}

TEST_F(ProgressTest, EmptyBarAndBarWithoutAPictureDrawNothing) {
    ProgressTimer* empty = addBar({0, 0}, {1, 0}, 0);
    ProgressTimer* blind = ProgressTimer::create(Sprite::create("no such bar.png"));
    blind->setType(ProgressTimerType::Bar);
    blind->setPercentage(50);
    ProgressTimer* none = ProgressTimer::create(nullptr);
    none->setPercentage(50);
    scene->addChild(blind);
    scene->addChild(none);
    frame();
    EXPECT_TRUE(renderer.batches.empty());
    EXPECT_EQ(blind->getContentSize(), (Size{0, 0}));
    EXPECT_EQ(none->getPercentage(), 50);
    // One percent is enough to draw, so the empty result above came from the percentage and not
    // from an idle scene.
    empty->setPercentage(1);
    frame();
    EXPECT_EQ(renderer.batches.size(), 1u);
}

TEST_F(ProgressTest, TakesThePictureSizeAndShowsItsPercentageInTheDump) {
    ProgressTimer* bar = addBar({0, 0}, {1, 0}, 37);
    EXPECT_EQ(bar->getContentSize(), (Size{40, 20}));
    Rect box = bar->getBoundingBox();
    EXPECT_EQ(box, (Rect{100, 200, 40, 20})) << "anchored in its middle";
    nlohmann::json entry;
    dumpTree(bar, entry);
    EXPECT_EQ(entry["type"], "ProgressTimer");
    EXPECT_EQ(entry["picture"], "bar.png");
    // 37 is exact as a float, so the comparison needs no tolerance.
    EXPECT_EQ(entry["percentage"], 37.0);
}

}  // namespace
