// The frame every care activity stands on (bath, dress-up, food, toys, photo
// booth): the shared set-up, the kitty's wish as it concerns the scene's own
// items, and the use of an item.
//
// A scene derives from ActivityScene, passes its activity code to the
// constructor and fills in the hooks below; everything else is done here once.
//
//   class FoodView : public ActivityScene {
//   public:
//       FoodView() : ActivityScene(kActivityFood) {}
//       static eng::Scene* scene() { return makeScene<FoodView>(); }
//       const char* className() const override { return "FoodView"; }
//   protected:
//       void buildLayout() override;             // shelf, kitty, table, ...
//       eng::Node* wishItem(int item) override;  // shelf item `item`
//       void delayedTouchOn() override;          // opens the shelf after 2 s
//   };
//
// Set-up, in this order (init() runs it; a scene does not override init()):
//   1. the base layer;
//   2. Running_View = the scene's code; the layer's touch on or off; the back
//      key on (not in the toy room);
//   3. the opening voices and the delayed touch timer (delayedTouchOn);
//   4. the settings panel at its z, stored in the scene's global if it has
//      one, moved sideways where the row says so (dress-up: 88 left);
//   5. HOOK buildLayout(): the scene's own pictures, menus, kitty, timers;
//   6. the loading curtain at z 20000;
//   7. the wish and heart overlay at its z (dress-up: then 88 right);
//   8. the pending wish shown again in this scene's wish place (the overlay's
//      random_popup timer stopped first); the bath's first visit after a kitty
//      selection marks dressup[11] instead;
//   9. HOOK afterWishShown(): what the scene builds once the overlay exists
//      (the dress-up's shelves);
//  10. re-arm: the scene's entry for Think_Item goes from 2 back to 1;
//  11. Check_Thinking_Popup once, then every frame;
//  12. wide phones: the layer moves kWidePhoneShift right (dress-up: no shift); the
//      dress-up layer is narrowed to 0.85 across on every screen.
//
// The kitty's wish (check_which_item, Think_Item, Think_Dress and the per-item
// arrays of GameGlobals.h) concerns a scene only while the pending wish is of
// the scene's own category (and, in the dress-up, of the shelf's
// sub-category). Only then does an item pulse and only then does using it
// fulfil the wish; entries of other categories are left as they are. Without
// this a stale entry of another array (say the cap-1 mark of a new
// play-through) would let the soap fulfil a wish for food.
#pragma once

#include "SceneSwitch.h"
#include "engine/engine.h"

class SettingPanel;
class Thinking_Popup;

// Activity codes, as Running_View holds them.
constexpr int kActivityBath = 1;
constexpr int kActivityDressUp = 2;
constexpr int kActivityFood = 3;
constexpr int kActivityToy = 4;
constexpr int kActivityCamera = 5;

// Wish categories, as check_which_item holds them.
constexpr int kWishDress = 1;
constexpr int kWishBath = 2;
constexpr int kWishCamera = 3;
constexpr int kWishToy = 4;
constexpr int kWishFood = 5;

// A voice line that starts a while after the scene opens (0 s: during set-up).
struct OpeningVoice {
    float delay = -1;              // < 0: no voice in this slot
    const char* file = nullptr;
    bool stopEffectsFirst = false; // the toy room silences what still plays
};

// Which wish entry the set-up puts back from 2 to 1.
enum class RearmRule {
    OwnEntry,    // the scene's array at Think_Item
    ClothBlock,  // dressup[20 + Think_Item] for Think_Item 1..8
};

// One scene's values: one row of the table in ActivityScene.cpp.
// A row names only what differs from the defaults below (designated
// initializers, in the order of the fields).
struct ActivityValues {
    const char* name;
    int runningView;           // Running_View code
    int wishCategory;          // check_which_item code of the scene's items
    int* wishArray;            // bath, dressup, food, toy or camera
    int wishArrayLength;
    bool touchAtSetUp = false;  // the layer's own touch handling at set-up
    bool backKey = true;        // the layer's back key (its handler does nothing)
    OpeningVoice voices[2] = {};
    float touchOnAfter = -1;    // delayedTouchOn after this many seconds; < 0 none
    int settingsZ = 10000;
    SettingPanel** settingsGlobal = nullptr;  // where the panel is remembered; null none
    float settingsMoveX = 0;    // screen points, after adding the panel
    int overlayZ = 100;
    float overlayMoveX = 0;     // screen points, after adding the overlay
    RearmRule rearm = RearmRule::OwnEntry;
    bool shiftOnWidePhone = true;     // the layer moves kWidePhoneShift right on wide phones
    float layerScaleX = 1;            // the layer's horizontal scale
    bool firstVisitMarksCap = false;  // bath: first visit after a kitty selection marks dressup[11]
    bool shareHidesActivityBar = false;  // the shared picture leaves out the activity bar
};

// The row of an activity code; null for a code outside 1..5.
const ActivityValues* activityValues(int runningView);

class ActivityScene : public eng::Layer {
public:
    explicit ActivityScene(int activityCode);

    // The whole set-up above. False only when the base layer fails.
    bool init() final;

    // The wish pulse test: once at set-up, then every frame. Pulses the wished
    // item (wishItem(Think_Item)) and writes 2 when the scene's entry for
    // Think_Item is 1 and the pending wish is the scene's own.
    void Check_Thinking_Popup();

    // The back key of an activity layer does nothing; the overlay's own back
    // key returns to the kitty selection.
    void keyBackClicked() override {}

    const ActivityValues& values() const { return *values_; }
    Thinking_Popup* overlay() const { return overlay_; }
    SettingPanel* settingPanel() const { return settingPanel_; }

    // Whether the pending wish is of this scene's category; for the dress-up,
    // dressCode (11..15) must also be the wished sub-category. The dress-up
    // asks with its shelf's code; other scenes leave it out.
    bool wishIsOurs(int dressCode = 0) const;
    // The scene's wish entry for item n (dress-up: of the sub-category
    // dressCode, items 1..8); null when there is none, which reads as 0.
    int* wishEntry(int item, int dressCode = 0) const;

    // Wish test when the player has used item n (a finished food, a washing
    // step, a worn piece, a played toy, a chosen backdrop). If n is the
    // wished, pulsing item of this scene's own pending wish, the wish is
    // fulfilled: entry 0, bubble hidden, the flying heart (+10 after 1 s) and
    // the next wish 10 s later. Otherwise the use bonus of 3. True when
    // fulfilled.
    bool wishUsed(int item, int dressCode = 0);
    // The same test without the use bonus when it fails (some toy plays).
    bool wishOnly(int item, int dressCode = 0);
    // Puts the entry of item n back from 2 to 1 so that it pulses again (the
    // dress-up when a category button is tapped).
    void rearmWish(int item, int dressCode = 0);

    // The wish pulse: stops the node's actions and scales it between the mean
    // scale and 1.1 x the mean scale, a second each way, forever.
    static void startWishPulse(eng::Node* node);

    // Nodes the settings panel's shared picture leaves out (besides the panel's
    // own buttons): the activity bar where the row says so and shareHiddenShelf().
    std::vector<eng::Node*> partsHiddenFromShare() const;

protected:
    // ---- hooks for the scenes -------------------------------------------
    // Step 5: the scene's own layout. The settings panel exists already
    // (settingPanel()); the overlay does not yet.
    virtual void buildLayout() {}
    // Step 9: after the overlay exists and the pending wish is shown again.
    virtual void afterWishShown() {}
    // The node that pulses for wished item n (dress-up: thumbnail n of the
    // shelf of Think_Dress); null when the scene has none for n (the entry
    // still goes to 2, so the test does not repeat every frame).
    virtual eng::Node* wishItem(int item) { return nullptr; }
    // The delayed touch timer, touchOnAfter seconds after set-up: switches the
    // layer's touch handling on. The food scene opens its shelf instead; the
    // bath and the toy room may do more. Keyed &ActivityScene::delayedTouchOn.
    virtual void delayedTouchOn();
    // The shelf the shared picture leaves out (dress-up: cloth shelf; food and
    // toy room: their shelf); null for none.
    virtual eng::Node* shareHiddenShelf() const { return nullptr; }

    // The frame's timers for the two opening voice slots.
    void openingVoice1();
    void openingVoice2();

    Thinking_Popup* overlay_ = nullptr;
    SettingPanel* settingPanel_ = nullptr;

private:
    const ActivityValues* values_;
    void playOpeningVoice(int slot);
    bool wishTest(int item, int dressCode, bool bonus);
    void showPendingWish();
    void rearm();
};
