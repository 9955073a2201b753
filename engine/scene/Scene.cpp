/*
 * Window-sized container nodes, and the link between a layer and the touch and back-key
 * dispatchers. The enable flags record what a layer wants, while the registration itself is made
 * only for a running layer: the setters change it at once when running_ is set, and otherwise
 * onEnter applies the flags later. onExit withdraws the registrations but leaves the flags, so a
 * layer that enters again takes input as before. LayerColor reuses the layer setup, then sets its
 * own size and draws one plain quad.
 */
#include "scene/Scene.h"

#include <nlohmann/json.hpp>

#include "input/TouchDispatcher.h"
#include "render/Renderer.h"
#include "scene/Director.h"

namespace eng {

namespace {
// Scenes and layers cover the window and pivot on their centre, with their
// position naming their bottom-left corner.
void fillWindow(Node& n) {
    n.setContentSize(Director::getInstance()->getWinSize());
    n.setAnchorPoint({0.5f, 0.5f});
    n.ignoreAnchorPointForPosition(true);
}

TouchDispatcher& touchDispatcher() { return Director::getInstance()->getTouchDispatcher(); }
KeypadDispatcher& keypadDispatcher() { return Director::getInstance()->getKeypadDispatcher(); }
}  // namespace

// --- Scene --------------------------------------------------------------------

Scene* Scene::create() { return createAndInit<Scene>(); }

// Searches direct children only, in the order the child list holds them and without sorting by z.
// A named node deeper in the tree is not found.
const char* Scene::gameClass() const {
    for (const Node* child : getChildren())
        if (const char* name = child->className()) return name;
    return nullptr;
}

bool Scene::init() {
    fillWindow(*this);
    return true;
}

// --- Layer --------------------------------------------------------------------

Layer* Layer::create() { return createAndInit<Layer>(); }

bool Layer::init() {
    fillWindow(*this);
    return true;
}

Layer::~Layer() {
    // Normally gone at exit already; a layer destroyed while registered must
    // not leave the dispatchers pointing at it.
    touchDispatcher().removeDelegate(this);
    keypadDispatcher().remove(this);
}

void Layer::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (!running_) return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        unregisterTouch();
}

// The mode decides which add call registerWithTouchDispatcher makes, so a live registration is
// withdrawn before the field changes and made anew after it.
void Layer::setTouchMode(TouchMode mode) {
    if (mode == touchMode_) return;
    bool registered = running_ && touchEnabled_;
    if (registered) unregisterTouch();
    touchMode_ = mode;
    if (registered) registerWithTouchDispatcher();
}

void Layer::setTouchPriority(int priority) {
    if (priority == touchPriority_) return;
    touchPriority_ = priority;
    // Moved in place: the layer keeps its touches and its rank among equals.
    if (running_ && touchEnabled_) touchDispatcher().setPriority(this, priority);
}

// The swallow flag is handed over here, and only for a targeted layer; setSwallowsTouches itself
// just stores it for the next registration.
void Layer::registerWithTouchDispatcher() {
    if (touchMode_ == TouchMode::AllAtOnce)
        touchDispatcher().addStandardDelegate(this, touchPriority_);
    else
        touchDispatcher().addTargetedDelegate(this, touchPriority_, swallowsTouches_);
}

void Layer::unregisterTouch() { touchDispatcher().removeDelegate(this); }

void Layer::setKeypadEnabled(bool enabled) {
    if (enabled == keypadEnabled_) return;
    keypadEnabled_ = enabled;
    if (!running_) return;
    if (enabled)
        keypadDispatcher().add(this);
    else
        keypadDispatcher().remove(this);
}

void Layer::onEnter() {
    // The layer registers before its children, so that its children (and
    // what is added later) see a touch first.
    if (touchEnabled_) registerWithTouchDispatcher();
    if (keypadEnabled_) keypadDispatcher().add(this);
    Node::onEnter();
}

void Layer::onExit() {
    if (touchEnabled_) unregisterTouch();
    if (keypadEnabled_) keypadDispatcher().remove(this);
    Node::onExit();
}

void Layer::describe(nlohmann::json& out) const { out["touch"] = touchEnabled_ ? "on" : "off"; }

// --- LayerColor -------------------------------------------------------------------

LayerColor* LayerColor::create(Color4B color) {
    Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(Color4B color, float width, float height) {
    auto* layer = new LayerColor();
    // The pool takes over only after a successful init, so a failed layer is deleted directly.
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerColor::initWithColor(Color4B color, float width, float height) {
    // Layer::init sets the window size, so it must run before the requested size is set.
    if (!Layer::init()) return false;
    setContentSize({width, height});
    color_ = {color.r, color.g, color.b};
    // Alpha is kept as the node's opacity: a colour of (0, 0, 0, 128) becomes black at opacity
    // 128.
    opacity_ = color.a;
    return true;
}

void LayerColor::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (size_.width <= 0 || size_.height <= 0 || opacity_ == 0) return;
    // Each corner is transformed on its own, so the quad follows a rotated or skewed node. The
    // order is bottom-left, bottom-right, top-left, top-right.
    Vec2 corners[4] = {nodeToWorld.apply(Vec2{0, 0}), nodeToWorld.apply(Vec2{size_.width, 0}),
                       nodeToWorld.apply(Vec2{0, size_.height}),
                       nodeToWorld.apply(Vec2{size_.width, size_.height})};
    drawQuad(r, nullptr, corners, 0, 0, 1, 1, Color4B{color_.r, color_.g, color_.b, opacity_});
}

}  // namespace eng
