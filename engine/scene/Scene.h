// Scene: the root of what is showing. Layer: a full-window node that can
// take touches and the back key. LayerColor: a layer filled with a colour.
#pragma once

#include <set>

#include "input/Touch.h"
#include "scene/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* typeName() const override { return "Scene"; }
    // The game's layer class that names the scene (its first child that has
    // one, e.g. "Phase2_BathView"), or null.
    const char* gameClass() const;
};

enum class TouchMode { AllAtOnce, OneByOne };

class Layer : public Node, public TouchDelegate {
public:
    static Layer* create();
    bool init() override;  // window size, anchor (0.5, 0.5), anchor ignored for position
    ~Layer() override;

    // Touch handling. A layer registers with the dispatcher while it is in the
    // running scene and touch is enabled. AllAtOnce (the default) is a
    // standard multi-touch handler; OneByOne a targeted one.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool swallow) { swallowsTouches_ = swallow; }
    // Registers with the dispatcher; menus and scroll views override it.
    virtual void registerWithTouchDispatcher();

    // The back key.
    virtual void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }
    virtual void keyBackClicked() {}

    void onEnter() override;
    void onExit() override;

    const char* typeName() const override { return "Layer"; }
    void describe(nlohmann::json& out) const override;

protected:
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    int touchPriority_ = 0;
    bool swallowsTouches_ = true;
    void unregisterTouch();
};

class LayerColor : public Layer {
public:
    static LayerColor* create(Color4B color);
    static LayerColor* create(Color4B color, float width, float height);
    bool initWithColor(Color4B color, float width, float height);
    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;
    const char* typeName() const override { return "LayerColor"; }
};

}  // namespace eng
