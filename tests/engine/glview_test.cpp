/*
 * Checks how GLView fits a design area, in points counted from the bottom left, into a surface
 * whose pixels count from the top left. The fit tests set frame and design sizes on views of their
 * own and compare scale, viewport and point conversions in both directions. The last test sends
 * host touches and a back key through the shared view, which holds them until a frame delivers
 * them to a listening layer in the running scene.
 */
#include "scene_fixture.h"

using namespace eng;
using scenetest::SceneTest;

namespace {

// The scale is the smaller of the two frame-to-design ratios. For 1024 x 768 showing 480 x 480
// these are 2.13 and 1.6, so 1.6 wins: the design covers 768 x 768 pixels and leaves (1024 - 768)
// / 2 = 128 on the left.
struct FitCase {
    float frameW, frameH, designW, designH;
    float scale, offsetX, offsetY;  // border left and top, in pixels
};

// Show-all: one scale, the design area centred, borders on the other sides.
const FitCase kFits[] = {
    {800, 480, 568, 320, 800.0f / 568, 0, (480 - 320 * 800.0f / 568) / 2},
    {960, 640, 568, 320, 960.0f / 568, 0, (640 - 320 * 960.0f / 568) / 2},
    {1136, 640, 568, 320, 2, 0, 0},
    {1024, 768, 1024, 768, 1, 0, 0},
    {1024, 768, 568, 320, 1024.0f / 568, 0, (768 - 320 * 1024.0f / 568) / 2},
    {1024, 768, 480, 480, 1.6f, (1024 - 768) / 2.0f, 0},  // a square design: borders left and right
};

}  // namespace

TEST(GLViewFit, ShowAllScalesAndCentresTheDesign) {
    GLView view;
    for (const auto& c : kFits) {
        // One view serves all rows, so each starts from a reset rather than from the sizes of the
        // row before.
        view.reset();
        view.setFrameSize(c.frameW, c.frameH);
        view.setDesignResolutionSize(c.designW, c.designH, ResolutionPolicy::ShowAll);
        std::string name = std::to_string(int(c.frameW)) + "x" + std::to_string(int(c.frameH)) + " showing " +
                           std::to_string(int(c.designW)) + "x" + std::to_string(int(c.designH));
        EXPECT_NEAR(view.getScaleX(), c.scale, 1e-5) << name;
        EXPECT_EQ(view.getScaleX(), view.getScaleY()) << name;
        Rect port = view.getViewPortRect();
        EXPECT_NEAR(port.origin.x, c.offsetX, 1e-3) << name;
        EXPECT_NEAR(port.origin.y, c.offsetY, 1e-3) << name;
        EXPECT_NEAR(port.size.width, c.designW * c.scale, 1e-3) << name;
        EXPECT_NEAR(port.size.height, c.designH * c.scale, 1e-3) << name;

        // The design area's corners and centre, from surface pixels (top left)
        // to engine points (bottom left), and back.
        struct Probe { Vec2 view, engine; };
        // Y flips, so the top left pixel of the design area is engine (0, designH). The last probe
        // lies one point right and two up from the bottom left corner; its unequal steps would
        // show swapped axes, which the centre alone could hide.
        const Probe probes[] = {
            {{c.offsetX, c.offsetY}, {0, c.designH}},
            {{c.frameW - c.offsetX, c.frameH - c.offsetY}, {c.designW, 0}},
            {{c.frameW / 2, c.frameH / 2}, {c.designW / 2, c.designH / 2}},
            {{c.offsetX + c.scale, c.frameH - c.offsetY - 2 * c.scale}, {1, 2}},
        };
        for (const auto& p : probes) {
            Vec2 e = view.viewToEngine(p.view);
            EXPECT_NEAR(e.x, p.engine.x, 1e-3) << name;
            EXPECT_NEAR(e.y, p.engine.y, 1e-3) << name;
            Vec2 v = view.engineToView(p.engine);
            EXPECT_NEAR(v.x, p.view.x, 1e-3) << name;
            EXPECT_NEAR(v.y, p.view.y, 1e-3) << name;
        }
    }
}

TEST(GLViewFit, WithoutADesignTheFrameIsTheDesign) {
    GLView view;
    view.setFrameSize(640, 360);
    EXPECT_EQ(view.getDesignResolutionSize(), Size(640, 360));
    EXPECT_EQ(view.getScaleX(), 1.0f);
    // Pixel row 350 of 360 is 10 above the bottom edge.
    Vec2 e = view.viewToEngine({10, 350});
    EXPECT_EQ(e, Vec2(10, 10));
    // An empty design is refused; the frame stays the design.
    view.setDesignResolutionSize(0, 320, ResolutionPolicy::ShowAll);
    EXPECT_EQ(view.getDesignResolutionSize(), Size(640, 360));
    // A design set before the frame fits once the frame comes.
    GLView early;
    early.setDesignResolutionSize(568, 320, ResolutionPolicy::ShowAll);
    early.setFrameSize(1136, 640);
    EXPECT_EQ(early.getScaleX(), 2.0f);
    EXPECT_EQ(early.getDesignResolutionSize(), Size(568, 320));
}

namespace {
class Finger : public Layer {
public:
    // The layer is only autoreleased, so add it to a scene before the next frame drains the pool.
    static Finger* create() {
        auto* f = new Finger();
        f->init();
        f->setTouchMode(TouchMode::OneByOne);
        f->setTouchEnabled(true);
        f->setKeypadEnabled(true);
        f->autorelease();
        return f;
    }
    std::vector<Vec2> began, ended;
    int backs = 0;
    bool ccTouchBegan(Touch* t, Event*) override {
        began.push_back(t->getLocation());
        return true;
    }
    void ccTouchEnded(Touch* t, Event*) override { ended.push_back(t->getLocation()); }
    void keyBackClicked() override { ++backs; }
};
}  // namespace

TEST_F(SceneTest, HostTouchesArriveAtTheNextFrameInEnginePoints) {
    GLView* view = GLView::sharedOpenGLView();
    view->setFrameSize(1136, 640);
    view->setDesignResolutionSize(568, 320, ResolutionPolicy::ShowAll);
    Finger* f = Finger::create();
    scene->addChild(f);

    int ids[2] = {3, 4};
    // At scale 2 without borders, (100, 600) becomes (100 / 2, (640 - 600) / 2) = (50, 20), and
    // (1000, 40) becomes (500, 300).
    float xs[2] = {100, 1000}, ys[2] = {600, 40};
    view->handleTouchesBegin(2, ids, xs, ys);
    view->handleBackKey();
    EXPECT_TRUE(f->began.empty());
    EXPECT_EQ(f->backs, 0);
    frame();
    ASSERT_EQ(f->began.size(), 2u);
    EXPECT_EQ(f->began[0], Vec2(50, 20));
    EXPECT_EQ(f->began[1], Vec2(500, 300));
    EXPECT_EQ(f->backs, 1);
    EXPECT_EQ(dir()->convertToGL({100, 600}), Vec2(50, 20));
    EXPECT_EQ(dir()->convertToUI({50, 20}), Vec2(100, 600));
    EXPECT_EQ(dir()->getWinSize(), Size(568, 320));

    // A count of 1 lifts only the first finger, id 3; id 4 stays down, hence a single end.
    view->handleTouchesEnd(1, ids, xs, ys);
    frame();
    ASSERT_EQ(f->ended.size(), 1u);
    EXPECT_EQ(f->ended[0], Vec2(50, 20));
}
