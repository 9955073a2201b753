// The scroll view follows the finger, stays inside its bounds and clips.
#include "input_fixture.h"

using namespace eng;
using inputtest::InputTest;

namespace {

// Puts a 400 x 100 horizontal view at (100, 100) over content 1000 wide. The offset is 0 at the
// start and 400 - 1000 = -600 at the far end, so it comes to rest between those two values.
class ScrollViewTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        view = ScrollView::create({400, 100});
        view->setDirection(ScrollDirection::Horizontal);
        view->setContentSize({1000, 100});
        view->setPosition({100, 100});
        scene->addChild(view);
    }
    // Runs enough frames for the easing after a release to finish, so the offset read next is the
    // resting one.
    void settle() {
        for (int i = 0; i < 30; ++i) frame();
    }
    ScrollView* view = nullptr;
};

}  // namespace

TEST_F(ScrollViewTest, DragMovesTheContainerHorizontallyOnly) {
    down(1, 300, 150);
    move(1, 250, 160);
    move(1, 200, 170);
    // x went from 300 to 200, hence -100; the 20 points of vertical travel are dropped.
    EXPECT_EQ(view->getContentOffset(), Vec2(-100, 0));
    up(1, 200, 170);
    settle();
    EXPECT_EQ(view->getContentOffset(), Vec2(-100, 0));
}

TEST_F(ScrollViewTest, ReleasedBeyondItsBoundsItEasesBack) {
    struct Case { const char* what; float dx; float rest; };
    const Case cases[] = {{"pulled right past the start", +150, 0}, {"pushed left past the end", -900, -600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from the same place, whatever the last one left.
        view->setContentOffset({0, 0});
        down(1, 300, 150);
        // In the second row the finger ends at x = -600, far outside the view, and is still
        // followed because the touch began inside.
        move(1, 300 + c.dx, 150);
        EXPECT_FLOAT_EQ(view->getContentOffset().x, c.dx);  // it follows the finger first
        up(1, 300 + c.dx, 150);
        settle();
        EXPECT_FLOAT_EQ(view->getContentOffset().x, c.rest);
    }
}

TEST_F(ScrollViewTest, ClaimsOnlyTouchesThatBeginInsideItsView) {
    // y = 150 lies within the view's 100..200, so only x can rule this touch out.
    down(1, 50, 150);  // left of the view
    move(1, 10, 150);
    up(1, 10, 150);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, ChildrenGoIntoTheContainer) {
    auto* n = Node::create();
    view->addChild(n);
    EXPECT_EQ(n->getParent(), view->getContainer());
}

TEST_F(ScrollViewTest, DoesNotSwallowSoLaterHandlersStillSeeTheTouch) {
    CountingLayer* below = addCountingLayer();
    down(1, 300, 150);
    EXPECT_EQ(below->seen, 1);
    up(1, 300, 150);
}

TEST_F(ScrollViewTest, DrawsClippedToItsView) {
    // Records clip rectangles and triangles while the scene draws.
    struct ClipRecorder : Renderer {
        std::vector<Rect> clips;
        int trianglesInsideClip = 0, depth = 0;
        void beginFrame() override {}
        void endFrame() override {}
        void drawTriangles(Texture2D*, const Vertex*, int, const uint16_t*, int n, BlendMode) override {
            if (depth > 0) trianglesInsideClip += n / 3;
        }
        // depth counts the clips now open, so drawing at depth 0 is unclipped, and 0 at the end
        // means that each push had its pop.
        void pushClip(const Rect& r) override { clips.push_back(r); ++depth; }
        void popClip() override { --depth; }
        void setTarget(RenderTexture*) override {}
        bool readPixels(int&, int&, std::vector<uint8_t>&) override { return false; }
        void invalidateTextures() override {}
        long trianglesThisFrame() const override { return 0; }
    } rec;
    view->addChild(LayerColor::create({255, 0, 0, 255}, 50, 50));
    scene->visit(rec, AffineTransform::identity());
    ASSERT_EQ(rec.clips.size(), 1u);
    EXPECT_EQ(rec.clips[0], Rect(100, 100, 400, 100));
    EXPECT_GT(rec.trianglesInsideClip, 0);
    EXPECT_EQ(rec.depth, 0);
}
