// The wish and heart overlay, hosted in a bare scene so that it holds
// whichever activity is built: the heart's drain, fill, reward and the switch
// to the closing screen, the activity bar and the back key, the wish draw,
// its re-display, hiding and the tap on the wish picture.
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "ActivityScene.h"
#include "DesignSpace.h"
#include "Thinking_Popup.h"
#include "overlay_fixture.h"

using namespace overlay_test;

namespace {

constexpr float kEps = 1e-3f;

// A design point as the overlay places it: with the wide-phone shift on x.
eng::Vec2 shifted(float x, float y) {
    eng::Vec2 p = designPoint(x, y);
    p.x += float(I5_Height);
    return p;
}

void expectAt(const eng::Node* node, eng::Vec2 at) {
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(node->getPositionX(), at.x, kEps);
    EXPECT_NEAR(node->getPositionY(), at.y, kEps);
}

// The centre of a node in engine coordinates, where a finger taps it.
eng::Vec2 centreOf(const eng::Node* node) {
    eng::Size s = node->getContentSize();
    return node->convertToWorldSpace({s.width / 2, s.height / 2});
}

// Where the bubble stands by activity (no activity, or any other code: the
// toy room's place) and how long the reward heart flies from there.
struct PlaceRow {
    int runningView;
    eng::Vec2 at;
    float flight;
};
const PlaceRow kPlaces[] = {
    {kActivityBath, {717, 674}, 0.4f},    {kActivityCamera, {717, 674}, 0.4f}, {kActivityDressUp, {822, 635}, 0.5f},
    {kActivityFood, {523, 671}, 0.5f},    {kActivityToy, {453, 673}, 0.5f},    {0, {453, 673}, 0.5f},
};
const PlaceRow& placeOf(int runningView) {
    for (const PlaceRow& p : kPlaces)
        if (p.runningView == runningView) return p;
    return kPlaces[std::size(kPlaces) - 1];
}

// The bar's icons: where each stands and the scene a tap on it opens.
struct IconRow {
    int activity;
    const char* picture;
    eng::Vec2 at;
    const char* opens;
};
const IconRow kIcons[] = {
    {kActivityDressUp, "01cloth-view.png", {959, 609}, "DressUp"},
    {kActivityBath, "02bath-view.png", {954, 502}, "Phase2_BathView"},
    {kActivityCamera, "03camera-view.png", {956, 400}, "CameraView"},
    {kActivityToy, "04play-view.png", {957, 295}, "Phase4_ToyView"},
    {kActivityFood, "05food-view.png", {957, 187}, "FoodView"},
};

// How a wish of each category shows: its picture, the picture's scale factor,
// the items it may wish and the wish state array that records it. A dress
// wish shows by its sub-category (Think_Dress) and is recorded in
// dressup[10 x (sub-category - 10) + item].
struct WishLook {
    int code;  // check_which_item, or Think_Dress for a dress sub-category
    const char* pattern;
    float k;
    int first, last;  // the items it may wish
};
const WishLook kCategoryLooks[] = {
    {kWishBath, "bath%d.png", 0.7f, 2, 3},  {kWishCamera, "cameraView_view0%d.png", 0.8f, 1, 5},
    {kWishToy, "toy%d.png", 0.6f, 1, 11},   {kWishFood, "food%d-1.png", 0.8f, 1, 12},
};
const WishLook kDressLooks[] = {
    {11, "1cap0%d.png", 0.6f, 1, 8},        {12, "2cloth0%d.png", 0.6f, 1, 8}, {13, "3decoration0%d.png", 0.6f, 1, 8},
    {14, "4glass0%d.png", 0.6f, 1, 8},      {15, "5shoes0%d.png", 0.5f, 1, 8},
};
const WishLook* lookOf(int category, int dressKind) {
    const bool dress = category == kWishDress;
    for (const WishLook& l : dress ? std::span<const WishLook>(kDressLooks) : std::span<const WishLook>(kCategoryLooks))
        if (l.code == (dress ? dressKind : category)) return &l;
    return nullptr;
}
// The wish state entry that records a wish.
int* entryOf(int category, int dressKind, int item) {
    switch (category) {
        case kWishDress: return &dressup[10 * (dressKind - 10) + item];
        case kWishBath: return &bath[item];
        case kWishCamera: return &camera[item];
        case kWishToy: return &toy[item];
        case kWishFood: return &food[item];
    }
    return nullptr;
}

struct WishState {
    std::array<int, 20> food, toy;
    std::array<int, 10> bathA, cameraA;
    std::array<int, 100> dress;
    int check, item, dressKind;
    bool operator==(const WishState&) const = default;
};
WishState wishState() {
    WishState s;
    std::copy(std::begin(::food), std::end(::food), s.food.begin());
    std::copy(std::begin(::toy), std::end(::toy), s.toy.begin());
    std::copy(std::begin(::bath), std::end(::bath), s.bathA.begin());
    std::copy(std::begin(::camera), std::end(::camera), s.cameraA.begin());
    std::copy(std::begin(::dressup), std::end(::dressup), s.dress.begin());
    s.check = check_which_item;
    s.item = Think_Item;
    s.dressKind = Think_Dress;
    return s;
}

std::string named(const char* pattern, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

}  // namespace

class OverlayTest : public BareScene {
protected:
    // An overlay kept alive by the test, so that it can be read after the
    // scene that held it has been replaced.
    Thinking_Popup* keptOverlay() {
        Thinking_Popup* o = hosted<Thinking_Popup>();
        o->retain();
        kept_.push_back(o);
        return o;
    }
    void TearDown() override {
        for (auto* o : kept_) o->release();
    }
    std::vector<Thinking_Popup*> kept_;
};

TEST_F(OverlayTest, SetUpPlacesTheBarTheHeartAndMarksTheCurrentActivity) {
    struct Screen {
        int w, h;
    };
    for (Screen screen : {Screen{1024, 768}, Screen{1136, 640}}) {
        SCOPED_TRACE(screen.w);
        boot(screen.w, screen.h);
        for (int view = 0; view <= 5; ++view) {
            SCOPED_TRACE(view);
            Running_View = view;
            progress_bar = 42;
            Thinking_Popup* o = hosted<Thinking_Popup>();
            EXPECT_TRUE(o->isTouchEnabled());
            EXPECT_TRUE(o->isKeypadEnabled());

            eng::Node* panel = findPicture(o, "other_panel.png");
            expectAt(panel, shifted(962, 401));
            EXPECT_NEAR(panel->getScaleX(), POSX(), kEps);
            EXPECT_NEAR(panel->getScaleY(), POSY(), kEps);
            for (const IconRow& icon : kIcons) {
                eng::Node* n = findPicture(o, icon.picture);
                expectAt(n, shifted(icon.at.x, icon.at.y));
                EXPECT_EQ(n->getZOrder(), 0);
                EXPECT_EQ(n->getNumberOfRunningActions(), icon.activity == view ? 1u : 0u) << icon.picture;
            }

            eng::Node* frame = findPicture(o, "progress-back.png");
            expectAt(frame, shifted(805, 735));
            EXPECT_EQ(frame->getZOrder(), 100);
            eng::ProgressTimer* bar = o->heartBar();
            EXPECT_EQ(bar->getParent(), frame);
            EXPECT_EQ(bar->getType(), eng::ProgressTimerType::Bar);
            EXPECT_EQ(bar->getMidpoint(), (eng::Vec2{0, 0}));
            EXPECT_EQ(bar->getBarChangeRate(), (eng::Vec2{1, 0}));
            EXPECT_NEAR(bar->getPositionX(), frame->getContentSize().width / 1.7f, kEps);
            EXPECT_NEAR(bar->getPositionY(), frame->getContentSize().height * 0.5f, kEps);
            EXPECT_FLOAT_EQ(bar->getPercentage(), 42);

            eng::Sprite* flying = o->flyingHeart();
            expectAt(flying, shifted(501, 646));
            EXPECT_EQ(flying->getZOrder(), 500);
            EXPECT_EQ(flying->getScaleX(), 0);
            EXPECT_EQ(o->bubble(), nullptr);
        }
    }
}

TEST_F(OverlayTest, IdleDrainTakesFiveOffTheIntegerPartEvery15Seconds) {
    struct DrainCase {
        float start, first, second;
    };
    const DrainCase cases[] = {{50, 45, 40}, {37.5f, 32, 27}, {7, 2, 0}, {3, 0, 0}};
    boot();
    for (const DrainCase& c : cases) {
        SCOPED_TRACE(c.start);
        progress_bar = c.start;
        Thinking_Popup* o = hosted<Thinking_Popup>();
        h.wait(14.8);
        EXPECT_FLOAT_EQ(o->heartPercentage(), c.start);
        h.wait(0.5);
        EXPECT_FLOAT_EQ(o->heartPercentage(), c.first);
        h.wait(14.5);
        EXPECT_FLOAT_EQ(o->heartPercentage(), c.first);
        h.wait(1.0);
        EXPECT_FLOAT_EQ(o->heartPercentage(), c.second);
        EXPECT_FLOAT_EQ(progress_bar, c.start);  // the drain never writes the carrier
    }
}

TEST_F(OverlayTest, AFingerDownPausesTheDrainAndRestartsItsCount) {
    boot();
    progress_bar = 60;
    Thinking_Popup* o = hosted<Thinking_Popup>();
    h.wait(10);
    h.down(1, 300, 300);
    EXPECT_EQ(o->idleCounter(), 0);
    h.wait(60);  // held for a minute
    EXPECT_FLOAT_EQ(o->heartPercentage(), 60);
    h.up(1, 300, 300);
    h.wait(14.5);
    EXPECT_FLOAT_EQ(o->heartPercentage(), 60);
    h.wait(1.0);
    EXPECT_FLOAT_EQ(o->heartPercentage(), 55);

    // A touch the platform cancels ends like a lifted one: the drain goes on.
    h.down(1, 300, 300);
    h.cancel(1, 300, 300);
    h.wait(15.5);
    EXPECT_FLOAT_EQ(o->heartPercentage(), 50);
}

TEST_F(OverlayTest, FillAddsInAFifthOfASecondAndCarriesTheUnclampedTotal) {
    struct FillCase {
        float start, amount, shown, carried;
    };
    const FillCase cases[] = {{20, 3, 23, 23}, {97, 10, 100, 107}, {100, 3, 100, 103}, {0, 10, 10, 10}};
    boot();
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.start);
        progress_bar = c.start;
        Thinking_Popup* o = keptOverlay();
        o->fill_progress(c.amount);
        EXPECT_FLOAT_EQ(progress_bar, c.carried);
        h.frames(6);
        EXPECT_GT(o->heartPercentage(), c.start - kEps);
        if (c.start + c.amount <= 100) {  // half way through the tween
            EXPECT_LT(o->heartPercentage(), c.shown);
        }
        h.frames(7);
        EXPECT_FLOAT_EQ(o->heartPercentage(), c.shown);
        EXPECT_FLOAT_EQ(progress_bar, c.carried);
    }
    // The next scene's heart starts from the carried total, clamped.
    progress_bar = 107;
    EXPECT_FLOAT_EQ(keptOverlay()->heartPercentage(), 100);
}

// Two changes within the 0.2 s of a tween: each starts from where the heart
// is heading, so no point is lost (the second used to start from the bar's
// half-way value and the first one's points went missing).
TEST_F(OverlayTest, ChangesDuringATweenAllCount) {
    struct Case {
        const char* what;
        float start;
        int framesBetween;
        float shown, carried;
    };
    const Case cases[] = {
        {"two uses in the same frame", 20, 0, 26, 26},
        {"a use half way through another", 20, 6, 26, 26},
        {"the reward's +10 right after a use", 40, 1, 53, 53},
    };
    boot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        progress_bar = c.start;
        Thinking_Popup* o = keptOverlay();
        float amounts[2] = {3, c.start == 40 ? 10.0f : 3.0f};
        o->fill_progress(amounts[0]);
        h.frames(c.framesBetween);
        o->fill_progress(amounts[1]);
        EXPECT_FLOAT_EQ(progress_bar, c.carried);
        h.frames(13);
        EXPECT_FLOAT_EQ(o->heartPercentage(), c.shown);
    }
}

TEST_F(OverlayTest, RewardHeartFliesFromTheWishPlaceThenTenAfterOneSecondAndTheBurst) {
    boot();
    for (const PlaceRow& row : kPlaces) {
        SCOPED_TRACE(row.runningView);
        Running_View = row.runningView;
        progress_bar = 40;
        Thinking_Popup* o = hosted<Thinking_Popup>();
        o->showHeartProgress();
        expectAt(o->flyingHeart(), designPoint(row.at.x, row.at.y));

        eng::Vec2 target = shifted(720, 734);
        float arrive = 0.7f + row.flight;  // 0.2 s swell, 0.5 s hover, then the flight
        auto atTarget = [&] {
            return std::abs(o->flyingHeart()->getPositionX() - target.x) < kEps &&
                   std::abs(o->flyingHeart()->getPositionY() - target.y) < kEps;
        };
        // Checkpoints in seconds after the call, run in time order.
        std::vector<std::pair<double, std::function<void()>>> checks = {
            {0.95, [&] {
                 EXPECT_FLOAT_EQ(o->heartPercentage(), 40);
                 EXPECT_EQ(countPicture(o, "HeartProgress.plist"), 0);
             }},
            {1.1, [&] {  // the fill has started, no burst yet
                 EXPECT_GT(o->heartPercentage(), 40);
                 EXPECT_EQ(countPicture(o, "HeartProgress.plist"), 0);
             }},
            {1.25, [&] {
                 EXPECT_FLOAT_EQ(o->heartPercentage(), 50);
                 EXPECT_FLOAT_EQ(progress_bar, 50);
                 EXPECT_EQ(countPicture(o, "HeartProgress.plist"), 1);
             }},
            {arrive - 0.05, [&] { EXPECT_FALSE(atTarget()); }},
            {arrive + 0.05, [&] { EXPECT_TRUE(atTarget()); }},
            {arrive + 0.3, [&] { EXPECT_EQ(o->flyingHeart()->getScaleX(), 0); }},
        };
        std::stable_sort(checks.begin(), checks.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        int done = 0;
        for (auto& [when, check] : checks) {
            int frame = int(std::lround(when * 60));
            h.frames(frame - done);
            done = frame;
            SCOPED_TRACE(when);
            check();
        }
        EXPECT_EQ(o->flyingHeart()->getNumberOfRunningActions(), 0u);
    }
}

// Finished one-shot bursts leave the layer instead of piling up.
TEST_F(OverlayTest, FinishedHeartBurstsLeaveTheLayer) {
    boot();
    Thinking_Popup* o = hosted<Thinking_Popup>();
    for (int i = 0; i < 3; ++i) o->particleHeartProgress();
    h.frames(1);
    EXPECT_EQ(countPicture(o, "HeartProgress.plist"), 3);
    auto* burst = dynamic_cast<eng::ParticleSystem*>(findPicture(o, "HeartProgress.plist"));
    ASSERT_NE(burst, nullptr);
    EXPECT_FLOAT_EQ(burst->getDuration(), 0.3f);
    EXPECT_EQ(burst->getZOrder(), 100);
    h.wait(20);
    EXPECT_EQ(countPicture(o, "HeartProgress.plist"), 0);
}

TEST_F(OverlayTest, NinetyFivePercentLeavesForTheClosingScreenAFifthOfASecondLater) {
    boot();
    // Set up at 95 or more: the ending follows 0.2 s after the set-up.
    progress_bar = 95;
    hosted<Thinking_Popup>();
    h.frames(8);
    EXPECT_EQ(h.sceneClass(), "");
    h.frames(6);
    EXPECT_EQ(h.sceneClass(), "LastView");

    // Just under: nothing happens.
    progress_bar = 94.9f;
    hosted<Thinking_Popup>();
    h.wait(1);
    EXPECT_EQ(h.sceneClass(), "");

    // From 90, two uses reach 96; the switch comes 0.2 s after the bar passes 95.
    progress_bar = 90;
    Thinking_Popup* o = keptOverlay();
    o->fill_progress(3);
    h.wait(0.5);
    o->fill_progress(3);
    int frames = 0;
    while (o->heartPercentage() < 95 && frames < 30) h.frames(1), ++frames;
    ASSERT_LT(frames, 30);
    h.frames(10);
    EXPECT_EQ(h.sceneClass(), "");
    h.frames(4);
    EXPECT_EQ(h.sceneClass(), "LastView");
    EXPECT_FLOAT_EQ(progress_bar, 96);
}

// Every icon opens its activity with the heart carried over, except the
// pulsing icon of the activity showing.
TEST_F(OverlayTest, ActivityBarSwitchesButSkipsThePulsingIcon) {
    boot();
    for (const IconRow& showing : kIcons) {
        const int current = showing.activity;
        for (const IconRow& icon : kIcons) {
            SCOPED_TRACE(std::to_string(current) + " -> " + icon.picture);
            Running_View = current;
            progress_bar = 42;
            Thinking_Popup* o = keptOverlay();
            o->heartBar()->setPercentage(47);
            int clicks = effectsPlayed("Other button.mp3"), stops = soundOps("stopAllEffects");
            eng::Vec2 at = centreOf(findPicture(o, icon.picture));
            h.tap(at.x, at.y);
            if (icon.activity == current) {
                EXPECT_EQ(h.sceneClass(), "");
                EXPECT_EQ(Running_View, current);
                EXPECT_FLOAT_EQ(progress_bar, 42);
                EXPECT_EQ(effectsPlayed("Other button.mp3"), clicks);
                EXPECT_TRUE(o->isTouchEnabled());
            } else {
                EXPECT_EQ(h.sceneClass(), icon.opens);
                EXPECT_EQ(Running_View, icon.activity);
                EXPECT_FLOAT_EQ(progress_bar, 47);
                EXPECT_GE(effectsPlayed("Other button.mp3"), clicks + 1);
                EXPECT_GT(soundOps("stopAllEffects"), stops);
                EXPECT_FALSE(o->isTouchEnabled());
            }
        }
    }
}

// While an activity's own popup is open the overlay ignores touches: the bar
// does not react and a held finger does not pause the drain.
TEST_F(OverlayTest, PopupFlagBlocksTheOverlay) {
    boot();
    Running_View = kActivityToy;
    progress_bar = 30;
    Thinking_Popup* o = hosted<Thinking_Popup>();
    isPlayerPopupShow = 1;
    eng::Vec2 bath = centreOf(findPicture(o, "02bath-view.png"));
    h.tap(bath.x, bath.y);
    EXPECT_EQ(h.sceneClass(), "");
    h.down(1, 300, 300);
    h.wait(15.5);
    EXPECT_FLOAT_EQ(o->heartPercentage(), 25);
    h.up(1, 300, 300);

    isPlayerPopupShow = 0;
    h.tap(bath.x, bath.y);
    EXPECT_EQ(h.sceneClass(), "Phase2_BathView");
}

TEST_F(OverlayTest, BackKeyReturnsToTheKittySelectionSilencingEffects) {
    boot();
    hosted<Thinking_Popup>();
    int stops = soundOps("stopAllEffects");
    h.back();
    h.frames(1);
    EXPECT_EQ(h.sceneClass(), "Character_Selection");
    EXPECT_GT(soundOps("stopAllEffects"), stops);
}

// Whatever is drawn, the wish shown is the one recorded: its picture and
// scale are those of the drawn category (and dress sub-category), the item is
// one the category may wish, its entry alone is marked, and the bubble and
// picture stand at the activity's wish place. Many seeds, until every
// category, every dress sub-category and both bath items have come up.
TEST_F(OverlayTest, TheWishShownIsTheWishDrawnForEveryCategory) {
    std::set<int> seenCategories, seenDress, seenBath;
    boot();
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        clearWishState();
        const PlaceRow& place = kPlaces[seed % std::size(kPlaces)];
        Running_View = place.runningView;
        check_which_item = 0;
        Think_Dress = 13;  // only a dress wish changes it
        Thinking_Popup* o = hosted<Thinking_Popup>();
        const WishState before = wishState();

        eng::seedRandom(seed);
        o->random_popup();
        const WishLook* look = lookOf(check_which_item, Think_Dress);
        ASSERT_NE(look, nullptr) << check_which_item << "/" << Think_Dress;
        if (check_which_item != kWishDress) { EXPECT_EQ(Think_Dress, 13); }
        EXPECT_GE(Think_Item, look->first);
        EXPECT_LE(Think_Item, look->last);
        int* entry = entryOf(check_which_item, Think_Dress, Think_Item);
        EXPECT_EQ(*entry, 1);
        *entry = 0;  // with it cleared, nothing else has changed
        WishState rest = wishState();
        rest.check = before.check, rest.item = before.item, rest.dressKind = before.dressKind;
        EXPECT_TRUE(rest == before);
        *entry = 1;
        seenCategories.insert(check_which_item);
        if (check_which_item == kWishDress) seenDress.insert(Think_Dress);
        if (check_which_item == kWishBath) seenBath.insert(Think_Item);

        eng::Sprite* picture = o->wishPicture();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getPictureName(), named(look->pattern, Think_Item));
        EXPECT_NEAR(picture->getScaleX(), look->k * POSX(), kEps);
        EXPECT_NEAR(picture->getScaleY(), look->k * POSY(), kEps);
        EXPECT_EQ(picture->getZOrder(), 1000);
        eng::Sprite* bubble = o->bubble();
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->getPictureName(), "think.png");
        EXPECT_EQ(bubble->getZOrder(), 1000);
        EXPECT_NEAR(bubble->getScaleX(), 1.2f * POSX(), kEps);
        expectAt(picture, designPoint(place.at.x, place.at.y));
        expectAt(bubble, designPoint(place.at.x, place.at.y));
        EXPECT_FALSE(o->isScheduled(&Thinking_Popup::random_popup));  // one wish at a time
        if (seenCategories.size() == 5 && seenDress.size() == 5 && seenBath.size() == 2 && seed > 30) break;
    }
    EXPECT_EQ(seenCategories.size(), 5u);
    EXPECT_EQ(seenDress.size(), 5u);
    EXPECT_EQ(seenBath, (std::set<int>{2, 3}));
}

// A seed plays the same wish on every machine: a few seeds and what they
// draw, and how many random numbers the draw takes (two, three for a dress
// wish: category, sub-category, item).
TEST_F(OverlayTest, AFixedSeedDrawsAFixedWish) {
    struct SeedCase {
        uint32_t seed;
        int category, dressKind, item;
        const char* picture;
        int draws;
    };
    const SeedCase cases[] = {
        {1, kWishDress, 15, 5, "5shoes05.png", 3},     {6, kWishDress, 12, 4, "2cloth04.png", 3},
        {2, kWishToy, 11, 9, "toy9.png", 2},           {3, kWishBath, 11, 2, "bath2.png", 2},
        {11, kWishBath, 11, 3, "bath3.png", 2},        {10, kWishCamera, 11, 1, "cameraView_view01.png", 2},
        {17, kWishFood, 11, 10, "food10-1.png", 2},    {24, kWishFood, 11, 12, "food12-1.png", 2},
    };
    boot();
    for (const SeedCase& c : cases) {
        SCOPED_TRACE(c.seed);
        clearWishState();
        check_which_item = 0, Think_Dress = 11;
        Running_View = kActivityBath;
        Thinking_Popup* o = hosted<Thinking_Popup>();
        eng::seedRandom(c.seed);
        for (int k = 0; k < c.draws; ++k) eng::randomU32();
        const uint32_t next = eng::randomU32();

        eng::seedRandom(c.seed);
        o->random_popup();
        EXPECT_EQ(eng::randomU32(), next);
        EXPECT_EQ(check_which_item, c.category);
        EXPECT_EQ(Think_Dress, c.dressKind);
        EXPECT_EQ(Think_Item, c.item);
        EXPECT_EQ(*entryOf(c.category, c.dressKind, c.item), 1);
        ASSERT_NE(o->wishPicture(), nullptr);
        EXPECT_EQ(o->wishPicture()->getPictureName(), c.picture);
    }
}

TEST_F(OverlayTest, FirstWishComesTenSecondsAfterSetUpAndNoSecondFollows) {
    boot();
    check_which_item = 0;
    Thinking_Popup* o = hosted<Thinking_Popup>();
    h.wait(9.9);
    EXPECT_EQ(o->bubble(), nullptr);
    EXPECT_EQ(check_which_item, 0);
    h.wait(0.2);
    EXPECT_NE(o->bubble(), nullptr);
    EXPECT_NE(check_which_item, 0);
    WishState drawn = wishState();
    h.wait(30);
    EXPECT_EQ(countPicture(o, "think.png"), 1);
    EXPECT_TRUE(wishState() == drawn);
}

// Showing the pending wish again draws nothing and changes no state.
TEST_F(OverlayTest, DisplayPopupShowsThePendingWishAndLeavesTheStateUntouched) {
    struct DisplayCase {
        int check, dressKind, item, runningView;
        const char* picture;  // null: no picture
        float k;
        bool placed;
    };
    const DisplayCase cases[] = {
        {kWishFood, 11, 7, kActivityToy, "food7-1.png", 0.8f, true},
        {kWishDress, 12, 4, kActivityDressUp, "2cloth04.png", 0.6f, true},
        {kWishDress, 15, 3, kActivityBath, "5shoes03.png", 0.5f, true},
        {kWishBath, 11, 2, kActivityBath, "bath2.png", 0.7f, true},
        {kWishCamera, 11, 5, kActivityCamera, "cameraView_view05.png", 0.8f, true},
        {kWishToy, 11, 11, kActivityFood, "toy11.png", 0.6f, true},
        {kWishDress, 16, 2, kActivityDressUp, nullptr, 0, true},  // no such dress sub-category
        {6, 11, 2, kActivityBath, nullptr, 0, true},              // no such category
        {kWishToy, 11, 3, 0, "toy3.png", 0.6f, false},            // no activity showing: not placed
    };
    boot();
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.check) + "/" + std::to_string(c.dressKind) + "/" + std::to_string(c.item));
        clearWishState();
        check_which_item = c.check, Think_Dress = c.dressKind, Think_Item = c.item;
        Running_View = c.runningView;
        food[7] = 2, dressup[24] = 1, toy[11] = 1;
        Thinking_Popup* o = hosted<Thinking_Popup>();
        WishState before = wishState();
        eng::seedRandom(77);
        uint32_t next = eng::randomU32();
        eng::seedRandom(77);

        o->Display_Popup();
        EXPECT_EQ(eng::randomU32(), next);  // no random number drawn
        EXPECT_TRUE(wishState() == before);

        eng::Sprite* bubble = o->bubble();
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->getZOrder(), 0);
        EXPECT_NEAR(bubble->getScaleY(), 1.2f * POSY(), kEps);
        eng::Sprite* picture = o->wishPicture();
        if (!c.picture) {
            EXPECT_EQ(picture, nullptr);
            continue;
        }
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getPictureName(), c.picture);
        EXPECT_EQ(picture->getZOrder(), 0);
        EXPECT_GT(picture->arrivalOrder(), bubble->arrivalOrder());  // drawn over the bubble
        EXPECT_NEAR(picture->getScaleX(), c.k * POSX(), kEps);
        if (c.placed) {
            const PlaceRow& place = placeOf(c.runningView);
            expectAt(picture, designPoint(place.at.x, place.at.y));
            expectAt(bubble, designPoint(place.at.x, place.at.y));
        } else {
            expectAt(picture, {0, 0});
        }
    }

    // Nothing pending: nothing shown.
    check_which_item = 0;
    Thinking_Popup* o = hosted<Thinking_Popup>();
    o->Display_Popup();
    EXPECT_EQ(o->bubble(), nullptr);
    EXPECT_EQ(countPicture(o, "think.png"), 0);
}

TEST_F(OverlayTest, HidePopupClearsTheCategoryAndHidesTheBubble) {
    boot();
    // With no wish shown only the category is cleared.
    check_which_item = 3;
    Thinking_Popup* empty = hosted<Thinking_Popup>();
    empty->hide_popup();
    EXPECT_EQ(check_which_item, 0);

    Running_View = kActivityBath;
    Thinking_Popup* o = hosted<Thinking_Popup>();
    o->random_popup();
    int item = Think_Item;
    o->hide_popup();
    EXPECT_EQ(check_which_item, 0);
    EXPECT_EQ(Think_Item, item);
    EXPECT_FALSE(o->bubble()->isVisible());
    EXPECT_FALSE(o->wishPicture()->isVisible());

    // Tapping where the hidden picture is does nothing.
    eng::Vec2 at = centreOf(o->wishPicture());
    h.tap(at.x, at.y);
    EXPECT_EQ(h.sceneClass(), "");
}

// A tap on the wish picture opens the wished item's activity, carrying the
// heart, unless that activity is the one showing.
TEST_F(OverlayTest, TapOnTheWishPictureOpensTheWishedActivity) {
    struct TapCase {
        int check, runningView;
        const char* opens;  // "" stays
        int opensView;
    };
    const TapCase cases[] = {
        {kWishToy, kActivityToy, "", kActivityToy},
        {kWishToy, kActivityBath, "Phase4_ToyView", kActivityToy},
        {kWishDress, kActivityFood, "DressUp", kActivityDressUp},
        {kWishDress, kActivityDressUp, "", kActivityDressUp},
        {kWishBath, kActivityCamera, "Phase2_BathView", kActivityBath},
        {kWishCamera, kActivityBath, "CameraView", kActivityCamera},
        {kWishFood, kActivityToy, "FoodView", kActivityFood},
    };
    boot();
    for (const TapCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.check) + " in " + std::to_string(c.runningView));
        check_which_item = c.check, Think_Item = 3, Think_Dress = 12;
        Running_View = c.runningView;
        progress_bar = 20;
        Thinking_Popup* o = hosted<Thinking_Popup>();
        o->Display_Popup();
        o->heartBar()->setPercentage(33);
        int clicks = effectsPlayed("Other button.mp3");
        eng::Vec2 at = centreOf(o->wishPicture());
        h.tap(at.x, at.y);
        EXPECT_EQ(h.sceneClass(), c.opens);
        EXPECT_EQ(Running_View, c.opensView);
        EXPECT_FLOAT_EQ(progress_bar, *c.opens ? 33 : 20);
        EXPECT_EQ(effectsPlayed("Other button.mp3"), clicks + (*c.opens ? 1 : 0));
    }
}
