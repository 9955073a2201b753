// The scene graph's node: transform, children, timers and actions.
//
// Transform (parent space) = translate(position) * rotate(-rotation) *
// scale(scaleX, scaleY) * translate(-anchor * contentSize). Rotation is in
// degrees, positive clockwise; a negative scale mirrors. A node that ignores
// its anchor for position (Layer, Scene) puts its bottom-left corner at its
// position, while scale and rotation still pivot on the anchor.
//
// Children draw in (z, order of arrival) order; negative z draws under the
// parent. Opacity is the node's own and is not inherited by children.
// Hidden nodes draw nothing, and neither do their children.
//
// Lifetime: a parent retains its children. removeChild() runs the child's
// exit and cleanup (its timers and actions stop) before releasing it.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/Geometry.h"
#include "base/Ref.h"

namespace eng {

class Action;
class Renderer;

constexpr unsigned kRepeatForever = 0xfffffffe;
constexpr int kInvalidTag = -1;

// Identifies a timer by the member function it calls, so that
// unschedule(&Popup::tick) stops exactly that timer.
struct TimerKey {
    const std::type_info* type = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> bytes{};
    bool operator==(const TimerKey& o) const {
        return (type == o.type || (type && o.type && *type == *o.type)) && bytes == o.bytes;
    }
    template <class F>
    static TimerKey of(F fn) {
        static_assert(sizeof(F) <= 2 * sizeof(void*), "member function pointer too large");
        TimerKey k;
        k.type = &typeid(F);
        std::memcpy(k.bytes.data(), &fn, sizeof(F));
        return k;
    }
    static TimerKey update() {  // the key of scheduleUpdate
        TimerKey k;
        k.bytes[0] = 1;
        return k;
    }
};

class Node : public Ref {
public:
    static Node* create();
    virtual bool init() { return true; }
    Node();
    ~Node() override;

    // --- tree ---------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup) { if (parent_) parent_->removeChild(this, cleanup); }
    virtual void removeAllChildren();
    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void reorderChild(Node* child, int zOrder);
    void sortChildren();  // stable by z; called before drawing

    // --- properties ---------------------------------------------------------
    virtual void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
    virtual void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    virtual void setContentSize(Size s) { size_ = s; }
    Size getContentSize() const { return size_; }
    virtual void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
    virtual void setScaleX(float s) { scaleX_ = s; }
    virtual void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; }  // meaningful when both are equal
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }
    void setZOrder(int z);
    int getZOrder() const { return zOrder_; }
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void ignoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    bool isRunning() const { return running_; }
    // Arrival order among siblings (for stable z sorting).
    unsigned arrivalOrder() const { return arrival_; }

    // --- geometry -----------------------------------------------------------
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverted(); }
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    Vec2 convertToNodeSpaceAR(Vec2 worldPoint) const;  // relative to the anchor
    // The content rectangle through this node's own transform, axis-aligned, in
    // the parent's space. Visibility and opacity do not change it.
    virtual Rect getBoundingBox() const;

    // --- life in the running scene -----------------------------------------
    virtual void onEnter();                    // children after the node
    virtual void onEnterTransitionDidFinish() {}
    virtual void onExit();                     // children first
    virtual void cleanup();                    // stops timers and actions, recursively

    // --- drawing ------------------------------------------------------------
    // Draws this node and its children with the given parent-to-world transform.
    virtual void visit(Renderer& r, const AffineTransform& parentToWorld);
    void visit();  // with the current renderer and this node's parent chain
    virtual void draw(Renderer& r, const AffineTransform& nodeToWorld) {}

    // --- timers -------------------------------------------------------------
    // interval 0 = every frame; repeat = number of extra runs after the first
    // (kRepeatForever by default); delay before the first run. Scheduling a
    // member that is already scheduled changes its interval.
    template <class T>
    void schedule(void (T::*fn)(float), float interval = 0, unsigned repeat = kRepeatForever,
                  float delay = 0) {
        T* self = static_cast<T*>(this);
        scheduleKeyed(TimerKey::of(fn), [self, fn](float dt) { (self->*fn)(dt); }, interval, repeat, delay);
    }
    template <class T>
    void schedule(void (T::*fn)(), float interval = 0, unsigned repeat = kRepeatForever, float delay = 0) {
        T* self = static_cast<T*>(this);
        scheduleKeyed(TimerKey::of(fn), [self, fn](float) { (self->*fn)(); }, interval, repeat, delay);
    }
    template <class F>
    void scheduleOnce(F fn, float delay) { schedule(fn, 0, 0, delay); }
    template <class F>
    void unschedule(F fn) { unscheduleKeyed(TimerKey::of(fn)); }
    template <class F>
    bool isScheduled(F fn) const { return isScheduledKeyed(TimerKey::of(fn)); }
    void scheduleUpdate();                     // calls update(dt) every frame
    void unscheduleUpdate();
    virtual void update(float dt) {}
    void unscheduleAllSelectors();             // every timer of this node, update included
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    void scheduleKeyed(const TimerKey& key, std::function<void(float)> fn, float interval,
                       unsigned repeat, float delay);
    void unscheduleKeyed(const TimerKey& key);
    bool isScheduledKeyed(const TimerKey& key) const;

    // --- actions ------------------------------------------------------------
    Action* runAction(Action* action);          // returns the action
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    unsigned getNumberOfRunningActions() const;

    // --- description (state dump, tests) ----------------------------------
    // Engine type name ("Sprite", "Layer", ...).
    virtual const char* typeName() const { return "Node"; }
    // Game class name for the game's own layers, null for engine nodes.
    virtual const char* className() const { return nullptr; }
    // Adds type-specific fields to the node's dump entry.
    virtual void describe(nlohmann::json& out) const;
    // Total nodes in this subtree, this node included.
    size_t countNodes() const;

protected:
    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    int zOrder_ = 0;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    int tag_ = kInvalidTag;
    bool ignoreAnchor_ = false;
    bool running_ = false;

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    bool childrenDirty_ = false;
    unsigned arrival_ = 0;
    unsigned nextArrival_ = 0;

    void insertChild(Node* child, int zOrder);
    void detachChild(Node* child, bool doCleanup);
};

// A node for the dump: {"type", "class", "picture", ...} with children.
// Implemented in scene/NodeDump.cpp; the headless driver writes it out.
void dumpTree(const Node* node, nlohmann::json& out);

}  // namespace eng
