// A clipped window onto a larger container that follows the finger.
//
// The container moves horizontally, vertically or both, is kept within its
// bounds (the content may not leave a gap inside the view) with a short ease
// when the finger lifts, and is drawn clipped to the view rectangle. A scroll
// view is a targeted touch handler at priority 0 that does not swallow and
// claims touches that begin inside its view.
#pragma once

#include "scene/Scene.h"

namespace eng {

enum class ScrollDirection { Horizontal, Vertical, Both };

class ScrollView : public Layer {
public:
    static ScrollView* create(Size viewSize, Node* container = nullptr);
    bool initWithViewSize(Size viewSize, Node* container);

    void setDirection(ScrollDirection d) { direction_ = d; }
    ScrollDirection getDirection() const { return direction_; }
    void setViewSize(Size s) { viewSize_ = s; }
    Size getViewSize() const { return viewSize_; }
    // The content size is the container's size.
    void setContentSize(Size s) override;
    // Children added to a scroll view go into its container.
    using Layer::addChild;
    void addChild(Node* child, int zOrder, int tag) override;
    Size getContentSize() const;
    Node* getContainer() const { return container_; }
    void setContainer(Node* container);
    void setContentOffset(Vec2 offset, bool animated = false);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    void setBounceable(bool b) { bounceable_ = b; }
    bool isDragging() const { return dragging_; }

    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchMoved(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void ccTouchCancelled(Touch* touch, Event* event) override;

    void visit(Renderer& r, const AffineTransform& parentToWorld) override;
    const char* typeName() const override { return "ScrollView"; }
    void describe(nlohmann::json& out) const override;
    // The view rectangle in world (engine) coordinates.
    Rect viewRectInWorld() const;

private:
    Size viewSize_;
    Node* container_ = nullptr;
    ScrollDirection direction_ = ScrollDirection::Both;
    bool dragging_ = false;
    bool bounceable_ = true;
    int trackedId_ = -1;
    Vec2 lastPoint_;
    void relocateContainer(bool animated);
};

}  // namespace eng
