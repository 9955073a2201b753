// The toy room as a child plays it: the room and its shelf, a toy set out
// (its sprites, its voice once a visit), each toy's play and what it is worth
// to the heart, toys that are still moving, the ball's runs, the flyers, the
// car, the dish, the radio, the water gun's bubbles and the music player's
// window with its discs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "DesignSpace.h"
#include "LoadingScreen.h"
#include "MusicPlayerPopup.h"
#include "Phase4_ToyView.h"
#include "SettingPanel.h"
#include "Thinking_Popup.h"
#include "overlay_fixture.h"
#include "shelf_checks.h"

using namespace overlay_test;

namespace {

constexpr float kEps = 1e-3f;
constexpr eng::Vec2 kParking{20000, 2000};

// The effects played since event index `from`, in order.
std::vector<std::string> effectsSince(size_t from) {
    std::vector<std::string> files;
    const auto& all = eng::events::all();
    for (size_t i = from; i < all.size(); ++i)
        if (all[i].value("kind", "") == "sound" && all[i].value("op", "") == "playEffect")
            files.push_back(all[i].value("file", ""));
    return files;
}

bool playing(const std::string& file, bool loop) {
    for (const auto& e : eng::AudioEngine::instance().playingEffects())
        if (e.file == file && e.loop == loop) return true;
    return false;
}

// Direct children of `parent` that show `picture`.
std::vector<eng::Node*> childrenShowing(eng::Node* parent, const std::string& picture) {
    std::vector<eng::Node*> found;
    for (eng::Node* c : parent->getChildren())
        if (auto* s = dynamic_cast<eng::Sprite*>(c); s && s->getPictureName() == picture) found.push_back(c);
    return found;
}

void expectAt(const eng::Node* node, eng::Vec2 design) {
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(node->getPositionX(), designPoint(design).x, kEps);
    EXPECT_NEAR(node->getPositionY(), designPoint(design).y, kEps);
}

void expectScale(const eng::Node* node, eng::Vec2 scale) {
    EXPECT_NEAR(node->getScaleX(), scale.x, kEps);
    EXPECT_NEAR(node->getScaleY(), scale.y, kEps);
}

enum class Heart { WishOr3, WishOnly, None };

// What playing each toy is worth, as the room is designed.
struct ToyHeart {
    int toy;
    const char* name;
    Heart rule;
};
constexpr ToyHeart kToyHearts[] = {
    {1, "ball", Heart::WishOr3},        {2, "basketball", Heart::WishOr3},   {3, "bird", Heart::WishOr3},
    {4, "car", Heart::WishOr3},         {5, "dish", Heart::WishOr3},         {6, "duck", Heart::WishOr3},
    {7, "helicopter", Heart::WishOr3},  {8, "water gun", Heart::WishOnly},   {9, "music player", Heart::None},
    {10, "radio", Heart::WishOr3},      {11, "teddy", Heart::WishOr3},
};

}  // namespace

class ToyTest : public BareScene {
protected:
    Phase4_ToyView* view = nullptr;

    // A food wish is pending: nothing of the room's is wished and no new
    // wish is drawn while a test runs.
    static void foodWishPending() {
        clearWishState();
        check_which_item = kWishFood, Think_Item = 2;
    }
    static void toyWish(int n) {
        clearWishState();
        check_which_item = kWishToy, Think_Item = n, toy[n] = 1;
    }

    // Opens the toy room (the wish state as the case set it, the heart at 50),
    // lifts the curtain and, unless told otherwise, waits until the room
    // takes touches (6 s).
    Phase4_ToyView* open(bool waitForTouch = true) {
        If_from_LevelScreen = 1;
        progress_bar = 50;
        view = openActivity<Phase4_ToyView>();
        if (waitForTouch) until(6.05);
        return view;
    }
    // The shelf item's own action, as a tap on it fires it.
    void setOut(int n) {
        view->set_Toy(view->shelfItem(n));
        h.frames(1);
    }
    void tapToy(int n) { tapAt(worldCentre(view->toySprite(n))); }
    void tapDisc(int i) { tapAt(worldCentre(view->player()->disc(i))); }
    // The music player out and tapped; its window open and still.
    void openPlayerWindow() {
        setOut(9);
        tapToy(9);
        h.wait(1.0 + 0.8);
        ASSERT_TRUE(isPlayerPopupShow);
    }
    float windowX() const { return view->player()->getPositionX(); }
};

TEST_F(ToyTest, RoomAsDesignedOnEveryScreen) {
    struct Placed {
        const char* picture;
        eng::Vec2 at;  // design point; the toys are all parked
        int z;
        ScaleKind scale;
        int count = 1;
    };
    using enum ScaleKind;
    const std::vector<Placed> toys = {
        {"toy4_ball-sadow.png", kParking, 2, Stretched},        {"toy4_ball.png", kParking, 2, Mean},
        {"toy4_basketball_sadow.png", kParking, -2, Stretched}, {"toy4_basketball.png", kParking, 2, Mean},
        {"toy4_bird01.png", kParking, 2, Stretched},            {"toy4_car-sadow.png", kParking, 2, Stretched},
        {"toy4_car.png", kParking, 2, Stretched},               {"toy4_tyre.png", kParking, 2, Mean, 2},
        {"toy4_dish-sadow.png", kParking, 2, Stretched},        {"toy4_dish.png", kParking, 2, Stretched},
        {"toy4_duck-sadow.png", kParking, 2, Stretched},        {"toy4_duck.png", kParking, 2, Stretched},
        {"toy4_back-ani01.png", kParking, 2, Stretched},        {"toy4_helicopter.png", kParking, 2, Stretched},
        {"toy4_top-ani01.png", kParking, 2, Stretched},         {"toy4_pichkari-playarea.png", kParking, 2, Stretched},
        {"toy4_radio_sadow.png", kParking, 2, Stretched},       {"toy4_radio.png", kParking, 2, Stretched},
        {"toy4_teddy.png", kParking, 2, Stretched},             {"toy4_player-part03.png", kParking, 2, Stretched},
        {"toy4_player-part02.png", kParking, 2, Stretched},
    };
    struct Screen {
        int w, h;
        bool wide;
        std::vector<Placed> room;
    };
    const Screen screens[] = {
        {1024, 768, false,
         {{"i--pad.png", {512, 384}, 2, Stretched}, {"toy4_sun.png", {810, 700}, 2, Stretched},
          {"toy4_cat-stand.png", {287, 255}, 3, Stretched}, {"cameraView_down-panel.png", {513, 57}, 4, Stretched}}},
        {1136, 640, true,
         {{"i-phone.png", {512, 384}, 2, Unscaled}, {"toy4_sun.png", {810, 700}, 2, Stretched},
          {"toy4_cat-stand.png", {287, 255}, 3, Stretched},
          {"cameraView_down-panel_iphone.png", {513, 75}, 4, Unscaled}}},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
        boot(screen.w, screen.h);
        foodWishPending();
        isPlayerPopupShow = 1;  // left over from elsewhere: the room clears it
        open(false);
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(isPlayerPopupShow);
        EXPECT_FLOAT_EQ(view->getPositionX(), screen.wide ? 44.0f : 0.0f);

        std::vector<Placed> all = screen.room;
        all.insert(all.end(), toys.begin(), toys.end());
        for (const Placed& p : all) {
            SCOPED_TRACE(p.picture);
            std::vector<eng::Node*> found = childrenShowing(view, p.picture);
            ASSERT_EQ(found.size(), size_t(p.count));
            for (eng::Node* node : found) {
                expectAt(node, p.at);
                EXPECT_EQ(node->getZOrder(), p.z);
                eng::Vec2 scale = scaleFor(p.scale);
                if (screen.wide && std::string(p.picture) == "toy4_sun.png") scale.x *= 0.9f;
                expectScale(node, scale);
            }
        }
        // The toys stand in front of the background of the same z.
        eng::Node* bg = childrenShowing(view, screen.room[0].picture).at(0);
        EXPECT_LT(bg->arrivalOrder(), childrenShowing(view, "toy4_ball.png").at(0)->arrivalOrder());

        eng::SkeletonAnimation* kitty = view->kitty();
        ASSERT_NE(kitty, nullptr);
        expectAt(kitty, {268, 225});
        EXPECT_EQ(kitty->getZOrder(), 200);
        EXPECT_FLOAT_EQ(kitty->getTimeScale(), 0.3f);

        eng::Sprite* hand = view->hand();
        // Swinging 20 to the right and back.
        EXPECT_GE(hand->getPositionX(), designPoint(568, 0).x - kEps);
        EXPECT_LE(hand->getPositionX(), designPoint(568 + 20, 0).x + kEps);
        EXPECT_NEAR(hand->getPositionY(), designPoint(0, 400).y, kEps);
        EXPECT_EQ(hand->getNumberOfRunningActions(), 1u);
        EXPECT_EQ(hand->getPictureName(), "Indication_Hand.png");
        EXPECT_EQ(hand->getZOrder(), 100);
        EXPECT_FLOAT_EQ(hand->getRotation(), 150);
        EXPECT_FALSE(hand->isVisible());
        expectScale(hand, scaleFor(Stretched));

        for (eng::ParticleSystem* notes : {view->radioNotes(), view->playerNotes()}) {
            ASSERT_NE(notes, nullptr);
            EXPECT_EQ(notes->getFile(), "radio_sound1.plist");
            EXPECT_EQ(notes->getParent(), view);
            EXPECT_EQ(notes->getZOrder(), 50);
            EXPECT_FALSE(notes->isVisible());
            expectAt(notes, kParking);
            expectScale(notes, scaleFor(Stretched));
        }
        EXPECT_NE(view->radioNotes(), view->playerNotes());

        eng::ScrollView* shelf = view->shelf();
        ASSERT_NO_FATAL_FAILURE(shelf_test::expectShelf(
            shelf, {.z = 50, .y = 110, .viewWidth = 920, .viewHeight = 200, .contentWidth = 1900, .contentHeight = 200},
            screen.wide));
        EXPECT_EQ(view->partsHiddenFromShare(), std::vector<eng::Node*>{shelf});
        for (int n = 1; n <= Phase4_ToyView::kToys; ++n) {
            SCOPED_TRACE(n);
            eng::MenuItemImage* item = view->shelfItem(n);
            char picture[32];
            std::snprintf(picture, sizeof picture, "toy4_panel_0%d.png", n);
            ASSERT_NO_FATAL_FAILURE(shelf_test::expectShelfItem(item, n, picture, shelf));
            // Sliding in from the left.
            EXPECT_LT(item->getParent()->getPositionX(), designPoint(100 + 170 * (n - 1), 0).x - kEps);
        }
        until(1.55);
        for (int n = 1; n <= Phase4_ToyView::kToys; ++n) expectAt(view->shelfItem(n)->getParent(), {100.0f + 170 * (n - 1), 70});
    }
}

TEST_F(ToyTest, MusicPlayerWindowAsDesigned) {
    boot();
    foodWishPending();
    open(false);
    MusicPlayerPopup* window = view->player();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getParent(), view);
    EXPECT_EQ(window->getZOrder(), 20001);
    EXPECT_EQ(window->getOpacity(), 0);  // the window itself is see-through
    expectAt(window, {-1500, 384});
    eng::Sprite* dimmer = window->dimmer();
    ASSERT_NE(dimmer, nullptr);
    EXPECT_EQ(dimmer->getParent(), view);
    EXPECT_EQ(dimmer->getPictureName(), "Complete_PopupBg.png");
    EXPECT_EQ(dimmer->getZOrder(), 20000);
    EXPECT_FLOAT_EQ(dimmer->getPositionX(), 50000);
    EXPECT_FLOAT_EQ(dimmer->getPositionY(), 50000);

    struct Part {
        eng::Sprite* sprite;
        std::string picture;
        eng::Vec2 at;
        int z;
        ScaleKind scale;
    };
    std::vector<Part> parts = {
        {window->picture(), "toy4_player_popup.png", {0, 0}, 2, ScaleKind::Stretched},
        {window->closeButton(), "toy4_player_close.png", {412, 280}, 2, ScaleKind::Mean},
    };
    const eng::Vec2 discs[8] = {{-272, 156}, {-92, 156}, {88, 156}, {263, 156},
                                {-272, -94}, {-92, -94}, {88, -94}, {263, -94}};
    for (int i = 1; i <= 8; ++i) {
        char picture[32];
        std::snprintf(picture, sizeof picture, "toy4_player_cd0%d.png", i);
        parts.push_back({window->disc(i), picture, discs[i - 1], 10, ScaleKind::Mean});
        parts.push_back({window->cover(i), "toy4_player_cd-cover.png", {discs[i - 1].x, discs[i - 1].y - 50}, 10,
                         ScaleKind::Stretched});
        // Each cover comes just after its disc: it lies over the disc's lower part.
        EXPECT_EQ(window->cover(i)->arrivalOrder(), window->disc(i)->arrivalOrder() + 1);
    }
    for (const Part& p : parts) {
        SCOPED_TRACE(p.picture);
        ASSERT_NE(p.sprite, nullptr);
        EXPECT_EQ(p.sprite->getParent(), window);
        EXPECT_EQ(p.sprite->getPictureName(), p.picture);
        expectAt(p.sprite, p.at);
        EXPECT_EQ(p.sprite->getZOrder(), p.z);
        expectScale(p.sprite, scaleFor(p.scale));
    }
}

TEST_F(ToyTest, SettingOutPlacesTheToyAndSaysItsVoiceOnlyTheFirstTime) {
    struct Placed {
        const char* picture;
        std::vector<eng::Vec2> at;
    };
    struct SetOut {
        int toy;
        std::vector<Placed> sprites;
        const char* voice;  // null: none
    };
    const SetOut rows[] = {
        {1, {{"toy4_ball-sadow.png", {{713, 287}}}, {"toy4_ball.png", {{713, 350}}}},
         "toy4_play with the ball in the ground .mp3"},
        {2, {{"toy4_basketball_sadow.png", {{713, 287}}}, {"toy4_basketball.png", {{713, 350}}}},
         "toy4_take the basket ball and play in the ground.mp3"},
        {3, {{"toy4_bird01.png", {{713, 320}}}}, "toy4_tap on the bird .mp3"},
        {4, {{"toy4_car-sadow.png", {{700, 330}}}, {"toy4_car.png", {{700, 400}}},
             {"toy4_tyre.png", {{633, 356}, {758, 356}}}}, nullptr},
        {5, {{"toy4_dish-sadow.png", {{713, 287}}}, {"toy4_dish.png", {{713, 330}}}},
         "toy4_kitty wants to play with dish .mp3"},
        {6, {{"toy4_duck-sadow.png", {{713, 287}}}, {"toy4_duck.png", {{713, 350}}}}, "toy4_tap on the toy .mp3"},
        {7, {{"toy4_back-ani01.png", {{739, 404}}}, {"toy4_helicopter.png", {{736, 404}}},
             {"toy4_top-ani01.png", {{732, 402}}}}, "toy4_tap on the helicopter .mp3"},
        {8, {{"toy4_pichkari-playarea.png", {{711, 343}}}}, "toy4_tap on the toy .mp3"},
        {9, {{"toy4_player-part03.png", {{713, 320}}}, {"toy4_player-part02.png", {{713, 319}}}},
         "toy4_hey kitty wants to listen some good music .mp3"},
        {10, {{"toy4_radio_sadow.png", {{713, 287}}}, {"toy4_radio.png", {{713, 375}}}},
         "toy4_take the radio and play some music in it .mp3"},
        {11, {{"toy4_teddy.png", {{713, 400}}}}, "toy4_tap on the teddy .mp3"},
    };
    boot();
    foodWishPending();
    open(false);
    for (int round : {1, 2}) {
        const SetOut* previous = nullptr;
        for (const SetOut& row : rows) {
            SCOPED_TRACE("toy " + std::to_string(row.toy) + ", round " + std::to_string(round));
            const size_t from = eng::events::all().size();
            const int sparkles = countPicture(view, "handSuccess1.plist");
            setOut(row.toy);
            EXPECT_EQ(view->currentToy(), row.toy);
            EXPECT_TRUE(view->hand()->isVisible());
            for (const Placed& p : row.sprites) {
                SCOPED_TRACE(p.picture);
                std::vector<eng::Node*> found = childrenShowing(view, p.picture);
                ASSERT_EQ(found.size(), p.at.size());
                for (size_t k = 0; k < found.size(); ++k) expectAt(found[k], p.at[k]);
            }
            // The toy out before went back to its parking place.
            if (previous)
                for (const Placed& p : previous->sprites)
                    for (eng::Node* node : childrenShowing(view, p.picture)) expectAt(node, kParking);
            previous = &row;

            // A sparkle and the tap every time (the tap cuts the sparkle's
            // sound), the voice only the first time.
            EXPECT_EQ(countPicture(view, "handSuccess1.plist"), sparkles + 1);
            std::vector<std::string> expected = {"1.sparkle for dress.mp3", "toy4_tap button.mp3"};
            if (row.voice && round == 1) expected.push_back(row.voice);
            EXPECT_EQ(effectsSince(from), expected);
            EXPECT_LT(lastSoundEvent("playEffect", "1.sparkle for dress.mp3"), lastSoundEvent("stopAllEffects"));
            EXPECT_LT(lastSoundEvent("stopAllEffects"), lastSoundEvent("playEffect", "toy4_tap button.mp3"));
        }
    }
    // The notes go out with the radio and the player, hidden until they play.
    setOut(10);
    expectAt(view->radioNotes(), {700, 335});
    EXPECT_TRUE(view->radioNotes()->isOpacityModifyRGB());
    EXPECT_FALSE(view->radioNotes()->isVisible());
    expectAt(view->playerNotes(), kParking);
    setOut(9);
    expectAt(view->playerNotes(), {700, 335});
    EXPECT_FALSE(view->playerNotes()->isVisible());
    expectAt(view->radioNotes(), kParking);
    EXPECT_FALSE(view->radioNotes()->isOpacityModifyRGB());
    // A sparkle leaves the room once it has finished.
    h.wait(5);
    EXPECT_EQ(countPicture(view, "handSuccess1.plist"), 0);
}

// Each toy's play against the heart: with no toy wish (a food wish for the
// same number, with a toy entry left at 1: not ours), with the wish for this
// very toy, and with the wish for another toy.
TEST_F(ToyTest, HeartRuleOfEachToy) {
    enum class Wish { NotOurs, ThisToy, OtherToy };
    boot();
    for (const ToyHeart& t : kToyHearts) {
        for (Wish wish : {Wish::NotOurs, Wish::ThisToy, Wish::OtherToy}) {
            SCOPED_TRACE(std::string(t.name) + (wish == Wish::NotOurs ? ", no toy wish"
                                                : wish == Wish::ThisToy ? ", its own wish" : ", another toy's wish"));
            const int other = t.toy % 11 + 1;
            if (wish == Wish::NotOurs) {
                clearWishState();
                check_which_item = kWishFood, Think_Item = t.toy, toy[t.toy] = 1;
            } else {
                toyWish(wish == Wish::ThisToy ? t.toy : other);
            }
            open();
            setOut(t.toy);
            const int wished = Think_Item;
            // A toy wish pulsed on the shelf; the food wish left the entry alone.
            ASSERT_EQ(toy[wished], wish == Wish::NotOurs ? 1 : 2);

            tapToy(t.toy);
            const bool fulfilled = wish == Wish::ThisToy && t.rule != Heart::None;
            const bool bonus = !fulfilled && t.rule == Heart::WishOr3;
            EXPECT_FLOAT_EQ(progress_bar, bonus ? 53 : 50);
            h.wait(1.1);  // the flying heart adds its 10 after 1 s
            EXPECT_FLOAT_EQ(progress_bar, fulfilled ? 60 : bonus ? 53 : 50);
            EXPECT_EQ(check_which_item, fulfilled ? 0 : wish == Wish::NotOurs ? kWishFood : kWishToy);
            EXPECT_EQ(toy[wished], fulfilled ? 0 : wish == Wish::NotOurs ? 1 : 2);
        }
    }
}

// A toy that is still playing, or the ball on its run, takes no second tap.
TEST_F(ToyTest, AToyStillMovingDoesNotReact) {
    struct Moving {
        int toy;
        double after;  // the second tap (the flyers first come in from off screen)
    };
    const Moving rows[] = {{1, 0.1}, {2, 0.1}, {3, 1.5}, {4, 0.1}, {5, 0.1},
                           {6, 0.1}, {7, 1.5}, {9, 0.1}, {10, 0.1}, {11, 0.1}};
    boot();
    for (const Moving& row : rows) {
        SCOPED_TRACE(row.toy);
        foodWishPending();
        open();
        setOut(row.toy);
        tapToy(row.toy);
        h.wait(row.after);
        ASSERT_GT(view->toySprite(row.toy)->getNumberOfRunningActions(), 0u);
        const float heart = progress_bar;
        const bool radio = view->radioOn();
        const int stops = soundOps("stopAllEffects");
        const size_t from = eng::events::all().size();
        tapToy(row.toy);
        EXPECT_FLOAT_EQ(progress_bar, heart);
        EXPECT_EQ(view->radioOn(), radio);
        EXPECT_EQ(effectsSince(from), std::vector<std::string>{});
        EXPECT_EQ(soundOps("stopAllEffects"), stops);
    }
}

// The ball takes one of three runs, away from the room's touches; the
// basketball always the middle one, with touch left on.
TEST_F(ToyTest, BallRunsEndWhereTheBallWasSetOut) {
    struct Run {
        int bounces;
        int frames;
        eng::Vec2 firstStop;
    };
    const Run runs[] = {{3, 120, {960, 638}}, {5, 180, {956, 419}}, {7, 180, {702, 705}}};
    boot();
    foodWishPending();
    open();
    setOut(1);
    eng::Node* ball = view->toySprite(1);
    std::set<int> seen;
    for (int attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE(attempt);
        const int bounces = effectsPlayed("toy4_ball.mp3");
        tapToy(1);
        EXPECT_FALSE(view->isTouchEnabled());
        EXPECT_FALSE(view->ballShadow()->isVisible());
        int frames = 2;
        eng::Vec2 first{-1, -1};
        while (!view->isTouchEnabled() && frames < 400) {
            h.frames(1), ++frames;
            if (first.x < 0 && effectsPlayed("toy4_ball.mp3") > bounces) first = ball->getPosition();
        }
        const Run* run = nullptr;
        for (const Run& r : runs)
            if (r.bounces == effectsPlayed("toy4_ball.mp3") - bounces) run = &r;
        ASSERT_NE(run, nullptr);
        seen.insert(run->bounces);
        EXPECT_NEAR(frames, run->frames, 2);
        expectAt(ball, {710, 350});
        EXPECT_EQ(ball->getNumberOfRunningActions(), 0u);
        EXPECT_TRUE(view->ballShadow()->isVisible());
        // The first bounce comes where the first leg ends.
        EXPECT_NEAR(first.x, run->firstStop.x, kEps);
        EXPECT_NEAR(first.y, run->firstStop.y, kEps);
    }
    EXPECT_GT(seen.size(), 1u);

    setOut(2);
    eng::Node* basketball = view->toySprite(2);
    eng::Node* shadow = childrenShowing(view, "toy4_basketball_sadow.png").at(0);
    const int bounces = effectsPlayed("toy4_ball.mp3");
    tapToy(2);
    int frames = 2;
    while (basketball->getNumberOfRunningActions() > 0 && frames < 400) {
        EXPECT_TRUE(view->isTouchEnabled());
        EXPECT_TRUE(shadow->isVisible());
        h.frames(1), ++frames;
    }
    EXPECT_NEAR(frames, 180, 2);
    EXPECT_EQ(effectsPlayed("toy4_ball.mp3") - bounces, 5);
    expectAt(basketball, {710, 350});
    expectAt(shadow, {713, 287});
}

// The bird and the helicopter cross the sky and come back, turning at each
// end, until another toy is set out.
TEST_F(ToyTest, BirdAndHelicopterFlyUntilPutAway) {
    boot();
    foodWishPending();
    open();
    setOut(3);
    auto* bird = dynamic_cast<eng::Sprite*>(view->toySprite(3));
    tapToy(3);
    EXPECT_TRUE(playing("toy4_bird.mp3", true));
    std::set<std::string> pictures;
    int frames = 2;
    float highestX = -1e9f;
    while (!bird->isFlipX() && frames < 400) {
        h.frames(1), ++frames;
        pictures.insert(bird->getPictureName());
        highestX = std::max(highestX, bird->getPositionX());
    }
    // 3.5 s to the right end, where it turns.
    EXPECT_NEAR(frames, 210, 2);
    expectAt(bird, {1200, 500});
    EXPECT_FLOAT_EQ(highestX, 1200);
    EXPECT_EQ(pictures, (std::set<std::string>{"toy4_bird01.png", "toy4_bird02.png", "toy4_bird03.png",
                                               "toy4_bird04.png"}));
    while (bird->isFlipX() && frames < 800) h.frames(1), ++frames;
    EXPECT_NEAR(frames, 420, 2);
    expectAt(bird, {-100, 500});
    h.wait(1);
    EXPECT_GT(bird->getPositionX(), designPoint(-100, 0).x + 100);  // on its way again

    // Put away mid-flight: parked and still, its song stopped.
    setOut(7);
    expectAt(bird, kParking);
    EXPECT_EQ(bird->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(playing("toy4_bird.mp3", true));

    auto* body = dynamic_cast<eng::Sprite*>(view->toySprite(7));
    eng::Node* back = childrenShowing(view, "toy4_back-ani01.png").at(0);
    eng::Node* top = childrenShowing(view, "toy4_top-ani01.png").at(0);
    tapToy(7);
    EXPECT_TRUE(playing("toy4_helicopter toy.mp3", true));
    // The rotors turn all the while; the body has no frames of its own.
    EXPECT_EQ(body->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(back->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(top->getNumberOfRunningActions(), 2u);
    frames = 2;
    while (!body->isFlipX() && frames < 400) h.frames(1), ++frames;
    EXPECT_NEAR(frames, 210, 2);
    expectAt(back, {-203, 650});
    expectAt(body, {-200, 650});
    expectAt(top, {-196, 650});
    for (eng::Node* part : {back, top}) EXPECT_TRUE(dynamic_cast<eng::Sprite*>(part)->isFlipX());
    // Back to the right, each part to its own x (within a frame's flight of
    // it); then it starts again from the right edge.
    const float frameFlight = designPoint(1506.0f / 3.5f / 60, 0).x + kEps;  // the back rotor goes furthest
    float backX = 0, bodyX = 0, topX = 0;
    while (body->isFlipX() && frames < 800) {
        backX = back->getPositionX(), bodyX = body->getPositionX(), topX = top->getPositionX();
        h.frames(1), ++frames;
    }
    EXPECT_NEAR(frames, 420, 2);
    EXPECT_NEAR(backX, designPoint(1303, 0).x, frameFlight);
    EXPECT_NEAR(bodyX, designPoint(1300, 0).x, frameFlight);
    EXPECT_NEAR(topX, designPoint(1296, 0).x, frameFlight);
    EXPECT_LT(bodyX, designPoint(1300, 0).x);
    expectAt(back, {1303, 650});
    expectAt(body, {1303, 650});
    expectAt(top, {1296, 650});

    // Set out again after a flight, the bird faces its own way on its perch.
    h.wait(5);
    setOut(3);
    for (eng::Node* part : {back, static_cast<eng::Node*>(body), top}) {
        EXPECT_EQ(part->getNumberOfRunningActions(), 0u);
        expectAt(part, kParking);
    }
    EXPECT_FALSE(playing("toy4_helicopter toy.mp3", true));
    expectAt(bird, {713, 320});
    EXPECT_FALSE(bird->isFlipX());
}

TEST_F(ToyTest, CarDrivesOffAndComesBackWithItsTyresTurning) {
    boot();
    foodWishPending();
    open();
    setOut(4);
    eng::Node* car = view->toySprite(4);
    eng::Node* shadow = childrenShowing(view, "toy4_car-sadow.png").at(0);
    std::vector<eng::Node*> tyres = childrenShowing(view, "toy4_tyre.png");
    ASSERT_EQ(tyres.size(), 2u);
    tapToy(4);
    EXPECT_TRUE(playing("toy4_car toy.mp3", false));
    int frames = 2;
    float left = 1e9f, right = -1e9f;
    while (car->getNumberOfRunningActions() > 0 && frames < 400) {
        h.frames(1), ++frames;
        left = std::min(left, car->getPositionX());
        right = std::max(right, car->getPositionX());
    }
    // Off the left edge, round behind the screen, in again from the right
    // (seen a frame's drive from each end).
    const float frameDrive = designPoint(850.0f / 2 / 60, 0).x + kEps;
    EXPECT_NEAR(frames, 240, 2);
    EXPECT_NEAR(left, designPoint(700 - 850, 0).x, frameDrive);
    EXPECT_NEAR(right, designPoint(700 - 850 + 1600, 0).x, frameDrive);
    expectAt(car, {700, 400});
    expectAt(shadow, {700, 330});
    expectAt(tyres[0], {633, 356});
    expectAt(tyres[1], {758, 356});
    for (eng::Node* t : tyres) EXPECT_NEAR(t->getRotation(), -1800, kEps);
    // Back home the motor goes quiet.
    h.frames(1);
    EXPECT_GT(lastSoundEvent("stopAllEffects"), lastSoundEvent("playEffect", "toy4_car toy.mp3"));
    EXPECT_FALSE(playing("toy4_car toy.mp3", false));
}

// The dish dances back to 20 above where it was set out, hides the thought
// bubble and ends the kitty's random faces for the rest of the visit.
TEST_F(ToyTest, DishEndsTheKittysRandomFaces) {
    const std::set<std::string> picks = {"idle", "happy_eye_blink", "tap_eye_blink", "sad_eye_blink"};
    boot();
    foodWishPending();
    open();
    eng::SkeletonAnimation* kitty = view->kitty();
    setOut(5);
    EXPECT_EQ(kitty->currentAnimation(), "idle_eye_blink");
    until(10 + 0.05);  // the face changes every 10 s
    EXPECT_TRUE(picks.count(kitty->currentAnimation())) << kitty->currentAnimation();
    setOut(5);
    EXPECT_EQ(kitty->currentAnimation(), "idle_eye_blink");
    ASSERT_TRUE(view->overlay()->bubble()->isVisible());

    tapToy(5);
    EXPECT_FALSE(view->isScheduled(&Phase4_ToyView::randomExpressionCat4));
    EXPECT_FALSE(view->overlay()->bubble()->isVisible());
    EXPECT_FALSE(view->overlay()->wishPicture()->isVisible());
    EXPECT_EQ(check_which_item, kWishFood);  // the wish itself stays
    for (double t : {20.05, 30.05}) {
        until(t);
        EXPECT_EQ(kitty->currentAnimation(), "idle_eye_blink");
    }
    expectAt(view->toySprite(5), {713, 350});
    expectAt(childrenShowing(view, "toy4_dish-sadow.png").at(0), {713, 287});
}

TEST_F(ToyTest, RadioTapsSwitchItOnAndOff) {
    boot();
    foodWishPending();
    open();
    setOut(10);
    tapToy(10);
    EXPECT_TRUE(view->radioOn());
    EXPECT_TRUE(view->radioNotes()->isVisible());
    EXPECT_TRUE(playing("toy4_radio.mp3", true));
    EXPECT_FLOAT_EQ(progress_bar, 53);
    h.wait(0.5);
    tapToy(10);  // still squashed: no switch
    EXPECT_TRUE(view->radioOn());
    h.wait(0.5);

    // The second tap silences every effect, not only the radio.
    eng::AudioEngine::instance().playEffect("toy4_teddy.mp3");
    tapToy(10);
    EXPECT_FALSE(view->radioOn());
    EXPECT_FALSE(view->radioNotes()->isVisible());
    EXPECT_TRUE(eng::AudioEngine::instance().playingEffects().empty());
    EXPECT_FLOAT_EQ(progress_bar, 56);

    // Put away while playing, the radio comes back switched off.
    h.wait(1);
    tapToy(10);
    ASSERT_TRUE(view->radioOn());
    setOut(11);
    setOut(10);
    EXPECT_FALSE(view->radioOn());
    EXPECT_FALSE(view->radioNotes()->isVisible());
    EXPECT_FALSE(playing("toy4_radio.mp3", true));
}

// A bubble now and every 0.5 s while the finger holds the gun; each one
// floats off the top left for 10 s and then leaves the room.
TEST_F(ToyTest, WaterGunBubblesWhileTheFingerIsDownAndNoneStaysBehind) {
    const std::set<std::pair<float, float>> targets = {{-300, 768}, {-300, 568}, {-300, 1068},
                                                       {-300, 968}, {-200, 1068}, {-100, 1268}};
    boot();
    foodWishPending();
    open();
    setOut(8);
    const eng::Vec2 gun = worldCentre(view->toySprite(8));
    h.down(1, gun.x, gun.y);
    EXPECT_EQ(countPicture(view, "toy4_bubbles1_pichkari.png"), 1);
    h.wait(2);
    EXPECT_EQ(countPicture(view, "toy4_bubbles1_pichkari.png"), 5);
    EXPECT_EQ(effectsPlayed("toy4_pichkari.mp3"), 1);
    EXPECT_FLOAT_EQ(progress_bar, 50);  // the water gun only fulfils its own wish

    std::vector<eng::Sprite*> bubbles;
    for (eng::Node* c : view->getChildren())
        if (auto* s = dynamic_cast<eng::Sprite*>(c); s && s->getPictureName() == "toy4_bubbles1_pichkari.png") {
            EXPECT_EQ(s->getZOrder(), 200);
            s->retain();
            bubbles.push_back(s);
        }
    h.up(1, gun.x, gun.y);
    h.wait(1);
    EXPECT_EQ(countPicture(view, "toy4_bubbles1_pichkari.png"), 5);  // no more after the finger is up
    h.wait(10);
    EXPECT_EQ(countPicture(view, "toy4_bubbles1_pichkari.png"), 0);
    // Each left at the end of its flight, off screen.
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    for (eng::Sprite* b : bubbles) {
        EXPECT_EQ(b->getParent(), nullptr);
        const eng::Vec2 p = b->getPosition();
        EXPECT_TRUE(targets.count({p.x, p.y})) << p.x << ", " << p.y;
        EXPECT_NEAR(b->getScaleX(), 0.7f * meanScale(), kEps);
        const eng::Rect box = b->getBoundingBox();  // the room stands at the origin here
        EXPECT_TRUE(box.getMaxX() < 0 || box.getMinY() > win.height);
        b->release();
    }
}

// The player counts nothing itself; a second later its window slides in,
// and while it is open neither the shelf, the toys nor the overlay take a tap.
TEST_F(ToyTest, PlayerWindowOpensAfterASecondAndHoldsTheRoom) {
    boot();
    foodWishPending();
    open();
    setOut(9);
    tapToy(9);
    EXPECT_FLOAT_EQ(progress_bar, 50);
    h.wait(0.9);
    EXPECT_FALSE(isPlayerPopupShow);
    h.wait(0.1);
    EXPECT_TRUE(isPlayerPopupShow);
    EXPECT_FALSE(view->settingPanel()->isVisible());
    EXPECT_EQ(view->playerPart2()->getPictureName(), "toy4_player-part01.png");
    EXPECT_EQ(effectsPlayed("toy4_open popUp window.mp3"), 1);
    expectAt(view->player()->dimmer(), {512, 384});
    h.wait(0.8);
    expectAt(view->player(), {512, 384});

    // The shelf: the number changes, the room does not.
    tapAt(worldCentre(view->shelfItem(1)));
    EXPECT_EQ(view->currentToy(), 1);
    expectAt(view->toySprite(1), kParking);
    expectAt(view->toySprite(9), {713, 320});
    // The overlay: the bath icon opens nothing.
    const int buttons = effectsPlayed("Other button.mp3");
    tapAt(designPoint(954, 502));
    h.frames(2);
    EXPECT_EQ(h.sceneClass(), "Phase4_ToyView");
    EXPECT_EQ(effectsPlayed("Other button.mp3"), buttons);
}

// A disc: it hops, counts like a play, closes the window after 1.5 s and
// plays its music 1.8 s after the tap. Back to the discs while it plays, the
// music stops and the next disc's starts 1.8 s after its own tap.
TEST_F(ToyTest, DiscChoiceTimings) {
    boot();
    foodWishPending();
    open();
    // Where disc 7 stands once the window is open, tapped while it is away:
    // nothing.
    tapAt(designPoint(512 + 88, 384 - 94));
    EXPECT_EQ(effectsPlayed("toy4_tap button.mp3"), 0);
    EXPECT_FLOAT_EQ(progress_bar, 50);

    openPlayerWindow();
    const float restY = view->player()->disc(3)->getPositionY();
    startClock();
    tapDisc(3);  // down in the clock's first frame
    EXPECT_FLOAT_EQ(progress_bar, 53);
    EXPECT_TRUE(view->notesShown());
    EXPECT_TRUE(view->playerNotes()->isVisible());
    EXPECT_FALSE(view->isTouchEnabled());
    EXPECT_EQ(view->selectedDisc(), 2);
    EXPECT_LT(lastSoundEvent("stopAllEffects"), lastSoundEvent("playEffect", "toy4_tap button.mp3"));
    until(0.25);
    EXPECT_GT(view->player()->disc(3)->getPositionY(), restY + 1);  // in the air
    until(0.95);
    EXPECT_FALSE(view->isTouchEnabled());
    until(1.05);
    EXPECT_TRUE(view->isTouchEnabled());
    EXPECT_NEAR(view->player()->disc(3)->getPositionY(), restY, kEps);
    until(1.45);
    EXPECT_TRUE(isPlayerPopupShow);
    EXPECT_EQ(effectsPlayed("toy4_close popUp window.mp3"), 0);
    until(1.55);
    EXPECT_FALSE(isPlayerPopupShow);
    EXPECT_TRUE(view->settingPanel()->isVisible());
    EXPECT_EQ(effectsPlayed("toy4_close popUp window.mp3"), 1);
    EXPECT_EQ(view->playerPart2()->getPictureName(), "toy4_player-part01.png");  // lit until put away
    until(1.75);
    EXPECT_EQ(effectsPlayed("toy4_Disc 3.mp3"), 0);
    until(1.85);
    EXPECT_EQ(effectsPlayed("toy4_Disc 3.mp3"), 1);
    EXPECT_TRUE(playing("toy4_Disc 3.mp3", false));
    until(2.5);
    expectAt(view->player(), {-1500, 384});
    EXPECT_TRUE(view->playerNotes()->isVisible());  // the notes stay with the music

    // Back to the discs while disc 3 plays: the player's tap and then the
    // disc's both silence every effect first.
    tapToy(9);
    h.wait(1.8);
    ASSERT_TRUE(isPlayerPopupShow);
    EXPECT_FALSE(playing("toy4_Disc 3.mp3", false));
    const size_t from = eng::events::all().size();
    startClock();
    tapDisc(7);
    const auto& all = eng::events::all();
    ASSERT_GT(all.size(), from + 1);
    EXPECT_EQ(all[from].value("op", ""), "stopAllEffects");
    EXPECT_EQ(all[from + 1].value("file", ""), "toy4_tap button.mp3");
    EXPECT_FLOAT_EQ(progress_bar, 56);
    until(1.75);
    EXPECT_EQ(effectsPlayed("toy4_Disc 7.mp3"), 0);
    until(1.85);
    EXPECT_EQ(effectsPlayed("toy4_Disc 7.mp3"), 1);
    EXPECT_EQ(effectsPlayed("toy4_Disc 3.mp3"), 1);

    // Put away: the notes go, the player gets its own picture back.
    setOut(11);
    EXPECT_FALSE(view->notesShown());
    EXPECT_FALSE(view->playerNotes()->isVisible());
    EXPECT_EQ(view->playerPart2()->getPictureName(), "toy4_player-part02.png");
}

TEST_F(ToyTest, DiscFulfilsThePlayersWish) {
    boot();
    toyWish(9);
    open();
    openPlayerWindow();
    tapDisc(1);
    h.wait(1.1);
    EXPECT_FLOAT_EQ(progress_bar, 60);
    EXPECT_EQ(toy[9], 0);
    EXPECT_EQ(check_which_item, 0);
}

TEST_F(ToyTest, CloseButtonAddsNothing) {
    boot();
    foodWishPending();
    open();
    openPlayerWindow();
    tapDisc(2);
    h.wait(3);
    tapToy(9);
    h.wait(1.8);
    ASSERT_TRUE(view->playerNotes()->isVisible());
    const float heart = progress_bar;
    const int taps = effectsPlayed("toy4_tap button.mp3");
    tapAt(worldCentre(view->player()->closeButton()));
    EXPECT_FLOAT_EQ(progress_bar, heart);
    EXPECT_EQ(effectsPlayed("toy4_tap button.mp3"), taps + 1);
    EXPECT_FALSE(view->notesShown());
    EXPECT_FALSE(view->playerNotes()->isVisible());
    EXPECT_TRUE(view->isTouchEnabled());
    EXPECT_GT(view->player()->closeButton()->getNumberOfRunningActions(), 0u);
    h.wait(0.95);
    EXPECT_TRUE(isPlayerPopupShow);
    h.wait(0.1);
    EXPECT_FALSE(isPlayerPopupShow);
    h.wait(1);
    EXPECT_FLOAT_EQ(progress_bar, heart);
    expectAt(view->player(), {-1500, 384});
    expectScale(view->player()->closeButton(), scaleFor(ScaleKind::Mean));
}

// Leaving the room with the window open (the back key here; a full heart
// likewise) must not leave the next scenes' overlay deaf to every touch.
TEST_F(ToyTest, LeavingWithTheWindowOpenFreesTheOverlay) {
    boot();
    foodWishPending();
    open();
    openPlayerWindow();
    h.back();
    h.frames(1);
    EXPECT_EQ(h.sceneClass(), "Character_Selection");
    EXPECT_FALSE(isPlayerPopupShow);
}

// A wished toy pulses on the shelf until it is set out; its wish waits for
// the play. A tap on the shelf sets a toy out, a drag along it does not.
TEST_F(ToyTest, WishedToyPulsesUntilSetOutAndTheShelfTellsTapsFromDrags) {
    boot();
    toyWish(3);
    open(false);
    eng::MenuItemImage* bird = view->shelfItem(3);
    EXPECT_EQ(toy[3], 2);
    h.wait(0.5);
    EXPECT_GT(bird->getScaleX(), meanScale() + kEps);
    until(2);
    tapAt(worldCentre(bird));
    EXPECT_EQ(view->currentToy(), 3);
    expectAt(view->toySprite(3), {713, 320});
    EXPECT_EQ(bird->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(bird->getScaleX(), meanScale(), kEps);
    EXPECT_EQ(toy[3], 2);
    EXPECT_EQ(check_which_item, kWishToy);
    // The first touch in the room hides the hand again.
    until(6.05);
    EXPECT_TRUE(view->hand()->isVisible());
    tapAt(designPoint(400, 500));
    EXPECT_FALSE(view->hand()->isVisible());

    const eng::Vec2 ball = worldCentre(view->shelfItem(1));
    h.drag(ball.x, ball.y, ball.x + 150, ball.y, 0.4);
    h.wait(1);
    EXPECT_EQ(view->currentToy(), 3);
    expectAt(view->toySprite(1), kParking);
}

// On a wide phone the room stands 44 to the right; a finger on a toy still
// finds it.
TEST_F(ToyTest, WidePhoneFingersFindTheShiftedToys) {
    boot(1136, 640);
    foodWishPending();
    open();
    setOut(11);
    const eng::Vec2 teddy = worldCentre(view->toySprite(11));
    EXPECT_NEAR(teddy.x, designPoint(713, 0).x + 44, kEps);
    tapToy(11);
    EXPECT_FLOAT_EQ(progress_bar, 53);
    EXPECT_GT(view->toySprite(11)->getNumberOfRunningActions(), 0u);
    // 44 points to the left of the teddy's right edge is still the teddy; to
    // the right of it is not.
    h.wait(1);
    const eng::Rect box = view->toySprite(11)->getBoundingBox();
    tapAt({box.getMaxX() + 44 + 2, teddy.y});
    EXPECT_FLOAT_EQ(progress_bar, 53);
    tapAt({box.getMaxX() + 44 - 2, teddy.y});
    EXPECT_FLOAT_EQ(progress_bar, 56);
}
