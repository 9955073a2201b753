#include "SkeletalKitty.h"

#include <iterator>
#include <string>

#include "DesignSpace.h"
#include "GameGlobals.h"

namespace {

struct KittyFiles {
    const char* skeleton;
    const char* atlas;
};

struct KittyRow {
    KittyScene scene;
    KittyFiles kitty1, kitty2;
    float scale1, scale2;  // data scale, times the mean scale
    eng::Vec2 at1, at2;    // design point
    bool withZ;            // false: added without a z-order
    int z;
    float timeScale;
    const char* firstAnimation;  // looping; null: the scene starts its own
    bool slotsResetAfterFirst;
};

constexpr KittyFiles kCat1{"Cat_1.json", "Cat_1.atlas"};
constexpr KittyFiles kCat11{"Cat_11.json", "Cat_11.atlas"};
constexpr KittyFiles kEnding1{"cat1_screen.json", "cat1_screen.atlas"};
constexpr KittyFiles kEnding2{"cat2_screen.json", "cat2_screen.atlas"};

constexpr KittyRow kKitties[] = {
    // scene                 kitty 1  kitty 2  scale 1/2    position 1 / 2             z           time  first animation  slots
    {KittyScene::Title,      kCat1,   kCat1,   0.9f, 0.9f,  {253, 60},  {253, 60},  true, 12,  0.3f, nullptr,          false},
    {KittyScene::Bath,       kCat1,   kCat11,  0.8f, 0.8f,  {480, 190}, {480, 190}, false, 0,  0.3f, "idle_eye_blink", false},
    {KittyScene::Feeding,    kCat1,   kCat11,  0.85f, 0.75f, {256, 253}, {256, 253}, true, 12, 0.2f, "tap_eye_blink",  true},
    {KittyScene::ToyRoom,    kCat1,   kCat11,  0.8f, 0.8f,  {268, 225}, {268, 225}, true, 200, 0.3f, "idle_eye_blink", false},
    {KittyScene::PhotoBooth, kCat1,   kCat11,  0.8f, 0.8f,  {512, 192}, {512, 192}, true, 12,  0.3f, "idle_eye_blink", true},
    {KittyScene::Ending,     kEnding1, kEnding2, 1.0f, 1.0f, {509, -180}, {607, -180}, true, 12, 0.2f, nullptr,        false},
};

const KittyRow& rowFor(KittyScene which) {
    for (const KittyRow& row : kKitties)
        if (row.scene == which) return row;
    return kKitties[0];
}

bool firstKitty() { return Level_Choose_Character == 1; }

// The closing show: walk on, two turns of "on_screen", then idle for good.
void startEndingShow(eng::SkeletonAnimation* kitty) {
    kitty->setScaleX(-0.6f * POSX());  // mirrored
    kitty->setScaleY(0.6f * POSY());
    kitty->setAnimation(kKittyTrack, "on_screen_idle", false);
    kitty->setSlotsToSetupPose();
    kitty->addAnimation(kKittyTrack, "on_screen", false, 0);
    kitty->addAnimation(kKittyTrack, "on_screen", false, 0);
    kitty->setSlotsToSetupPose();
    kitty->addAnimation(kKittyTrack, "on_screen_idle", true, 0);
}

// Pick tables of the random routines, indexed by the reduced random number.
constexpr const char* kTitlePicks[] = {"idle_eye_blink", "idle", "happy", "happy_eye_blink"};            // r & 3
constexpr const char* kBathPicks[] = {"idle_eye_blink", "happy", "happy", "happy_eye_blink", "idel",
                                      "idle_eye_blink"};                                              // r % 6
constexpr const char* kToyPicks[] = {"idle", "happy_eye_blink", "tap_eye_blink", "sad_eye_blink"};     // r & 3

// What each scene plays besides its first animation and its random routine:
// the feeding faces (FoodView.cpp), the photo booth's blink at a touch
// (CameraView.cpp), the idle the bath and the toy room come back to, and the
// closing show. The game tests check that the scenes ask for nothing else.
struct ScenePlays {
    KittyScene scene;
    const char* name;
    std::vector<const char*> animations;
    std::vector<const char*> randomPicks;  // a routine's picks: without one the kitty keeps her pose that turn
};

const std::vector<ScenePlays>& scenePlays() {
    static const std::vector<ScenePlays> plays = {
        {KittyScene::Title, "the title", {}, {std::begin(kTitlePicks), std::end(kTitlePicks)}},
        {KittyScene::Bath, "the bath", {"idle_eye_blink"}, {std::begin(kBathPicks), std::end(kBathPicks)}},
        {KittyScene::Feeding, "feeding", {"eating_eye_blink", "happy_eye_blink", "idle_eye_blink"}, {}},
        {KittyScene::ToyRoom, "the toy room", {"idle_eye_blink"}, {std::begin(kToyPicks), std::end(kToyPicks)}},
        {KittyScene::PhotoBooth, "the photo booth", {"tap_eye_blink"}, {std::begin(kTitlePicks), std::end(kTitlePicks)}},
        {KittyScene::Ending, "the closing screen", {"on_screen_idle", "on_screen"}, {}},
    };
    return plays;
}

}  // namespace

std::vector<KittyAnimationUse> kittyAnimationsPlayed() {
    std::vector<KittyAnimationUse> uses;
    for (const ScenePlays& plays : scenePlays()) {
        const KittyRow& row = rowFor(plays.scene);
        for (const KittyFiles* files : {&row.kitty1, &row.kitty2}) {
            if (files == &row.kitty2 && std::string(row.kitty1.skeleton) == row.kitty2.skeleton) break;
            auto add = [&](const char* animation, const char* copes) {
                uses.push_back({files->skeleton, files->atlas, animation, plays.name, copes});
            };
            if (row.firstAnimation) add(row.firstAnimation, nullptr);
            for (const char* name : plays.animations) add(name, nullptr);
            for (const char* name : plays.randomPicks)
                add(name, "one of its random expressions; without it the kitty keeps her pose that turn");
        }
    }
    return uses;
}

const char* kittySkeletonFile(KittyScene which) {
    const KittyRow& row = rowFor(which);
    return (firstKitty() ? row.kitty1 : row.kitty2).skeleton;
}

eng::SkeletonAnimation* createKitty(KittyScene which, eng::Node* layer) {
    const KittyRow& row = rowFor(which);
    const bool one = firstKitty();
    const KittyFiles& files = one ? row.kitty1 : row.kitty2;
    const float dataScale = (one ? row.scale1 : row.scale2) * meanScale();

    eng::SkeletonAnimation* kitty = eng::SkeletonAnimation::createWithFile(files.skeleton, files.atlas, dataScale);
    if (!kitty) {  // the runtime gives an empty node for broken files; keep callers safe anyway
        kitty = new eng::SkeletonAnimation();
        kitty->autorelease();
    }
    kitty->setPosition(designPoint(one ? row.at1 : row.at2));
    kitty->setTimeScale(row.timeScale);
    if (row.firstAnimation) kitty->setAnimation(kKittyTrack, row.firstAnimation, true);
    if (row.slotsResetAfterFirst) kitty->setSlotsToSetupPose();
    if (which == KittyScene::Ending) startEndingShow(kitty);

    if (layer) {
        if (row.withZ) layer->addChild(kitty, row.z);
        else layer->addChild(kitty);
    }
    return kitty;
}

const char* playRandomExpression(eng::SkeletonAnimation* kitty, KittyRoutine routine) {
    if (!kitty) return "";
    const uint32_t r = eng::randomU32();
    const char* pick = "";
    switch (routine) {
        case KittyRoutine::TitleOrPhoto:
            kitty->setToSetupPose();
            kitty->setSlotsToSetupPose();
            pick = kTitlePicks[r & 3];
            kitty->setAnimation(kKittyTrack, pick, false);
            break;
        case KittyRoutine::Bath:
            kitty->setSlotsToSetupPose();
            pick = kBathPicks[r % 6];
            kitty->setAnimation(kKittyTrack, pick, false);
            break;
        case KittyRoutine::ToyRoom:
            kitty->clearTracks();
            kitty->setToSetupPose();
            pick = kToyPicks[r & 3];
            kitty->setAnimation(kKittyTrack, pick, false);
            kitty->addAnimation(kKittyTrack, "idle_eye_blink", true, 0);
            break;
    }
    return pick;
}
