/*
 * Builds menus from item lists and decides on release whether a touch was a tap. A touch passes
 * from ccTouchBegan, which picks an item and starts tracking, through ccTouchMoved, which keeps
 * the pressed look under the finger, to ccTouchEnded or ccTouchCancelled, which return the menu to
 * Waiting. The x values stored on the way are what isTap compares.
 */
#include "CCBeganMenu.h"

#include "DesignSpace.h"
#include "GameGlobals.h"

namespace {

const char* const kSourceFile = "Classes/CCBeganMenu";

// The one consistency check: a move, end or cancel of a touch this menu is
// not tracking is logged, then handled as usual.
void reportInvalidState(const char* message, const char* function, int line) {
    eng::log("Assert failed: %s", message);
    eng::logAssert(kSourceFile, function, line);
}

std::vector<eng::MenuItem*> collectItems(eng::MenuItem* first, va_list rest) {
    std::vector<eng::MenuItem*> items;
    // The list ends at the first null, so callers must close it with one; a null first item gives
    // an empty menu.
    for (eng::MenuItem* item = first; item; item = va_arg(rest, eng::MenuItem*)) items.push_back(item);
    return items;
}

}  // namespace

CCBeganMenu* CCBeganMenu::create() { return createWithArray({}); }

CCBeganMenu* CCBeganMenu::create(eng::MenuItem* item, ...) {
    va_list args;
    va_start(args, item);
    CCBeganMenu* menu = createWithItems(item, args);
    va_end(args);
    return menu;
}

CCBeganMenu* CCBeganMenu::createWithItems(eng::MenuItem* first, va_list rest) {
    return createWithArray(collectItems(first, rest));
}

CCBeganMenu* CCBeganMenu::createWithArray(const std::vector<eng::MenuItem*>& items) {
    auto* menu = new CCBeganMenu();
    if (!menu->initWithArray(items)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

CCBeganMenu* CCBeganMenu::btnAdd(eng::Node* parent, float x, float y, eng::MenuItem* item, ...) {
    va_list args;
    va_start(args, item);
    CCBeganMenu* menu = createWithItems(item, args);
    va_end(args);
    if (!menu) return nullptr;
    menu->setPosition(x, y);
    // Without a parent the menu is returned autoreleased and unowned, so the caller has to retain
    // or add it.
    if (parent) parent->addChild(menu, 0);
    return menu;
}

// Priority 0 (standard menus, the curtain's and the settings panel's, see a
// touch first) and no swallowing, so the shelf's scroll view still gets it.
void CCBeganMenu::registerWithTouchDispatcher() {
    eng::Director::getInstance()->getTouchDispatcher().addTargetedDelegate(this, 0, false);
}

bool CCBeganMenu::ccTouchBegan(eng::Touch* touch, eng::Event*) {
    touchPoint_ = touch->getLocation();
    beginX_ = touchPoint_.x;

    if (state_ != State::Waiting || !enabled_) return false;
    // A hidden ancestor does not clear the menu's own visible flag, so the whole chain above is
    // walked.
    for (eng::Node* n = getParent(); n; n = n->getParent())
        if (!n->isVisible()) return false;
    eng::MenuItem* item = itemForTouch(touch);
    if (!item) return false;

    selectedItem_ = item;
    state_ = State::Tracking;
    trackedId_ = touch->getID();
    item->selected();
    return true;
}

void CCBeganMenu::ccTouchMoved(eng::Touch* touch, eng::Event*) {
    if (state_ != State::Tracking) reportInvalidState("[Menu ccTouchMoved] -- invalid state", __func__, __LINE__);
    touchPoint_ = touch->getLocation();
    movedX_ = touchPoint_.x;

    eng::MenuItem* item = itemForTouch(touch);
    // Sliding off leaves no item selected, and sliding onto another selects that one, so release
    // concerns the item under the latest move, not the first one pressed.
    if (item == selectedItem_) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (selectedItem_) selectedItem_->selected();
}

// Inside the shelf band and less than 10 points from the begin x, judged on
// the side of the latest move.
bool CCBeganMenu::isTap(float x) const {
    const float e = endX_, b = beginX_, m = movedX_;
    if (m == b) return true;
    const bool inBand = x >= float(I5_Height) && x <= POSX() * 920 + 2 * float(I5_Height);
    // With a begin at 300 and a latest move to 306, an end at 308 is 8 points away and passes,
    // while 312 is 12 away and fails.
    if (m > b) return e - b < 10 && inBand;
    return b - e < 10 && inBand;
}

void CCBeganMenu::ccTouchEnded(eng::Touch* touch, eng::Event*) {
    if (state_ != State::Tracking) reportInvalidState("[Menu ccTouchEnded] -- invalid state", __func__, __LINE__);
    // The item's callback may remove this menu or the item; the guards keep both alive until the
    // last use here, including the state change after activate.
    eng::RefGuard keep(this);
    endPoint_ = touch->getLocation();
    endX_ = endPoint_.x;

    if (eng::MenuItem* item = selectedItem_) {
        eng::RefGuard keepItem(item);
        item->unselected();
        if (isTap(endPoint_.x)) item->activate();
    }
    state_ = State::Waiting;
}

void CCBeganMenu::ccTouchCancelled(eng::Touch* touch, eng::Event*) {
    if (state_ != State::Tracking) reportInvalidState("[Menu ccTouchCancelled] -- invalid state", __func__, __LINE__);
    if (selectedItem_) selectedItem_->unselected();
    // ccTouchBegan refuses touches in any state but Waiting, so a cancel must restore it too.
    state_ = State::Waiting;
}
