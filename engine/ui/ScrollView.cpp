/*
 * Scrolls by moving the container's position inside the view's own node; that position is the
 * content offset. Its range comes from the view size and the scaled content size: the upper limit
 * is zero, the lower one is view minus content. A touch is claimed in ccTouchBegan, moves the
 * container in ccTouchMoved, and on release relocateContainer eases it back into range. Size and
 * child calls are passed on to the container, so initWithViewSize has to install one before
 * content is added.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "actions/Actions.h"
#include "input/TouchDispatcher.h"
#include "render/Renderer.h"
#include "scene/Director.h"

namespace eng {

namespace {
constexpr float kSettleSeconds = 0.15f;  // the ease back inside the bounds after a release
// Lets the ease be stopped without touching other actions on the container. An action run there
// under the same tag would be stopped with it.
constexpr int kSettleActionTag = 0x5c011;
}  // namespace

ScrollView* ScrollView::create(Size viewSize, Node* container) {
    auto* view = new ScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool ScrollView::initWithViewSize(Size viewSize, Node* container) {
    if (!Layer::init()) return false;
    viewSize_ = viewSize;
    // Written directly because setContentSize is overridden here and would resize the container
    // instead.
    size_ = viewSize;  // the node itself covers the view; the content is the container's
    touchMode_ = TouchMode::OneByOne;
    touchPriority_ = 0;
    swallowsTouches_ = false;
    setTouchEnabled(true);
    if (!container) {
        container = Layer::create();
        container->setContentSize(viewSize);
    }
    setContainer(container);
    return true;
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    if (container_) Layer::removeChild(container_, true);
    // Set before the node is added, so that the addChild override recognises the container and
    // attaches it to the view, not to itself.
    container_ = container;
    container_->ignoreAnchorPointForPosition(false);
    container_->setAnchorPoint({0, 0});
    container_->setPosition({0, 0});
    Layer::addChild(container_);
}

void ScrollView::addChild(Node* child, int zOrder, int tag) {
    // What the game adds to a scroll view is content: it goes into the container.
    if (container_ && child != container_) container_->addChild(child, zOrder, tag);
    else Layer::addChild(child, zOrder, tag);
}

void ScrollView::setContentSize(Size s) {
    if (container_) container_->setContentSize(s);
    relocateContainer(false);
}

Size ScrollView::getContentSize() const { return container_ ? container_->getContentSize() : Size{}; }

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2{}; }

Vec2 ScrollView::maxContainerOffset() const { return {0, 0}; }

Vec2 ScrollView::minContainerOffset() const {
    // At the lower limit the content's far edge meets the view's far edge: view 300, content 800
    // at scale 1 gives -500, and -500 + 800 = 300. Content of 200 gives +100, which is above the
    // maximum of 0.
    if (!container_) return {0, 0};
    Size c = container_->getContentSize();
    return {viewSize_.width - c.width * container_->getScaleX(),
            viewSize_.height - c.height * container_->getScaleY()};
}

// Takes the offset as given, without limiting it to the range. An animated move reaches it after
// kSettleSeconds, and getContentOffset reports the positions in between.
void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    if (!container_) return;
    // Ends an earlier ease first, or it would go on overwriting the new position.
    container_->stopActionByTag(kSettleActionTag);
    if (!animated) {
        container_->setPosition(offset);
        return;
    }
    Action* move = MoveTo::create(kSettleSeconds, offset);
    move->setTag(kSettleActionTag);
    container_->runAction(move);
}

// Keeps the content from leaving a gap inside the view. Content smaller than
// the view rests at the origin.
void ScrollView::relocateContainer(bool animated) {
    if (!container_) return;
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    Vec2 p = container_->getPosition();
    // The upper limit is applied last so that it wins when lo exceeds hi: with lo = 100 and hi = 0
    // the result is 0. std::clamp requires lo <= hi and can't be used here.
    Vec2 q{std::min(std::max(p.x, lo.x), hi.x), std::min(std::max(p.y, lo.y), hi.y)};
    if (!(q == p)) setContentOffset(q, animated);
}

Rect ScrollView::viewRectInWorld() const {
    return nodeToWorldTransform().apply(Rect(0, 0, viewSize_.width, viewSize_.height));
}

void ScrollView::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher().addTargetedDelegate(this, touchPriority_, swallowsTouches_);
}

bool ScrollView::ccTouchBegan(Touch* touch, Event*) {
    if (trackedId_ != -1) return false;  // one finger scrolls at a time
    // A hidden ancestor hides the view without changing its own flag, so the whole parent chain is
    // checked.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    if (!viewRectInWorld().containsPoint(touch->getLocation())) return false;
    trackedId_ = touch->getID();
    lastPoint_ = touch->getLocation();
    dragging_ = false;
    // The finger catches the content where it is; a running ease would pull against the drag.
    if (container_) container_->stopActionByTag(kSettleActionTag);
    return true;
}

void ScrollView::ccTouchMoved(Touch* touch, Event*) {
    if (touch->getID() != trackedId_ || !container_) return;
    Vec2 now = touch->getLocation();
    Vec2 delta = now - lastPoint_;
    lastPoint_ = now;
    // The finger moves in world points; the container moves in this node's space.
    AffineTransform w = nodeToWorldTransform();
    // Lengths of the node's x and y axes in world space, that is, its total scale. At scale 2 a
    // finger move of 10 moves the container by 5. A zero scale skips the division.
    float sx = std::sqrt(w.a * w.a + w.b * w.b), sy = std::sqrt(w.c * w.c + w.d * w.d);
    if (sx > 0) delta.x /= sx;
    if (sy > 0) delta.y /= sy;
    if (direction_ == ScrollDirection::Horizontal) delta.y = 0;
    if (direction_ == ScrollDirection::Vertical) delta.x = 0;
    if (delta.x == 0 && delta.y == 0) return;
    // Reached only after movement along a permitted axis, so a plain tap doesn't count as
    // dragging.
    dragging_ = true;
    Vec2 p = container_->getPosition() + delta;
    // With bouncing on, the content may be pulled past its limits until the finger lifts.
    if (!bounceable_) {
        Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
        p = {std::min(std::max(p.x, lo.x), hi.x), std::min(std::max(p.y, lo.y), hi.y)};
    }
    container_->setPosition(p);
}

void ScrollView::ccTouchEnded(Touch* touch, Event*) {
    if (touch->getID() != trackedId_) return;
    trackedId_ = -1;
    dragging_ = false;
    // Also needed after a tap without movement: ccTouchBegan may have stopped an ease halfway, and
    // this starts it again.
    relocateContainer(true);
}

void ScrollView::ccTouchCancelled(Touch* touch, Event* e) { ccTouchEnded(touch, e); }

void ScrollView::visit(Renderer& r, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    AffineTransform world = parentToWorld * nodeToParentTransform();
    r.pushClip(world.apply(Rect(0, 0, viewSize_.width, viewSize_.height)));
    // Gets parentToWorld, not world: the base applies this node's transform itself, and passing
    // world would apply it twice.
    Layer::visit(r, parentToWorld);
    r.popClip();
}

void ScrollView::describe(nlohmann::json& out) const {
    Layer::describe(out);
    Vec2 o = getContentOffset();
    out["offset"] = {o.x, o.y};
}

}  // namespace eng
