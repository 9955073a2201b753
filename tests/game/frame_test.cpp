// The frame the five activities share: each scene's values (a table, one row
// a scene), the set-up order and its hooks, the pending wish shown again,
// re-arm and pulse, fulfilment against the use bonus, the category guard and
// indexes beyond an array.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ActivityScene.h"
#include "DesignSpace.h"
#include "LoadingScreen.h"
#include "SceneSwitch.h"
#include "SettingPanel.h"
#include "Thinking_Popup.h"
#include "overlay_fixture.h"

using namespace overlay_test;

namespace {

constexpr float kEps = 1e-3f;

struct Voice {
    const char* file;
    float delay;
    bool stopsEffectsFirst;
};

// Each activity's values as the game is designed.
struct SceneRow {
    int code;
    const char* className;
    bool touchAtSetUp, backKey;
    std::vector<Voice> voices;
    float touchOnAfter;  // < 0: none
    int settingsZ;
    SettingPanel** settingsGlobal;
    float settingsMove;
    int overlayZ;
    float overlayMove;
    bool shiftsOnWidePhone;
    float layerScaleX;
    eng::Vec2 wishPlace;
};

const std::vector<SceneRow>& sceneRows() {
    static const std::vector<SceneRow> rows = {
        {1, "Phase2_BathView", false, true,
         {{"bath2_kitty need to take bath can you help her.mp3", 1.0f, false}}, 3.0f,
         10000, nullptr, 0, 100, 0, true, 1, {717, 674}},
        {2, "DressUp", true, true, {{"aw it's time for dress up mimsy kitty.mp3", 1.0f, false}}, -1,
         100, &SettingPanelobj, -88, 1000, 88, false, 0.85f, {822, 635}},
        {3, "FoodView", true, true, {{"aww the kitty is hungry can you feed her.mp3", 0, false}}, 2.0f,
         10000, nullptr, 0, 100, 0, true, 1, {523, 671}},
        {4, "Phase4_ToyView", false, false,
         {{"toy4_hey it's playing time.mp3", 1.0f, true}, {"toy4_kitty wants to play with toy .mp3", 3.5f, false}},
         6.0f, 10000, &toysetting_obj, 0, 1000, 0, true, 1, {453, 673}},
        {5, "CameraView", false, true,
         {{"kitty wants to catch her all the memories can you help her .mp3", 0.6f, false}}, 7.0f,
         10000, &camerasetting_obj, 0, 100, 0, true, 1, {717, 674}},
    };
    return rows;
}

template <class T>
T* childOf(eng::Node* parent) {
    for (eng::Node* c : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

// An activity with items to pulse: twelve plain sprites (five rows of them in
// the dress-up, one a sub-category), and a log of what the hooks saw.
class ProbeScene : public ActivityScene {
public:
    explicit ProbeScene(int code) : ActivityScene(code) {}
    static ProbeScene* make(int code) {
        auto* p = new ProbeScene(code);
        if (!p->init()) {
            delete p;
            return nullptr;
        }
        p->autorelease();
        return p;
    }
    const char* className() const override { return "ProbeScene"; }

    eng::Sprite* items[6][13] = {};
    std::vector<std::string> hooks;
    eng::Node* shelf = nullptr;  // what the shared picture leaves out

    eng::Sprite* item(int n, int dressCode = 0) const {
        int k = dressCode ? dressCode - 10 : 0;
        return (k >= 0 && k <= 5 && n >= 1 && n <= 12) ? items[k][n] : nullptr;
    }
    int pulsingCount() const {
        int n = 0;
        for (auto& row : items)
            for (eng::Sprite* s : row)
                if (s && s->getNumberOfRunningActions() > 0) ++n;
        return n;
    }

protected:
    void buildLayout() override {
        hooks.push_back(std::string("layout panel=") + (settingPanel() ? "1" : "0") +
                        " curtain=" + (childOf<LoadingScreen>(this) ? "1" : "0") +
                        " overlay=" + (overlay() ? "1" : "0"));
        for (auto& row : items)
            for (int n = 1; n <= 12; ++n) {
                row[n] = eng::Sprite::create();
                row[n]->setScale(meanScale());
                addChild(row[n]);
            }
    }
    void afterWishShown() override {
        int* entry = values().wishCategory == kWishDress ? wishEntry(Think_Item, 12) : wishEntry(Think_Item);
        hooks.push_back(std::string("wish curtain=") + (childOf<LoadingScreen>(this) ? "1" : "0") +
                        " overlay=" + (overlay() ? "1" : "0") + " bubble=" +
                        (overlay() && overlay()->bubble() ? "1" : "0") + " entry=" +
                        std::to_string(entry ? *entry : 0));
    }
    eng::Node* wishItem(int n) override {
        return item(n, values().wishCategory == kWishDress ? Think_Dress : 0);
    }
    eng::Node* shareHiddenShelf() const override { return shelf; }
};

// One entry of a wish-state array, for presets and expectations.
struct Entry {
    int* array;
    int index;
    int value;
};

}  // namespace

class FrameTest : public BareScene {
protected:
    // Runs the activity of a code through its static scene(); returns its layer.
    ActivityScene* open(int code) {
        eng::Director::getInstance()->replaceScene(activityScene(code));
        h.frames(1);
        return dynamic_cast<ActivityScene*>(h.scene()->getChildren().at(0));
    }
    ProbeScene* openProbe(int code) {
        eng::Scene* scene = eng::Scene::create();
        ProbeScene* probe = ProbeScene::make(code);
        scene->addChild(probe);
        eng::Director::getInstance()->replaceScene(scene);
        h.frames(1);
        return probe;
    }
    // Each case starts on a bare scene (the previous activity must not see the
    // case's wish), with no wish state and the bath visited since the selection.
    void freshCase() {
        bareScene();
        clearWishState();
        If_from_LevelScreen = 1;
    }
    // A pending wish of the scene's own category for ITEM (of sub-category
    // DRESSCODE in the dress-up), its entry (dressup[10 * (DRESSCODE - 10) + ITEM]
    // in the dress-up) set to VALUE; returns the entry.
    static int* ownWish(int code, int item, int dressCode, int value) {
        check_which_item = activityValues(code)->wishCategory;
        Think_Item = item, Think_Dress = dressCode;
        int* entry = code == kActivityDressUp ? &dressup[10 * (dressCode - 10) + item]
                                              : &activityValues(code)->wishArray[item];
        *entry = value;
        return entry;
    }
};

TEST_F(FrameTest, EachSceneSetsUpWithItsValues) {
    struct Screen {
        int w, h;
        bool wide;
    };
    for (Screen screen : {Screen{1024, 768, false}, Screen{1136, 640, true}}) {
        boot(screen.w, screen.h);
        for (const SceneRow& row : sceneRows()) {
            SCOPED_TRACE(std::string(row.className) + (screen.wide ? " wide" : ""));
            freshCase();
            check_which_item = 0;
            Running_View = 0;
            ActivityScene* layer = open(row.code);
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(h.sceneClass(), row.className);
            EXPECT_EQ(Running_View, row.code);
            EXPECT_EQ(layer->isTouchEnabled(), row.touchAtSetUp);
            EXPECT_EQ(layer->isKeypadEnabled(), row.backKey);

            auto* panel = childOf<SettingPanel>(layer);
            auto* curtain = childOf<LoadingScreen>(layer);
            auto* overlay = childOf<Thinking_Popup>(layer);
            ASSERT_TRUE(panel && curtain && overlay);
            EXPECT_EQ(panel, layer->settingPanel());
            EXPECT_EQ(overlay, layer->overlay());
            EXPECT_EQ(panel->getZOrder(), row.settingsZ);
            EXPECT_EQ(curtain->getZOrder(), 20000);
            EXPECT_EQ(overlay->getZOrder(), row.overlayZ);
            if (row.settingsGlobal) {
                EXPECT_EQ(*row.settingsGlobal, panel);
            }
            // Panel, then the scene's own layout, then the curtain, then the overlay.
            EXPECT_LT(panel->arrivalOrder(), curtain->arrivalOrder());
            EXPECT_LT(curtain->arrivalOrder(), overlay->arrivalOrder());
            EXPECT_TRUE(layer->isScheduled(&ActivityScene::Check_Thinking_Popup));

            float shift = screen.wide && row.shiftsOnWidePhone ? 44 : 0;
            EXPECT_FLOAT_EQ(layer->getPositionX(), shift);
            EXPECT_FLOAT_EQ(layer->getScaleX(), row.layerScaleX);
            EXPECT_FLOAT_EQ(panel->getPositionX(), (screen.wide ? -44 : 0) + row.settingsMove);
            EXPECT_FLOAT_EQ(overlay->getPositionX(), row.overlayMove);
        }
    }
}

// The bath and the toy room write the wide-phone shift into I5_Height at
// set-up (on a wide phone, where the screen profile has written it already);
// the other scenes only read it.
TEST_F(FrameTest, TheBathAndTheToyRoomRecordTheWidePhoneShift) {
    struct Case {
        int code;
        bool records;
    };
    const Case cases[] = {{kActivityBath, true},     {kActivityToy, true},   {kActivityDressUp, false},
                          {kActivityFood, false},    {kActivityCamera, false}};
    for (bool wide : {false, true}) {
        boot(wide ? 1136 : 1024, wide ? 640 : 768);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.code) + (wide ? " wide" : ""));
            freshCase();
            I5_Height = 0;  // as if nothing had written it yet
            ASSERT_NE(open(c.code), nullptr);
            EXPECT_EQ(I5_Height, wide && c.records ? kWidePhoneShift : 0);
        }
    }
}

// The opening voices and the delayed touch switch, on the scene's clock.
TEST_F(FrameTest, OpeningVoicesAndDelayedTouch) {
    boot();
    for (const SceneRow& row : sceneRows()) {
        SCOPED_TRACE(row.className);
        check_which_item = 0;
        If_from_LevelScreen = 1;
        std::vector<int> before;
        for (const Voice& v : row.voices) before.push_back(effectsPlayed(v.file));
        ActivityScene* layer = open(row.code);
        std::vector<std::pair<double, std::function<void()>>> checks;
        for (size_t i = 0; i < row.voices.size(); ++i) {
            const Voice& v = row.voices[i];
            if (v.delay > 0)
                checks.push_back({v.delay - 0.05, [&, i] { EXPECT_EQ(effectsPlayed(v.file), before[i]) << v.file; }});
            checks.push_back({v.delay + 0.05, [&, i] {
                                  EXPECT_EQ(effectsPlayed(v.file), before[i] + 1) << v.file;
                                  if (v.stopsEffectsFirst) {
                                      // The room silences what still plays just before its voice.
                                      const auto& all = eng::events::all();
                                      for (size_t k = all.size(); k-- > 0;)
                                          if (all[k].value("file", "") == v.file) {
                                              ASSERT_GT(k, 0u);
                                              EXPECT_EQ(all[k - 1].value("op", ""), "stopAllEffects");
                                              break;
                                          }
                                  }
                              }});
        }
        if (row.touchOnAfter > 0 && !row.touchAtSetUp) {
            checks.push_back({row.touchOnAfter - 0.05, [&] { EXPECT_FALSE(layer->isTouchEnabled()); }});
            checks.push_back({row.touchOnAfter + 0.05, [&] { EXPECT_TRUE(layer->isTouchEnabled()); }});
        }
        std::stable_sort(checks.begin(), checks.end(), [](auto& a, auto& b) { return a.first < b.first; });
        int done = 1;  // open() ran the first frame
        for (auto& [when, check] : checks) {
            int frame = int(std::lround(when * 60));
            if (frame > done) h.frames(frame - done), done = frame;
            SCOPED_TRACE(when);
            check();
        }
    }
}

TEST_F(FrameTest, SetUpOrderAndHooks) {
    boot();
    for (const SceneRow& row : sceneRows()) {
        SCOPED_TRACE(row.className);
        freshCase();
        bool dress = row.code == kActivityDressUp;
        // A pending wish of the scene's own category for item 3, pulsing in an
        // earlier visit.
        int* entry = ownWish(row.code, 3, 12, 2);
        ProbeScene* probe = openProbe(row.code);
        EXPECT_EQ(probe->hooks, (std::vector<std::string>{"layout panel=1 curtain=0 overlay=0",
                                                          "wish curtain=1 overlay=1 bubble=1 entry=2"}));
        // Re-armed after the wish was shown, then pulsed by the first check.
        EXPECT_EQ(*entry, 2);
        EXPECT_EQ(probe->item(3, dress ? 12 : 0)->getNumberOfRunningActions(), 1u);
        EXPECT_EQ(probe->pulsingCount(), 1);
    }
}

TEST_F(FrameTest, PendingWishIsShownAgainInTheScenesWishPlace) {
    boot();
    for (const SceneRow& row : sceneRows()) {
        SCOPED_TRACE(row.className);
        freshCase();
        check_which_item = 4, Think_Item = 3, toy[3] = 1;  // a toy wish
        ActivityScene* layer = open(row.code);
        Thinking_Popup* o = layer->overlay();
        ASSERT_NE(o->bubble(), nullptr);
        ASSERT_NE(o->wishPicture(), nullptr);
        EXPECT_EQ(o->wishPicture()->getPictureName(), "toy3.png");
        EXPECT_NEAR(o->bubble()->getPositionX(), designPoint(row.wishPlace).x, kEps);
        EXPECT_NEAR(o->wishPicture()->getPositionY(), designPoint(row.wishPlace).y, kEps);
        EXPECT_FALSE(o->isScheduled(&Thinking_Popup::random_popup));
        h.wait(25);  // no new wish replaces the pending one
        EXPECT_EQ(check_which_item, 4);
        EXPECT_EQ(Think_Item, 3);
        EXPECT_EQ(countPicture(o, "think.png"), 1);
    }

    // Nothing pending: no bubble, and the overlay draws a wish 10 s later.
    for (const SceneRow& row : sceneRows()) {
        SCOPED_TRACE(row.className);
        freshCase();
        check_which_item = 0;
        ActivityScene* layer = open(row.code);
        EXPECT_EQ(layer->overlay()->bubble(), nullptr);
        h.wait(9.9);
        EXPECT_EQ(check_which_item, 0);
        h.wait(0.2);
        ASSERT_NE(layer->overlay()->bubble(), nullptr);
        EXPECT_NE(check_which_item, 0);
        EXPECT_NEAR(layer->overlay()->bubble()->getPositionX(), designPoint(row.wishPlace).x, kEps);
    }
}

// The first bath after a kitty selection marks the cap-1 wish the game starts
// with instead of showing the pending wish; later visits show it.
TEST_F(FrameTest, FirstBathAfterTheSelectionMarksCapOne) {
    boot();
    bareScene();
    clearWishState();
    If_from_LevelScreen = 0;
    ActivityScene* bathScene = open(kActivityBath);
    EXPECT_EQ(If_from_LevelScreen, 1);
    EXPECT_EQ(dressup[11], 1);
    EXPECT_EQ(bathScene->overlay()->bubble(), nullptr);
    EXPECT_TRUE(bathScene->overlay()->isScheduled(&Thinking_Popup::random_popup));

    ActivityScene* again = open(kActivityBath);
    EXPECT_NE(again->overlay()->bubble(), nullptr);
    EXPECT_EQ(again->overlay()->wishPicture()->getPictureName(), "1cap01.png");

    // Other activities never mark it.
    clearWishState();
    If_from_LevelScreen = 0;
    open(kActivityFood);
    EXPECT_EQ(If_from_LevelScreen, 0);
    EXPECT_EQ(dressup[11], 0);
}

TEST_F(FrameTest, PulseFromOneToTwoOnTheWishedItem) {
    boot();
    for (const SceneRow& row : sceneRows()) {
        SCOPED_TRACE(row.className);
        freshCase();
        check_which_item = 0;
        bool dress = row.code == kActivityDressUp;
        ProbeScene* probe = openProbe(row.code);
        EXPECT_EQ(probe->pulsingCount(), 0);

        // A wish of this scene's category arrives while the scene runs.
        int* entry = ownWish(row.code, 2, 14, 1);
        h.frames(1);
        EXPECT_EQ(*entry, 2);
        eng::Sprite* item = probe->item(2, dress ? 14 : 0);
        EXPECT_EQ(item->getNumberOfRunningActions(), 1u);
        EXPECT_EQ(probe->pulsingCount(), 1);
        h.wait(1.0);
        EXPECT_NEAR(item->getScaleX(), 1.1f * meanScale(), 0.01f);
        h.wait(1.0);
        EXPECT_NEAR(item->getScaleX(), meanScale(), 0.01f);
        h.wait(1.0);
        EXPECT_NEAR(item->getScaleX(), 1.1f * meanScale(), 0.01f);  // for ever
    }
}

TEST_F(FrameTest, UsingTheWishedItemFulfilsOtherwiseTheUseBonus) {
    boot();
    for (const SceneRow& row : sceneRows()) {
        SCOPED_TRACE(row.className);
        freshCase();
        progress_bar = 20;
        bool dress = row.code == kActivityDressUp;
        int dressCode = dress ? 13 : 0;
        int* entry = ownWish(row.code, 4, 13, 1);
        ProbeScene* probe = openProbe(row.code);
        Thinking_Popup* o = probe->overlay();
        ASSERT_EQ(*entry, 2);

        // Another item: the use bonus, the bubble stays.
        EXPECT_FALSE(probe->wishUsed(5, dressCode));
        h.wait(0.25);
        EXPECT_FLOAT_EQ(o->heartPercentage(), 23);
        EXPECT_TRUE(o->bubble()->isVisible());
        EXPECT_EQ(check_which_item, activityValues(row.code)->wishCategory);
        // Without the bonus nothing at all.
        EXPECT_FALSE(probe->wishOnly(5, dressCode));
        h.wait(0.25);
        EXPECT_FLOAT_EQ(o->heartPercentage(), 23);

        // The wished, pulsing item: fulfilled.
        EXPECT_TRUE(probe->wishUsed(4, dressCode));
        EXPECT_EQ(*entry, 0);
        EXPECT_EQ(check_which_item, 0);
        EXPECT_FALSE(o->bubble()->isVisible());
        EXPECT_FALSE(o->wishPicture()->isVisible());
        // Using it again at once is only a use.
        EXPECT_FALSE(probe->wishUsed(4, dressCode));
        h.wait(0.9);
        EXPECT_FLOAT_EQ(o->heartPercentage(), 26);
        h.wait(0.4);
        EXPECT_FLOAT_EQ(o->heartPercentage(), 36);
        h.wait(8.5);  // 9.8 s after the use
        EXPECT_EQ(check_which_item, 0);
        h.wait(0.4);
        EXPECT_NE(check_which_item, 0);  // the next wish, 10 s after the use
        EXPECT_TRUE(o->bubble()->isVisible());
    }
}

// A scene pulses its item, and accepts it as the fulfilment, only while the
// pending wish is of its own category (and, in the dress-up, of the shelf's
// sub-category). Entries of other categories keep their values.
TEST_F(FrameTest, CategoryGuard) {
    struct GuardCase {
        const char* name;
        int scene;
        int check, item, dress;
        std::vector<Entry> preset;
        std::vector<Entry> afterSetUp;
        int pulseItem, pulseDress;  // 0: nothing pulses
        int useItem, useDress;
        bool fulfils;
    };
    const GuardCase cases[] = {
        {"soap for a food wish", kActivityBath, 5, 2, 11, {{bath, 2, 1}, {food, 2, 1}},
         {{bath, 2, 1}, {food, 2, 1}}, 0, 0, 2, 0, false},
        {"food for a bath wish", kActivityFood, 2, 2, 11, {{bath, 2, 1}, {food, 2, 1}},
         {{bath, 2, 1}, {food, 2, 1}}, 0, 0, 2, 0, false},
        {"cap-1 mark under a food wish", kActivityDressUp, 5, 1, 11, {{dressup, 11, 1}, {food, 1, 1}},
         {{dressup, 11, 1}, {food, 1, 1}}, 0, 0, 1, 11, false},
        {"cap-1 mark under a toy wish", kActivityDressUp, 4, 1, 11, {{dressup, 11, 1}},
         {{dressup, 11, 1}}, 0, 0, 1, 11, false},
        {"cloth wish beside a stale cap entry", kActivityDressUp, 1, 1, 12, {{dressup, 11, 1}, {dressup, 21, 1}},
         {{dressup, 11, 1}, {dressup, 21, 2}}, 1, 12, 1, 11, false},
        {"cloth wish fulfilled by the cloth", kActivityDressUp, 1, 1, 12, {{dressup, 21, 1}},
         {{dressup, 21, 2}}, 1, 12, 1, 12, true},
        {"stale pulsing toy under a photo wish", kActivityToy, 3, 3, 11, {{toy, 3, 2}, {camera, 3, 1}},
         {{toy, 3, 1}, {camera, 3, 1}}, 0, 0, 3, 0, false},
        {"photo wish in the photo booth", kActivityCamera, 3, 3, 11, {{toy, 3, 2}, {camera, 3, 1}},
         {{toy, 3, 2}, {camera, 3, 2}}, 3, 0, 3, 0, true},
        {"toy wish in the toy room", kActivityToy, 4, 7, 11, {{toy, 7, 1}, {food, 7, 1}},
         {{toy, 7, 2}, {food, 7, 1}}, 7, 0, 7, 0, true},
    };
    boot();
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        progress_bar = 10;
        check_which_item = c.check, Think_Item = c.item, Think_Dress = c.dress;
        for (const Entry& e : c.preset) e.array[e.index] = e.value;
        ProbeScene* probe = openProbe(c.scene);
        for (const Entry& e : c.afterSetUp) EXPECT_EQ(e.array[e.index], e.value) << e.index;
        if (c.pulseItem) {
            EXPECT_EQ(probe->item(c.pulseItem, c.pulseDress)->getNumberOfRunningActions(), 1u);
            EXPECT_EQ(probe->pulsingCount(), 1);
        } else {
            EXPECT_EQ(probe->pulsingCount(), 0);
        }
        EXPECT_EQ(probe->wishUsed(c.useItem, c.useDress), c.fulfils);
        EXPECT_EQ(check_which_item, c.fulfils ? 0 : c.check);
        h.wait(1.5);
        EXPECT_FLOAT_EQ(probe->overlay()->heartPercentage(), c.fulfils ? 20 : 13);
        if (!c.fulfils) {
            for (const Entry& e : c.afterSetUp) EXPECT_EQ(e.array[e.index], e.value) << e.index;
        }
    }
}

// A new play-through: the first bath marks cap 1 while a food wish for item 1
// is pending; the dress-up does not take the cap for it, the food does.
TEST_F(FrameTest, CapOneMarkOfANewPlayThroughDoesNotAnswerAnotherWish) {
    boot();
    bareScene();
    clearWishState();
    check_which_item = 5, Think_Item = 1, food[1] = 1;
    If_from_LevelScreen = 0;
    openProbe(kActivityBath);
    EXPECT_EQ(dressup[11], 1);
    EXPECT_EQ(check_which_item, 5);

    ProbeScene* dress = openProbe(kActivityDressUp);
    EXPECT_EQ(dress->pulsingCount(), 0);
    EXPECT_EQ(dressup[11], 1);
    EXPECT_FALSE(dress->wishUsed(1, 11));
    EXPECT_EQ(check_which_item, 5);

    ProbeScene* foodScene = openProbe(kActivityFood);
    EXPECT_EQ(food[1], 2);
    EXPECT_EQ(foodScene->item(1)->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(foodScene->wishUsed(1));
    EXPECT_EQ(check_which_item, 0);
    EXPECT_EQ(dressup[11], 1);
}

// The dress-up, bath and photo wish arrays, one after another.
static std::vector<int> reachedArrays() {
    std::vector<int> all(std::begin(dressup), std::end(dressup));
    all.insert(all.end(), std::begin(bath), std::end(bath));
    all.insert(all.end(), std::begin(camera), std::end(camera));
    return all;
}

// Think_Item reaches 12 whatever the category; an index outside a scene's
// array reads as 0 and is never written.
TEST_F(FrameTest, IndexesBeyondAnArrayReadAsZero) {
    struct RangeCase {
        int scene, check, item, dress;
    };
    const RangeCase cases[] = {
        {kActivityBath, 2, 12, 11}, {kActivityBath, 5, 10, 11}, {kActivityCamera, 3, 10, 11},
        {kActivityCamera, 3, 12, 11}, {kActivityCamera, 4, 11, 11}, {kActivityDressUp, 1, 12, 15},
        {kActivityDressUp, 1, 9, 12}, {kActivityDressUp, 1, 3, 16},
    };
    boot();
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.scene) + "/" + std::to_string(c.item));
        freshCase();
        progress_bar = 10;
        check_which_item = c.check, Think_Item = c.item, Think_Dress = c.dress;
        const std::vector<int> before = reachedArrays();
        ProbeScene* probe = openProbe(c.scene);
        EXPECT_EQ(probe->wishEntry(c.item, c.dress), nullptr);
        EXPECT_FALSE(probe->wishUsed(c.item, c.dress));
        h.wait(0.3);
        EXPECT_FLOAT_EQ(probe->overlay()->heartPercentage(), 13);
        EXPECT_EQ(probe->pulsingCount(), 0);
        EXPECT_EQ(reachedArrays(), before);
    }
}

// The dress-up re-arms only the cloth entry at set-up; the other shelves are
// re-armed when their button is tapped.
TEST_F(FrameTest, DressUpReArmsTheClothBlockOnly) {
    boot();
    freshCase();
    check_which_item = 1, Think_Item = 5, Think_Dress = 11;
    dressup[15] = 2;  // cap 5 pulsed in an earlier visit
    ProbeScene* probe = openProbe(kActivityDressUp);
    EXPECT_EQ(dressup[15], 2);
    EXPECT_EQ(probe->pulsingCount(), 0);
    probe->rearmWish(5, 11);  // the cap button
    EXPECT_EQ(dressup[15], 1);
    h.frames(1);
    EXPECT_EQ(dressup[15], 2);
    EXPECT_EQ(probe->item(5, 11)->getNumberOfRunningActions(), 1u);
}

// What the settings panel's shared picture leaves out: the scene's shelf, and
// in the dress-up the activity bar too.
TEST_F(FrameTest, PartsLeftOutOfTheSharedPicture) {
    boot();
    for (const SceneRow& row : sceneRows()) {
        SCOPED_TRACE(row.className);
        bareScene();
        check_which_item = 0;
        ProbeScene* probe = openProbe(row.code);
        std::vector<eng::Node*> bar = probe->overlay()->activityBarNodes();
        std::vector<eng::Node*> expected = row.code == kActivityDressUp ? bar : std::vector<eng::Node*>{};
        EXPECT_EQ(probe->partsHiddenFromShare(), expected);
        probe->shelf = probe->item(1);
        expected.push_back(probe->item(1));
        EXPECT_EQ(probe->partsHiddenFromShare(), expected);
    }
}
