// Menus of image items.
//
// A standard menu is a targeted handler at kMenuHandlerPriority that
// swallows. Its begin claims a touch when the menu is enabled, it and all its
// ancestors are visible, and an enabled visible item's rectangle holds the
// point (tested in the item's own space, so an item's scale and rotation
// count; an item at scale 0 holds no point). The item shows its selected
// picture; the selection follows the finger while it moves, and the end fires
// the item selected at that moment. A new menu stands at the window centre
// until moved.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "scene/Scene.h"
#include "scene/Sprite.h"

namespace eng {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref*)>;
    template <class T>
    static Callback bind(T* target, void (T::*fn)(Ref*)) {
        return [target, fn](Ref* sender) { (target->*fn)(sender); };
    }
    template <class T>
    static Callback bind(T* target, void (T::*fn)()) {
        return [target, fn](Ref*) { (target->*fn)(); };
    }

    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    virtual void activate();  // calls the callback when enabled
    bool isSelected() const { return selected_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    // The item's rectangle in its parent's space (its bounding box).
    Rect rect() const { return getBoundingBox(); }
    // Whether a point in world (engine) coordinates lies on the item.
    bool containsWorldPoint(Vec2 p) const;
    const char* typeName() const override { return "MenuItem"; }
    void describe(nlohmann::json& out) const override;

protected:
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

class MenuItemImage : public MenuItem {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 Callback cb = nullptr);
    template <class T, class F>
    static MenuItemImage* create(const std::string& normal, const std::string& selected, T* target, F fn) {
        return create(normal, selected, bind(target, fn));
    }
    bool initWithFiles(const std::string& normal, const std::string& selected, Callback cb);

    // The images are sprites held as children; the content size follows the normal one.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImg_; }
    void selected() override;
    void unselected() override;
    // The file of the image shown now.
    std::string pictureShown() const;
    const char* typeName() const override { return "MenuItemImage"; }
    void describe(nlohmann::json& out) const override;

private:
    Node* normal_ = nullptr;
    Node* selectedImg_ = nullptr;
    Node* disabled_ = nullptr;
    void showImages();
};

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* create(MenuItem* item, ...);  // null-terminated
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;
    virtual bool initWithArray(const std::vector<MenuItem*>& items);

    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchMoved(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void ccTouchCancelled(Touch* touch, Event* event) override;

    // Whether the menu and every ancestor are visible.
    bool isVisibleChain() const;
    const char* typeName() const override { return "Menu"; }

    enum class State { Waiting, Tracking };

protected:
    // The enabled, visible item whose rectangle holds the touch, or null.
    MenuItem* itemForTouch(Touch* touch) const;
    State state_ = State::Waiting;
    MenuItem* selectedItem_ = nullptr;
    bool enabled_ = true;
    int trackedId_ = -1;
};

}  // namespace eng
