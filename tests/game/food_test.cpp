// The feeding scene as a child plays it: the shelf sliding in and opening
// after 2 s, a food put on the table, carried to the kitty's mouth and eaten
// in bites, pulled away, let go, given to the bird, and finished with the use
// bonus or the kitty's wish.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "DesignSpace.h"
#include "FoodView.h"
#include "LoadingScreen.h"
#include "Thinking_Popup.h"
#include "overlay_fixture.h"
#include "shelf_checks.h"

using namespace overlay_test;

namespace {

constexpr float kEps = 1e-3f;

// Finger points (1024 x 768 surface: engine points are design points).
constexpr eng::Vec2 kOnTheFood{256, 332};    // inside the pick-up area over the dish
constexpr eng::Vec2 kAtTheMouth{371, 533};   // the food hangs 80 above: (371, 613), in the mouth
constexpr eng::Vec2 kAwayFromMouth{371, 380};
constexpr eng::Vec2 kAtTheBird{752, 296};    // the food at (752, 376), on the bird

const std::set<std::string> kThankYouLines = {"delicious .mp3", "good taste .mp3", "hmmm yummy .mp3",
                                              "hmmm.mp3",       "lovely .mp3",     "wonderful .mp3"};

int thankYouLinesPlayed() {
    int n = 0;
    for (const std::string& line : kThankYouLines) n += effectsPlayed(line);
    return n;
}

}  // namespace

class FoodTest : public BareScene {
protected:
    FoodView* view = nullptr;

    // Opens the feeding scene (the wish state as the case set it), lifts the
    // curtain and, unless told otherwise, waits for the shelf to open.
    FoodView* open(bool waitForShelf = true) {
        If_from_LevelScreen = 1;
        view = openActivity<FoodView>();
        if (waitForShelf) until(2.1);
        return view;
    }

    void tapShelf(int n) { tapAt(worldCentre(view->shelfItem(n))); }
    void pickUp() { h.down(1, kOnTheFood.x, kOnTheFood.y); }
    void moveTo(eng::Vec2 p) { h.move(1, p.x, p.y); }
    void letGo(eng::Vec2 p) { h.up(1, p.x, p.y); }
    // The food on the table, picked up and held at the mouth; the clock
    // starts with the bite cycle.
    void toTheMouth() {
        pickUp();
        moveTo({kAtTheMouth.x, kAtTheMouth.y - 150});
        moveTo(kAtTheMouth);
        startClock();
    }
    std::string foodPictureShown() const {
        eng::Sprite* s = view->foodSprite();
        return s ? s->getPictureName() : "";
    }
    float heart() const { return view->overlay()->heartPercentage(); }
};

TEST_F(FoodTest, LayoutAsDesignedOnEveryScreen) {
    struct Placed {
        const char* picture;
        eng::Vec2 at;
        int z;
        ScaleKind scale;
    };
    struct Screen {
        int w, h;
        bool wide;
        std::vector<Placed> pictures;
    };
    using enum ScaleKind;
    const std::vector<Placed> common = {
        {"FoodView_part01.png", {784, 340}, 5, Stretched},  {"FoodView_chair.png", {273, 387}, 5, Stretched},
        {"FoodView_table.png", {274, 139}, 15, Stretched},  {"FoodView_dish.png", {248, 288}, 17, Stretched},
        {"FoodView_bowl.png", {519, 306}, 17, Stretched},
    };
    auto with = [&](std::vector<Placed> extra) {
        extra.insert(extra.end(), common.begin(), common.end());
        return extra;
    };
    const Screen screens[] = {
        {1024, 768, false,
         with({{"FoodView_bg-ipad.png", {512, 384}, 0, Stretched},
               {"cameraView_down-panel.png", {511, 55}, 19, Stretched}})},
        {2048, 1536, false,
         with({{"FoodView_bg-ipad.png", {512, 384}, 0, Stretched},
               {"cameraView_down-panel.png", {511, 55}, 19, Stretched}})},
        {1136, 640, true,
         with({{"FoodView_bg-iphone.png", {512, 384}, 0, Unscaled},
               {"cameraView_down-panel_iphone.png", {511, 100}, 19, Unscaled}})},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
        boot(screen.w, screen.h);
        clearWishState();
        check_which_item = 0;
        open(false);
        ASSERT_NE(view, nullptr);
        EXPECT_FLOAT_EQ(view->getPositionX(), screen.wide ? 44.0f : 0.0f);
        for (const Placed& p : screen.pictures) {
            SCOPED_TRACE(p.picture);
            eng::Node* node = findPicture(view, p.picture);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->getParent(), view);
            EXPECT_NEAR(node->getPositionX(), designPoint(p.at).x, kEps);
            EXPECT_NEAR(node->getPositionY(), designPoint(p.at).y, kEps);
            EXPECT_EQ(node->getZOrder(), p.z);
            EXPECT_NEAR(node->getScaleX(), scaleFor(p.scale).x, kEps);
            EXPECT_NEAR(node->getScaleY(), scaleFor(p.scale).y, kEps);
        }
        // Drawn behind everything, though built last.
        eng::Node* bg = findPicture(view, screen.wide ? "FoodView_bg-iphone.png" : "FoodView_bg-ipad.png");
        for (const Placed& p : common) EXPECT_LT(findPicture(view, p.picture)->arrivalOrder(), bg->arrivalOrder());

        eng::SkeletonAnimation* kitty = view->kitty();
        ASSERT_NE(kitty, nullptr);
        EXPECT_EQ(kitty->getParent(), view);
        EXPECT_NEAR(kitty->getPositionX(), designPoint(256, 253).x, kEps);
        EXPECT_NEAR(kitty->getPositionY(), designPoint(256, 253).y, kEps);
        EXPECT_EQ(kitty->getZOrder(), 12);
        EXPECT_EQ(kitty->currentAnimation(), "tap_eye_blink");
        EXPECT_FLOAT_EQ(kitty->getTimeScale(), 0.2f);

        eng::ScrollView* shelf = view->shelf();
        ASSERT_NO_FATAL_FAILURE(shelf_test::expectShelf(
            shelf, {.z = 150, .y = 90, .viewWidth = 880, .viewHeight = 150, .contentWidth = 2400, .contentHeight = 200},
            screen.wide));
        for (int n = 1; n <= FoodView::kFoods; ++n) {
            SCOPED_TRACE(n);
            eng::MenuItemImage* item = view->shelfItem(n);
            char picture[40];
            std::snprintf(picture, sizeof picture, "FoodView_food0%d-1.png", n);
            ASSERT_NO_FATAL_FAILURE(shelf_test::expectShelfItem(item, n, picture, shelf));
            // The shelf slides in from the left over 1.7 s.
            EXPECT_NEAR(item->getParent()->getPositionX(), designPoint(-1000 + 200 * (n - 1), 70).x, 60 * POSX());
            EXPECT_NEAR(item->getParent()->getPositionY(), designPoint(0, 70).y, kEps);
        }
        until(1.8);
        for (int n = 1; n <= FoodView::kFoods; ++n)
            EXPECT_NEAR(view->shelfItem(n)->getParent()->getPositionX(), designPoint(100 + 200 * (n - 1), 0).x, kEps);
        // The settings panel's shared picture leaves the shelf out.
        std::vector<eng::Node*> hidden = view->partsHiddenFromShare();
        EXPECT_EQ(hidden, std::vector<eng::Node*>{shelf});
    }
}

TEST_F(FoodTest, KittyOneAndTwoAreCreatedAtTheirDataScales) {
    for (int kitty : {1, 2}) {
        SCOPED_TRACE(kitty);
        boot();
        Level_Choose_Character = kitty;
        clearWishState();
        open(false);
        EXPECT_EQ(view->kitty()->getFile(), kitty == 1 ? "Cat_1.json" : "Cat_11.json");
    }
}

TEST_F(FoodTest, ShelfIgnoresTapsForTheFirstTwoSeconds) {
    boot();
    clearWishState();
    open(false);
    const int puts = effectsPlayed("put tap button.mp3");
    // Taps on food items still sliding in, then resting, all before 2 s.
    for (double t : {1.5, 1.8, 1.95}) {
        SCOPED_TRACE(t);
        until(t);
        tapShelf(3);
        EXPECT_EQ(view->foodOnTable(), 0);
        EXPECT_EQ(view->foodSprite(), nullptr);
    }
    EXPECT_EQ(effectsPlayed("put tap button.mp3"), puts);
    EXPECT_FALSE(view->shelfEnabled());

    until(2.05);
    EXPECT_TRUE(view->shelfEnabled());
    tapShelf(3);
    EXPECT_EQ(view->foodOnTable(), 3);
    EXPECT_EQ(view->tappedFood(), 3);
    EXPECT_EQ(view->foodState(), FoodView::kOnTable);
    EXPECT_EQ(effectsPlayed("put tap button.mp3"), puts + 1);
    EXPECT_EQ(effectsPlayed("particle 2.mp3"), 1);
    // Effects are silenced before the new food's sounds.
    EXPECT_LT(lastSoundEvent("stopAllEffects"), lastSoundEvent("playEffect", "put tap button.mp3"));

    eng::Sprite* onTable = view->foodSprite();
    ASSERT_NE(onTable, nullptr);
    EXPECT_EQ(onTable->getPictureName(), "FoodView_food03-1.png");
    EXPECT_EQ(onTable->getTag(), 503);
    EXPECT_EQ(onTable->getZOrder(), 1000);
    EXPECT_NEAR(onTable->getPositionX(), 249, kEps);
    EXPECT_NEAR(onTable->getPositionY(), 313, kEps);
    auto* stars = dynamic_cast<eng::ParticleSystem*>(findPicture(view, "GoldenStar.plist"));
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->getParent(), view);
    EXPECT_EQ(stars->getZOrder(), 3000);
    EXPECT_NEAR(stars->getPositionX(), 249, kEps);
    EXPECT_NEAR(stars->getPositionY(), 313, kEps);

    // Another food takes its place; only one lies on the table.
    tapShelf(1);
    EXPECT_EQ(view->foodOnTable(), 1);
    EXPECT_EQ(view->getChildByTag(503), nullptr);
    EXPECT_EQ(foodPictureShown(), "FoodView_food01-1.png");
}

// A whole food held at the mouth: bites at 0.7 s and 1.4 s, the happy face at
// 2.0 s, the food gone and the use bonus at 2.1 s, the idle face at 3.5 s.
TEST_F(FoodTest, WholeFoodHeldAtTheMouth) {
    boot();
    clearWishState();
    check_which_item = 0;
    progress_bar = 20;
    open();
    tapShelf(2);
    const int eats = effectsPlayed("eating.mp3");
    toTheMouth();
    EXPECT_EQ(view->mouthState(), FoodView::kMouthEating);
    EXPECT_TRUE(view->tasted());
    EXPECT_FALSE(view->shelfEnabled());
    EXPECT_EQ(view->kitty()->currentAnimation(), "eating_eye_blink");
    EXPECT_FALSE(view->kitty()->currentLoops());
    EXPECT_FLOAT_EQ(view->kitty()->getTimeScale(), 0.45f);
    EXPECT_EQ(effectsPlayed("eating.mp3"), eats + 1);
    EXPECT_NEAR(view->foodSprite()->getPositionX(), kAtTheMouth.x, kEps);
    EXPECT_NEAR(view->foodSprite()->getPositionY(), kAtTheMouth.y + 80, kEps);

    eng::ParticleSystem* crumbs = view->crumbs();
    ASSERT_NE(crumbs, nullptr);
    EXPECT_EQ(crumbs->getFile(), "eating.plist");
    EXPECT_EQ(crumbs->getParent(), view);
    EXPECT_EQ(crumbs->getZOrder(), 22);
    EXPECT_NEAR(crumbs->getPositionX(), 297, kEps);
    EXPECT_NEAR(crumbs->getPositionY(), 575, kEps);
    EXPECT_FLOAT_EQ(crumbs->getDuration(), 2.0f);
    EXPECT_TRUE(crumbs->isActive());

    struct Moment {
        double t;
        const char* picture;  // "" once the food is gone
        int eatingSounds;     // since the food was tapped
        const char* face;
        float timeScale;
        float heart;
    };
    const Moment moments[] = {
        {0.65, "FoodView_food02-1.png", 1, "eating_eye_blink", 0.45f, 20},
        {0.75, "FoodView_food02-2.png", 2, "eating_eye_blink", 0.45f, 20},
        {1.35, "FoodView_food02-2.png", 2, "eating_eye_blink", 0.45f, 20},
        {1.45, "FoodView_food02-3.png", 3, "eating_eye_blink", 0.45f, 20},
        {1.95, "FoodView_food02-3.png", 3, "eating_eye_blink", 0.45f, 20},
        {2.05, "FoodView_food02-3.png", 3, "happy_eye_blink", 0.2f, 20},
        {2.4, "", 3, "happy_eye_blink", 0.2f, 23},
        {3.45, "", 3, "happy_eye_blink", 0.2f, 23},
        {3.55, "", 3, "idle_eye_blink", 0.2f, 23},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.t);
        until(m.t);
        EXPECT_EQ(foodPictureShown(), m.picture);
        EXPECT_EQ(effectsPlayed("eating.mp3"), eats + m.eatingSounds);
        EXPECT_EQ(view->kitty()->currentAnimation(), m.face);
        EXPECT_FLOAT_EQ(view->kitty()->getTimeScale(), m.timeScale);
        EXPECT_FLOAT_EQ(heart(), m.heart);
        EXPECT_EQ(thankYouLinesPlayed(), m.picture[0] ? 0 : 1);
    }
    EXPECT_TRUE(view->kitty()->currentLoops());
    EXPECT_EQ(view->foodOnTable(), 0);
    EXPECT_EQ(view->foodState(), FoodView::kFinished);
    EXPECT_FALSE(view->tasted());
    EXPECT_TRUE(view->shelfEnabled());

    // The finger still down and moving changes nothing any more.
    moveTo(kAtTheBird);
    letGo(kAtTheBird);
    EXPECT_EQ(view->foodState(), FoodView::kFinished);
    EXPECT_EQ(view->bird()->getNumberOfRunningActions(), 0u);
    h.wait(2);
    EXPECT_FLOAT_EQ(heart(), 23);
    EXPECT_EQ(thankYouLinesPlayed(), 1);
}

// Pulled away after 1 s: one bite taken and the cycle stopped; back at the
// mouth a half-eaten food goes in 0.3 s bites and is finished after 1.1 s.
TEST_F(FoodTest, PullingAwayStopsTheCycleAndTheNextOneIsFaster) {
    boot();
    clearWishState();
    check_which_item = 0;
    progress_bar = 20;
    open();
    tapShelf(4);
    toTheMouth();
    eng::ParticleSystem* firstCrumbs = view->crumbs();
    until(1.0);
    const int stops = soundOps("stopAllEffects");
    moveTo(kAwayFromMouth);
    EXPECT_EQ(soundOps("stopAllEffects"), stops + 1);
    EXPECT_EQ(foodPictureShown(), "FoodView_food04-2.png");
    EXPECT_EQ(view->biteCounter(), 2);
    EXPECT_EQ(view->mouthState(), FoodView::kMouthReady);
    EXPECT_EQ(view->foodState(), FoodView::kInHand);
    EXPECT_FALSE(view->isScheduled(&FoodView::eatingAction));
    EXPECT_FALSE(view->isScheduled(&FoodView::hideAfterEating));
    EXPECT_FALSE(view->isScheduled(&FoodView::setAllowtouch));
    EXPECT_EQ(view->kitty()->currentAnimation(), "idle_eye_blink");
    EXPECT_TRUE(view->kitty()->currentLoops());
    EXPECT_FLOAT_EQ(view->kitty()->getTimeScale(), 0.2f);
    EXPECT_FALSE(firstCrumbs->isVisible());
    EXPECT_FALSE(view->shelfEnabled());  // until the finger lets go
    h.wait(3);  // nothing more happens while the food is away
    EXPECT_EQ(foodPictureShown(), "FoodView_food04-2.png");
    EXPECT_FLOAT_EQ(heart(), 20);

    moveTo(kAtTheMouth);
    startClock();
    EXPECT_EQ(view->mouthState(), FoodView::kMouthEating);
    EXPECT_NE(view->crumbs(), firstCrumbs);
    EXPECT_NEAR(view->crumbs()->getPositionX(), 293, kEps);
    EXPECT_NEAR(view->crumbs()->getPositionY(), 507, kEps);
    EXPECT_FLOAT_EQ(view->crumbs()->getDuration(), view->crumbs()->definition().duration);
    until(0.25);
    EXPECT_EQ(foodPictureShown(), "FoodView_food04-2.png");
    until(0.35);
    EXPECT_EQ(foodPictureShown(), "FoodView_food04-3.png");
    until(0.95);
    EXPECT_EQ(view->kitty()->currentAnimation(), "eating_eye_blink");
    until(1.05);
    EXPECT_EQ(view->kitty()->currentAnimation(), "happy_eye_blink");
    EXPECT_NE(view->foodSprite(), nullptr);
    until(1.15);
    EXPECT_EQ(view->foodSprite(), nullptr);
    h.wait(0.3);
    EXPECT_FLOAT_EQ(heart(), 23);
}

// Letting go, by lifting the finger or by the system cancelling the touch:
// the food goes back on the dish, the shelf opens, and a bitten food makes
// the bird ask for it.
TEST_F(FoodTest, LettingGoPutsTheFoodBackAndABittenOneCallsTheBird) {
    struct Case {
        const char* name;
        bool bitten;
        bool cancel;
    };
    for (const Case& c : {Case{"untouched, lifted", false, false}, Case{"bitten, lifted", true, false},
                          Case{"bitten, cancelled", true, true}}) {
        SCOPED_TRACE(c.name);
        boot();
        clearWishState();
        open();
        tapShelf(1);
        pickUp();
        if (c.bitten) {
            moveTo(kAtTheMouth);
            h.wait(0.8);
        }
        moveTo(kAwayFromMouth);
        if (c.cancel) h.cancel(1, kAwayFromMouth.x, kAwayFromMouth.y);
        else letGo(kAwayFromMouth);
        EXPECT_EQ(view->foodState(), FoodView::kOnTable);
        EXPECT_TRUE(view->shelfEnabled());
        EXPECT_EQ(view->mouthState(), FoodView::kMouthReady);
        EXPECT_NEAR(view->foodSprite()->getPositionX(), 249, kEps);
        EXPECT_NEAR(view->foodSprite()->getPositionY(), 313, kEps);
        EXPECT_EQ(view->kitty()->currentAnimation(), "idle_eye_blink");
        EXPECT_EQ(view->bird()->getNumberOfRunningActions(), c.bitten ? 1u : 0u);
        if (!c.bitten) continue;
        // The hint: up to 1.05 x in 0.3 s, back in 0.3 s, a 1.5 s rest, again.
        const float m = meanScale();
        startClock();
        until(0.3);
        EXPECT_NEAR(view->bird()->getScaleX(), 1.05f * m, 0.005f);
        until(0.6);
        EXPECT_NEAR(view->bird()->getScaleX(), m, 0.005f);
        until(2.1);
        EXPECT_NEAR(view->bird()->getScaleX(), m, 0.005f);
        until(2.4);
        EXPECT_NEAR(view->bird()->getScaleX(), 1.05f * m, 0.005f);

        // Picked up and let go again: still one hint, not two out of step.
        pickUp();
        letGo(kOnTheFood);
        EXPECT_EQ(view->bird()->getNumberOfRunningActions(), 1u);
        // Taken by the bird halfway up a hint: the bird comes to rest at its
        // hint's resting size, not stuck larger.
        h.wait(0.15);
        ASSERT_GT(view->bird()->getScaleX(), 1.01f * m);
        pickUp();
        EXPECT_EQ(view->foodState(), FoodView::kInHand);
        moveTo(kAtTheBird);
        EXPECT_EQ(view->foodState(), FoodView::kFinished);
        EXPECT_EQ(view->bird()->getNumberOfRunningActions(), 0u);
        EXPECT_NEAR(view->bird()->getScaleX(), m, kEps);
        EXPECT_NEAR(view->bird()->getScaleY(), m, kEps);
    }
}

// Only a food the kitty has tasted goes to the bird: it jumps, shrinks and
// spins, "bird eat.mp3" plays at 0.7 s and the food counts as finished at 1.7 s.
TEST_F(FoodTest, BirdTakesOnlyATastedFood) {
    boot();
    clearWishState();
    check_which_item = 0;
    progress_bar = 20;
    open();

    // Never at the mouth: the bird does not want it.
    tapShelf(2);
    pickUp();
    moveTo(kAtTheBird);
    EXPECT_EQ(view->foodState(), FoodView::kInHand);
    EXPECT_NEAR(view->foodSprite()->getPositionX(), kAtTheBird.x, kEps);
    letGo(kAtTheBird);
    EXPECT_EQ(view->foodState(), FoodView::kOnTable);

    // A taste, a pull away, and off to the bird while still in the hand.
    pickUp();
    moveTo(kAtTheMouth);
    h.wait(0.2);
    moveTo(kAwayFromMouth);
    const int birdSounds = effectsPlayed("bird eat.mp3");
    moveTo(kAtTheBird);
    startClock();
    eng::Sprite* meal = view->foodSprite();
    ASSERT_NE(meal, nullptr);
    EXPECT_EQ(view->foodState(), FoodView::kFinished);
    EXPECT_FALSE(view->tasted());
    EXPECT_FALSE(view->shelfEnabled());
    // Later moves and the lift of the finger leave it to the bird.
    moveTo({500, 500});
    letGo({500, 500});
    EXPECT_EQ(view->foodState(), FoodView::kFinished);
    EXPECT_FALSE(view->shelfEnabled());
    until(0.5);
    EXPECT_GT(meal->getPositionY(), designPoint(739, 358).y + 50);  // in the air
    EXPECT_EQ(effectsPlayed("bird eat.mp3"), birdSounds);
    until(0.75);
    EXPECT_EQ(effectsPlayed("bird eat.mp3"), birdSounds + 1);
    until(1.05);
    EXPECT_NEAR(meal->getPositionX(), 739, kEps);
    EXPECT_NEAR(meal->getPositionY(), 358, kEps);
    EXPECT_NEAR(meal->getScaleX(), 0, kEps);
    EXPECT_NEAR(meal->getRotation(), 360, kEps);
    EXPECT_EQ(view->foodSprite(), meal);
    EXPECT_EQ(thankYouLinesPlayed(), 0);
    until(1.65);
    EXPECT_FALSE(view->shelfEnabled());
    EXPECT_NE(view->foodSprite(), nullptr);
    until(1.75);
    EXPECT_EQ(view->foodSprite(), nullptr);
    EXPECT_EQ(view->foodOnTable(), 0);
    EXPECT_TRUE(view->shelfEnabled());
    EXPECT_EQ(thankYouLinesPlayed(), 1);
    h.wait(0.3);
    EXPECT_FLOAT_EQ(heart(), 23);
}

// Finishing a food, at the mouth or through the bird: the wished, pulsing food
// fulfils the wish; any other food, or a food entry left over while the wish
// is of another kind, gives the use bonus.
TEST_F(FoodTest, FinishingFulfilsTheWishedFoodOtherwiseTheBonus) {
    struct Case {
        const char* name;
        bool viaBird;
        int wishCategory;  // 5 food, 4 toy
        int wishedItem;
        int tapped;
        bool fulfils;
    };
    const Case cases[] = {
        {"wished food eaten", false, kWishFood, 3, 3, true},
        {"wished food to the bird", true, kWishFood, 3, 3, true},
        {"another food eaten", false, kWishFood, 3, 2, false},
        {"another food to the bird", true, kWishFood, 3, 1, false},
        {"toy wish, stale food entry", false, kWishToy, 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        clearWishState();
        progress_bar = 20;
        check_which_item = c.wishCategory;
        Think_Item = c.wishedItem;
        ::food[c.wishedItem] = 1;
        if (c.wishCategory == kWishToy) toy[c.wishedItem] = 1;
        open();
        Thinking_Popup* o = view->overlay();
        eng::MenuItemImage* wished = view->shelfItem(c.wishedItem);
        const bool ours = c.wishCategory == kWishFood;
        EXPECT_EQ(::food[c.wishedItem], ours ? 2 : 1);
        EXPECT_EQ(wished->getNumberOfRunningActions(), ours ? 1u : 0u);

        tapShelf(c.tapped);
        if (c.tapped == c.wishedItem) {
            // Taking the wished food ends its pulse; the wish stays pending.
            EXPECT_EQ(wished->getNumberOfRunningActions(), 0u);
            EXPECT_NEAR(wished->getScaleX(), meanScale(), kEps);
            EXPECT_EQ(::food[c.wishedItem], ours ? 2 : 1);
        } else if (ours) {
            EXPECT_EQ(wished->getNumberOfRunningActions(), 1u);
        }
        if (c.viaBird) {
            toTheMouth();
            h.wait(0.2);
            moveTo(kAwayFromMouth);
            moveTo(kAtTheBird);
            letGo(kAtTheBird);
            h.wait(1.8);
        } else {
            toTheMouth();
            h.wait(2.2);
            letGo(kAtTheMouth);
        }
        EXPECT_EQ(view->foodSprite(), nullptr);
        EXPECT_EQ(thankYouLinesPlayed(), 1);
        h.wait(1.5);  // the flying heart fills the bar 1 s after the wish comes true
        EXPECT_FLOAT_EQ(heart(), c.fulfils ? 30 : 23);
        EXPECT_EQ(::food[c.wishedItem], c.fulfils ? 0 : ours ? 2 : 1);
        EXPECT_EQ(check_which_item, c.fulfils ? 0 : c.wishCategory);
        ASSERT_NE(o->bubble(), nullptr);
        EXPECT_EQ(o->bubble()->isVisible(), !c.fulfils);
    }
}

// Tapping the food already on the table changes nothing but the bite counter,
// which starts again at 1. A food put in place of a tasted one is untasted.
TEST_F(FoodTest, TappingTheFoodOnTheTableAgain) {
    boot();
    clearWishState();
    open();
    tapShelf(2);
    toTheMouth();
    until(0.8);
    moveTo(kAwayFromMouth);
    letGo(kAwayFromMouth);
    ASSERT_EQ(view->biteCounter(), 2);
    h.wait(2);  // the star burst of the first tap is over
    eng::Sprite* before = view->foodSprite();
    const size_t events = eng::events::all().size();

    tapShelf(2);
    EXPECT_EQ(view->biteCounter(), 1);
    EXPECT_EQ(view->foodSprite(), before);
    EXPECT_EQ(foodPictureShown(), "FoodView_food02-2.png");
    EXPECT_EQ(view->foodState(), FoodView::kOnTable);
    EXPECT_EQ(countPicture(view, "GoldenStar.plist"), 0);
    for (size_t i = events; i < eng::events::all().size(); ++i)
        EXPECT_NE(eng::events::all()[i].value("kind", ""), "sound") << eng::events::all()[i].dump();
    // The kitty eats it as a whole food again: bites at 0.7 s and 1.4 s.
    const int eats = effectsPlayed("eating.mp3");
    toTheMouth();
    until(0.65);
    EXPECT_EQ(effectsPlayed("eating.mp3"), eats + 1);
    until(0.75);
    EXPECT_EQ(effectsPlayed("eating.mp3"), eats + 2);
    until(1.35);
    EXPECT_EQ(foodPictureShown(), "FoodView_food02-2.png");
    until(1.45);
    EXPECT_EQ(foodPictureShown(), "FoodView_food02-3.png");
    moveTo(kAwayFromMouth);
    letGo(kAwayFromMouth);
    ASSERT_TRUE(view->tasted());

    // Another food in its place has not been tasted: the bird leaves it.
    tapShelf(3);
    EXPECT_FALSE(view->tasted());
    pickUp();
    moveTo(kAtTheBird);
    EXPECT_EQ(view->foodState(), FoodView::kInHand);
    letGo(kAtTheBird);
    EXPECT_EQ(view->foodState(), FoodView::kOnTable);
}

// With no art at all the scene still builds and plays a meal through.
TEST_F(FoodTest, MissingArtPlaysThrough) {
    host::BootOptions o;
    o.assets = ::testing::TempDir() + "food-no-art";
    o.draw = false;
    std::filesystem::create_directories(o.assets);
    h.boot(o);
    h.frames(1);
    clearWishState();
    check_which_item = 0;
    progress_bar = 20;
    If_from_LevelScreen = 1;
    eng::Director::getInstance()->replaceScene(FoodView::scene());
    h.frames(1);
    view = dynamic_cast<FoodView*>(h.scene()->getChildren().at(0));
    ASSERT_NE(view, nullptr);
    for (eng::Node* n : view->getChildren())
        if (auto* curtain = dynamic_cast<LoadingScreen*>(n)) curtain->menu_action();
    h.wait(2.1);
    view->shelfItem(5)->activate();  // a picture of no size cannot be tapped
    ASSERT_NE(view->foodSprite(), nullptr);
    toTheMouth();
    h.wait(2.2);
    letGo(kAtTheMouth);
    EXPECT_EQ(view->foodSprite(), nullptr);
    h.wait(0.3);
    EXPECT_FLOAT_EQ(heart(), 23);
}
