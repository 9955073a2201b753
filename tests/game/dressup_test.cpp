// The dress-up room: its layout, the worn items on the kitty, the shelves and
// their buttons, putting on and taking off with what the child sees and
// hears, the scarf's places, the kitty's wish, and the first tap after a new
// play-through putting the old cloth on again.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Character_Selection.h"
#include "Characters.h"
#include "CCBeganMenu.h"
#include "DesignSpace.h"
#include "DressUp.h"
#include "LoadingScreen.h"
#include "Thinking_Popup.h"
#include "overlay_fixture.h"

using namespace overlay_test;

namespace {

constexpr float kEps = 1e-3f;
using Cat = DressUp::Category;

::testing::AssertionResult near(eng::Vec2 a, eng::Vec2 b, float eps = 0.01f) {
    if (std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not within " << eps << " of ("
                                         << b.x << ", " << b.y << ")";
}

std::string numbered(const char* pattern, int n) {
    char name[96];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// What each category is, as the child meets it.
struct CategoryCase {
    Cat category;
    const char* name;
    const char* button;
    int buttonTag;
    eng::Vec2 buttonAt;
    int buttonZ;
    const char* thumbnail;
    int itemBase;
    const char* worn;
    int* chosen;
    int preValueEntry;
    int dressCode;  // Think_Dress of its wishes
    const char* hint;
    const char* sparkleSound;
    eng::Vec2 sparkleAt;
    float startStep;                    // they start at -1000 + startStep * (i - 1)
    float endX, endStep, slideSeconds;  // and slide to endX + endStep * (i - 1)
};

const std::vector<CategoryCase>& categories() {
    static const std::vector<CategoryCase> rows = {
        {Cat::Cloth, "cloth", "cloth.png", 1001, {184, 575}, 13, "DownCloth0%d.png", 1000, "Character_Cloth0%d.png",
         &Cloth_Var, 1, 12, "choose the dress for kitty .mp3", "1.sparkle for dress.mp3", {590, 360}, 200, 100, 220, 0.5f},
        {Cat::Glasses, "glasses", "glass.png", 1002, {347, 624}, 3, "DownGlass0%d.png", 2000,
         "Character_Glass0%d.png", &Glass_Var, 2, 14, "select the glares for kitty .mp3", "3.sparkle for goggle.mp3",
         {600, 600}, 250, 120, 250, 1.0f},
        {Cat::Shoes, "shoes", "shoes.png", 1003, {190, 458}, 3, "DownShoes0%d.png", 3000, "Character_Shoes0%d.png",
         &Shoes_Var, 3, 15, "now pick the matching pairs for shoes for kitty .mp3", "4.sparkle for shoes.mp3",
         {620, 260}, 250, 130, 250, 1.0f},
        {Cat::Decoration, "decoration", "decoartion.png", 1004, {352, 519}, 3, "DownDecoration0%d.png", 4000,
         "Character_Decoration0%d.png", &Decoration_Var, 4, 13, "select the scraf for kitty .mp3",
         "5.sparkle for decoration.mp3", {600, 440}, 200, 100, 200, 1.0f},
        {Cat::Cap, "cap", "cap.png", 1005, {195, 342}, 3, "DownCap0%d.png", 5000, "Character_Cap0%d.png", &Cap_Var, 5,
         11, "pick matching hat for kitty .mp3", "2. sparkle for cap.mp3", {600, 650}, 200, 100, 200, 1.0f},
    };
    return rows;
}

const char* const kCompliments[] = {
    "amazing .mp3",    "awesome .mp3",      "aww so lovely .mp3", "aww so nice of you .mp3", "beautiful .mp3",
    "great .mp3",      "great choice .mp3", "great color .mp3",   "it's amazing .mp3",       "it's beautiful .mp3",
};

int complimentsPlayed() {
    int n = 0;
    for (const char* c : kCompliments) n += effectsPlayed(c);
    return n;
}

// A seed after which the next put-on speaks a compliment (or stays silent).
unsigned seedFor(bool speaks) {
    for (unsigned seed = 1;; ++seed) {
        std::srand(seed);
        if ((std::rand() % 15 < 10) == speaks) return seed;
    }
}

template <class T>
T* childOf(eng::Node* parent) {
    for (eng::Node* c : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

int particlesIn(eng::Node* root) { return countPicture(root, "hairparticle.plist"); }

}  // namespace

class DressUpTest : public BareScene {
protected:
    // A fresh launch with nothing worn and no wish pending.
    void SetUp() override {
        boot();
        undress();
        clearWishState();
        check_which_item = 0;
    }
    static void undress() {
        Cloth_Var = Glass_Var = Shoes_Var = Decoration_Var = Cap_Var = 0;
        std::fill(preValue, preValue + 20, 0);
    }

    DressUp* open(int kitty = 1) {
        Level_Choose_Character = kitty;
        eng::Director::getInstance()->replaceScene(DressUp::scene());
        h.frames(1);
        auto* room = dynamic_cast<DressUp*>(h.scene()->getChildren().at(0));
        EXPECT_NE(room, nullptr);
        return room;
    }
    // Opens the room, lifts the curtain and lets the cloth shelf slide in.
    DressUp* openAndPlay(int kitty = 1) {
        DressUp* room = open(kitty);
        tapNode(childOf<LoadingScreen>(room)->closeItem());
        h.wait(1);
        return room;
    }

    static eng::Vec2 centreOf(const eng::Node* node) {
        const eng::Rect box = node->getBoundingBox();
        return node->getParent()->convertToWorldSpace({box.getMidX(), box.getMidY()});
    }
    void tapNode(const eng::Node* node) {
        const eng::Vec2 p = centreOf(node);
        h.tap(p.x, p.y);
    }
    // A category button, then the time its shelf takes to slide in.
    void showShelf(DressUp* room, Cat c) {
        tapNode(room->button(c));
        h.wait(1.1);
    }
    // A thumbnail tap, with the compliment draw decided by `seed`, then the
    // time the thumbnail's bob and the heart's fill take.
    void tapThumbnail(DressUp* room, Cat c, int n, unsigned seed) {
        eng::MenuItemImage* thumb = room->thumbnail(c, n);
        ASSERT_NE(thumb, nullptr);
        const eng::Vec2 p = centreOf(thumb);
        ASSERT_LT(p.x, 890) << "thumbnail " << n << " is on the visible part of the shelf";
        std::srand(seed);
        h.tap(p.x, p.y);
        h.wait(0.5);
    }
};

TEST_F(DressUpTest, RoomAsLaidOut) {
    struct Screen {
        int w, h;
        bool wide;
    };
    for (Screen screen : {Screen{1024, 768, false}, Screen{1136, 640, true}}) {
        SCOPED_TRACE(screen.wide ? "wide phone" : "tablet");
        boot(screen.w, screen.h);
        DressUp* room = open();
        EXPECT_FLOAT_EQ(room->getScaleX(), 0.85f);
        EXPECT_FLOAT_EQ(room->getScaleY(), 1.0f);

        // The room's own pictures: design point, z, scale.
        struct Picture {
            const char* file;
            eng::Vec2 at;
            int z;
            eng::Vec2 scale;
        };
        const float px = POSX(), py = POSY();
        std::vector<Picture> pictures = {
            {"stand.png", {638, 202}, 2, {px, py}},
            {"cupboard.png", {243, 453}, 2, {px, py}},
            {"hanger-hook.png", {186, 575}, 4, {px, py}},
        };
        if (screen.wide) {
            pictures.push_back({"bg-iphone.png", {512, 384}, 2, {1, 1}});
            pictures.push_back({"cameraView_down-panel_iphone.png", {515, 100}, 3, {1, 1}});
        } else {
            pictures.push_back({"bg-ipad.png", {512, 384}, 2, {1.2f * px, py}});
            pictures.push_back({"cameraView_down-panel.png", {515, 57}, 3, {1.2f * px, py}});
        }
        for (const Picture& p : pictures) {
            SCOPED_TRACE(p.file);
            eng::Sprite* s = nullptr;
            for (eng::Node* c : room->getChildren())
                if (auto* sp = dynamic_cast<eng::Sprite*>(c); sp && sp->getPictureName() == p.file) s = sp;
            ASSERT_NE(s, nullptr);
            EXPECT_TRUE(near(s->getPosition(), designPoint(p.at)));
            EXPECT_EQ(s->getZOrder(), p.z);
            EXPECT_NEAR(s->getScaleX(), p.scale.x, kEps);
            EXPECT_NEAR(s->getScaleY(), p.scale.y, kEps);
            EXPECT_GT(s->getContentSize().width, 0);
        }
        // The background at the centre of the layout, drawn first.
        EXPECT_TRUE(near(room->background()->getPosition(), {My_ScreenSize.width / 2, My_ScreenSize.height / 2}));

        Characters* kitty = room->kitty();
        ASSERT_NE(kitty, nullptr);
        EXPECT_EQ(kitty->getParent(), room);
        EXPECT_EQ(kitty->getZOrder(), 6);
        EXPECT_FLOAT_EQ(kitty->getScaleX(), 0.9f);
        EXPECT_FLOAT_EQ(kitty->getScaleY(), 0.9f);
        EXPECT_TRUE(near(kitty->getPosition(), designPoint(180, 163)));
        EXPECT_EQ(kitty->kittyNumber(), 1);

        for (const CategoryCase& c : categories()) {
            SCOPED_TRACE(c.name);
            eng::MenuItemImage* button = room->button(c.category);
            ASSERT_NE(button, nullptr);
            auto* menu = dynamic_cast<CCBeganMenu*>(button->getParent());
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->getParent(), room);
            EXPECT_EQ(menu->getZOrder(), c.buttonZ);
            EXPECT_TRUE(near(menu->getPosition(), designPoint(c.buttonAt)));
            EXPECT_EQ(button->pictureShown(), c.button);
            EXPECT_EQ(button->getTag(), c.buttonTag);
            EXPECT_NEAR(button->getScaleX(), meanScale(), kEps);

            eng::ScrollView* shelf = room->shelf(c.category);
            ASSERT_NE(shelf, nullptr);
            EXPECT_EQ(shelf->getParent(), room);
            EXPECT_EQ(shelf->getZOrder(), 40);
            EXPECT_EQ(shelf->isVisible(), c.category == Cat::Cloth) << "only the cloth shelf shows";
            EXPECT_TRUE(near(shelf->getPosition(), designPoint(-88, 110)));
            EXPECT_NEAR(shelf->getViewSize().width, 1050 * px + (screen.wide ? 88 : 0), kEps);
            EXPECT_NEAR(shelf->getViewSize().height, 200 * py, kEps);
            EXPECT_EQ(shelf->getDirection(), eng::ScrollDirection::Horizontal);
            for (int i = 1; i <= 8; ++i) {
                eng::MenuItemImage* thumb = room->thumbnail(c.category, i);
                ASSERT_NE(thumb, nullptr);
                EXPECT_EQ(thumb->pictureShown(), numbered(c.thumbnail, i));
                EXPECT_EQ(thumb->getTag(), c.itemBase + i);
                EXPECT_NEAR(thumb->getScaleX(), meanScale(), kEps);
                EXPECT_EQ(room->thumbnailMenu(c.category, i)->getParent(), shelf->getContainer());
            }
        }
        EXPECT_EQ(room->thumbnail(Cat::Cloth, 0), nullptr);
        EXPECT_EQ(room->thumbnail(Cat::Cloth, 9), nullptr);

        // The thumbnails slide in from the left and come to rest in their row.
        h.wait(1.1);
        for (const CategoryCase& c : categories())
            for (int i = 1; i <= 8; ++i)
                EXPECT_TRUE(near(room->thumbnailMenu(c.category, i)->getPosition(),
                                 designPoint(c.endX + c.endStep * float(i - 1), 60)))
                    << c.name << " " << i;
    }
}

TEST_F(DressUpTest, ThumbnailsSlideInFromTheLeft) {
    DressUp* room = open();
    for (const CategoryCase& c : categories())
        for (int i = 1; i <= 8; ++i)
            EXPECT_TRUE(near(room->thumbnailMenu(c.category, i)->getPosition(),
                             designPoint(-1000 + c.startStep * float(i - 1), 60)))
                << c.name << " " << i << " starts off to the left";
    h.wait(0.25);
    for (const CategoryCase& c : categories()) {
        const float x = room->thumbnailMenu(c.category, 1)->getPositionX();
        EXPECT_TRUE(x > designPoint(-1000, 0).x + 10 && x < designPoint(c.endX, 0).x - 10) << c.name << " on its way";
    }
    h.wait(0.3);
    EXPECT_TRUE(near(room->thumbnailMenu(Cat::Cloth, 3)->getPosition(), designPoint(100 + 440, 60)))
        << "the cloth shelf takes 0.5 s";
    EXPECT_LT(room->thumbnailMenu(Cat::Glasses, 3)->getPositionX(), designPoint(120 + 500, 0).x - 1)
        << "the others 1 s";
}

// Cloth, shoes and scarf hang on the body picture (its pixels, mirrored back
// where the body is mirrored), glasses and cap stand in the room.
TEST_F(DressUpTest, WornItemsHangWhereTheKittyWearsThem) {
    struct Worn {
        Cat category;
        bool onBody;
        eng::Vec2 kitty1, kitty2;
        eng::Vec2 scale;  // (0, 0): mean scale; (-1, -1): stretched
        int z;
    };
    const Worn worn[] = {
        {Cat::Cloth, true, {256, 188}, {165, 195}, {-1.25f, 1.25f}, 12},
        {Cat::Glasses, false, {602, 618}, {601, 615}, {0, 0}, 16},
        {Cat::Shoes, true, {256, 44}, {176, 34}, {-1.2f, 1.2f}, 11},
        {Cat::Decoration, true, {250, 460}, {250, 460}, {1.25f, 1.25f}, 18},
        {Cat::Cap, false, {608, 713}, {608, 713}, {-1, -1}, 100},
    };
    for (int kitty : {1, 2}) {
        SCOPED_TRACE(kitty);
        DressUp* room = open(kitty);
        for (const Worn& w : worn) {
            const CategoryCase& c = categories()[w.category];
            SCOPED_TRACE(c.name);
            eng::Sprite* s = room->worn(w.category);
            ASSERT_NE(s, nullptr);
            EXPECT_FALSE(s->isVisible()) << "nothing worn";
            EXPECT_EQ(s->getPictureName(), numbered(c.worn, 1));
            EXPECT_EQ(s->getParent(), w.onBody ? static_cast<eng::Node*>(room->kitty()->body()) : room);
            const eng::Vec2 at = kitty == 1 ? w.kitty1 : w.kitty2;
            EXPECT_TRUE(near(s->getPosition(), w.onBody ? at : designPoint(at)));
            eng::Vec2 scale = w.scale;
            if (scale.x == 0) scale = {meanScale(), meanScale()};
            if (scale.x == -1) scale = {POSX(), POSY()};
            EXPECT_NEAR(s->getScaleX(), scale.x, kEps);
            EXPECT_NEAR(s->getScaleY(), scale.y, kEps);
            EXPECT_EQ(s->getZOrder(), w.z);
        }
    }
}

// The kitty comes back wearing what she wore; preValue follows what she wears.
TEST_F(DressUpTest, SheComesBackWearingHerClothes) {
    Cloth_Var = 3, Glass_Var = 0, Shoes_Var = 7, Decoration_Var = 6, Cap_Var = 0;
    preValue[2] = 4;  // glasses she took off elsewhere in the state: she wears none now
    DressUp* room = open(1);
    for (const CategoryCase& c : categories()) {
        SCOPED_TRACE(c.name);
        eng::Sprite* s = room->worn(c.category);
        const int n = *c.chosen;
        EXPECT_EQ(preValue[c.preValueEntry], n);
        EXPECT_EQ(s->isVisible(), n != 0);
        if (n != 0) {
            EXPECT_EQ(s->getPictureName(), numbered(c.worn, n));
            EXPECT_GT(s->getContentSize().width, 0);
        }
    }
    EXPECT_TRUE(near(room->worn(Cat::Decoration)->getPosition(), {290, 265})) << "scarf 6 on kitty 1";
}

// The mend: after a new play-through (or a bath) she wears nothing but
// preValue still held her old cloth, so the first tap on it only "took off"
// what she no longer wore. The room's set-up makes preValue follow what she
// wears, and the first tap puts the cloth on.
TEST_F(DressUpTest, FirstTapAfterANewPlayThroughPutsTheOldClothOn) {
    DressUp* room = openAndPlay();
    tapThumbnail(room, Cat::Cloth, 5, seedFor(true));
    ASSERT_EQ(Cloth_Var, 5);
    ASSERT_EQ(preValue[1], 5);

    eng::Director::getInstance()->replaceScene(Character_Selection::scene());
    h.frames(2);
    ASSERT_EQ(Cloth_Var, 0) << "a new play-through undresses her";
    ASSERT_EQ(preValue[1], 5);
    Glass_Var = 0, preValue[2] = 3;  // as a bath leaves the glasses

    room = openAndPlay();
    EXPECT_EQ(preValue[1], 0);
    EXPECT_EQ(preValue[2], 0);
    EXPECT_FALSE(room->worn(Cat::Cloth)->isVisible());

    const float heart = progress_bar;
    const int particles = particlesIn(room);
    tapThumbnail(room, Cat::Cloth, 5, seedFor(true));
    EXPECT_EQ(Cloth_Var, 5);
    EXPECT_EQ(preValue[1], 5);
    EXPECT_TRUE(room->worn(Cat::Cloth)->isVisible());
    EXPECT_EQ(room->worn(Cat::Cloth)->getPictureName(), "Character_Cloth05.png");
    EXPECT_FLOAT_EQ(progress_bar, heart + 3);
    EXPECT_EQ(particlesIn(room), particles + 1);
}

// Put on, change, take off, put on again, in every category.
TEST_F(DressUpTest, PutOnChangeTakeOffAndPutOnAgain) {
    DressUp* room = openAndPlay();
    const unsigned speaks = seedFor(true);
    for (const CategoryCase& c : categories()) {
        SCOPED_TRACE(c.name);
        if (c.category != Cat::Cloth) showShelf(room, c.category);
        eng::Sprite* worn = room->worn(c.category);
        float heart = progress_bar;

        // Item 3, then item 4: each sparkles, sounds and gives 3 points.
        for (int n : {3, 4}) {
            SCOPED_TRACE(n);
            const int sparkles = effectsPlayed(c.sparkleSound), particles = particlesIn(room);
            tapThumbnail(room, c.category, n, speaks);
            EXPECT_EQ(*c.chosen, n);
            EXPECT_EQ(preValue[c.preValueEntry], n);
            EXPECT_TRUE(worn->isVisible());
            EXPECT_EQ(worn->getPictureName(), numbered(c.worn, n));
            EXPECT_FLOAT_EQ(progress_bar, heart + 3);
            heart = progress_bar;
            EXPECT_EQ(effectsPlayed(c.sparkleSound), sparkles + 1);
            EXPECT_EQ(particlesIn(room), particles + 1);
            eng::ParticleSystem* sparkle = room->sparkle(c.category);
            ASSERT_NE(sparkle, nullptr);
            EXPECT_EQ(sparkle->getParent(), room);
            EXPECT_EQ(sparkle->getZOrder(), 20);
            EXPECT_TRUE(near(sparkle->getPosition(), designPoint(c.sparkleAt)));
            EXPECT_NEAR(sparkle->getScaleX(), meanScale(), kEps);
            EXPECT_NEAR(room->thumbnail(c.category, n)->getScaleX(), POSX(), kEps) << "the bob ends at POSX";
        }

        // Item 4 again: taken off. The sparkle sound, nothing else.
        const int sparkles = effectsPlayed(c.sparkleSound), particles = particlesIn(room);
        const int compliments = complimentsPlayed();
        eng::ParticleSystem* lastSparkle = room->sparkle(c.category);
        tapThumbnail(room, c.category, 4, speaks);
        EXPECT_EQ(*c.chosen, 0);
        EXPECT_EQ(preValue[c.preValueEntry], 0);
        EXPECT_TRUE(worn->isVisible());
        EXPECT_EQ(worn->getPictureName(), numbered(c.worn, 9));
        EXPECT_FLOAT_EQ(progress_bar, heart);
        EXPECT_EQ(effectsPlayed(c.sparkleSound), sparkles + 1);
        EXPECT_EQ(complimentsPlayed(), compliments);
        EXPECT_EQ(particlesIn(room), particles);
        EXPECT_EQ(room->sparkle(c.category), lastSparkle);

        // And on again.
        tapThumbnail(room, c.category, 4, speaks);
        EXPECT_EQ(*c.chosen, 4);
        EXPECT_EQ(preValue[c.preValueEntry], 4);
        EXPECT_EQ(worn->getPictureName(), numbered(c.worn, 4));
        EXPECT_FLOAT_EQ(progress_bar, heart + 3);
    }
    // The five categories are independent: she wears all five.
    for (const CategoryCase& c : categories()) EXPECT_EQ(*c.chosen, 4) << c.name;
}

// r = rand() % 15 picks the compliment; 10 to 14 say nothing. A put-on
// silences what still plays first; a take-off does not.
TEST_F(DressUpTest, PutOnsSpeakTheComplimentTheDrawPicks) {
    DressUp* room = openAndPlay();
    struct Tap {
        int item;
        bool speaks;
        bool takesOff;
    };
    const Tap taps[] = {{2, true, false}, {3, false, false}, {3, true, true}, {1, true, false}};
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.item);
        const unsigned seed = seedFor(t.speaks);
        std::srand(seed);
        const int r = std::rand() % 15;
        const size_t from = eng::events::all().size();
        tapThumbnail(room, Cat::Cloth, t.item, seed);

        std::vector<std::string> ops;
        for (size_t i = from; i < eng::events::all().size(); ++i) {
            const auto& e = eng::events::all()[i];
            if (e.value("kind", "") != "sound") continue;
            const std::string op = e.value("op", "");
            ops.push_back(op == "playEffect" ? e.value("file", "") : op);
        }
        std::vector<std::string> want;
        if (!t.takesOff) want.push_back("stopAllEffects");
        if (!t.takesOff && r < 10) want.push_back(kCompliments[r]);
        want.push_back("1.sparkle for dress.mp3");
        EXPECT_EQ(ops, want);
    }
}

TEST_F(DressUpTest, ScarfPlaces) {
    struct Case {
        int kitty, n;
        eng::Vec2 at;  // in the body picture
    };
    const Case cases[] = {
        {1, 3, {290, 265}}, {1, 6, {290, 265}}, {1, 1, {300, 220}}, {1, 8, {300, 220}},
        {2, 6, {250, 265}}, {2, 3, {250, 265}}, {2, 1, {220, 210}}, {2, 5, {220, 210}},
        {3, 6, {250, 460}},  // no such kitty: the scarf stays where it hangs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kitty " + std::to_string(c.kitty) + " scarf " + std::to_string(c.n));
        undress();
        DressUp* room = open(c.kitty);
        room->Decoration_Thumb_Panel_Touch(room->thumbnail(Cat::Decoration, c.n));
        EXPECT_EQ(Decoration_Var, c.n);
        EXPECT_TRUE(near(room->worn(Cat::Decoration)->getPosition(), c.at)) << "put on";

        room = open(c.kitty);  // the room opened again: the same place
        EXPECT_TRUE(near(room->worn(Cat::Decoration)->getPosition(), c.at)) << "opened again";
        EXPECT_EQ(room->worn(Cat::Decoration)->getPictureName(), numbered("Character_Decoration0%d.png", c.n));
    }
}

// A button shows its shelf and hides the others; its shelf is built again
// from the start, also when it shows already; the hint plays once a visit.
TEST_F(DressUpTest, ButtonsSwitchAndRebuildTheirShelf) {
    DressUp* room = openAndPlay();

    // A drag along the cloth shelf scrolls it and puts nothing on.
    h.drag(600, 170, 300, 170, 0.5);
    h.wait(0.3);
    EXPECT_EQ(Cloth_Var, 0);
    EXPECT_LT(room->shelf(Cat::Cloth)->getContentOffset().x, -100);

    for (int round = 0; round < 2; ++round) {
        for (const CategoryCase& c : categories()) {
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            eng::ScrollView* old = room->shelf(c.category);
            old->retain();
            const int taps = effectsPlayed("tap button.mp3"), hints = effectsPlayed(c.hint);
            const int stops = soundOps("stopAllEffects");
            tapNode(room->button(c.category));

            EXPECT_EQ(effectsPlayed("tap button.mp3"), taps + 1);
            EXPECT_GE(soundOps("stopAllEffects"), stops + 1);
            EXPECT_EQ(effectsPlayed(c.hint), hints + (round == 0 ? 1 : 0)) << "the hint once a visit";
            EXPECT_TRUE(room->hintPlayed(c.category));
            EXPECT_EQ(old->getParent(), nullptr) << "the old shelf is gone";
            old->release();

            eng::ScrollView* shelf = room->shelf(c.category);
            ASSERT_NE(shelf, nullptr);
            EXPECT_NE(shelf, old);
            EXPECT_EQ(shelf->getParent(), room);
            EXPECT_TRUE(shelf->isVisible());
            EXPECT_TRUE(near(shelf->getContentOffset(), {0, 0})) << "from its start";
            for (const CategoryCase& other : categories()) {
                if (other.category != c.category) {
                    EXPECT_FALSE(room->shelf(other.category)->isVisible()) << other.name;
                }
            }
            EXPECT_LT(room->thumbnailMenu(c.category, 1)->getPositionX(), designPoint(c.endX, 0).x - 10)
                << "sliding in again";
            h.wait(c.slideSeconds + 0.1);
            EXPECT_TRUE(near(room->thumbnailMenu(c.category, 2)->getPosition(),
                             designPoint(c.endX + c.endStep, 60)));
        }
    }
    // The rebuilt thumbnails work.
    tapThumbnail(room, Cat::Cap, 2, seedFor(false));
    EXPECT_EQ(Cap_Var, 2);
}

// The wish: the wished, pulsing thumbnail fulfils it; another sub-category's
// wish for the same number is an ordinary put-on.
TEST_F(DressUpTest, TheWishedThumbnailFulfilsTheWish) {
    struct Case {
        const char* name;
        int dress;      // Think_Dress of the wish
        int entry;      // its dressup entry
        int preset;     // the entry's state when the room opens
        bool pulses;    // cloth 4 pulses in the room
        bool fulfils;
    };
    const Case cases[] = {
        {"cloth 4 wished", 12, 24, 1, true, true},
        {"cloth 4 pulsed in an earlier visit", 12, 24, 2, true, true},
        {"cap 4 wished, cloth 4 tapped", 11, 14, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearWishState();
        progress_bar = 20;
        check_which_item = 1, Think_Dress = c.dress, Think_Item = 4;
        dressup[c.entry] = c.preset;
        undress();
        DressUp* room = openAndPlay();
        Thinking_Popup* overlay = room->overlay();
        eng::MenuItemImage* cloth4 = room->thumbnail(Cat::Cloth, 4);
        EXPECT_EQ(cloth4->getNumberOfRunningActions() > 0, c.pulses);
        EXPECT_EQ(dressup[c.entry], c.pulses ? 2 : c.preset);
        EXPECT_TRUE(overlay->bubble()->isVisible());

        tapThumbnail(room, Cat::Cloth, 4, seedFor(false));
        EXPECT_EQ(Cloth_Var, 4) << "she wears it either way";
        if (c.fulfils) {
            EXPECT_EQ(dressup[c.entry], 0);
            EXPECT_EQ(check_which_item, 0);
            EXPECT_FALSE(overlay->bubble()->isVisible());
            EXPECT_FLOAT_EQ(progress_bar, 20) << "no use bonus";
            h.wait(1);
            EXPECT_NEAR(progress_bar, 30, kEps) << "the flying heart's 10";
            h.wait(8);
            EXPECT_EQ(check_which_item, 0);
            h.wait(1.2);
            EXPECT_NE(check_which_item, 0) << "the next wish 10 s after";
        } else {
            EXPECT_FLOAT_EQ(progress_bar, 23);
            EXPECT_EQ(dressup[c.entry], c.preset) << "the cap wish stays";
            EXPECT_EQ(check_which_item, 1);
            EXPECT_TRUE(overlay->bubble()->isVisible());
        }
    }
}

// A fresh dress wish pulses its thumbnail on the shelf of its own kind, shown
// or not, from the first frame; a stale mark in another block for the same
// number pulses nothing; item numbers outside 1..8 pulse nothing.
TEST_F(DressUpTest, AWishPulsesItsThumbnailInEachBlock) {
    struct Case {
        int dress, item;
        Cat pulsing;  // the shelf of the thumbnail that pulses
        bool pulses;
    };
    const Case cases[] = {
        {12, 2, Cat::Cloth, true}, {14, 5, Cat::Glasses, true}, {15, 8, Cat::Shoes, true},
        {13, 1, Cat::Decoration, true}, {11, 6, Cat::Cap, true},
        {11, 0, Cat::Cap, false}, {12, 9, Cat::Cloth, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("dress " + std::to_string(c.dress) + " item " + std::to_string(c.item));
        clearWishState();
        check_which_item = 1, Think_Dress = c.dress, Think_Item = c.item;
        const int entry = 10 * (c.dress - 10) + c.item;
        dressup[entry] = 1;
        // The same number marked in every other block, as old wishes leave it.
        for (int block = 1; block <= 5; ++block)
            if (10 * block + c.item != entry) dressup[10 * block + c.item] = 1;
        DressUp* room = open();
        for (const CategoryCase& cat : categories())
            for (int i = 1; i <= 8; ++i) {
                const bool want = c.pulses && cat.category == c.pulsing && i == c.item;
                EXPECT_EQ(room->thumbnail(cat.category, i)->getNumberOfRunningActions() > 0, want)
                    << cat.name << " " << i;
            }
        EXPECT_EQ(dressup[entry], c.pulses ? 2 : 1);
        for (int block = 1; block <= 5; ++block) {
            if (10 * block + c.item != entry) {
                EXPECT_EQ(dressup[10 * block + c.item], 1) << "block " << block;
            }
        }
    }
}

// A wish outside the cloth block pulses again only once its button is tapped;
// taking off the wished item stops its pulse and keeps the wish.
TEST_F(DressUpTest, PulsesComeBackWithTheirShelf) {
    check_which_item = 1, Think_Dress = 11, Think_Item = 4;
    dressup[14] = 2;  // cap 4 pulsed in an earlier visit
    Cap_Var = 4;      // and she wears it
    DressUp* room = openAndPlay();
    EXPECT_EQ(room->thumbnail(Cat::Cap, 4)->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(dressup[14], 2);

    showShelf(room, Cat::Cap);
    eng::MenuItemImage* cap4 = room->thumbnail(Cat::Cap, 4);
    EXPECT_GT(cap4->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(dressup[14], 2);
    EXPECT_NEAR(cap4->getScaleX(), 1.1f * meanScale(), 0.02f) << "the pulse, 1 s in";

    // Tapping it takes it off: the pulse stops, the wish stays.
    tapThumbnail(room, Cat::Cap, 4, seedFor(true));
    EXPECT_EQ(Cap_Var, 0);
    EXPECT_EQ(room->worn(Cat::Cap)->getPictureName(), "Character_Cap09.png");
    EXPECT_EQ(cap4->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(dressup[14], 2);
    EXPECT_EQ(check_which_item, 1);

    // Its button brings the pulse back; the next tap fulfils the wish.
    showShelf(room, Cat::Cap);
    EXPECT_GT(room->thumbnail(Cat::Cap, 4)->getNumberOfRunningActions(), 0u);
    tapThumbnail(room, Cat::Cap, 4, seedFor(true));
    EXPECT_EQ(Cap_Var, 4);
    EXPECT_EQ(dressup[14], 0);
    EXPECT_EQ(check_which_item, 0);
}

// The room's own touches only remember where the finger is, in its space.
TEST_F(DressUpTest, RoomRemembersTheTouchInItsOwnSpace) {
    DressUp* room = openAndPlay();
    h.down(1, 512 + 0.85f * 100, 500);
    EXPECT_TRUE(near(room->touchPoint(), {612, 500}, 0.05f));
    h.move(1, 512 - 0.85f * 200, 520);
    EXPECT_TRUE(near(room->touchPoint(), {312, 520}, 0.05f));
    h.up(1, 512, 520);
    EXPECT_TRUE(near(room->touchPoint(), {512, 520}, 0.05f));
    EXPECT_EQ(Cloth_Var + Glass_Var + Shoes_Var + Decoration_Var + Cap_Var, 0);
}
