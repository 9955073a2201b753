#include "Phase4_ToyView.h"

#include <cstdio>
#include <string>

#include "CCBeganMenu.h"
#include "DesignSpace.h"
#include "GameGlobals.h"
#include "SlidingShelf.h"
#include "LayoutTable.h"
#include "MusicPlayerPopup.h"
#include "SettingPanel.h"
#include "SkeletalKitty.h"
#include "Thinking_Popup.h"
#include "ToyMotions.h"

namespace {

// Every toy waits here, far off screen, until it is set out.
constexpr eng::Vec2 kParking{20000, 2000};

constexpr int kToyZ = 2;
constexpr int kShelfZ = 50, kNotesZ = 50, kSparkleZ = 50;
constexpr int kHandZ = 100, kBubbleZ = 200;

// The shelf: an 1900-wide strip in a 920-wide window; a toy every 170
// points, sliding in from the left in the first 1.5 s.
constexpr float kShelfViewWidth = 920, kShelfViewHeight = 200;
constexpr float kShelfContentWidth = 1900;
constexpr float kShelfY = 110;
constexpr float kShelfStartX = -1000, kShelfHomeX = 100, kShelfStep = 170, kShelfItemY = 70;
constexpr float kShelfSlideTime = 1.5f;

// The hand that points at the toy set out.
constexpr eng::Vec2 kHandAt{568, 400};
constexpr float kHandRotation = 150, kHandSwing = 20, kHandSwingTime = 0.7f;

constexpr eng::Vec2 kSparkleAt{700, 400};
constexpr float kSparkleTime = 1;
constexpr eng::Vec2 kNotesAt{700, 335};  // over the radio or the player
constexpr eng::Vec2 kBubbleStart{626, 415};  // the water gun's nozzle
constexpr float kBubbleStartScale = 0.1f;
constexpr float kExpressionEvery = 10;

// After a chosen disc: touch back, window closed, the disc's music.
constexpr float kDiscTouchBack = 1, kDiscWindowCloses = 1.5f, kDiscMusicAfter = 1.8f;
constexpr float kCloseButtonCloses = 1, kPlayerWindowOpens = 1;
constexpr float kBubbleEvery = 0.5f, kBubblesStopAfter = 0.07f;

constexpr const char* kTapSound = "toy4_tap button.mp3";
constexpr const char* kSparkleSound = "1.sparkle for dress.mp3";
constexpr const char* kBounceSound = "toy4_ball.mp3";
constexpr const char* kRadioMusic = "toy4_radio.mp3";
constexpr const char* kWindowOpensSound = "toy4_open popUp window.mp3";
constexpr const char* kWindowClosesSound = "toy4_close popUp window.mp3";
constexpr const char* kPlayerPicture = "toy4_player-part02.png";
constexpr const char* kPlayerLitPicture = "toy4_player-part01.png";

eng::AudioEngine& audio() { return eng::AudioEngine::instance(); }

void stopAndPlay(const char* file, bool loop = false) {
    audio().stopAllEffects();
    audio().playEffect(file, loop);
}

// "toy4_panel_0%d.png": the zero is fixed, so toys 10 and 11 are "010", "011".
std::string panelPicture(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "toy4_panel_0%d.png", n);
    return name;
}

}  // namespace

// Where a set-out toy's sprites go (design points).
struct Phase4_ToyView::Placement {
    eng::Sprite* Phase4_ToyView::*sprite;
    eng::Vec2 at;
};

// One toy: what is set out and said the first time, what a touch does and
// what it is worth.
struct Phase4_ToyView::ToyRow {
    int toy;
    eng::Sprite* Phase4_ToyView::*main;  // the sprite a touch must land on
    Placement parts[4];
    int notes;     // notes set out with it: 1 the radio's, 2 the player's
    bool unflip;   // the flyers come out facing their own way
    const char* voice;  // the first time it is set out in a visit; null none
    void (Phase4_ToyView::*reaction)();
    HeartRule heart;
    const char* sound;  // after every other effect is stopped; null: the reaction sees to it
    bool soundLoops;
};

using V = Phase4_ToyView;
const Phase4_ToyView::ToyRow Phase4_ToyView::kToyRows[kToys] = {
    {kBall, &V::ball_, {{&V::ballShadow_, {713, 287}}, {&V::ball_, {713, 350}}}, 0, false,
     "toy4_play with the ball in the ground .mp3", &V::playBall, HeartRule::WishOr3, nullptr, false},
    {kBasketball, &V::basketball_, {{&V::basketballShadow_, {713, 287}}, {&V::basketball_, {713, 350}}}, 0, false,
     "toy4_take the basket ball and play in the ground.mp3", &V::playBasketball, HeartRule::WishOr3, nullptr, false},
    {kBird, &V::bird_, {{&V::bird_, {713, 320}}}, 0, true,
     "toy4_tap on the bird .mp3", &V::playBird, HeartRule::WishOr3, "toy4_bird.mp3", true},
    {kCar, &V::car_,
     {{&V::carShadow_, {700, 330}}, {&V::car_, {700, 400}}, {&V::tyre1_, {633, 356}}, {&V::tyre2_, {758, 356}}}, 0,
     false, nullptr, &V::playCar, HeartRule::WishOr3, "toy4_car toy.mp3", false},
    {kDish, &V::dish_, {{&V::dishShadow_, {713, 287}}, {&V::dish_, {713, 330}}}, 0, false,
     "toy4_kitty wants to play with dish .mp3", &V::playDish, HeartRule::WishOr3, "toy4_dish.mp3", false},
    {kDuck, &V::duck_, {{&V::duckShadow_, {713, 287}}, {&V::duck_, {713, 350}}}, 0, false,
     "toy4_tap on the toy .mp3", &V::playDuck, HeartRule::WishOr3, "toy4_duck toy.mp3", false},
    {kHelicopter, &V::helicopter_,
     {{&V::rotorBack_, {739, 404}}, {&V::helicopter_, {736, 404}}, {&V::rotorTop_, {732, 402}}}, 0, true,
     "toy4_tap on the helicopter .mp3", &V::playHelicopter, HeartRule::WishOr3, "toy4_helicopter toy.mp3", true},
    {kWaterGun, &V::waterGun_, {{&V::waterGun_, {711, 343}}}, 0, false,
     "toy4_tap on the toy .mp3", &V::playWaterGun, HeartRule::WishOnly, "toy4_pichkari.mp3", false},
    {kMusicPlayer, &V::playerPart3_, {{&V::playerPart3_, {713, 320}}, {&V::playerPart2_, {713, 319}}}, 2, false,
     "toy4_hey kitty wants to listen some good music .mp3", &V::playMusicPlayer, HeartRule::None, kTapSound, false},
    {kRadio, &V::radio_, {{&V::radioShadow_, {713, 287}}, {&V::radio_, {713, 375}}}, 1, false,
     "toy4_take the radio and play some music in it .mp3", &V::playRadio, HeartRule::WishOr3, nullptr, false},
    {kTeddy, &V::teddy_, {{&V::teddy_, {713, 400}}}, 0, false,
     "toy4_tap on the teddy .mp3", &V::playTeddy, HeartRule::WishOr3, "toy4_teddy.mp3", false},
};

const Phase4_ToyView::ToyRow* Phase4_ToyView::rowOf(int n) {
    for (const ToyRow& row : kToyRows)
        if (row.toy == n) return &row;
    return nullptr;
}

eng::Scene* Phase4_ToyView::scene() { return makeScene<Phase4_ToyView>(); }

eng::Sprite* Phase4_ToyView::toySprite(int n) const {
    const ToyRow* row = rowOf(n);
    return row ? this->*row->main : nullptr;
}

// ---- set-up ------------------------------------------------------------------

void Phase4_ToyView::buildLayout() {
    radioOn_ = 0;
    notesShown_ = 0;
    isPlayerPopupShow = 0;
    recordWidePhoneShift();

    buildRoom();
    player_ = MusicPlayerPopup::create();
    player_->addTo(this);
    buildNotes();
    kitty_ = createKitty(KittyScene::ToyRoom, this);
    create_Toy_scrollview();
    randomExpressionCat4();
    schedule(&Phase4_ToyView::randomExpressionCat4, kExpressionEvery);
    buildHand();
}

void Phase4_ToyView::buildRoom() {
    using Row = PictureRow<Phase4_ToyView>;
    using enum ScaleKind;
    constexpr int none = eng::kInvalidTag;
    // The room, then every toy sprite at the parking point, in this order (the
    // toys draw over the background of the same z).
    static const Row kRoom[] = {
        // kept in              picture                          position     z  tag   scale
        {&V::background_,       "i--pad.png",                    {512, 384},  2, none, Stretched, 1,
         onWidePhone, "i-phone.png", Unscaled},
        {&V::sun_,              "toy4_sun.png",                  {810, 700},  2, none, Stretched},
        {&V::stand_,            "toy4_cat-stand.png",            {287, 255},  3, none, Stretched},
        {&V::bottomPanel_,      "cameraView_down-panel.png",     {513, 57},   4, none, Stretched, 1,
         onWidePhone, "cameraView_down-panel_iphone.png", Unscaled},
    };
    static const Row kToySprites[] = {
        {&V::ballShadow_,       "toy4_ball-sadow.png",           kParking,  kToyZ, none, Stretched},
        {&V::ball_,             "toy4_ball.png",                 kParking,  kToyZ, none, Mean},
        {&V::basketballShadow_, "toy4_basketball_sadow.png",     kParking,  -2,    none, Stretched},
        {&V::basketball_,       "toy4_basketball.png",           kParking,  kToyZ, none, Mean},
        {&V::bird_,             "toy4_bird01.png",               kParking,  kToyZ, none, Stretched},
        {&V::carShadow_,        "toy4_car-sadow.png",            kParking,  kToyZ, none, Stretched},
        {&V::car_,              "toy4_car.png",                  kParking,  kToyZ, none, Stretched},
        {&V::tyre1_,            "toy4_tyre.png",                 kParking,  kToyZ, none, Mean},
        {&V::tyre2_,            "toy4_tyre.png",                 kParking,  kToyZ, none, Mean},
        {&V::dishShadow_,       "toy4_dish-sadow.png",           kParking,  kToyZ, none, Stretched},
        {&V::dish_,             "toy4_dish.png",                 kParking,  kToyZ, none, Stretched},
        {&V::duckShadow_,       "toy4_duck-sadow.png",           kParking,  kToyZ, none, Stretched},
        {&V::duck_,             "toy4_duck.png",                 kParking,  kToyZ, none, Stretched},
        {&V::rotorBack_,        "toy4_back-ani01.png",           kParking,  kToyZ, none, Stretched},
        {&V::helicopter_,       "toy4_helicopter.png",           kParking,  kToyZ, none, Stretched},
        {&V::rotorTop_,         "toy4_top-ani01.png",            kParking,  kToyZ, none, Stretched},
        {&V::waterGun_,         "toy4_pichkari-playarea.png",    kParking,  kToyZ, none, Stretched},
        {&V::radioShadow_,      "toy4_radio_sadow.png",          kParking,  kToyZ, none, Stretched},
        {&V::radio_,            "toy4_radio.png",                kParking,  kToyZ, none, Stretched},
        {&V::teddy_,            "toy4_teddy.png",                kParking,  kToyZ, none, Stretched},
        {&V::playerPart3_,      "toy4_player-part03.png",        kParking,  kToyZ, none, Stretched},
        {&V::playerPart2_,      kPlayerPicture,                  kParking,  kToyZ, none, Stretched},
    };
    addPictures<Phase4_ToyView>(this, kRoom);
    addPictures<Phase4_ToyView>(this, kToySprites);
    if (onWidePhone()) {
        sun_->setScaleX(0.9f * POSX());                  // a little narrower on the wide layout
        bottomPanel_->setPosition(designPoint(513, 75));  // its wide picture is lower and thicker
    }
}

// The notes over the radio and over the player: both wait hidden at the
// parking point until their toy plays.
void Phase4_ToyView::buildNotes() {
    for (eng::ParticleSystem** notes : {&radioNotes_, &playerNotes_}) {
        *notes = eng::ParticleSystem::create("radio_sound1.plist");
        applyScale(*notes, ScaleKind::Stretched);
        (*notes)->setPosition(designPoint(kParking));
        (*notes)->setVisible(false);
        addChild(*notes, kNotesZ);
    }
}

void Phase4_ToyView::buildHand() {
    hand_ = eng::Sprite::create("Indication_Hand.png");
    hand_->setPosition(designPoint(kHandAt));
    applyScale(hand_, ScaleKind::Stretched);
    hand_->setRotation(kHandRotation);
    hand_->setVisible(false);
    addChild(hand_, kHandZ);
    hand_->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveBy::create(kHandSwingTime, designPoint(kHandSwing, 0)),
                              eng::MoveBy::create(kHandSwingTime, designPoint(-kHandSwing, 0)), nullptr)));
}

void Phase4_ToyView::create_Toy_scrollview() {
    static const SlidingShelf kShelf{kShelfViewWidth, kShelfViewHeight, kShelfContentWidth, kShelfViewHeight,
                                     kShelfY, kShelfStartX, kShelfHomeX, kShelfStep, kShelfItemY,
                                     kShelfSlideTime, kShelfTagBase};
    shelf_ = buildSlidingShelf(this, kShelfZ, kShelf, kToys, [](int n) { return panelPicture(n); },
                               eng::MenuItem::bind(this, &Phase4_ToyView::set_Toy), shelfItems_);
}

void Phase4_ToyView::randomExpressionCat4() { playRandomExpression(kitty_, KittyRoutine::ToyRoom); }

void Phase4_ToyView::sceduleEnableTouchToy() { setTouchEnabled(true); }

// A room left with the disc window open (the back key, a full heart) takes
// the window's flag with it: otherwise the next scenes' overlay would take
// no touch at all.
void Phase4_ToyView::onExit() {
    if (windowOpen_) {
        isPlayerPopupShow = 0;
        windowOpen_ = false;
    }
    ActivityScene::onExit();
}

// ---- the shelf -----------------------------------------------------------------

void Phase4_ToyView::set_Toy(eng::Ref* sender) {
    auto* item = dynamic_cast<eng::MenuItem*>(sender);
    if (!item) return;
    const int n = item->getTag() - kShelfTagBase;
    currentToy_ = n;
    if (isPlayerPopupShow) return;  // the room stays as it is under the disc window

    kitty_->setToSetupPose();
    kitty_->setAnimation(kKittyTrack, "idle_eye_blink", true);
    hand_->setVisible(true);
    // Taking a toy ends its wish pulse; the wish stays open until it is played.
    if (eng::MenuItemImage* thumb = shelfItem(n)) {
        thumb->setScale(meanScale());
        thumb->stopAllActions();
    }
    resetAllToys();
    particleToySelect();
    stopAndPlay(kTapSound);  // this also cuts the sparkle's sound
    if (const ToyRow* row = rowOf(n)) setOut(*row);
}

void Phase4_ToyView::setOut(const ToyRow& row) {
    for (const Placement& part : row.parts) {
        if (!part.sprite) continue;
        eng::Sprite* sprite = this->*part.sprite;
        sprite->setPosition(designPoint(part.at));
        if (row.unflip) sprite->setFlipX(false);
    }
    if (row.notes == 1) {
        radioNotes_->setPosition(designPoint(kNotesAt));
        radioNotes_->setOpacityModifyRGB(true);
    } else if (row.notes == 2) {
        playerNotes_->setPosition(designPoint(kNotesAt));
    }
    if (row.voice && !voicePlayed_[row.toy]) {
        voicePlayed_[row.toy] = true;
        audio().playEffect(row.voice);
    }
}

// Flips stay as they are: the flyers undo theirs when they are set out.
void Phase4_ToyView::resetAllToys() {
    radioOn_ = 0;
    notesShown_ = 0;
    playerPart2_->setTexture(kPlayerPicture);
    for (eng::ParticleSystem* notes : {radioNotes_, playerNotes_}) {
        notes->setVisible(false);
        notes->setPosition(designPoint(kParking));
        notes->setOpacityModifyRGB(false);
        notes->stopAllActions();
    }
    for (const ToyRow& row : kToyRows)
        for (const Placement& part : row.parts) {
            if (!part.sprite) continue;
            eng::Sprite* sprite = this->*part.sprite;
            sprite->setPosition(designPoint(kParking));
            sprite->stopAllActions();
        }
}

void Phase4_ToyView::particleToySelect() {
    eng::ParticleSystem* sparkle = eng::ParticleSystem::create("handSuccess1.plist");
    applyScale(sparkle, ScaleKind::Stretched);
    sparkle->setPosition(designPoint(kSparkleAt));
    sparkle->setDuration(kSparkleTime);
    sparkle->setAutoRemoveOnFinish(true);  // one a set-out: they must not pile up
    addChild(sparkle, kSparkleZ);
    audio().playEffect(kSparkleSound);
}

// ---- playing ---------------------------------------------------------------------

void Phase4_ToyView::ccTouchesBegan(const eng::TouchSet& touches, eng::Event*) {
    if (touches.empty()) return;
    touchPoint_ = touches[0]->getLocation();
    if (!isPlayerPopupShow) {
        hand_->setVisible(false);
        // The toys stand in the layer, which is I5_Height right on wide phones.
        const eng::Vec2 inRoom{touchPoint_.x - float(I5_Height), touchPoint_.y};
        for (const ToyRow& row : kToyRows) {
            eng::Sprite* toy = this->*row.main;
            if (toy->getBoundingBox().containsPoint(inRoom) && toy->getNumberOfRunningActions() == 0) play(row);
        }
    }
    tapPlayerWindow(touchPoint_);
}

void Phase4_ToyView::ccTouchesMoved(const eng::TouchSet& touches, eng::Event*) {
    if (!touches.empty()) touchPoint_ = touches[0]->getLocation();
}

void Phase4_ToyView::ccTouchesEnded(const eng::TouchSet&, eng::Event*) {
    scheduleOnce(&Phase4_ToyView::pichkariBubbleSchedule, kBubblesStopAfter);
}

// A touch the platform takes away ends like a lifted one: the water gun
// stops blowing.
void Phase4_ToyView::ccTouchesCancelled(const eng::TouchSet& touches, eng::Event* event) {
    ccTouchesEnded(touches, event);
}

void Phase4_ToyView::play(const ToyRow& row) {
    (this->*row.reaction)();
    if (row.sound) stopAndPlay(row.sound, row.soundLoops);
    switch (row.heart) {
        case HeartRule::WishOr3: wishUsed(currentToy_); break;
        case HeartRule::WishOnly: wishOnly(currentToy_); break;
        case HeartRule::None: break;
    }
}

// The ball bounces about the room on one of three runs; nothing else can be
// played until it is back.
void Phase4_ToyView::playBall() {
    setTouchEnabled(false);
    runActionToBlueBall();
    audio().stopAllEffects();
}

void Phase4_ToyView::runActionToBlueBall() {
    const auto run = toymotion::ballRun(int(eng::randomU32() % toymotion::kBallRuns));
    ballShadow_->setVisible(false);
    ball_->runAction(toymotion::ballRunAction(run, [this] { soundBlueBall(); }));
    const float total = toymotion::ballRunTime(run);
    scheduleOnce(&Phase4_ToyView::sceduleEnableTouchToy, total);
    scheduleOnce(&Phase4_ToyView::hideBlueBallshadow, total);
}

void Phase4_ToyView::playBasketball() { runActionToBasketBall(); }

void Phase4_ToyView::runActionToBasketBall() {
    basketball_->runAction(toymotion::ballRunAction(toymotion::ballRun(1), [this] { soundBlueBall(); }));
}

void Phase4_ToyView::soundBlueBall() { audio().playEffect(kBounceSound); }

void Phase4_ToyView::hideBlueBallshadow() { ballShadow_->setVisible(true); }

void Phase4_ToyView::playBird() {
    bird_->runAction(toymotion::birdFlap());
    bird_->runAction(toymotion::birdFlight());
}

void Phase4_ToyView::playCar() {
    car_->runAction(toymotion::carDrive(false));
    carShadow_->runAction(toymotion::carDrive(false, [this] { manageHelicoptersound(); }));
    tyre1_->runAction(toymotion::carDrive(true));
    tyre2_->runAction(toymotion::carDrive(true));
}

void Phase4_ToyView::manageHelicoptersound() { audio().stopAllEffects(); }

// The dish ends the kitty's random faces for the rest of the visit.
void Phase4_ToyView::playDish() {
    unschedule(&Phase4_ToyView::randomExpressionCat4);
    kitty_->setToSetupPose();
    if (overlay_) {
        if (eng::Sprite* bubble = overlay_->bubble()) bubble->setVisible(false);
        if (eng::Sprite* wish = overlay_->wishPicture()) wish->setVisible(false);
    }
    dish_->runAction(toymotion::dishDance({713, 350}));
    dishShadow_->runAction(toymotion::dishDance({713, 287}));
}

void Phase4_ToyView::playDuck() { duck_->runAction(toymotion::wobble({meanScale(), meanScale()})); }

void Phase4_ToyView::playHelicopter() {
    using toymotion::HelicopterPart;
    const std::pair<eng::Sprite*, HelicopterPart> parts[] = {
        {rotorBack_, HelicopterPart::BackRotor}, {helicopter_, HelicopterPart::Body}, {rotorTop_, HelicopterPart::TopRotor}};
    for (auto [sprite, part] : parts) {
        if (eng::Action* spin = toymotion::rotorSpin(part)) sprite->runAction(spin);
        sprite->runAction(toymotion::helicopterFlight(part));
    }
}

void Phase4_ToyView::playWaterGun() {
    pichkariBubble();
    schedule(&Phase4_ToyView::pichkariBubble, kBubbleEvery);
}

void Phase4_ToyView::pichkariBubble() {
    eng::Sprite* bubble = eng::Sprite::create("toy4_bubbles1_pichkari.png");
    bubble->setPosition(designPoint(kBubbleStart));
    applyScale(bubble, ScaleKind::Stretched, kBubbleStartScale);
    addChild(bubble, kBubbleZ);
    bubble->runAction(toymotion::bubbleFlight(eng::randomU32() & 7));
}

void Phase4_ToyView::pichkariBubbleSchedule() { unschedule(&Phase4_ToyView::pichkariBubble); }

// The player counts nothing by itself: its window opens a second later.
void Phase4_ToyView::playMusicPlayer() {
    scheduleOnce(&Phase4_ToyView::showPlayerPopup, kPlayerWindowOpens);
    const float m = meanScale();
    playerPart3_->runAction(toymotion::squash({m, m}));
    playerPart2_->runAction(toymotion::squash({m, m}));
}

// Every tap switches the radio: on with its notes and music, or off, which
// silences every effect.
void Phase4_ToyView::playRadio() {
    const float m = meanScale();
    radio_->runAction(toymotion::squash({m, m}));
    if (radioOn_ == 0) {
        radioOn_ = 1;
        radioNotes_->setVisible(true);
        stopAndPlay(kRadioMusic, true);
    } else {
        radioOn_ = 0;
        radioNotes_->setVisible(false);
        audio().stopAllEffects();
    }
}

void Phase4_ToyView::playTeddy() { teddy_->runAction(toymotion::wobble({POSX(), POSY()})); }

// ---- the music player's window ------------------------------------------------

// Discs and the close button are tested on every touch, the window open or
// not: while it is closed it is off screen and holds no finger.
void Phase4_ToyView::tapPlayerWindow(eng::Vec2 world) {
    for (int disc : player_->discsAt(world)) chooseDisc(disc);
    if (player_->closeButtonAt(world)) closePlayerWindow();
}

void Phase4_ToyView::chooseDisc(int disc) {
    wishUsed(currentToy_);
    if (notesShown_ == 0) {
        notesShown_ = 1;
        playerNotes_->setVisible(true);
    }
    player_->hopDisc(disc);
    setTouchEnabled(false);
    scheduleOnce(&Phase4_ToyView::sceduleEnableTouchToy, kDiscTouchBack);
    scheduleOnce(&Phase4_ToyView::hidePlayerPopup, kDiscWindowCloses);
    stopAndPlay(kTapSound);  // cuts the music of a disc chosen before
    selectedDisc_ = disc - 1;
    scheduleOnce(&Phase4_ToyView::soundPlayerSelected, kDiscMusicAfter);
}

// Closing counts nothing; the notes go with the window.
void Phase4_ToyView::closePlayerWindow() {
    scheduleOnce(&Phase4_ToyView::hidePlayerPopup, kCloseButtonCloses);
    player_->pressCloseButton();
    stopAndPlay(kTapSound);
    notesShown_ = 0;
    playerNotes_->setVisible(false);
}

void Phase4_ToyView::showPlayerPopup() {
    if (settingPanel_) settingPanel_->setVisible(false);
    isPlayerPopupShow = 1;
    windowOpen_ = true;
    player_->open();
    playerPart2_->setTexture(kPlayerLitPicture);
    audio().playEffect(kWindowOpensSound);
}

// The player stays lit until the toys are put away.
void Phase4_ToyView::hidePlayerPopup() {
    if (settingPanel_) settingPanel_->setVisible(true);
    isPlayerPopupShow = 0;
    windowOpen_ = false;
    player_->close();
    playerPart2_->setTexture(kPlayerLitPicture);
    audio().playEffect(kWindowClosesSound);
}

void Phase4_ToyView::soundPlayerSelected() {
    if (const char* music = MusicPlayerPopup::discMusic(selectedDisc_)) audio().playEffect(music, false);
}
