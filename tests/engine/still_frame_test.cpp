// Frames that would show nothing new are not drawn: a still scene draws once
// and then not again; each kind of change draws exactly the next frame; and
// the surface after a frame that was not drawn holds the very picture that
// drawing it would have given.
#include <functional>
#include <string>
#include <vector>

#include "picture_fixture.h"

using namespace eng;

namespace {

// A one-bone skeleton whose single picture slides to the right.
const char* kSkeleton = R"({
  "skeleton": {"width": 8, "height": 8},
  "bones": [{"name": "root"}],
  "slots": [{"name": "body", "bone": "root", "attachment": "box"}],
  "skins": {"default": {"body": {"box": {"type": "region", "x": 0, "y": 4, "width": 8, "height": 8}}}},
  "animations": {"slide": {"bones": {"root": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 20, "y": 0}]}}}}
})";
const char* kAtlas = "page: parts.png\nbox: 0 0 4 4\n";

// An emitter of drifting particles for 0.2 s, each living 0.5 s.
const char* kParticles = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>texture</key><string>dot.png</string><key>emissionRate</key><real>600</real>
<key>life</key><real>0.5</real><key>maxParticles</key><integer>50</integer><key>speed</key><real>20</real>
<key>startSize</key><real>4</real><key>duration</key><real>0.2</real>
</dict></plist>
)";

}  // namespace

class StillFrameTest : public picturetest::PictureTest {
public:  // the cases' changes reach these
    Sprite* sprite = nullptr;      // a red square in the middle
    Sprite* hidden = nullptr;      // a hidden green square
    Sprite* clear = nullptr;       // a blue square at opacity 0
    LayerColor* panel = nullptr;   // a grey panel
    ProgressTimer* bar = nullptr;  // a bar at 50 %
    ScrollView* scroll = nullptr;  // a clipped view onto a square
    RenderTexture* canvas = nullptr;
    Texture2D* otherPicture = nullptr;
    Scene* stage() const { return scene; }

protected:
    void SetUp() override {
        PictureTest::SetUp();
        useSurface(128, 96);
        GLView::sharedOpenGLView()->setDesignResolutionSize(256, 192, ResolutionPolicy::ShowAll);
        using picturetest::makeImage;
        using picturetest::rgba;
        writePng("red.png", makeImage(16, 16, [](int, int) { return rgba(255, 0, 0); }));
        writePng("dot.png", makeImage(4, 4, [](int, int) { return rgba(255, 255, 255); }));
        writePng("parts.png", makeImage(4, 4, [](int, int) { return rgba(0, 255, 255); }));
        otherPicture = Texture2D::createWithImage(makeImage(16, 16, [](int x, int) { return rgba(0, x * 16, 0); }),
                                                  "other");
        otherPicture->retain();
        writeFile("kit.json", kSkeleton);
        writeFile("kit.atlas", kAtlas);
        writeFile("sparks.plist", kParticles);

        sprite = Sprite::create("red.png");
        sprite->setPosition(128, 96);
        scene->addChild(sprite, 1);
        hidden = Sprite::createWithTexture(otherPicture);
        hidden->setVisible(false);
        scene->addChild(hidden);
        clear = Sprite::createWithTexture(otherPicture);
        clear->setOpacity(0);
        clear->setPosition(40, 40);
        scene->addChild(clear);
        panel = LayerColor::create({90, 90, 90, 255}, 60, 30);
        panel->setPosition(10, 150);
        scene->addChild(panel);
        bar = ProgressTimer::create(Sprite::create("red.png"));
        bar->setType(ProgressTimerType::Bar);
        bar->setMidpoint({0, 0.5f});
        bar->setBarChangeRate({1, 0});
        bar->setPercentage(50);
        bar->setPosition(200, 40);
        scene->addChild(bar);
        auto* content = Sprite::create("red.png");
        content->setAnchorPoint({0, 0});
        scroll = ScrollView::create({20, 20}, content);
        scroll->setContentSize({16, 40});
        scroll->setPosition(200, 120);
        scene->addChild(scroll);
        canvas = RenderTexture::create(16, 16);
        canvas->setPosition(60, 100);
        scene->addChild(canvas);
        frame(2);  // drawn once, then still
    }
    void TearDown() override {
        otherPicture->release();
        PictureTest::TearDown();
    }

    bool drew() const { return dir()->getLastFrame().drawn; }
    std::vector<uint8_t> surfacePixels() {
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(renderer->readPixels(w, h, rgba));
        return rgba;
    }
};

TEST_F(StillFrameTest, AStillSceneIsDrawnOnceAndThenNotAgain) {
    dir()->setSkipStillFrames(false);
    frame();
    ASSERT_TRUE(drew()) << "with skipping off every frame draws";
    dir()->setSkipStillFrames(true);
    frame();
    EXPECT_TRUE(drew()) << "the first frame after a change of rule draws";
    for (int i = 0; i < 30; ++i) {
        frame();
        EXPECT_FALSE(drew()) << "still frame " << i;
    }
    EXPECT_TRUE(dir()->getLastFrame().ran);
}

// Each change is made between two frames of a still scene: the next frame
// draws (or, for what shows nothing new, does not), the one after is still
// again, and what the surface shows is what a full drawing gives.
TEST_F(StillFrameTest, EachKindOfChangeDrawsTheNextFrameAndNothingElseDoes) {
    struct Case {
        const char* what;
        std::function<void(StillFrameTest&)> change;
        bool shows;        // the next frame shows something new
        int movesAtLeast;  // 0: only that frame; else it goes on moving for at least so many more frames
    };
    const std::vector<Case> cases = {
        {"position", [](StillFrameTest& t) { t.sprite->setPosition(130, 96); }, true, 0},
        {"scale", [](StillFrameTest& t) { t.sprite->setScale(1.5f); }, true, 0},
        {"scale x only", [](StillFrameTest& t) { t.sprite->setScaleX(-1); }, true, 0},
        {"rotation", [](StillFrameTest& t) { t.sprite->setRotation(30); }, true, 0},
        {"opacity", [](StillFrameTest& t) { t.sprite->setOpacity(128); }, true, 0},
        {"colour", [](StillFrameTest& t) { t.sprite->setColor({0, 255, 0}); }, true, 0},
        {"picture", [](StillFrameTest& t) { t.sprite->setTexture(t.otherPicture); }, true, 0},
        {"mirrored", [](StillFrameTest& t) { t.sprite->setFlipX(true); }, true, 0},
        {"hidden", [](StillFrameTest& t) { t.sprite->setVisible(false); }, true, 0},
        {"shown", [](StillFrameTest& t) { t.hidden->setVisible(true); }, true, 0},
        {"opacity from 0", [](StillFrameTest& t) { t.clear->setOpacity(10); }, true, 0},
        {"panel colour", [](StillFrameTest& t) { t.panel->setColor({10, 20, 30}); }, true, 0},
        {"anchor", [](StillFrameTest& t) { t.sprite->setAnchorPoint({0, 0}); }, true, 0},
        {"z order", [](StillFrameTest& t) { t.sprite->setZOrder(-1); }, true, 0},
        {"node added", [](StillFrameTest& t) { t.stage()->addChild(Sprite::create("red.png")); }, true, 0},
        {"node removed", [](StillFrameTest& t) { t.sprite->removeFromParent(); }, true, 0},
        {"progress", [](StillFrameTest& t) { t.bar->setPercentage(80); }, true, 0},
        {"scroll offset", [](StillFrameTest& t) { t.scroll->setContentOffset({0, -5}); }, true, 0},
        {"render texture drawn into",
         [](StillFrameTest& t) {
             auto* dot = Sprite::create("dot.png");
             dot->setPosition(8, 8);
             t.canvas->begin();
             dot->visit();
             t.canvas->end();
         },
         true, 0},
        {"an action moving a node", [](StillFrameTest& t) { t.sprite->runAction(MoveBy::create(0.5f, {40, 0})); },
         true, 29},
        {"particles", [](StillFrameTest& t) { t.stage()->addChild(ParticleSystem::create("sparks.plist")); }, true, 20},
        {"skeleton animation",
         [](StillFrameTest& t) {
             auto* kit = SkeletonAnimation::createWithFile("kit.json", "kit.atlas", 1);
             kit->setPosition(100, 60);
             kit->setAnimation(0, "slide", false);
             t.stage()->addChild(kit);
         },
         true, 30},
        {"scene switch", [](StillFrameTest& t) { dir()->replaceScene(Scene::create()); }, true, 0},
        {"surface size", [](StillFrameTest& t) { GLView::sharedOpenGLView()->setFrameSize(128, 64); }, true, 0},
        {"surface made again", [](StillFrameTest& t) { dir()->restoreAfterContextLoss(); }, true, 0},
        {"surface told it changed", [](StillFrameTest& t) { dir()->surfaceChanged(); }, true, 0},
        // What shows nothing new draws nothing.
        {"nothing", [](StillFrameTest&) {}, false, 0},
        {"the same position", [](StillFrameTest& t) { t.sprite->setPosition(128, 96); }, false, 0},
        {"a hidden node moved", [](StillFrameTest& t) { t.hidden->setPosition(50, 50); }, false, 0},
        {"a hidden node recoloured", [](StillFrameTest& t) { t.hidden->setColor({1, 2, 3}); }, false, 0},
        {"a node at opacity 0 moved", [](StillFrameTest& t) { t.clear->setPosition(60, 60); }, false, 0},
        {"a tag", [](StillFrameTest& t) { t.sprite->setTag(7); }, false, 0},
        {"a node not in the scene", [](StillFrameTest&) { Sprite::create("red.png")->setPosition(3, 3); }, false, 0},
        {"a timer", [](StillFrameTest& t) { t.sprite->runAction(DelayTime::create(0.2f)); }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        frame();
        ASSERT_FALSE(drew()) << "the scene is still before the change";
        c.change(*this);
        frame();
        EXPECT_EQ(drew(), c.shows);
        int moving = 0;
        for (frame(); drew() && moving < 300; frame()) ++moving;
        if (c.movesAtLeast == 0) EXPECT_EQ(moving, 0) << "frames drawn after the one that showed the change";
        else EXPECT_GE(moving, c.movesAtLeast);
        // Still again: the surface shows what drawing would give.
        for (int i = 0; i < 3; ++i) {
            frame();
            EXPECT_FALSE(drew()) << "once the change is shown, frames are still again (" << i << ")";
        }
        const std::vector<uint8_t> kept = surfacePixels();
        dir()->drawScene();
        EXPECT_TRUE(kept == surfacePixels()) << "the surface after still frames is the frame drawn again";
    }
}
