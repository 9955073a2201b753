#include "Phase2_BathView.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>

#include "DesignSpace.h"
#include "GameGlobals.h"
#include "LayoutTable.h"
#include "SkeletalKitty.h"
#include "Thinking_Popup.h"

namespace {

// ---- sounds -------------------------------------------------------------------
constexpr const char* kTapSound = "bath2_tap button.mp3";
constexpr const char* kTowelSound = "bath2_towel drag.mp3";
constexpr const char* kShowerSound = "bath2_shower.mp3";
constexpr const char* kSoapSound = "bath2_soap rub.mp3";
constexpr const char* kShampooSound = "bath2_shampoo.mp3";
constexpr const char* kSparkleSound = "1.sparkle for dress.mp3";

// The voice prompts, each once a visit, indexed as voicePlayed_.
enum Voice { kVoiceSoap, kVoiceShampoo, kVoiceShower, kVoiceTowel };
constexpr const char* kVoices[] = {
    "bath2_apply some soap.mp3",
    "bath2_apply shampoo on kitty's body .mp3",
    "bath2_aww it's shower time.mp3",
    "bath2_wipe properly with towel.mp3",
};

// A cheer for a finished step, picked by random % 3.
constexpr const char* kCheers[] = {"toy4_weldone .mp3", "toy4_it's amazing .mp3", "toy4_doing good .mp3"};

// ---- home places (design points) ------------------------------------------------
constexpr eng::Vec2 kTowelHome{589, 188};
constexpr eng::Vec2 kShowerHome{389, 202};
constexpr eng::Vec2 kSoapHome{740, 243};
constexpr eng::Vec2 kBottleHome{274, 282};
constexpr eng::Vec2 kSprayStart{245, 242};
constexpr float kGoHome = 0.2f;  // seconds
constexpr int kHeldZ = 1000, kSprayZ = 1001, kRestZ = 1, kBurstZ = 50;
// The shower follows the finger only right of this x (engine points).
constexpr float kShowerMinX = 250;

// ---- where the dirt, foam and drops sit (design points) ---------------------------
constexpr eng::Vec2 kHeadDirtAt1[] = {{448, 634}, {512, 609}, {580, 631}, {595, 484}, {433, 495}};
constexpr eng::Vec2 kHeadDirtAt2[] = {{406, 665}, {467, 670}, {593, 696}, {587, 519}, {448, 513}};
constexpr eng::Vec2 kBodyDirtAt[] = {{527, 371}, {508, 350}, {492, 376}, {565, 421}, {497, 428}};
constexpr eng::Vec2 kSoapFoamAt[] = {{462, 400}, {476, 390}, {592, 314}, {552, 400}, {590, 390},
                                   {626, 400}, {545, 405}, {581, 400}, {598, 310}, {700, 350},
                                   {411, 405}, {632, 329}, {446, 320}};
// Base points of the shampoo blobs; each blob sits 34 above (kitty 2: and 15 left).
constexpr eng::Vec2 kShampooFoamAt[] = {
    {534, 631}, {572, 632}, {503, 619}, {384, 545}, {408, 503}, {450, 486}, {488, 471}, {529, 468},
    {583, 469}, {629, 482}, {669, 502}, {677, 537}, {657, 606}, {624, 634}, {464, 428}, {602, 615},
    {470, 619}, {437, 646}, {414, 621}, {448, 670}, {529, 566}, {448, 505}, {558, 452}, {517, 447},
    {464, 462}, {618, 459}, {566, 615}, {533, 607}, {519, 635}, {386, 529}, {528, 517}};
// Drop 1 lies off the left edge and is never touched.
constexpr eng::Vec2 kDropsAt1[] = {{-1416, 569}, {397, 552}, {445, 546}, {505, 497}, {470, 520},
                                 {505, 673},   {618, 693}, {570, 561}, {625, 586}, {525, 447},
                                 {532, 455},   {409, 663}, {485, 389}, {542, 369}, {531, 406}};
constexpr eng::Vec2 kDropsAt2[] = {{-1416, 569}, {377, 581}, {467, 687}, {481, 616}, {510, 580},
                                 {505, 673},   {618, 693}, {550, 709}, {625, 586}, {525, 447},
                                 {532, 455},   {409, 663}, {485, 389}, {542, 369}, {531, 406}};
static_assert(std::size(kHeadDirtAt1) == Phase2_BathView::kHeadDirt && std::size(kHeadDirtAt2) == std::size(kHeadDirtAt1));
static_assert(std::size(kBodyDirtAt) == Phase2_BathView::kBodyDirt);
static_assert(std::size(kSoapFoamAt) == Phase2_BathView::kSoapFoam);
static_assert(std::size(kShampooFoamAt) == Phase2_BathView::kShampooFoam);
static_assert(std::size(kDropsAt1) == Phase2_BathView::kDrops && std::size(kDropsAt2) == std::size(kDropsAt1));

constexpr int kShampooFoamTag = 10;

// How the shampoo blobs are turned, per kitty (blob numbers from 1).
enum class Turn { Rotate, FlipVertically, FlipHorizontally };
struct BlobTurn {
    int kitty;
    int first, last;
    Turn turn;
    float degrees;
};
constexpr BlobTurn kBlobTurns[] = {
    {1, 1, 6, Turn::Rotate, 90},   {1, 7, 7, Turn::Rotate, 60},
    {1, 8, 8, Turn::Rotate, -30},  {1, 30, 31, Turn::Rotate, -30},
    {1, 28, 31, Turn::FlipVertically, 0},
    {2, 1, 6, Turn::Rotate, 90},   {2, 7, 7, Turn::Rotate, 60},
    {2, 8, 8, Turn::Rotate, -30},  {2, 28, 29, Turn::Rotate, -30},
    {2, 31, 31, Turn::Rotate, -60},
    {2, 26, 31, Turn::FlipVertically, 0}, {2, 6, 6, Turn::FlipHorizontally, 0},
};

std::string numbered(const char* pattern, int n) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// An opacity above 15 drops by the step (never below 0); 15 or less is gone.
uint8_t faded(uint8_t opacity, int step) { return opacity > 15 ? uint8_t(std::max(0, opacity - step)) : 0; }
void fade(eng::Sprite* s, int step) { s->setOpacity(faded(s->getOpacity(), step)); }

bool allAt(std::span<eng::Sprite* const> spots, uint8_t opacity) {
    return std::all_of(spots.begin(), spots.end(), [opacity](eng::Sprite* s) { return s->getOpacity() == opacity; });
}

eng::Rect boxOf(const eng::Node* n) { return n->getBoundingBox(); }

// A squash and a bounce back to the mean scale: the tapped sponge or stand.
eng::Action* bounce() {
    using namespace eng;
    return Sequence::create(DelayTime::create(0),
                            EaseBackIn::create(ScaleTo::create(0.3f, 0.75f * POSX(), 0.9f * POSY())),
                            EaseBounceOut::create(ScaleTo::create(0.6f, meanScale())), nullptr);
}

void play(const char* file, bool loop = false) { eng::AudioEngine::instance().playEffect(file, loop); }

}  // namespace

eng::Scene* Phase2_BathView::scene() { return makeScene<Phase2_BathView>(); }

// ---- set-up -----------------------------------------------------------------------

void Phase2_BathView::buildLayout() {
    // A bath takes off every piece of clothing.
    Cloth_Var = Cap_Var = Decoration_Var = Glass_Var = Shoes_Var = 0;
    scheduleOnce(&Phase2_BathView::sampooAction, 3.0f);
    recordWidePhoneShift();

    setBackground();
    setTools();
    setSpots();
    setHitAreas();
    startLoops();
}

void Phase2_BathView::setBackground() {
    static const PictureRow<Phase2_BathView> kBackground = {
        &Phase2_BathView::background_, "bath2_bg-ipad.png", {512, 382}, 0, eng::kInvalidTag,
        ScaleKind::Stretched, 1.0f, onWidePhone, "bath2_i5_bg.png", ScaleKind::Unscaled};
    addPicture(this, kBackground);
}

void Phase2_BathView::addParts(const PictureRow<Phase2_BathView>* rows, size_t count) {
    for (const PictureRow<Phase2_BathView>& row : std::span(rows, count)) {
        if (row.picture) addPicture(this, row);
        else kitty_ = createKitty(KittyScene::Bath, this);
    }
}

// The tub, the kitty in it and the tools, in drawing order.
void Phase2_BathView::setTools() {
    using B = Phase2_BathView;
    static const PictureRow<B> kTools[] = {
        {.field = &B::soapStand_,     .picture = "bath2_soap-stand.png",          .at = {323, 634}, .visible = false},
        {.field = &B::sponge_,        .picture = "bath2_Spunch.png",              .at = {230, 634}},
        {.field = &B::tubBack_,       .picture = "bath2_06bath-back.png",         .at = {527, 280}},
        {.field = &B::water_,         .picture = "bath2_05water.png",             .at = {518, 282}},
        {.field = &B::foamBack_,      .picture = "bath2_04bathFoamBack.png",      .at = {514, 282}},
        {.at = {480, 190}},  // the kitty
        {.field = &B::waterFront_,    .picture = "bath2_03waterFront.png",        .at = {484, 280}},
        {.field = &B::foamFront_,     .picture = "bath2_02bathFoamFront1.png",    .at = {516, 284}},
        {.field = &B::tubFront_,      .picture = "bath2_01bath-front.png",        .at = {526, 281}},
        {.field = &B::homeSoap_,      .picture = "bath2_soap.png",                .at = kSoapHome},
        {.field = &B::homeTowel_,     .picture = "bath2_towel.png",               .at = kTowelHome, .opacity = 150},
        {.field = &B::towelPickArea_, .picture = "bath2_towel.png",               .at = {586, 188},
         .stretch = {1, 1.5f}, .opacity = 0},
        {.field = &B::homeShower_,    .picture = "bath2_shower.png",              .at = kShowerHome},
        {.field = &B::bottle_,        .picture = "bath2_bottle.png",              .at = kBottleHome},
        {.field = &B::bottleMouth_,   .picture = "bath2_sampoo-bottle-ani01.png", .at = {276, 329}, .visible = false},
        {.field = &B::draggedSoap_,   .picture = "bath2_soap.png",                .at = kSoapHome, .opacity = 0},
        {.field = &B::bigTowel_,      .picture = "bath2_towel_big.png",           .at = kTowelHome, .opacity = 0},
        {.field = &B::bigShower_,     .picture = "bath2_big_shower.png",          .at = kShowerHome,
         .anchor = {0.17f, 0.65f}, .opacity = 0},
    };
    addParts(kTools, std::size(kTools));
}

// Dirt on the head and body, soap foam, shampoo foam and water drops, each
// group from its point table for the chosen kitty.
void Phase2_BathView::setSpots() {
    using B = Phase2_BathView;
    struct SpotGroup {
        std::span<eng::Sprite*> (*sprites)(Phase2_BathView&);
        std::string (*picture)(int n);
        const eng::Vec2* points1;  // kitty 1
        const eng::Vec2* points2;  // kitty 2
        eng::Vec2 shift1, shift2;  // added to every point
        float scale;               // times POSX and POSY
        int z, tag;
        uint8_t opacity;
    };
    static const SpotGroup kGroups[] = {
        {[](B& b) { return std::span<eng::Sprite*>(b.headDirt_); },
         [](int n) { return numbered("bath2_dust0%d_h.png", n); }, kHeadDirtAt1, kHeadDirtAt2, {}, {}, 0.85f, 0,
         eng::kInvalidTag, 255},
        {[](B& b) { return std::span<eng::Sprite*>(b.bodyDirt_); },
         [](int n) { return numbered("bath2_dust0%d_f.png", n); }, kBodyDirtAt, kBodyDirtAt, {}, {}, 0.85f, 0,
         eng::kInvalidTag, 255},
        // spots 9 to 13 repeat the second picture
        {[](B& b) { return std::span<eng::Sprite*>(b.soapFoam_); },
         [](int n) { return numbered("bath2_soap-foam_0%d.png", n <= 8 ? n : 2); }, kSoapFoamAt, kSoapFoamAt, {}, {}, 1,
         1, eng::kInvalidTag, 0},
        {[](B& b) { return std::span<eng::Sprite*>(b.shampooFoam_); },
         [](int) { return numbered("bath2_foam0%d.png", 3); }, kShampooFoamAt, kShampooFoamAt, {0, 34}, {-15, 34}, 1, 1,
         kShampooFoamTag, 0},
        {[](B& b) { return std::span<eng::Sprite*>(b.drops_); },
         [](int) { return std::string("bath2_shower-partical.png"); }, kDropsAt1, kDropsAt2, {}, {}, 1, 0,
         eng::kInvalidTag, 0},
    };
    const bool one = Level_Choose_Character == 1;
    for (const SpotGroup& group : kGroups) {
        std::span<eng::Sprite*> sprites = group.sprites(*this);
        for (size_t i = 0; i < sprites.size(); ++i) {
            const eng::Vec2 at = (one ? group.points1 : group.points2)[i] + (one ? group.shift1 : group.shift2);
            eng::Sprite* s = eng::Sprite::create(group.picture(int(i) + 1));
            s->setPosition(designPoint(at));
            applyScale(s, ScaleKind::Stretched, group.scale);
            s->setOpacity(group.opacity);
            addChild(s, group.z, group.tag);
            sprites[i] = s;
        }
    }
    for (const BlobTurn& t : kBlobTurns) {
        if (t.kitty != (one ? 1 : 2)) continue;
        for (int n = t.first; n <= t.last; ++n) {
            eng::Sprite* blob = shampooFoam(n);
            switch (t.turn) {
                case Turn::Rotate: blob->setRotation(t.degrees); break;
                case Turn::FlipVertically: blob->setFlipY(true); break;
                case Turn::FlipHorizontally: blob->setFlipX(true); break;
            }
        }
    }
}

// The transparent hit boxes and the three pointing hands.
void Phase2_BathView::setHitAreas() {
    using B = Phase2_BathView;
    static const PictureRow<B> kHitAreas[] = {
        {.field = &B::sprayBox_, .picture = "hiddenbox1.png", .at = kShowerHome, .rotation = 40, .opacity = 0},
        {.field = &B::soapBox_,  .picture = "hiddenbox.png",  .at = kShowerHome, .opacity = 0},
        {.field = &B::headArea_, .picture = "hiddenbox.png",  .at = {500, 600}, .stretch = {13, 8}, .opacity = 0},
        {.field = &B::hand1_, .picture = "Indication_Hand.png", .at = {251, 573}, .z = 100, .rotation = 150,
         .visible = false},  // bottle
        {.field = &B::hand2_, .picture = "Indication_Hand.png", .at = {326, 417}, .z = 100, .rotation = 150,
         .visible = false},  // soap
        {.field = &B::hand3_, .picture = "Indication_Hand.png", .at = {285, 512}, .z = 100, .rotation = 150,
         .visible = false},  // shower, towel
    };
    addParts(kHitAreas, std::size(kHitAreas));
}

// The blobs breathe one after another, the drops grow, slide and shrink,
// the hands point back and forth: all for ever.
void Phase2_BathView::startLoops() {
    using namespace eng;
    const float m = meanScale();
    for (int i = 0; i < kShampooFoam; ++i) {
        shampooFoam_[i]->runAction(RepeatForever::create(
            Sequence::create(DelayTime::create(0.5f * i), ScaleTo::create(0.5f, 0.9f * POSX(), 0.9f * POSY()),
                             ScaleTo::create(0.6f, m), nullptr)));
    }
    for (int i = 0; i < kDrops; ++i) {
        const int k = i % 5;  // place within its group of five
        drops_[i]->runAction(RepeatForever::create(Sequence::create(
            ScaleTo::create(1.0f, m), MoveBy::create(1.5f * k, {0, -30}), ScaleTo::create(2.0f, 0),
            MoveBy::create(0, {0, 30}), nullptr)));
    }
    for (Sprite* h : {hand1_, hand2_, hand3_}) {
        h->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.7f, {20, 0}), MoveBy::create(0.7f, {-20, 0}), nullptr)));
    }
}

// The bath's wishable tools: 1 the shower, 2 the soap, 3 the towel.
eng::Node* Phase2_BathView::wishItem(int item) {
    switch (item) {
        case 1: return homeShower_;
        case 2: return homeSoap_;
        case 3: return homeTowel_;
        default: return nullptr;
    }
}

eng::Sprite* Phase2_BathView::hand(int n) const {
    switch (n) {
        case 1: return hand1_;
        case 2: return hand2_;
        case 3: return hand3_;
        default: return nullptr;
    }
}

// ---- touch begin: picking up ---------------------------------------------------------

eng::Vec2 Phase2_BathView::touchLocation(const eng::TouchSet& touches) const {
    return touches[0]->getLocation();
}

void Phase2_BathView::ccTouchesBegan(const eng::TouchSet& touches, eng::Event*) {
    if (touches.empty()) return;
    touchPoint_ = touchLocation(touches);
    if (wash_.touchLock) {
        // A finger is already at work: a second one picks up nothing. With no
        // other finger down, the earlier touch ended while touch handling was
        // off for a frame and its end never reached us: end it now, so that
        // the bath does not stay locked.
        if (eng::Director::getInstance()->getTouchDispatcher().activeTouchCount() > touches.size()) return;
        putToolsHome();
    }
    wash_.touchLock = true;

    // The tools lie in the layer, which sits I5_Height to the right on wide
    // phones: they are hit-tested with the touch point moved back into the
    // layer. All but the towel: the game tests the towel's pick area against
    // the touch point itself, so on a wide phone the pick area answers
    // I5_Height left of where the towel shows (a finger on the towel's left
    // part still finds it). That is the bath's rule, not a slip: keep the two
    // tests apart (the bath's tests hold both).
    const eng::Vec2 shifted{touchPoint_.x - I5_Height, touchPoint_.y};
    bounceIfTapped(soapStand_, shifted);
    bounceIfTapped(sponge_, shifted);
    if (boxOf(homeShower_).containsPoint(shifted)) pickUpShower();
    if (wash_.wet && wash_.showered && boxOf(towelPickArea_).containsPoint(touchPoint_) && !wash_.showerHeld)
        pickUpTowel();
    if (boxOf(bottle_).containsPoint(shifted)) pickUpBottle();
    if (boxOf(homeSoap_).containsPoint(shifted)) pickUpSoap();
}

// The hidden soap stand and the sponge only bounce (once at a time).
void Phase2_BathView::bounceIfTapped(eng::Sprite* sprite, eng::Vec2 shifted) {
    if (!boxOf(sprite).containsPoint(shifted) || sprite->getNumberOfRunningActions() > 0) return;
    sprite->runAction(bounce());
    play(kTapSound);
}

void Phase2_BathView::pickUpShower() {
    wash_.showerHeld = true;
    homeShower_->stopAllActions();  // ends a wish pulse
    homeShower_->setOpacity(0);
    bigShower_->setOpacity(255);
    bigShower_->setZOrder(kHeldZ);
    // One spray for the whole visit: made at the first pick-up, started
    // afresh at every later one.
    if (!spray_) {
        spray_ = eng::ParticleSystem::create("vip_shower.plist");
        if (spray_) {
            applyScale(spray_, ScaleKind::Stretched);
            addChild(spray_, kSprayZ);
        }
    } else {
        spray_->resetSystem();
    }
    if (spray_) {
        spray_->setPosition(designPoint(kSprayStart));
        spray_->setVisible(false);
        wash_.sprayMade = true;
    }
    play(kTapSound);
    hand3_->setVisible(true);
}

void Phase2_BathView::pickUpTowel() {
    wash_.towelHeld = true;
    homeTowel_->stopAllActions();
    homeTowel_->setOpacity(0);
    bigTowel_->setOpacity(255);
    bigTowel_->setZOrder(kHeldZ);
    play(kTapSound);
    hand3_->setVisible(true);
}

void Phase2_BathView::pickUpBottle() {
    if (kitty_) {
        kitty_->setToSetupPose();
        kitty_->setAnimation(kKittyTrack, "idle_eye_blink", true);
    }
    unschedule(&Phase2_BathView::randomExpressionCat);
    bottle_->stopAllActions();  // its attention loop ends for the rest of the visit
    bottle_->setScale(meanScale());
    bottle_->setZOrder(kHeldZ);
    wash_.shampooHeld = true;
    bottle_->runAction(eng::RotateTo::create(0.2f, 70));
    hand1_->setVisible(true);
    play(kTapSound);
    scheduleOnce(&Phase2_BathView::soundApplyingShmpoo, 0);
}

// Touch handling goes off for a frame; the touch in progress still reaches
// the scene once it is back on.
void Phase2_BathView::pickUpSoap() {
    homeSoap_->stopAllActions();
    wash_.soapHeld = true;
    homeSoap_->setOpacity(0);
    draggedSoap_->setOpacity(255);
    draggedSoap_->setZOrder(kHeldZ);
    play(kTapSound);
    scheduleOnce(&Phase2_BathView::soundApplyingSoap, 0);
    hand2_->setVisible(true);
    wash_.soundBusy = false;
    setTouchEnabled(false);
    scheduleOnce(&Phase2_BathView::soundTrueFalse, 0.1f);
    scheduleOnce(&Phase2_BathView::sceduleEnableTouchBath, 0);
}

// ---- touch move: washing ------------------------------------------------------------

void Phase2_BathView::ccTouchesMoved(const eng::TouchSet& touches, eng::Event*) {
    if (touches.empty()) return;
    touchPoint_ = touchLocation(touches);
    // Only the towel is put at the shifted point, so it stays under the
    // finger on a wide phone. The shower, the soap and the bottle are put at
    // the touch point itself (plus their own offsets) and so stand I5_Height
    // right of the finger there: the game's rule for dragging them, which the
    // hit areas they wash with follow. Elsewhere I5_Height is 0 and both
    // points are one.
    const eng::Vec2 shifted{touchPoint_.x - I5_Height, touchPoint_.y};
    if (wash_.towelHeld) dragTowel(shifted);
    if (wash_.showerHeld) dragShower(touchPoint_);
    if (wash_.soapHeld) dragSoap(touchPoint_);
    if (wash_.shampooHeld) dragShampoo(touchPoint_);
}

// The towel wipes the drops away; once drops 2 to 15 are all gone the kitty is dry.
void Phase2_BathView::dragTowel(eng::Vec2 shifted) {
    bigTowel_->setPosition(shifted);
    const eng::Rect towel = boxOf(bigTowel_);
    for (eng::Sprite* drop : drops_) {
        if (!towel.intersectsRect(boxOf(drop))) continue;
        fade(drop, 100);
        if (allAt(std::span(drops_).subspan(1), 0) && !wash_.towelDone) towelCompleted();
        hand3_->setVisible(false);
        if (!wash_.soundBusy) {
            play(kTowelSound);
            wash_.soundBusy = true;
            scheduleOnce(&Phase2_BathView::soundTrueFalse, 0.5f);
        }
    }
}

void Phase2_BathView::towelCompleted() {
    wash_.soapCovered = false;
    wash_.showered = false;
    wash_.towelDone = true;
    washStep(3);
    if (wash_.bodyDone && wash_.headDone) schedule(&Phase2_BathView::randomExpressionCat, 5.0f);
    scheduleOnce(&Phase2_BathView::particleCompleteTask, 0.2f);
    scheduleOnce(&Phase2_BathView::soundItsAmazing, 0.2f);
}

// The spray rinses foam away, wets the kitty (drops) and, once soap or
// shampoo is on, washes the dirt off.
void Phase2_BathView::dragShower(eng::Vec2 point) {
    if (point.x > kShowerMinX) {
        bigShower_->setPosition(point);
        if (spray_) spray_->setPosition(point.x - 130 * POSX(), point.y + 40 * POSY());
        sprayBox_->setPosition(point.x - 190 * POSX(), point.y - 10 * POSY());
    }
    if (!wash_.soundBusy) {
        // a further looping copy about every second; the touch end stops them all
        play(kShowerSound, true);
        wash_.soundBusy = true;
        scheduleOnce(&Phase2_BathView::soundTrueFalse, 1.0f);
    }
    if (spray_) spray_->setVisible(true);

    const eng::Rect spray = boxOf(sprayBox_);
    for (eng::Sprite* foam : soapFoam_) {
        if (!spray.intersectsRect(boxOf(foam))) continue;
        hand3_->setVisible(false);
        wash_.showered = true;
        wash_.showerPrompt = true;
        fade(foam, 35);
    }
    for (eng::Sprite* blob : shampooFoam_)
        if (spray.intersectsRect(boxOf(blob))) fade(blob, 35);
    for (eng::Sprite* drop : drops_) {
        if (!spray.intersectsRect(boxOf(drop))) continue;
        drop->setOpacity(255);
        wash_.wet = true;
    }
    if (wash_.soapApplied) {
        for (eng::Sprite* dirt : bodyDirt_)
            if (spray.intersectsRect(boxOf(dirt))) fade(dirt, 15);
    }
    if (allAt(bodyDirt_, 0) && wash_.soapApplied && !wash_.bodyDone) bodyCompleted();
    if (wash_.shampooApplied) {
        for (eng::Sprite* dirt : headDirt_)
            if (spray.intersectsRect(boxOf(dirt))) fade(dirt, 10);
    }
    if (allAt(headDirt_, 0) && wash_.shampooApplied && !wash_.headDone) headCompleted();
}

void Phase2_BathView::bodyCompleted() {
    washStep(1);
    for (eng::Sprite* foam : soapFoam_) foam->setOpacity(0);
    scheduleOnce(&Phase2_BathView::particleCompleteTask, 0.1f);
    scheduleOnce(&Phase2_BathView::soundItsAmazing, 0.1f);
    wash_.bodyDone = true;
}

void Phase2_BathView::headCompleted() {
    washStep(1);
    for (eng::Sprite* blob : shampooFoam_) blob->setOpacity(0);
    wash_.shampooFoamCount = 0;
    scheduleOnce(&Phase2_BathView::particleCompleteTask, 0.1f);
    scheduleOnce(&Phase2_BathView::soundItsAmazing, 0.1f);
    wash_.headDone = true;
}

// The soap shows foam where it rubs; all 13 spots covered is a finished step.
void Phase2_BathView::dragSoap(eng::Vec2 point) {
    const eng::Vec2 at{point.x, point.y + 80 * POSY()};
    draggedSoap_->setPosition(at);
    soapBox_->setPosition(at);
    wash_.wet = false;
    homeTowel_->setOpacity(150);

    const eng::Rect soap = boxOf(soapBox_);
    for (eng::Sprite* foam : soapFoam_) {
        if (!soap.intersectsRect(boxOf(foam))) continue;
        wash_.soapApplied = true;
        calmKitty();
        hand2_->setVisible(false);
        foam->setOpacity(255);
        wash_.soapPrompt = true;
        if (!wash_.soundBusy) {
            play(kSoapSound);
            wash_.soundBusy = true;
            scheduleOnce(&Phase2_BathView::soundTrueFalse, 1.2f);
        }
        if (allAt(soapFoam_, 255) && !wash_.soapCovered) {
            washStep(2);
            wash_.soapCovered = true;
            calmKitty();
        }
    }
}

// The bottle's mouth shows shampoo foam where it passes; the 31st blob adds 3.
void Phase2_BathView::dragShampoo(eng::Vec2 point) {
    bottle_->setPosition(point.x, point.y + 80 * POSY());
    bottleMouth_->setPosition(point.x + 45 * POSX(), point.y + 54 * POSY());
    wash_.wet = false;
    homeTowel_->setOpacity(150);

    const bool onHead = boxOf(bottle_).intersectsRect(boxOf(headArea_));
    if (onHead && !wash_.soundBusy) {
        play(kShampooSound, true);
        wash_.soundBusy = true;
    }
    const eng::Rect mouth = boxOf(bottleMouth_);
    for (eng::Sprite* blob : shampooFoam_) {
        if (!mouth.intersectsRect(boxOf(blob)) || blob->getOpacity() != 0) continue;
        calmKitty();
        if (++wash_.shampooFoamCount == kShampooFoam) {
            wash_.shampooFoamCount = 100;  // the 3 comes once until the head is washed
            if (overlay()) overlay()->fill_progress(3);
        }
        blob->setOpacity(255);
        wash_.shampooApplied = true;
        hand1_->setVisible(false);
        wash_.shampooPrompt = true;
    }
    // Away from the head the bottle silences every sound, voices included.
    if (!onHead) {
        eng::AudioEngine::instance().stopAllEffects();
        wash_.soundBusy = false;
    }
}

// ---- touch end: every tool goes home ------------------------------------------------

void Phase2_BathView::ccTouchesEnded(const eng::TouchSet& touches, eng::Event*) {
    if (!touches.empty()) touchPoint_ = touchLocation(touches);
    putToolsHome();
}

void Phase2_BathView::ccTouchesCancelled(const eng::TouchSet& touches, eng::Event* event) {
    ccTouchesEnded(touches, event);
}

void Phase2_BathView::putToolsHome() {
    using namespace eng;
    wash_.touchLock = false;
    wash_.soapHeld = wash_.showerHeld = wash_.shampooHeld = wash_.towelHeld = false;
    for (Sprite* h : {hand1_, hand2_, hand3_}) h->setVisible(false);
    wash_.soundBusy = false;
    AudioEngine::instance().stopAllEffects();

    // A voice prompt is due: touch goes off for a frame before it.
    auto promptLater = [this](void (Phase2_BathView::*voice)(), float delay) {
        scheduleOnce(voice, delay);
        setTouchEnabled(false);
        scheduleOnce(&Phase2_BathView::sceduleEnableTouchBath, 0);
    };

    homeTowel_->runAction(MoveTo::create(kGoHome, designPoint(kTowelHome)));
    bigTowel_->runAction(MoveTo::create(kGoHome, designPoint(kTowelHome)));
    wash_.towelDone = false;
    bigTowel_->setOpacity(0);
    homeTowel_->setOpacity(wash_.showered && wash_.wet ? 255 : 150);  // bright: it may be picked up

    homeShower_->runAction(MoveTo::create(kGoHome, designPoint(kShowerHome)));
    bigShower_->runAction(MoveTo::create(kGoHome, designPoint(kShowerHome)));
    homeShower_->setOpacity(255);
    bigShower_->setOpacity(0);
    bigShower_->setZOrder(kRestZ);
    if (wash_.sprayMade && spray_) spray_->setVisible(false);
    if (wash_.showerPrompt) {
        promptLater(&Phase2_BathView::soundWipeTowel, 0.7f);
        wash_.showerPrompt = false;
    }

    homeSoap_->runAction(MoveTo::create(kGoHome, designPoint(kSoapHome)));
    draggedSoap_->runAction(MoveTo::create(kGoHome, designPoint(kSoapHome)));
    homeSoap_->setOpacity(255);
    homeSoap_->setZOrder(kRestZ);
    draggedSoap_->setOpacity(0);
    if (wash_.soapPrompt) {
        promptLater(&Phase2_BathView::soundApplyShower, 1.5f);
        wash_.soapPrompt = false;
    }

    bottle_->runAction(MoveTo::create(kGoHome, designPoint(kBottleHome)));
    bottle_->setZOrder(kRestZ);
    bottle_->runAction(RotateTo::create(kGoHome, 0));
    if (wash_.shampooPrompt) {
        promptLater(&Phase2_BathView::soundApplyShower, 1.5f);
        wash_.shampooPrompt = false;
    }
}

// ---- completions, cheers and the kitty -------------------------------------------------

// A finished washing step: the pending bath wish for this item is fulfilled,
// otherwise the step adds 3 to the heart.
void Phase2_BathView::washStep(int bathItem) { wishUsed(bathItem); }

void Phase2_BathView::calmKitty() {
    if (kitty_) kitty_->setAnimation(kKittyTrack, "idle_eye_blink", true);
    unschedule(&Phase2_BathView::randomExpressionCat);
}

void Phase2_BathView::particleCompleteTask() {
    if (eng::ParticleSystem* burst = eng::ParticleSystem::create("handSuccess1.plist")) {
        applyScale(burst, ScaleKind::Stretched);
        burst->setPosition(designPoint(512, 500));
        burst->setDuration(1.0f);
        burst->setAutoRemoveOnFinish(true);  // a finished burst leaves the scene
        addChild(burst, kBurstZ);
    }
    play(kSparkleSound);
}

void Phase2_BathView::soundItsAmazing() { play(kCheers[eng::randomU32() % 3]); }

void Phase2_BathView::randomExpressionCat() { playRandomExpression(kitty_, KittyRoutine::Bath); }

void Phase2_BathView::playVoiceOnce(int which, const char* file) {
    if (voicePlayed_[which]) return;
    voicePlayed_[which] = true;
    play(file);
}

void Phase2_BathView::soundApplyingSoap() { playVoiceOnce(kVoiceSoap, kVoices[kVoiceSoap]); }
void Phase2_BathView::soundApplyingShmpoo() { playVoiceOnce(kVoiceShampoo, kVoices[kVoiceShampoo]); }
void Phase2_BathView::soundApplyShower() { playVoiceOnce(kVoiceShower, kVoices[kVoiceShower]); }
void Phase2_BathView::soundWipeTowel() { playVoiceOnce(kVoiceTowel, kVoices[kVoiceTowel]); }

// ---- timers ------------------------------------------------------------------------------

void Phase2_BathView::sceduleEnableTouchBath() { setTouchEnabled(true); }

void Phase2_BathView::soundTrueFalse() { wash_.soundBusy = false; }

// The bottle squashes, bounces back and hops twice, over and over, until it
// is first picked up.
void Phase2_BathView::sampooAction() {
    using namespace eng;
    bottle_->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(0.1f), EaseBackIn::create(ScaleTo::create(0.3f, 0.75f * POSX(), 0.95f * POSY())),
        EaseBounceOut::create(ScaleTo::create(0.6f, meanScale())), JumpBy::create(1.0f, {0, 0}, 10, 2), nullptr)));
}
