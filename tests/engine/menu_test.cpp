// Standard menus: which touches they claim and which item fires.
#include "input_fixture.h"

using namespace eng;
using inputtest::InputTest;

namespace {

// The items' callbacks write into fired, so a test reads that one list to learn which items fired
// and in what order.
class MenuTest : public InputTest {
protected:
    // Items are made from missing pictures, so each gets its size set by hand.
    MenuItemImage* item(const std::string& name, Vec2 at, Size size = {100, 50}) {
        // The lambda copies name but holds a bare this, so an item must not be triggered after its
        // fixture is gone.
        auto* it = MenuItemImage::create(name + ".png", name + "-pressed.png", [this, name](Ref*) { fired.push_back(name); });
        it->setContentSize(size);
        it->setPosition(at);
        return it;
    }
    std::vector<std::string> fired;
};

}  // namespace

TEST_F(MenuTest, NewMenuStandsAtTheWindowCentre) {
    Menu* m = Menu::create();
    EXPECT_EQ(m->getPosition(), Vec2(512, 384));
}

// The layer is added before the menu and so lies beneath it. Its counter shows whether the menu
// kept a touch or let it through.
TEST_F(MenuTest, TapFiresOnReleaseAndSwallows) {
    CountingLayer* below = addCountingLayer();

    auto* a = item("a", {0, 0});
    Menu* m = Menu::create(a, nullptr);
    m->setPosition({200, 200});
    scene->addChild(m);

    // The item is 100 x 50 around (200, 200), covering x 150 to 250 and y 175 to 225, so this
    // point is inside.
    down(1, 210, 210);
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(fired.empty());
    up(1, 210, 210);
    EXPECT_EQ(fired, std::vector<std::string>{"a"});
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(below->seen, 0);

    down(2, 600, 600);  // off every item: the menu declines, the layer below gets it
    up(2, 600, 600);
    EXPECT_EQ(below->seen, 1);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(MenuTest, SelectionFollowsTheFingerAndTheLastOneFires) {
    // With the menu at (100, 100), a covers x 50 to 150 and b covers x 250 to 350, leaving a gap
    // between them.
    auto* a = item("a", {0, 0});
    auto* b = item("b", {200, 0});
    Menu* m = Menu::create(a, b, nullptr);
    m->setPosition({100, 100});
    scene->addChild(m);
    down(1, 100, 100);
    move(1, 300, 100);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    move(1, 700, 700);  // off all items: nothing selected, nothing fires
    EXPECT_FALSE(b->isSelected());
    up(1, 700, 700);
    EXPECT_TRUE(fired.empty());
    // This touch begins on a and ends on b. The item under the finger at release fires, not the
    // one first pressed.
    down(2, 100, 100);
    move(2, 300, 100);
    up(2, 300, 100);
    EXPECT_EQ(fired, std::vector<std::string>{"b"});
}

TEST_F(MenuTest, HitTestUsesTheItemsOwnScaleAndRotation) {
    struct Case {
        const char* what;
        float scale, rotation;
        Vec2 at;
        bool claims;
    };
    // At scale 1 the item covers x 50 to 150 and y 75 to 125. Doubled about (100, 100) it covers 0
    // to 200 and 50 to 150. Turned by 90 it covers 75 to 125 and 50 to 150, so (140, 100) falls
    // outside.
    const Case cases[] = {
        {"inside at scale 1", 1, 0, {140, 110}, true},
        {"outside at scale 1", 1, 0, {160, 110}, false},
        {"inside once doubled", 2, 0, {190, 140}, true},
        {"scale 0 holds no point", 0, 0, {100, 100}, false},
        {"rotated 90: tall and narrow", 1, 90, {100, 140}, true},
        {"rotated 90: no longer wide", 1, 90, {140, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->removeAllChildren();
        auto* a = item("a", {0, 0});
        a->setScale(c.scale);
        a->setRotation(c.rotation);
        Menu* m = Menu::create(a, nullptr);
        m->setPosition({100, 100});
        scene->addChild(m);
        down(1, c.at.x, c.at.y);
        EXPECT_EQ(a->isSelected(), c.claims);
        // Cancelling ends touch 1 without a tap, so the next case can use the same id again.
        cancel(1, c.at.x, c.at.y);
    }
}

TEST_F(MenuTest, DeclinesUnderAnInvisibleAncestorOrWhenDisabled) {
    auto* holder = Node::create();
    scene->addChild(holder);
    auto* a = item("a", {0, 0});
    Menu* m = Menu::create(a, nullptr);
    m->setPosition({100, 100});
    holder->addChild(m);

    holder->setVisible(false);
    down(1, 100, 100);
    up(1, 100, 100);
    holder->setVisible(true);
    m->setEnabled(false);
    down(2, 100, 100);
    up(2, 100, 100);
    m->setEnabled(true);
    a->setEnabled(false);
    down(3, 100, 100);
    up(3, 100, 100);
    // One check covers all three taps above. The tap that follows proves the menu was merely
    // switched off, not broken.
    EXPECT_TRUE(fired.empty());
    a->setEnabled(true);
    down(4, 100, 100);
    up(4, 100, 100);
    EXPECT_EQ(fired, std::vector<std::string>{"a"});
}

TEST_F(MenuTest, MenuWithTouchOffTakesNothing) {
    auto* a = item("a", {0, 0});
    Menu* m = Menu::create(a, nullptr);
    m->setPosition({100, 100});
    scene->addChild(m);
    m->setTouchEnabled(false);
    down(1, 100, 100);
    up(1, 100, 100);
    m->setTouchEnabled(true);
    down(2, 100, 100);
    up(2, 100, 100);
    // Exactly one entry means the first tap added nothing and the second one worked.
    EXPECT_EQ(fired, std::vector<std::string>{"a"});
}

TEST_F(MenuTest, SelectedPictureShowsWhilePressed) {
    auto* a = item("a", {0, 0});
    Menu* m = Menu::create(a, nullptr);
    // The menu is given no position, so it stays at the window centre and the item lies under
    // (512, 384).
    scene->addChild(m);
    EXPECT_EQ(a->pictureShown(), "a.png");
    down(1, 512, 384);
    EXPECT_EQ(a->pictureShown(), "a-pressed.png");
    cancel(1, 512, 384);
    EXPECT_EQ(a->pictureShown(), "a.png");
    EXPECT_TRUE(fired.empty());
}

TEST_F(MenuTest, CallbackThatRemovesItsOwnMenuIsSafe) {
    auto* a = MenuItemImage::create("a.png", "", [this](Ref* sender) {
        fired.push_back("a");
        // This drops the scene's reference to the menu while the release that fired the item is
        // still being handled, so the menu must not depend on that reference until it returns.
        static_cast<Node*>(sender)->getParent()->removeFromParent();
    });
    a->setContentSize({100, 50});
    Menu* m = Menu::create(a, nullptr);
    scene->addChild(m);
    down(1, 512, 384);
    up(1, 512, 384);
    // A frame after the removal lets the pool drain and the loop run once without the menu.
    frame();
    EXPECT_EQ(fired, std::vector<std::string>{"a"});
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}
