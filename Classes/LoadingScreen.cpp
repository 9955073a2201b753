#include "LoadingScreen.h"

#include <algorithm>
#include <cmath>

#include "DesignSpace.h"
#include "GameGlobals.h"
#include "demoClass.h"

namespace {

// The curtain of each activity, for kitty 1 and for the other kitty; every
// activity but the bath also asks the host for a full-screen ad.
struct CurtainRow {
    int runningView;
    const char* kitty1;
    const char* otherKitty;
    bool fullScreenAd;
};
const CurtainRow kCurtains[] = {
    {1, "Loading_bath-view.png", "Loading_bath-view2.png", false},
    {2, "Loading_dressup-view.png", "Loading_dressup-view2.png", true},
    {3, "Loading_food-view.png", "Loading_food-view2.png", true},
    {4, "Loading_toy-view.png", "Loading_toy-view2.png", true},
    {5, "Loading_camera-view.png", "Loading_camera-view2.png", true},
};

const CurtainRow* curtainOf(int runningView) {
    for (const CurtainRow& row : kCurtains)
        if (row.runningView == runningView) return &row;
    return nullptr;
}

}  // namespace

eng::Scene* LoadingScreen::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (LoadingScreen* layer = create()) scene->addChild(layer);
    return scene;
}

bool LoadingScreen::init() {
    if (!eng::Layer::init()) return false;

    // A full-screen item that does nothing: its menu takes every touch that
    // begins on it, so nothing under the curtain reacts.
    bgItem_ = eng::MenuItemImage::create("Complete_PopupBg 2.png", "Complete_PopupBg 2.png", this,
                                         &LoadingScreen::bg_action);
    if (!isIphone5) applyScale(bgItem_, ScaleKind::Stretched);
    bgMenu_ = eng::Menu::create(bgItem_, nullptr);
    bgMenu_->setPosition(layoutCentre());
    addChild(bgMenu_, 0);

    if (const CurtainRow* row = curtainOf(Running_View)) {
        if (row->fullScreenAd) demoClass::ShowFullScreenAd();
        curtain_ = eng::Sprite::create(Level_Choose_Character == 1 ? row->kitty1 : row->otherKitty);
        curtain_->setPosition(layoutCentre());
        curtain_->setScale(0.9f * POSX(), POSY());
        addChild(curtain_, 0);
    }

    closeItem_ = eng::MenuItemImage::create("Loading_close.png", "Loading_close.png", this,
                                            &LoadingScreen::menu_action);
    applyScale(closeItem_, ScaleKind::Mean);
    closeMenu_ = eng::Menu::create(closeItem_, nullptr);
    closeMenu_->setPosition(designPoint(900, 680));
    addChild(closeMenu_, 1000);
    // The layer's own touch handling stays off: only its menus take touches.
    return true;
}

// The curtain stays in the scene, far out of sight.
void LoadingScreen::menu_action() {
    eng::AudioEngine::instance().playEffect("Other button.mp3");
    setPosition(50000, 50000);
}

void LoadingScreen::coverSurface() {
    if (!bgItem_ || !bgItem_->getParent()) return;
    const eng::Rect box = bgItem_->getParent()->nodeToWorldTransform().apply(bgItem_->getBoundingBox());
    if (box.size.width <= 0 || box.size.height <= 0) return;  // its picture is missing
    const eng::GLView* view = eng::GLView::sharedOpenGLView();
    const eng::Size frame = view->getFrameSize();
    const eng::Vec2 a = view->viewToEngine({0, 0}), b = view->viewToEngine({frame.width, frame.height});
    // The item grows about its centre: far enough to reach the farther edge.
    const float cx = box.origin.x + box.size.width / 2, cy = box.origin.y + box.size.height / 2;
    const float reachX = std::max(std::abs(a.x - cx), std::abs(b.x - cx));
    const float reachY = std::max(std::abs(a.y - cy), std::abs(b.y - cy));
    const float growX = std::max(1.0f, 2 * reachX / box.size.width);
    const float growY = std::max(1.0f, 2 * reachY / box.size.height);
    bgItem_->setScaleX(bgItem_->getScaleX() * growX);
    bgItem_->setScaleY(bgItem_->getScaleY() * growY);
}
