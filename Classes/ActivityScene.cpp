/*
 * Runs the shared part of the five activity scenes from a table: the constructor picks a row, and
 * init builds panel, layout, curtain and overlay from it. A wish entry moves through three values:
 * 1 asks for a pulse, Check_Thinking_Popup starts it and writes 2, and wishTest clears the 2 to 0
 * when the wished item is used. The wish itself lives in globals that outlast a scene, so a new
 * scene picks up what an earlier one left pending.
 */
#include "ActivityScene.h"

#include "DesignSpace.h"
#include "GameGlobals.h"
#include "LoadingScreen.h"
#include "SettingPanel.h"
#include "Thinking_Popup.h"

namespace {

constexpr int kCurtainZ = 20000;
constexpr float kWidePhoneShift = 44;

// Each activity's values, one row a scene.
const ActivityValues kActivities[] = {
    {"Phase2_BathView", kActivityBath, kWishBath, bath, 10,
     /*touch*/ false, /*back key*/ true,
     {{1.0f, "bath2_kitty need to take bath can you help her.mp3", false}, {}},
     /*touch on after*/ 3.0f,
     /*settings*/ 10000, nullptr, 0, /*overlay*/ 100, 0,
     RearmRule::OwnEntry, /*shift*/ true, /*scale x*/ 1.0f,
     /*first visit marks cap*/ true, /*share hides bar*/ false},
    {"DressUp", kActivityDressUp, kWishDress, dressup, 100,
     true, true,
     {{1.0f, "aw it's time for dress up mimsy kitty.mp3", false}, {}},
     -1,
     100, &SettingPanelobj, -88, 1000, 88,
     RearmRule::ClothBlock, false, 0.85f,
     false, true},
    {"FoodView", kActivityFood, kWishFood, food, 20,
     true, true,
     {{0.0f, "aww the kitty is hungry can you feed her.mp3", false}, {}},
     2.0f,
     10000, nullptr, 0, 100, 0,
     RearmRule::OwnEntry, true, 1.0f,
     false, false},
    {"Phase4_ToyView", kActivityToy, kWishToy, toy, 20,
     false, false,
     {{1.0f, "toy4_hey it's playing time.mp3", true},
      {3.5f, "toy4_kitty wants to play with toy .mp3", false}},
     6.0f,
     10000, &toysetting_obj, 0, 1000, 0,
     RearmRule::OwnEntry, true, 1.0f,
     false, false},
    {"CameraView", kActivityCamera, kWishCamera, camera, 10,
     false, true,
     {{0.6f, "kitty wants to catch her all the memories can you help her .mp3", false}, {}},
     7.0f,
     10000, &camerasetting_obj, 0, 100, 0,
     RearmRule::OwnEntry, true, 1.0f,
     false, false},
};

}  // namespace

const ActivityValues* activityValues(int runningView) {
    for (const ActivityValues& row : kActivities)
        if (row.runningView == runningView) return &row;
    return nullptr;
}

ActivityScene::ActivityScene(int activityCode) : values_(activityValues(activityCode)) {
    if (!values_) values_ = &kActivities[0];  // only the five codes are ever passed
}

bool ActivityScene::init() {
    if (!eng::Layer::init()) return false;
    const ActivityValues& v = *values_;

    Running_View = v.runningView;
    setTouchEnabled(v.touchAtSetUp);
    if (v.backKey) setKeypadEnabled(true);

    if (v.voices[0].delay == 0) playOpeningVoice(0);
    else if (v.voices[0].delay > 0) scheduleOnce(&ActivityScene::openingVoice1, v.voices[0].delay);
    if (v.voices[1].delay == 0) playOpeningVoice(1);
    else if (v.voices[1].delay > 0) scheduleOnce(&ActivityScene::openingVoice2, v.voices[1].delay);
    if (v.touchOnAfter >= 0) scheduleOnce(&ActivityScene::delayedTouchOn, v.touchOnAfter);

    settingPanel_ = SettingPanel::create();
    if (v.settingsGlobal) *v.settingsGlobal = settingPanel_;
    addChild(settingPanel_, v.settingsZ);
    if (v.settingsMoveX != 0) settingPanel_->setPositionX(settingPanel_->getPositionX() + v.settingsMoveX);

    buildLayout();

    LoadingScreen* curtain = LoadingScreen::create();
    addChild(curtain, kCurtainZ);

    overlay_ = Thinking_Popup::create();
    addChild(overlay_, v.overlayZ);
    if (v.overlayMoveX != 0) overlay_->setPositionX(overlay_->getPositionX() + v.overlayMoveX);

    // The overlay must exist by now, since this call uses it. The next two must precede
    // Check_Thinking_Popup: afterWishShown may build the nodes wishItem returns, and an entry
    // checked too early would go to 2 with nothing pulsing; rearm turns an earlier visit's 2 into
    // the 1 that the check looks for.
    showPendingWish();
    afterWishShown();
    rearm();

    Check_Thinking_Popup();
    schedule(&ActivityScene::Check_Thinking_Popup, 0);

    if (v.shiftOnWidePhone) shiftForWidePhone(this);
    if (v.layerScaleX != 1.0f) setScaleX(v.layerScaleX);
    curtain->coverSurface();  // its blocking item reaches every edge, squeezed or shifted
    return true;
}

// The pending wish comes back in this scene's wish place; no new wish is
// drawn until it is fulfilled. The first bath after a kitty selection marks
// the cap-1 wish the game starts with instead.
void ActivityScene::showPendingWish() {
    // Index 11 is item 1 of sub-category 11, as 10 * (11 - 10) + 1 = 11. Raising the flag sends
    // later baths down the path below for as long as it stays set.
    if (values_->firstVisitMarksCap && If_from_LevelScreen == 0) {
        If_from_LevelScreen = 1;
        dressup[11] = 1;
        return;
    }
    if (check_which_item != 0) {
        overlay_->unschedule(&Thinking_Popup::random_popup);
        overlay_->Display_Popup();
    }
}

// An item that pulsed in an earlier visit pulses again in this one.
void ActivityScene::rearm() {
    // Sub-category 12 leads to dressup[21] through dressup[28]. The pending category is not tested
    // here; Check_Thinking_Popup does that before it acts on the 1.
    int* entry = values_->rearm == RearmRule::ClothBlock ? wishEntry(Think_Item, 12) : wishEntry(Think_Item);
    if (entry && *entry == 2) *entry = 1;
}

void ActivityScene::rearmWish(int item, int dressCode) {
    int* entry = wishEntry(item, dressCode);
    if (entry && *entry == 2) *entry = 1;
}

bool ActivityScene::wishIsOurs(int dressCode) const {
    if (check_which_item != values_->wishCategory) return false;
    if (values_->wishCategory != kWishDress) return true;
    // Code 0 accepts whichever sub-category is wished. With Think_Dress at 13, asking for 0 or 13
    // gives true and asking for 12 gives false.
    return Think_Dress >= 11 && Think_Dress <= 15 && (dressCode == 0 || dressCode == Think_Dress);
}

int* ActivityScene::wishEntry(int item, int dressCode) const {
    int index = item;
    if (values_->wishCategory == kWishDress) {
        // Dress entries lie in blocks of ten: sub-category 13, item 4 is 10 * 3 + 4 = 34, and the
        // last, 15 with 8, is 58. Other scenes use the item number itself as the index and ignore
        // dressCode.
        if (dressCode < 11 || dressCode > 15 || item < 1 || item > 8) return nullptr;
        index = 10 * (dressCode - 10) + item;
    }
    if (index < 0 || index >= values_->wishArrayLength) return nullptr;
    return &values_->wishArray[index];
}

void ActivityScene::Check_Thinking_Popup() {
    if (!wishIsOurs()) return;  // another category's wish: its entries are not ours to pulse
    int dressCode = values_->wishCategory == kWishDress ? Think_Dress : 0;
    int* entry = wishEntry(Think_Item, dressCode);
    // This runs every frame, so only a 1 may start the pulse. Without the change to 2 below, the
    // action would be stopped and restarted each frame and never get going.
    if (!entry || *entry != 1) return;
    if (eng::Node* item = wishItem(Think_Item)) startWishPulse(item);
    *entry = 2;
}

void ActivityScene::startWishPulse(eng::Node* node) {
    // ScaleTo aims at absolute scales, so the node swings around the mean scale whatever it had
    // before: 0.5 gives 0.5 to 0.55.
    float s = meanScale();
    node->stopAllActions();
    node->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::ScaleTo::create(1.0f, 1.1f * s), eng::ScaleTo::create(1.0f, s), nullptr)));
}

bool ActivityScene::wishUsed(int item, int dressCode) { return wishTest(item, dressCode, true); }
bool ActivityScene::wishOnly(int item, int dressCode) { return wishTest(item, dressCode, false); }

bool ActivityScene::wishTest(int item, int dressCode, bool bonus) {
    int* entry = wishEntry(item, dressCode);
    // The item must have pulsed already, so an entry still at 1 fails. In the food scene, item 3
    // fulfils the wish only with check_which_item 5, Think_Item 3 and food[3] at 2.
    bool fulfilled = wishIsOurs(dressCode) && item == Think_Item && entry && *entry == 2;
    if (!overlay_) return false;
    // Clearing the entry makes a repeated use of the same item fail the test, so it cannot fulfil
    // the wish again until the entry is marked anew.
    if (fulfilled) {
        *entry = 0;
        overlay_->hide_popup();
        overlay_->showHeartProgress();
        overlay_->schedule(&Thinking_Popup::random_popup, 10.0f);
    } else if (bonus) {
        overlay_->fill_progress(3);
    }
    return fulfilled;
}

void ActivityScene::delayedTouchOn() { setTouchEnabled(true); }

void ActivityScene::openingVoice1() { playOpeningVoice(0); }
void ActivityScene::openingVoice2() { playOpeningVoice(1); }

void ActivityScene::playOpeningVoice(int slot) {
    const OpeningVoice& voice = values_->voices[slot];
    if (!voice.file) return;
    auto& audio = eng::AudioEngine::instance();
    // In the toy room only the first voice does this; the second, due 2.5 s later, plays over
    // whatever still sounds.
    if (voice.stopEffectsFirst) audio.stopAllEffects();
    audio.playEffect(voice.file);
}

std::vector<eng::Node*> ActivityScene::partsHiddenFromShare() const {
    std::vector<eng::Node*> parts;
    if (values_->shareHidesActivityBar && overlay_) parts = overlay_->activityBarNodes();
    if (eng::Node* shelf = shareHiddenShelf()) parts.push_back(shelf);
    return parts;
}
