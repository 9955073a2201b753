// The loading curtain: its picture by activity and kitty, the full-screen ad
// for every activity but the bath, and the touches it holds until closed.
#include <string>

#include "CCBeganMenu.h"
#include "CameraView.h"
#include "DressUp.h"
#include "Phase2_BathView.h"
#include "Phase4_ToyView.h"
#include "DesignSpace.h"
#include "FoodView.h"
#include "LoadingScreen.h"
#include "Thinking_Popup.h"
#include "overlay_fixture.h"

using namespace overlay_test;

namespace {
constexpr float kEps = 1e-3f;
}

class CurtainTest : public BareScene {};

TEST_F(CurtainTest, PictureByActivityAndKittyAndTheAdForAllButTheBath) {
    struct CurtainCase {
        int view, kitty;
        const char* picture;  // null: none
        bool ad;
    };
    const CurtainCase cases[] = {
        {1, 1, "Loading_bath-view.png", false},     {1, 2, "Loading_bath-view2.png", false},
        {2, 1, "Loading_dressup-view.png", true},   {2, 2, "Loading_dressup-view2.png", true},
        {3, 1, "Loading_food-view.png", true},      {3, 2, "Loading_food-view2.png", true},
        {4, 1, "Loading_toy-view.png", true},       {4, 2, "Loading_toy-view2.png", true},
        {5, 1, "Loading_camera-view.png", true},    {5, 2, "Loading_camera-view2.png", true},
        {0, 1, nullptr, false},                     {6, 2, nullptr, false},
    };
    boot();
    for (const CurtainCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.view) + "/" + std::to_string(c.kitty));
        Running_View = c.view;
        Level_Choose_Character = c.kitty;
        int ads = hostCalls("showInterstitialAd");
        LoadingScreen* curtain = hosted<LoadingScreen>(20000);
        EXPECT_EQ(hostCalls("showInterstitialAd"), ads + (c.ad ? 1 : 0));
        EXPECT_FALSE(curtain->isTouchEnabled());
        if (!c.picture) {
            EXPECT_EQ(curtain->curtainPicture(), nullptr);
            continue;
        }
        eng::Sprite* picture = curtain->curtainPicture();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getPictureName(), c.picture);
        EXPECT_EQ(picture->getPosition(), layoutCentre());
        EXPECT_NEAR(picture->getScaleX(), 0.9f * POSX(), kEps);
        EXPECT_NEAR(picture->getScaleY(), POSY(), kEps);
        // Over the full-screen item, under the close button.
        eng::Node* bgMenu = curtain->backgroundItem()->getParent();
        eng::Node* closeMenu = curtain->closeItem()->getParent();
        EXPECT_LT(bgMenu->arrivalOrder(), picture->arrivalOrder());
        EXPECT_EQ(bgMenu->getZOrder(), 0);
        EXPECT_EQ(bgMenu->getPosition(), layoutCentre());
        EXPECT_EQ(closeMenu->getZOrder(), 1000);
        EXPECT_EQ(closeMenu->getPosition(), designPoint(900, 680));
        EXPECT_NEAR(curtain->closeItem()->getScaleX(), meanScale(), kEps);
        EXPECT_EQ(curtain->closeItem()->pictureShown(), "Loading_close.png");
        EXPECT_NEAR(curtain->backgroundItem()->getScaleX(), POSX(), kEps);
    }

    // On a wide phone the full-screen item keeps its natural size.
    boot(1136, 640);
    LoadingScreen* wide = hosted<LoadingScreen>(20000);
    EXPECT_EQ(wide->backgroundItem()->getScaleX(), 1);
    EXPECT_EQ(wide->backgroundItem()->getScaleY(), 1);
}

// Until the close button is tapped nothing under the curtain gets a touch:
// neither the scene, nor the overlay, nor a shelf.
TEST_F(CurtainTest, SwallowsTouchesUntilClosed) {
    boot();
    Running_View = 3;
    progress_bar = 30;
    TouchCounter* layer = bareScene();
    int shelfFired = 0;
    auto* shelfItem = eng::MenuItemImage::create("", "", [&](eng::Ref*) { ++shelfFired; });
    shelfItem->setContentSize({120, 120});
    shelfItem->setPosition(300, 300);
    CCBeganMenu::btnAdd(layer, 0, 0, shelfItem, nullptr);
    auto* overlay = Thinking_Popup::create();
    layer->addChild(overlay, 100);
    auto* curtain = LoadingScreen::create();
    layer->addChild(curtain, 20000);
    h.frames(1);

    eng::Vec2 bathIcon = findPicture(overlay, "02bath-view.png")->getPosition();
    for (eng::Vec2 p : {eng::Vec2{300, 300}, eng::Vec2{512, 384}, bathIcon}) h.tap(p.x, p.y);
    EXPECT_EQ(layer->began, 0);
    EXPECT_EQ(shelfFired, 0);
    EXPECT_EQ(h.sceneClass(), "");
    // The drain went on: nothing reached the overlay.
    h.down(1, 512, 384);
    h.wait(15.5);
    EXPECT_FLOAT_EQ(overlay->heartPercentage(), 25);
    h.up(1, 512, 384);

    int clicks = effectsPlayed("Other button.mp3");
    eng::Vec2 close = curtain->closeItem()->getParent()->getPosition();
    h.tap(close.x, close.y);
    EXPECT_EQ(effectsPlayed("Other button.mp3"), clicks + 1);
    EXPECT_EQ(curtain->getPosition(), (eng::Vec2{50000, 50000}));
    EXPECT_EQ(curtain->getParent(), layer);  // it stays, out of sight

    h.tap(300, 300);
    EXPECT_EQ(layer->began, 1);
    EXPECT_EQ(shelfFired, 1);
    h.tap(bathIcon.x, bathIcon.y);
    EXPECT_EQ(h.sceneClass(), "Phase2_BathView");
}

// The back key is the overlay's and works while the curtain is down.
TEST_F(CurtainTest, BackKeyWorksBehindTheCurtain) {
    boot();
    TouchCounter* layer = bareScene();
    layer->addChild(Thinking_Popup::create(), 100);
    layer->addChild(LoadingScreen::create(), 20000);
    h.frames(1);
    h.back();
    h.frames(1);
    EXPECT_EQ(h.sceneClass(), "Character_Selection");
}

// In a real activity the curtain covers the activity bar until it is closed.
TEST_F(CurtainTest, ActivityOpensBehindItsCurtain) {
    boot();
    check_which_item = 0;
    If_from_LevelScreen = 1;
    int ads = hostCalls("showInterstitialAd");
    eng::Director::getInstance()->replaceScene(FoodView::scene());
    h.frames(1);
    EXPECT_EQ(hostCalls("showInterstitialAd"), ads + 1);
    auto* curtain = dynamic_cast<LoadingScreen*>(h.findByClass("LoadingScreen"));
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->curtainPicture()->getPictureName(), "Loading_food-view2.png");
    eng::Node* bathIcon = h.findByPicture("02bath-view.png");
    eng::Vec2 at = bathIcon->getParent()->convertToWorldSpace(bathIcon->getPosition());
    h.tap(at.x, at.y);
    EXPECT_EQ(h.sceneClass(), "FoodView");

    curtain->menu_action();
    h.tap(at.x, at.y);
    EXPECT_EQ(h.sceneClass(), "Phase2_BathView");
    EXPECT_EQ(hostCalls("showInterstitialAd"), ads + 1);  // the bath asks for none
}

// In every activity, on every kind of layout, the curtain's full-screen item
// covers the whole surface, the dress-up's squeezed layer included; its
// picture and close button stay where they were placed.
TEST_F(CurtainTest, TheFullScreenItemCoversTheSurfaceInEveryActivity) {
    struct Row {
        const char* name;
        eng::Scene* (*scene)();
    };
    const Row rows[] = {{"bath", Phase2_BathView::scene}, {"dress-up", DressUp::scene},
                        {"food", FoodView::scene},        {"toys", Phase4_ToyView::scene},
                        {"photo", CameraView::scene}};
    for (const eng::Size surface : {eng::Size{1024, 768}, eng::Size{1136, 640}, eng::Size{800, 480}}) {
        boot(int(surface.width), int(surface.height));
        const eng::GLView* view = eng::GLView::sharedOpenGLView();
        const eng::Vec2 topLeft = view->viewToEngine({0, 0});
        const eng::Vec2 bottomRight = view->viewToEngine({surface.width, surface.height});
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " on " + std::to_string(int(surface.width)));
            check_which_item = 0;
            If_from_LevelScreen = 1;
            eng::Director::getInstance()->replaceScene(row.scene());
            h.frames(1);
            auto* curtain = dynamic_cast<LoadingScreen*>(h.findByClass("LoadingScreen"));
            ASSERT_NE(curtain, nullptr);
            eng::MenuItemImage* item = curtain->backgroundItem();
            const eng::Rect box = item->getParent()->nodeToWorldTransform().apply(item->getBoundingBox());
            EXPECT_LE(box.getMinX(), topLeft.x + kEps);
            EXPECT_GE(box.getMaxX(), bottomRight.x - kEps);
            EXPECT_LE(box.getMinY(), bottomRight.y + kEps);
            EXPECT_GE(box.getMaxY(), topLeft.y - kEps);
            EXPECT_EQ(curtain->closeItem()->getParent()->getPosition(), designPoint(900, 680));
            EXPECT_EQ(curtain->curtainPicture()->getPosition(), layoutCentre());
        }
    }
}

// Under the dress-up's curtain a tap at any edge of the screen reaches
// nothing: not the activity bar at the right edge (the toys icon), not the
// shelves at the bottom, not the settings at the top left.
TEST_F(CurtainTest, UnderTheDressUpCurtainTheEdgesOfTheScreenReachNothing) {
    boot();
    check_which_item = 0;
    If_from_LevelScreen = 1;
    eng::Director::getInstance()->replaceScene(DressUp::scene());
    h.wait(1.5);  // after the opening voice
    eng::Node* toys = h.findByPicture("04play-view.png");
    ASSERT_NE(toys, nullptr);
    const float toysY = toys->getParent()->convertToWorldSpace(toys->getPosition()).y;
    const eng::Vec2 edges[] = {{1, 384}, {1023, 384}, {512, 1}, {512, 767}, {1023, toysY}, {995, toysY},
                               {1, 1},   {1023, 767}, {1, 767}};
    for (const eng::Vec2 p : edges) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        const size_t before = h.dump()["events"].size();
        h.tap(p.x, p.y);
        h.frames(30);
        EXPECT_EQ(h.sceneClass(), "DressUp");
        // Nothing answered: no click, no voice, no new scene.
        EXPECT_EQ(h.dump()["events"].size(), before) << h.dump()["events"].back().dump();
    }
}
