/*
 * Turns a finger on a menu into the press of one item. A menu registers as a targeted handler,
 * claims a touch that begins on an item, then keeps selectedItem_ on whatever item is under the
 * finger until the end activates it or a cancel drops it. Its state admits one finger: a second
 * begin is refused while the first is tracked. Items test points through their world transform,
 * and image items choose their visible child when selected or unselected.
 */
#include "input/Menu.h"

#include <cmath>
#include <cstdarg>
#include <nlohmann/json.hpp>

#include "input/TouchDispatcher.h"
#include "scene/Director.h"

namespace eng {

// --- MenuItem ----------------------------------------------------------------------

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefGuard keep(this);  // the callback may remove the item's menu
    // Called through a copy, so that a callback which sets a new callback on this item does not
    // destroy the function that is running.
    Callback cb = callback_;
    cb(this);
}

bool MenuItem::containsWorldPoint(Vec2 p) const {
    AffineTransform world = nodeToWorldTransform();
    // A collapsed item (scale 0 on an axis, here or above) covers no point.
    if (std::fabs(world.a * world.d - world.b * world.c) < 1e-9f) return false;
    // The point goes into the item's own space, where the rectangle is neither scaled nor rotated:
    // at world scale 0.5, a point 30 units along from the item's origin becomes 60, which lies
    // inside a width of 100.
    Vec2 local = world.inverted().apply(p);
    return Rect(0, 0, size_.width, size_.height).containsPoint(local);
}

void MenuItem::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["selected"] = selected_;
}

// --- MenuItemImage ---------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, Callback cb) {
    auto* item = new MenuItemImage();
    if (!item->initWithFiles(normal, selected, std::move(cb))) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItemImage::initWithFiles(const std::string& normal, const std::string& selected, Callback cb) {
    setAnchorPoint({0.5f, 0.5f});
    callback_ = std::move(cb);
    setNormalImage(Sprite::create(normal));
    if (!selected.empty()) setSelectedImage(Sprite::create(selected));
    return true;
}

namespace {
void replaceImage(Node* item, Node*& slot, Node* image) {
    // Setting the image already held must stop here, or the child would be removed with cleanup
    // and then added again.
    if (slot == image) return;
    if (slot) item->removeChild(slot, true);
    slot = image;
    if (image) {
        image->setAnchorPoint({0, 0});
        image->setPosition({0, 0});
        item->addChild(image);
    }
}
}  // namespace

void MenuItemImage::setNormalImage(Node* image) {
    replaceImage(this, normal_, image);
    // This size also bounds the touch area in containsWorldPoint, so the selected and disabled
    // images do not change where the item can be pressed.
    setContentSize(image ? image->getContentSize() : Size{});
    showImages();
}

void MenuItemImage::setSelectedImage(Node* image) {
    replaceImage(this, selectedImg_, image);
    showImages();
}

void MenuItemImage::setDisabledImage(Node* image) {
    replaceImage(this, disabled_, image);
    showImages();
}

void MenuItemImage::selected() {
    MenuItem::selected();
    showImages();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    showImages();
}

// Exactly one image shows: the selected one while pressed (the normal one
// when there is none), the disabled one when disabled and present.
void MenuItemImage::showImages() {
    Node* shown = normal_;
    // Disabled wins over pressed, but only when a disabled image is set; without one a disabled
    // item can still show its selected image.
    if (!enabled_ && disabled_) shown = disabled_;
    else if (selected_ && selectedImg_) shown = selectedImg_;
    for (Node* n : {normal_, selectedImg_, disabled_})
        if (n) n->setVisible(n == shown);
}

std::string MenuItemImage::pictureShown() const {
    for (Node* n : {disabled_, selectedImg_, normal_}) {
        auto* s = dynamic_cast<Sprite*>(n);
        if (s && s->isVisible()) return s->getPictureName();
    }
    return "";
}

void MenuItemImage::describe(nlohmann::json& out) const {
    MenuItem::describe(out);
    std::string pic = pictureShown();
    out["picture"] = pic.empty() ? nlohmann::json() : nlohmann::json(pic);
}

// --- Menu ----------------------------------------------------------------------------

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(MenuItem* item, ...) {
    std::vector<MenuItem*> items;
    va_list args;
    va_start(args, item);
    // Reading stops at the first null, so the caller must end the list with a null pointer, and a
    // null among the items drops those after it.
    for (MenuItem* it = item; it; it = va_arg(args, MenuItem*)) items.push_back(it);
    va_end(args);
    return createWithArray(items);
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (!menu->initWithArray(items)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    // registerWithTouchDispatcher reads the priority and the swallow flag, so both are set before
    // touches are switched on.
    touchMode_ = TouchMode::OneByOne;
    touchPriority_ = kMenuHandlerPriority;
    swallowsTouches_ = true;
    setTouchEnabled(true);
    // The menu's origin stands at the window centre until the caller moves it.
    Size win = Director::getInstance()->getWinSize();
    setPosition({win.width / 2, win.height / 2});
    for (MenuItem* item : items) addChild(item);
    state_ = State::Waiting;
    enabled_ = true;
    return true;
}

void Menu::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher().addTargetedDelegate(this, touchPriority_, swallowsTouches_);
}

bool Menu::isVisibleChain() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    Vec2 p = touch->getLocation();
    // Topmost first: the item drawn last wins where items overlap.
    const_cast<Menu*>(this)->sortChildren();
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        // Children that are not menu items neither take the touch nor block an item below them.
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(p)) return item;
    }
    return nullptr;
}

bool Menu::ccTouchBegan(Touch* touch, Event*) {
    if (state_ != State::Waiting || !enabled_ || !isVisibleChain()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selectedItem_ = item;
    selectedItem_->selected();
    state_ = State::Tracking;
    trackedId_ = touch->getID();
    return true;
}

void Menu::ccTouchMoved(Touch* touch, Event*) {
    if (state_ != State::Tracking) return;
    // Off every item this gives null, yet the state stays Tracking, so sliding back onto an item
    // selects it again.
    MenuItem* item = itemForTouch(touch);
    if (item == selectedItem_) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (selectedItem_) selectedItem_->selected();
}

void Menu::ccTouchEnded(Touch* touch, Event*) {
    if (state_ != State::Tracking) return;
    RefGuard keep(this);
    // The menu is back in its waiting state before the callback runs, since that may even remove
    // the menu. The end's own position is not tested: the item chosen by the last begin or move
    // fires, and null fires nothing.
    state_ = State::Waiting;
    MenuItem* item = selectedItem_;
    selectedItem_ = nullptr;
    if (item) {
        item->unselected();
        item->activate();
    }
}

void Menu::ccTouchCancelled(Touch* touch, Event*) {
    if (state_ != State::Tracking) return;
    // The selection is undone without activate, so a cancelled press calls no callback.
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    state_ = State::Waiting;
}

}  // namespace eng
