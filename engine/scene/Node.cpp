#include "scene/Node.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "actions/Action.h"
#include "base/Log.h"
#include "render/Renderer.h"
#include "scene/Director.h"
#include "scene/Scheduler.h"

namespace eng {

namespace {

Scheduler& scheduler() { return Director::getInstance()->getScheduler(); }
ActionManager& actionManager() { return Director::getInstance()->getActionManager(); }

// cos and sin of a clockwise angle in degrees, exact at quarter turns so that
// a node turned by 90 degrees lands on whole points.
void clockwiseCosSin(float degrees, float& c, float& s) {
    float quarter = degrees / 90.0f;
    if (quarter == std::floor(quarter)) {
        static const float kCos[4] = {1, 0, -1, 0};
        static const float kSin[4] = {0, -1, 0, 1};  // sin of the math angle (-degrees)
        int q = int(std::fmod(quarter, 4.0f));
        if (q < 0) q += 4;
        c = kCos[q];
        s = kSin[q];
        return;
    }
    double radians = -double(degrees) * 3.14159265358979323846 / 180.0;
    c = float(std::cos(radians));
    s = float(std::sin(radians));
}

}  // namespace

Node* Node::create() { return createAndInit<Node>(); }

Node::Node() = default;

Node::~Node() {
    // Nothing may keep pointing at a dead node: its timers and actions go
    // with it, and its children lose their parent.
    scheduler().unscheduleAll(this);
    actionManager().removeAllActionsFromTarget(this);
    std::vector<Node*> kids;
    kids.swap(children_);
    for (Node* child : kids) {
        child->parent_ = nullptr;
        child->release();
    }
}

// --- tree -------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0); }

void Node::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->tag_ : kInvalidTag); }

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child || child == this || child->parent_) {
        // A null child, the node itself or a child that already has a parent.
        logAssert(__FILE__, __func__, __LINE__);
        return;
    }
    child->retain();
    child->tag_ = tag;
    child->parent_ = this;
    insertChild(child, zOrder);
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int zOrder) {
    child->zOrder_ = zOrder;
    child->arrival_ = nextArrival_++;
    children_.push_back(child);
    childrenDirty_ = true;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool doCleanup) {
    // Keep the child alive through its exit and cleanup: either may run game
    // code that drops other references.
    RefGuard keep(child);
    if (running_ && child->running_) child->onExit();
    if (doCleanup) child->cleanup();
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;  // already taken out by its own exit
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeAllChildren() {
    std::vector<Node*> kids;
    kids.swap(children_);
    for (Node* child : kids) {
        if (running_ && child->running_) child->onExit();
        child->cleanup();
        child->parent_ = nullptr;
        child->release();
    }
}

Node* Node::getChildByTag(int tag) const {
    if (tag == kInvalidTag) return nullptr;
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    // A reordered child comes after its new z siblings, as if it had just arrived.
    child->zOrder_ = zOrder;
    child->arrival_ = nextArrival_++;
    childrenDirty_ = true;
}

void Node::sortChildren() {
    if (!childrenDirty_) return;
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->zOrder_ != b->zOrder_ ? a->zOrder_ < b->zOrder_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

void Node::setZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        zOrder_ = z;
}

// --- geometry ---------------------------------------------------------------

AffineTransform Node::nodeToParentTransform() const {
    float c, s;
    clockwiseCosSin(rotation_, c, s);
    Vec2 ap = getAnchorPointInPoints();
    AffineTransform t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    Vec2 origin = ignoreAnchor_ ? position_ + ap : position_;
    t.tx = origin.x - (t.a * ap.x + t.c * ap.y);
    t.ty = origin.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const { return worldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const { return nodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(Vec2 worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Rect Node::getBoundingBox() const {
    return nodeToParentTransform().apply(Rect{0, 0, size_.width, size_.height});
}

// --- life in the running scene -----------------------------------------------
// Children are walked by index: a handler may add or remove siblings, and an
// index never points at a freed child.

void Node::onEnter() {
    running_ = true;
    resumeSchedulerAndActions();
    for (size_t i = 0; i < children_.size(); ++i) {
        Node* child = children_[i];
        if (!child->running_) child->onEnter();
    }
}

void Node::onExit() {
    for (size_t i = 0; i < children_.size(); ++i) {
        Node* child = children_[i];
        if (child->running_) child->onExit();
    }
    pauseSchedulerAndActions();
    running_ = false;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
}

// --- drawing ----------------------------------------------------------------

void Node::visit(Renderer& r, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    sortChildren();
    AffineTransform world = parentToWorld * nodeToParentTransform();
    size_t i = 0;
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i) children_[i]->visit(r, world);
    draw(r, world);
    for (; i < children_.size(); ++i) children_[i]->visit(r, world);
}

void Node::visit() {
    Renderer* r = Director::getInstance()->getRenderer();
    if (!r) return;
    visit(*r, parent_ ? parent_->nodeToWorldTransform() : AffineTransform::identity());
}

// --- timers -----------------------------------------------------------------

void Node::scheduleKeyed(const TimerKey& key, std::function<void(float)> fn, float interval,
                         unsigned repeat, float delay) {
    scheduler().schedule(this, key, std::move(fn), interval, repeat, delay);
}

void Node::unscheduleKeyed(const TimerKey& key) { scheduler().unschedule(this, key); }

bool Node::isScheduledKeyed(const TimerKey& key) const { return scheduler().isScheduled(this, key); }

void Node::scheduleUpdate() {
    scheduleKeyed(TimerKey::update(), [this](float dt) { update(dt); }, 0, kRepeatForever, 0);
}

void Node::unscheduleUpdate() { unscheduleKeyed(TimerKey::update()); }

void Node::unscheduleAllSelectors() { scheduler().unscheduleAll(this); }

void Node::pauseSchedulerAndActions() {
    scheduler().pauseTarget(this, true);
    actionManager().pauseTarget(this, true);
}

void Node::resumeSchedulerAndActions() {
    scheduler().pauseTarget(this, false);
    actionManager().pauseTarget(this, false);
}

// --- actions ----------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    actionManager().addAction(action, this);  // it waits while the node is not showing
    return action;
}

void Node::stopAllActions() { actionManager().removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) {
    if (action) actionManager().removeAction(action);
}

void Node::stopActionByTag(int tag) { actionManager().removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return actionManager().getActionByTag(tag, this); }

unsigned Node::getNumberOfRunningActions() const { return actionManager().numberOfRunningActionsInTarget(this); }

// --- description --------------------------------------------------------------

void Node::describe(nlohmann::json&) const {}

size_t Node::countNodes() const {
    size_t n = 1;
    for (const Node* child : children_) n += child->countNodes();
    return n;
}

}  // namespace eng
