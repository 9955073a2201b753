// A menu for items on a scrolling shelf. It watches a touch without taking it
// from the scroll view underneath (priority 0, no swallowing), shows the
// pressed look while the finger is down and fires the item on release only
// when the touch was a tap: the finger ended less than 10 points from where
// it began horizontally, inside the shelf band
// I5_Height <= x <= POSX() * 920 + 2 * I5_Height.
//
// Which way the finger went is judged by the x of the latest move, and that x
// is kept from one touch to the next: a touch that never moves is judged with
// the moved x of the previous one (0 at first). A touch whose latest move is
// exactly at its begin x (a vertical wobble) fires wherever it ends.
#pragma once

#include <cstdarg>
#include <vector>

#include "engine/engine.h"

class CCBeganMenu : public eng::Menu {
public:
    static CCBeganMenu* create();
    static CCBeganMenu* create(eng::MenuItem* item, ...);  // null-terminated
    static CCBeganMenu* createWithItems(eng::MenuItem* first, va_list rest);
    static CCBeganMenu* createWithArray(const std::vector<eng::MenuItem*>& items);
    // Creates the menu of the null-terminated items, places it at (x, y) and
    // adds it to parent at z 0.
    static CCBeganMenu* btnAdd(eng::Node* parent, float x, float y, eng::MenuItem* item, ...);

    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void ccTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void ccTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void ccTouchCancelled(eng::Touch* touch, eng::Event* event) override;

    float beginX() const { return beginX_; }
    float movedX() const { return movedX_; }
    float endX() const { return endX_; }

    const char* className() const override { return "CCBeganMenu"; }

private:
    eng::Vec2 touchPoint_;
    eng::Vec2 endPoint_;
    float beginX_ = 0;
    float endX_ = 0;
    float movedX_ = 0;

    bool isTap(float x) const;
};
