// The shelf menu: a tap fires on release, a drag of 10 points or more does
// not, and the band right of design x 920 is not a shelf.
#include <vector>

#include "CCBeganMenu.h"
#include "overlay_fixture.h"

using namespace overlay_test;

namespace {

struct Step {
    char kind;  // 'd' down, 'm' move, 'u' up
    float x, y;
};

// A shelf of 100 x 80 items centred on the given points, in one menu at the
// origin of the bare layer, each counting its activations.
struct Shelf {
    CCBeganMenu* menu = nullptr;
    std::vector<eng::MenuItemImage*> items;
    std::vector<int> fired;
};

// Fills `shelf` in place (its items count into shelf.fired).
void makeShelf(Shelf& shelf, eng::Node* parent, const std::vector<eng::Vec2>& centres,
               eng::Size size = {100, 80}) {
    shelf.fired.assign(centres.size(), 0);
    shelf.menu = CCBeganMenu::create();
    for (size_t i = 0; i < centres.size(); ++i) {
        auto* item = eng::MenuItemImage::create("", "", [&fired = shelf.fired, i](eng::Ref*) { ++fired[i]; });
        item->setContentSize(size);
        item->setPosition(centres[i]);
        shelf.menu->addChild(item);
        shelf.items.push_back(item);
    }
    shelf.menu->setPosition(0, 0);
    parent->addChild(shelf.menu);
}

}  // namespace

class BeganMenuTest : public BareScene {
protected:
    void play(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            if (s.kind == 'd') h.down(1, s.x, s.y);
            else if (s.kind == 'm') h.move(1, s.x, s.y);
            else h.up(1, s.x, s.y);
        }
    }
};

struct GestureCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> fired;  // per item: A (400..500), B (500..600), C (875..975)
};

TEST_F(BeganMenuTest, TapsFireAndDragsDoNot) {
    const std::vector<GestureCase> cases = {
        {"tap", {{'d', 450, 300}, {'u', 450, 300}}, {1, 0, 0}},
        {"drag right 9", {{'d', 450, 300}, {'m', 459, 300}, {'u', 459, 300}}, {1, 0, 0}},
        {"drag right 10", {{'d', 450, 300}, {'m', 460, 300}, {'u', 460, 300}}, {0, 0, 0}},
        {"drag left 9", {{'d', 450, 300}, {'m', 441, 300}, {'u', 441, 300}}, {1, 0, 0}},
        {"drag left 10", {{'d', 450, 300}, {'m', 440, 300}, {'u', 440, 300}}, {0, 0, 0}},
        {"long drag right", {{'d', 420, 300}, {'m', 480, 300}, {'u', 480, 300}}, {0, 0, 0}},
        {"vertical wobble lifted far away",
         {{'d', 450, 300}, {'m', 450, 320}, {'m', 450, 290}, {'u', 990, 100}}, {1, 0, 0}},
        {"moved off every item", {{'d', 450, 300}, {'m', 450, 500}, {'u', 450, 500}}, {0, 0, 0}},
        {"slide to the neighbour", {{'d', 496, 300}, {'m', 504, 300}, {'u', 504, 300}}, {0, 1, 0}},
        {"slide past the neighbour's reach", {{'d', 495, 300}, {'m', 510, 300}, {'u', 510, 300}}, {0, 0, 0}},
        {"band edge at 920", {{'d', 920, 300}, {'u', 920, 300}}, {0, 0, 1}},
        {"just right of the band", {{'d', 921, 300}, {'u', 921, 300}}, {0, 0, 0}},
        {"drag that starts outside the band", {{'d', 930, 300}, {'m', 925, 300}, {'u', 925, 300}}, {0, 0, 0}},
    };
    boot();
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.name);
        TouchCounter* layer = bareScene();
        Shelf shelf;
        makeShelf(shelf, layer, {{450, 300}, {550, 300}, {925, 300}});
        h.frames(1);
        play(c.steps);
        EXPECT_EQ(shelf.fired, c.fired);
        // The touch was watched, not taken: the layer underneath saw it too.
        EXPECT_EQ(layer->began, 1);
        for (auto* item : shelf.items) EXPECT_FALSE(item->isSelected());
    }
}

TEST_F(BeganMenuTest, FiresOnReleaseWithThePressedLookWhileDown) {
    boot();
    TouchCounter* layer = bareScene();
    Shelf shelf;
    makeShelf(shelf, layer, {{450, 300}, {550, 300}});
    h.frames(1);
    h.down(1, 450, 300);
    EXPECT_TRUE(shelf.items[0]->isSelected());
    EXPECT_EQ(shelf.fired[0], 0);
    h.move(1, 505, 300);  // the pressed look follows the finger to the neighbour
    EXPECT_FALSE(shelf.items[0]->isSelected());
    EXPECT_TRUE(shelf.items[1]->isSelected());
    h.move(1, 453, 300);
    EXPECT_TRUE(shelf.items[0]->isSelected());
    h.up(1, 453, 300);
    EXPECT_EQ(shelf.fired, (std::vector<int>{1, 0}));
    EXPECT_FALSE(shelf.items[0]->isSelected());
}

// The moved x outlives the touch: a touch that never moves is judged with the
// latest move of an earlier one.
TEST_F(BeganMenuTest, MovedXSurvivesBetweenTouches) {
    boot();
    TouchCounter* layer = bareScene();
    Shelf shelf;
    makeShelf(shelf, layer, {{925, 300}});
    h.frames(1);
    EXPECT_EQ(shelf.menu->movedX(), 0);

    play({{'d', 940, 300}, {'m', 950, 300}, {'u', 950, 300}});  // 10 to the right: a drag
    EXPECT_EQ(shelf.fired[0], 0);
    EXPECT_EQ(shelf.menu->movedX(), 950);

    play({{'d', 950, 300}, {'u', 950, 300}});  // begins where the last move ended: fires outside the band
    EXPECT_EQ(shelf.fired[0], 1);

    play({{'d', 930, 300}, {'u', 930, 300}});  // judged as a move to the right, outside the band
    EXPECT_EQ(shelf.fired[0], 1);
    EXPECT_EQ(shelf.menu->movedX(), 950);
    EXPECT_EQ(shelf.menu->beginX(), 930);
    EXPECT_EQ(shelf.menu->endX(), 930);
}

// On a wide phone the band runs from I5_Height to POSX x 920 + 2 x I5_Height
// (44 .. 519.25 in the 568 x 320 frame).
TEST_F(BeganMenuTest, BandOnAWidePhone) {
    struct BandCase {
        float x;
        bool fires;
    };
    const BandCase cases[] = {{43, false}, {45, true}, {519, true}, {520, false}};
    boot(1136, 640);
    ASSERT_EQ(I5_Height, 44);
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.x);
        TouchCounter* layer = bareScene();
        Shelf shelf;
        makeShelf(shelf, layer, {{60, 160}, {510, 160}}, {60, 60});
        h.frames(1);
        play({{'d', c.x, 160}, {'u', c.x, 160}});
        EXPECT_EQ(shelf.fired[0] + shelf.fired[1], c.fires ? 1 : 0);
    }
}

TEST_F(BeganMenuTest, AStandardMenuOnTopTakesTheTouchFirst) {
    boot();
    TouchCounter* layer = bareScene();
    Shelf shelf;
    makeShelf(shelf, layer, {{450, 300}});
    int topFired = 0;
    auto* cover = eng::MenuItemImage::create("", "", [&](eng::Ref*) { ++topFired; });
    cover->setContentSize({300, 300});
    cover->setPosition(450, 300);
    eng::Menu* top = eng::Menu::create(cover, nullptr);
    top->setPosition(0, 0);
    layer->addChild(top, 10);
    h.frames(1);

    h.down(1, 450, 300);
    EXPECT_FALSE(shelf.items[0]->isSelected());
    h.up(1, 450, 300);
    EXPECT_EQ(topFired, 1);
    EXPECT_EQ(shelf.fired[0], 0);
}

TEST_F(BeganMenuTest, HiddenParentOrDisabledMenuDeclines) {
    boot();
    TouchCounter* layer = bareScene();
    eng::Node* holder = eng::Node::create();
    layer->addChild(holder);
    Shelf shelf;
    makeShelf(shelf, holder, {{450, 300}});
    h.frames(1);

    holder->setVisible(false);
    h.tap(450, 300);
    holder->setVisible(true);
    shelf.menu->setEnabled(false);
    h.tap(450, 300);
    EXPECT_EQ(shelf.fired[0], 0);

    shelf.menu->setEnabled(true);
    h.tap(450, 300);
    EXPECT_EQ(shelf.fired[0], 1);
}

TEST_F(BeganMenuTest, FactoriesHoldTheirItemsAndBtnAddPlacesTheMenu) {
    boot();
    TouchCounter* layer = bareScene();
    auto* a = eng::MenuItemImage::create("", "");
    auto* b = eng::MenuItemImage::create("", "");
    CCBeganMenu* listed = CCBeganMenu::create(a, b, nullptr);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->getChildrenCount(), 2u);
    eng::Size win = eng::Director::getInstance()->getWinSize();
    EXPECT_EQ(listed->getPosition(), (eng::Vec2{win.width / 2, win.height / 2}));

    auto* c = eng::MenuItemImage::create("", "");
    CCBeganMenu* added = CCBeganMenu::btnAdd(layer, 120, 70, c, nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getParent(), layer);
    EXPECT_EQ(added->getPosition(), (eng::Vec2{120, 70}));
    EXPECT_EQ(added->getZOrder(), 0);
    EXPECT_EQ(c->getParent(), added);

    CCBeganMenu* fromArray = CCBeganMenu::createWithArray({eng::MenuItemImage::create("", "")});
    ASSERT_NE(fromArray, nullptr);
    EXPECT_EQ(fromArray->getChildrenCount(), 1u);
    EXPECT_EQ(CCBeganMenu::create()->getChildrenCount(), 0u);

    // Registered at priority 0 without swallowing: it is a targeted handler.
    h.frames(1);
    EXPECT_TRUE(eng::Director::getInstance()->getTouchDispatcher().isRegistered(added));
}

// A move, end or cancel the menu is not tracking is logged and handled as usual.
TEST_F(BeganMenuTest, UntrackedEventsAreLoggedAndHandled) {
    struct AssertCase {
        const char* handler;
        void (CCBeganMenu::*call)(eng::Touch*, eng::Event*);
    };
    const AssertCase cases[] = {
        {"ccTouchMoved", &CCBeganMenu::ccTouchMoved},
        {"ccTouchEnded", &CCBeganMenu::ccTouchEnded},
        {"ccTouchCancelled", &CCBeganMenu::ccTouchCancelled},
    };
    boot();
    TouchCounter* layer = bareScene();
    Shelf shelf;
    makeShelf(shelf, layer, {{450, 300}});
    h.frames(1);
    auto* touch = new eng::Touch();
    touch->setTouchInfo(7, eng::Director::getInstance()->convertToUI({450, 300}));
    for (const AssertCase& c : cases) {
        SCOPED_TRACE(c.handler);
        std::string message = std::string("Assert failed: [Menu ") + c.handler + "] -- invalid state";
        int before = logLines(message);
        int assertsBefore = 0;
        auto countAsserts = [&] {
            int n = 0;
            std::string prefix = std::string("Classes/CCBeganMenu function:") + c.handler + " line:";
            for (const auto& e : eng::events::all())
                if (e.value("kind", "") == "log" && e.value("text", "").rfind(prefix, 0) == 0) ++n;
            return n;
        };
        assertsBefore = countAsserts();
        (shelf.menu->*c.call)(touch, nullptr);
        EXPECT_EQ(logLines(message), before + 1);
        EXPECT_EQ(countAsserts(), assertsBefore + 1);
    }
    // Handled as usual: the end ran its tap rule and left the menu waiting, so
    // a real tap still works.
    EXPECT_EQ(shelf.fired[0], 0);
    h.tap(450, 300);
    EXPECT_EQ(shelf.fired[0], 1);
    touch->release();
}
