/*
 * Turns a shelf's design-space numbers into a scroll view, then gives each item its own menu, set
 * at the start point and moved by an action to its home point.
 */
#include "SlidingShelf.h"

#include "CCBeganMenu.h"
#include "DesignSpace.h"
#include "GameGlobals.h"

eng::ScrollView* buildSlidingShelf(eng::Node* parent, int z, const SlidingShelf& s, int count,
                                   const std::function<std::string(int)>& pictureOf,
                                   const eng::MenuItem::Callback& onTap, eng::MenuItemImage** items) {
    eng::ScrollView* view = eng::ScrollView::create({s.viewWidth * POSX() + 2.0f * I5_Height, s.viewHeight * POSY()});
    view->setDirection(eng::ScrollDirection::Horizontal);
    view->setContentSize({s.contentWidth * POSX(), s.contentHeight * POSY()});
    // With the extra width, the strip reaches I5_Height past both ends of the plain view width.
    view->setPosition(-float(I5_Height), s.y * POSY());
    parent->addChild(view, z);

    const float m = meanScale();
    for (int n = 1; n <= count; ++n) {
        const std::string picture = pictureOf(n);
        eng::MenuItemImage* item = eng::MenuItemImage::create(picture, picture, onTap);
        item->setScale(m);
        item->setTag(s.tagBase + n);
        // With a step of 100, item 3 stands 200 right of item 1 at start and home alike, so
        // spacing holds during the slide.
        const float x = s.step * float(n - 1);
        const eng::Vec2 start = designPoint(s.startX + x, s.itemY);
        CCBeganMenu* menu = CCBeganMenu::btnAdd(view, start.x, start.y, item, nullptr);
        if (menu) menu->runAction(eng::MoveTo::create(s.slideSeconds, designPoint(s.homeX + x, s.itemY)));
        items[n] = item;
    }
    return view;
}
