#include "FoodView.h"

#include <cstdio>
#include <string>

#include "CCBeganMenu.h"
#include "DesignSpace.h"
#include "GameGlobals.h"
#include "SlidingShelf.h"
#include "LayoutTable.h"
#include "SkeletalKitty.h"

namespace {

// Where the food rests on the dish, the star burst of a new food with it.
constexpr eng::Vec2 kTableSpot{249, 313};
constexpr int kFoodZ = 1000;
constexpr int kStarZ = 3000;
constexpr int kCrumbsZ = 22;
constexpr int kShelfZ = 150;
constexpr float kFoodAboveFinger = 80;  // the food hangs above the finger, not under it

// Hit rectangles (design points: left, bottom, width, height).
struct DesignRect {
    float x, y, w, h;
    eng::Rect inLayer() const {
        const eng::Vec2 o = designPoint(x, y);
        return {o.x, o.y, w * POSX(), h * POSY()};
    }
};
constexpr DesignRect kPickUpArea{206, 282, 100, 100};  // a touch here takes the food off the table
constexpr DesignRect kMouth{321, 563, 100, 100};
constexpr DesignRect kBirdBeak{702, 326, 100, 100};

// The shelf: a 2400-wide strip in an 880-wide window, a food every 200
// points, sliding in from the left.
constexpr float kShelfViewWidth = 880, kShelfViewHeight = 150;
constexpr float kShelfContentWidth = 2400, kShelfContentHeight = 200;
constexpr float kShelfY = 90;
constexpr float kShelfStartX = -1000, kShelfHomeX = 100, kShelfStep = 200, kShelfItemY = 70;
constexpr float kShelfSlideTime = 1.7f;

// The kitty's faces while feeding, on track 1.
struct Face {
    const char* animation;
    bool loop;
    float timeScale;
    bool slotsResetFirst;
};
constexpr Face kEatingFace{"eating_eye_blink", false, 0.45f, false};
constexpr Face kHappyFace{"happy_eye_blink", false, 0.2f, true};
constexpr Face kIdleFace{"idle_eye_blink", true, 0.2f, true};
constexpr float kIdleFaceAfterHappy = 1.5f;

void showFace(eng::SkeletonAnimation* kitty, const Face& face) {
    if (face.slotsResetFirst) kitty->setSlotsToSetupPose();
    kitty->setAnimation(kKittyTrack, face.animation, face.loop);
    kitty->setTimeScale(face.timeScale);
}

// A bite cycle, by the bite counter it starts at: a half-eaten food goes
// faster. The crumbs of a whole food fall from higher up and for 2 s; the
// others last as long as their file says (duration < 0).
struct BiteCycle {
    int counterAtStart;
    float biteInterval;
    float happyFaceAfter;  // hideAfterEating
    float finishAfter;     // setAllowtouch
    eng::Vec2 crumbsAt;
    float crumbsDuration;
};
constexpr BiteCycle kBiteCycles[] = {
    // counter  bite   happy  finish  crumbs       duration
    {1,         0.7f,  2.0f,  2.1f,   {297, 575},  2.0f},
    {2,         0.3f,  1.0f,  1.1f,   {293, 507},  -1},
    {3,         0.1f,  0.5f,  0.5f,   {293, 507},  -1},
};
constexpr int kBitesPerCycle = 2;

const BiteCycle& biteCycleFor(int counter) {
    for (const BiteCycle& c : kBiteCycles)
        if (c.counterAtStart == counter) return c;
    return counter < 1 ? kBiteCycles[0] : kBiteCycles[2];
}

// The bird: a tasted food jumps into it, shrinking and spinning.
constexpr eng::Vec2 kBirdMouth{739, 358};
constexpr float kBirdMealTime = 1.0f, kBirdJumpHeight = 100;
constexpr float kBirdSoundAfter = 0.7f, kBirdFinishAfter = 1.7f;

// What the kitty says after a meal, picked by r mod 6.
constexpr const char* kThankYouLines[] = {
    "delicious .mp3", "good taste .mp3", "hmmm yummy .mp3", "hmmm.mp3", "lovely .mp3", "wonderful .mp3",
};

constexpr const char* kPutSound = "put tap button.mp3";
constexpr const char* kSparkleSound = "particle 2.mp3";
constexpr const char* kEatingSound = "eating.mp3";
constexpr const char* kBirdSound = "bird eat.mp3";

// "FoodView_food0%d-%d.png": the zero is fixed, so food 10 is "010".
std::string foodPicture(int food, int stage) {
    char name[48];
    std::snprintf(name, sizeof name, "FoodView_food0%d-%d.png", food, stage);
    return name;
}

eng::AudioEngine& audio() { return eng::AudioEngine::instance(); }

}  // namespace

eng::Scene* FoodView::scene() { return makeScene<FoodView>(); }

FoodView::~FoodView() {
    if (crumbs_) crumbs_->release();
}

// ---- set-up ------------------------------------------------------------------

void FoodView::buildLayout() {
    buildPictures();
    buildShelf();
    kitty_ = createKitty(KittyScene::Feeding, this);

    // The background comes last; its z keeps it at the back.
    static const PictureRow<FoodView> kBackground = {
        &FoodView::background_, "FoodView_bg-ipad.png", {512, 384}, 0, eng::kInvalidTag, ScaleKind::Stretched, 1,
        onWidePhone, "FoodView_bg-iphone.png", ScaleKind::Unscaled};
    addPicture(this, kBackground);
}

void FoodView::buildPictures() {
    using Row = PictureRow<FoodView>;
    using enum ScaleKind;
    static const Row kPictures[] = {
        // kept in              picture                        position     z   tag                scale
        {&FoodView::bird_,      "FoodView_part01.png",         {784, 340},  5,  eng::kInvalidTag, Stretched},
        {&FoodView::chair_,     "FoodView_chair.png",          {273, 387},  5,  eng::kInvalidTag, Stretched},
        {&FoodView::table_,     "FoodView_table.png",          {274, 139},  15, eng::kInvalidTag, Stretched},
        {&FoodView::dish_,      "FoodView_dish.png",           {248, 288},  17, eng::kInvalidTag, Stretched},
        {&FoodView::bowl_,      "FoodView_bowl.png",           {519, 306},  17, eng::kInvalidTag, Stretched},
        {&FoodView::bottomPanel_, "cameraView_down-panel.png", {511, 55},   19, eng::kInvalidTag, Stretched, 1,
         onWidePhone, "cameraView_down-panel_iphone.png", Unscaled},
    };
    addPictures<FoodView>(this, kPictures);
    // The wide phones' panel is a picture of its own, unscaled, a little higher up.
    if (onWidePhone()) bottomPanel_->setPosition(designPoint(511, 100));
}

void FoodView::buildShelf() {
    static const SlidingShelf kShelf{kShelfViewWidth, kShelfViewHeight, kShelfContentWidth, kShelfContentHeight,
                                     kShelfY, kShelfStartX, kShelfHomeX, kShelfStep, kShelfItemY,
                                     kShelfSlideTime, kShelfTagBase};
    shelf_ = buildSlidingShelf(this, kShelfZ, kShelf, kFoods, [](int n) { return foodPicture(n, 1); },
                               eng::MenuItem::bind(this, &FoodView::clickOnFood), shelfItems_);
}

eng::Node* FoodView::wishItem(int item) { return shelfItem(item); }

eng::MenuItemImage* FoodView::shelfItem(int n) const {
    return n >= 1 && n <= kFoods ? shelfItems_[n] : nullptr;
}

eng::Sprite* FoodView::foodSprite() const {
    if (foodOnTable_ == 0) return nullptr;
    return dynamic_cast<eng::Sprite*>(getChildByTag(foodOnTable_ + kFoodTagBase));
}

// ---- the shelf -----------------------------------------------------------------

void FoodView::clickOnFood(eng::Ref* sender) {
    if (!shelfEnabled_) return;
    auto* item = dynamic_cast<eng::MenuItem*>(sender);
    if (!item) return;
    biteCounter_ = 1;
    tappedFood_ = item->getTag() - kShelfTagBase;
    if (tappedFood_ == foodOnTable_) return;  // it is on the table already

    audio().stopAllEffects();
    audio().playEffect(kPutSound);
    // Taking a food ends its wish pulse; it comes to rest at its shelf size.
    item->stopAllActions();
    item->setScale(meanScale());
    audio().playEffect(kSparkleSound);
    if (eng::ParticleSystem* stars = eng::ParticleSystem::create("GoldenStar.plist")) {
        stars->setPosition(designPoint(kTableSpot));
        stars->setScale(meanScale());
        stars->setAutoRemoveOnFinish(true);
        addChild(stars, kStarZ);
    }
    putFoodOnTable(tappedFood_);
}

void FoodView::putFoodOnTable(int n) {
    if (eng::Sprite* old = foodSprite()) removeChild(old);
    foodState_ = kOnTable;
    foodOnTable_ = n;
    // A new food has not been tasted, whatever the one it replaces had been.
    tasted_ = false;
    eng::Sprite* food = eng::Sprite::create(foodPicture(n, 1));
    food->setPosition(designPoint(kTableSpot));
    applyScale(food, ScaleKind::Stretched);
    addChild(food, kFoodZ, n + kFoodTagBase);
}

// ---- carrying the food ---------------------------------------------------------

eng::Vec2 FoodView::touchInLayer(const eng::TouchSet& touches) const {
    if (touches.empty()) return touchPoint_;
    return convertToNodeSpace(eng::Director::getInstance()->convertToGL(touches[0]->getLocationInView()));
}

void FoodView::ccTouchesBegan(const eng::TouchSet& touches, eng::Event*) {
    if (touches.empty()) return;
    touchPoint_ = touchInLayer(touches);
    if (foodState_ == kOnTable && kPickUpArea.inLayer().containsPoint(touchPoint_)) {
        mouthState_ = kMouthReady;
        foodState_ = kInHand;
    }
}

void FoodView::ccTouchesMoved(const eng::TouchSet& touches, eng::Event*) {
    if (touches.empty() || foodState_ != kInHand) return;
    touchPoint_ = touchInLayer(touches);
    eng::Sprite* food = foodSprite();
    if (!food) return;
    food->setPosition(touchPoint_.x, touchPoint_.y + kFoodAboveFinger * POSY());

    const eng::Rect box = food->getBoundingBox();
    if (box.intersectsRect(kMouth.inLayer())) {
        if (mouthState_ == kMouthReady) startBiteCycle();
    } else if (mouthState_ == kMouthEating) {
        pullAway();
    }
    if (tasted_ && box.intersectsRect(kBirdBeak.inLayer())) giveToBird(food);
}

void FoodView::ccTouchesEnded(const eng::TouchSet& touches, eng::Event*) {
    if (!touches.empty()) touchPoint_ = touchInLayer(touches);
    if (foodState_ == kInHand) releaseFood();
}

// A touch the system takes away lets go of the food like a lifted finger,
// so the shelf does not stay closed.
void FoodView::ccTouchesCancelled(const eng::TouchSet& touches, eng::Event* event) {
    ccTouchesEnded(touches, event);
}

void FoodView::startBiteCycle() {
    const BiteCycle& cycle = biteCycleFor(biteCounter_);
    mouthState_ = kMouthEating;
    tasted_ = true;
    showFace(kitty_, kEatingFace);
    audio().playEffect(kEatingSound);
    schedule(&FoodView::eatingAction, cycle.biteInterval, kBitesPerCycle - 1, cycle.biteInterval);
    scheduleOnce(&FoodView::hideAfterEating, cycle.happyFaceAfter);
    shelfEnabled_ = false;
    scheduleOnce(&FoodView::setAllowtouch, cycle.finishAfter);

    eng::ParticleSystem* crumbs = eng::ParticleSystem::create("eating.plist");
    if (!crumbs) return;
    if (crumbs_) crumbs_->release();
    crumbs_ = crumbs;
    crumbs_->retain();
    if (cycle.crumbsDuration >= 0) crumbs_->setDuration(cycle.crumbsDuration);
    crumbs_->resetSystem();
    crumbs_->setPosition(designPoint(cycle.crumbsAt));
    crumbs_->setScale(meanScale());
    crumbs_->setAutoRemoveOnFinish(true);
    addChild(crumbs_, kCrumbsZ);
}

void FoodView::stopCycleTimers() {
    unschedule(&FoodView::eatingAction);
    unschedule(&FoodView::hideAfterEating);
    unschedule(&FoodView::setAllowtouch);
}

// The food left the mouth before the kitty was done: the cycle stops where it is.
void FoodView::pullAway() {
    audio().stopAllEffects();
    stopCycleTimers();
    setNormalExp();
    if (crumbs_) crumbs_->setVisible(false);
    mouthState_ = kMouthReady;
}

void FoodView::giveToBird(eng::Sprite* food) {
    using namespace eng;
    stopBird();
    tasted_ = false;
    foodState_ = kFinished;
    food->setPosition(designPoint(kBirdMouth));
    food->runAction(Spawn::create(JumpBy::create(kBirdMealTime, {0, 0}, kBirdJumpHeight, 1),
                                  ScaleTo::create(kBirdMealTime, 0), RotateBy::create(kBirdMealTime, 360), nullptr));
    shelfEnabled_ = false;
    scheduleOnce(&FoodView::setAllowtouch, kBirdFinishAfter);
    scheduleOnce(&FoodView::birdSnd, kBirdSoundAfter);
}

// The finger lets go: the food goes back on the dish; a bitten one makes the
// bird ask for it.
void FoodView::releaseFood() {
    foodState_ = kOnTable;
    if (biteCounter_ > 1) startBirdHint();
    stopCycleTimers();
    shelfEnabled_ = true;
    mouthState_ = kMouthReady;
    setNormalExp();
    if (crumbs_) crumbs_->setVisible(false);
    if (eng::Sprite* food = foodSprite()) food->setPosition(designPoint(kTableSpot));
}

void FoodView::startBirdHint() {
    using namespace eng;
    const float m = meanScale();
    // One hint at a time: a second release restarts it rather than stacking a
    // second pulse out of step with the first.
    bird_->stopAllActions();
    bird_->runAction(RepeatForever::create(Sequence::create(
        ScaleTo::create(0.3f, 1.05f * m), ScaleTo::create(0.3f, m), DelayTime::create(1.5f), nullptr)));
    birdHinting_ = true;
}

// Ends the bird's hint; it comes to rest at the hint's resting size.
void FoodView::stopBird() {
    bird_->stopAllActions();
    if (birdHinting_) bird_->setScale(meanScale());
    birdHinting_ = false;
}

// ---- timers --------------------------------------------------------------------

void FoodView::eatingAction() {
    const int bite = biteCounter_;
    biteCounter_ = bite + 1;
    if (bite == 1 || bite == 2) {
        if (eng::Sprite* food = foodSprite()) food->setTexture(foodPicture(foodOnTable_, biteCounter_));
        audio().playEffect(kEatingSound);
    } else {
        biteCounter_ = 3;
    }
}

void FoodView::hideAfterEating() {
    showFace(kitty_, kHappyFace);
    scheduleOnce(&FoodView::setNormalExp, kIdleFaceAfterHappy);
}

void FoodView::setNormalExp() { showFace(kitty_, kIdleFace); }

void FoodView::birdSnd() { audio().playEffect(kBirdSound); }

void FoodView::randomSnd() { audio().playEffect(kThankYouLines[eng::randomU32() % 6]); }

void FoodView::setAllowtouch() {
    if (foodOnTable_ != 0) {
        wishUsed(tappedFood_);
        stopBird();
        if (eng::Sprite* food = foodSprite()) removeChild(food);
        foodOnTable_ = 0;
        foodState_ = kFinished;
        tasted_ = false;
        randomSnd();
    }
    shelfEnabled_ = true;
}
