#include "Thinking_Popup.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <span>
#include <string>

#include "ActivityScene.h"
#include "DesignSpace.h"
#include "GameGlobals.h"
#include "SceneSwitch.h"

namespace {

const char* const kButtonSound = "Other button.mp3";

// ---- activity bar ----------------------------------------------------------

// The icons in the order a touch tests them, with the activity each opens.
struct IconRow {
    int activity;
    const char* picture;
    eng::Vec2 at;
};
const IconRow kIconsByTapOrder[] = {
    {kActivityDressUp, "01cloth-view.png", {959, 609}},
    {kActivityBath, "02bath-view.png", {954, 502}},
    {kActivityCamera, "03camera-view.png", {956, 400}},
    {kActivityToy, "04play-view.png", {957, 295}},
    {kActivityFood, "05food-view.png", {957, 187}},
};
// The order the icons are added to the bar (drawing order among z 0).
const int kIconBuildOrder[] = {kActivityDressUp, kActivityFood, kActivityCamera, kActivityBath, kActivityToy};

// ---- wish ------------------------------------------------------------------

// One wish category: its check_which_item code, how its item is drawn from a
// random number, its picture and the picture's scale factor, and the wish
// state entries of its items (the array's size comes with it).
struct WishCategory {
    int code;
    int (*drawItem)(uint32_t r);
    const char* pattern;
    float k;
    std::span<int> entries;
};
// A random number r draws the row r mod (number of rows): the rows stand in
// the order of their codes, as the static_assert below keeps them.
constexpr WishCategory kWishCategories[] = {
    {kWishDress, nullptr, nullptr, 0, dressup},  // by sub-category, below
    {kWishBath, [](uint32_t r) { return int(r & 1) + 2; }, "bath%d.png", 0.7f, bath},
    {kWishCamera, [](uint32_t r) { return int(r % 5) + 1; }, "cameraView_view0%d.png", 0.8f, camera},
    {kWishToy, [](uint32_t r) { return int(r % 11) + 1; }, "toy%d.png", 0.6f, toy},
    {kWishFood, [](uint32_t r) { return int(r % 12) + 1; }, "food%d-1.png", 0.8f, food},
};

// Dress sub-categories 11 cap .. 15 shoes; the dress entry of item i of
// sub-category c is dressup[10 x (c - 10) + i].
struct DressKind {
    int code;
    const char* pattern;
    float k;
};
constexpr DressKind kDressKinds[] = {
    {11, "1cap0%d.png", 0.6f},
    {12, "2cloth0%d.png", 0.6f},
    {13, "3decoration0%d.png", 0.6f},
    {14, "4glass0%d.png", 0.6f},
    {15, "5shoes0%d.png", 0.5f},
};

// Row i of a drawn table has the code first + i.
template <class Row, size_t N>
constexpr bool codesInOrder(const Row (&rows)[N], int first) {
    for (size_t i = 0; i < N; ++i)
        if (rows[i].code != first + int(i)) return false;
    return true;
}
static_assert(codesInOrder(kWishCategories, kWishDress), "a drawn category is the row r mod rows");
static_assert(codesInOrder(kDressKinds, 11), "a drawn dress sub-category is the row r mod rows");

// Where the bubble stands in each activity, and how long the reward heart
// flies from there to the bar.
struct WishPlace {
    int runningView;
    eng::Vec2 at;
    float flight;
};
const WishPlace kWishPlaces[] = {
    {kActivityBath, {717, 674}, 0.4f},
    {kActivityCamera, {717, 674}, 0.4f},
    {kActivityDressUp, {822, 635}, 0.5f},
    {kActivityFood, {523, 671}, 0.5f},
    {kActivityToy, {453, 673}, 0.5f},
};
const WishPlace* exactWishPlace(int runningView) {
    for (const WishPlace& p : kWishPlaces)
        if (p.runningView == runningView) return &p;
    return nullptr;
}
// Any other activity uses the toy room's place.
const WishPlace& wishPlaceOf(int runningView) {
    if (const WishPlace* p = exactWishPlace(runningView)) return *p;
    return *exactWishPlace(kActivityToy);
}

// Which activity a tap on the wish picture opens, by check_which_item.
struct WishTarget {
    int category;
    int activity;
};
const WishTarget kWishTargets[] = {
    {kWishDress, kActivityDressUp}, {kWishBath, kActivityBath},   {kWishCamera, kActivityCamera},
    {kWishToy, kActivityToy},       {kWishFood, kActivityFood},
};

std::string pictureName(const char* pattern, int item) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, item);
    return name;
}

// The wish picture of a category (and dress sub-category) for an item; null
// when the codes name no picture.
eng::Sprite* createWishPicture(int category, int dressCode, int item) {
    const char* pattern = nullptr;
    float k = 0;
    if (category == kWishDress) {
        for (const DressKind& d : kDressKinds)
            if (d.code == dressCode) pattern = d.pattern, k = d.k;
    } else {
        for (const WishCategory& c : kWishCategories)
            if (c.code == category) pattern = c.pattern, k = c.k;
    }
    if (!pattern) return nullptr;
    eng::Sprite* picture = eng::Sprite::create(pictureName(pattern, item));
    applyScale(picture, ScaleKind::Stretched, k);
    return picture;
}

eng::Sprite* createBubble() {
    eng::Sprite* bubble = eng::Sprite::create("think.png");
    applyScale(bubble, ScaleKind::Stretched, 1.2f);
    return bubble;
}

// A design point with the wide-phone shift added to its x.
eng::Vec2 shiftedPoint(float x, float y) {
    eng::Vec2 p = designPoint(x, y);
    p.x += float(I5_Height);
    return p;
}

}  // namespace

Thinking_Popup::~Thinking_Popup() {
    if (heartBurst_) heartBurst_->release();
}

bool Thinking_Popup::init() {
    if (!eng::Layer::init()) return false;
    setKeypadEnabled(true);
    setTouchEnabled(true);

    buildActivityBar();
    buildHeartBar();

    flyingHeart_ = eng::Sprite::create("heart.png");
    flyingHeart_->setPosition(shiftedPoint(501, 646));
    flyingHeart_->setScale(0);
    addChild(flyingHeart_, 500);

    Check_Progress_COmpleted();
    schedule(&Thinking_Popup::Check_Progress_COmpleted, 0);
    schedule(&Thinking_Popup::random_popup, 10.0f);
    schedule(&Thinking_Popup::Descrese_Progress_bar, 1.0f);
    return true;
}

eng::Sprite*& Thinking_Popup::iconOf(int activityCode) {
    switch (activityCode) {
        case kActivityDressUp: return dressIcon_;
        case kActivityBath: return bathIcon_;
        case kActivityCamera: return photoIcon_;
        case kActivityToy: return toyIcon_;
        default: return foodIcon_;
    }
}

void Thinking_Popup::buildActivityBar() {
    activityPanel_ = eng::Sprite::create("other_panel.png");
    activityPanel_->setPosition(shiftedPoint(962, 401));
    applyScale(activityPanel_, ScaleKind::Stretched);
    addChild(activityPanel_, 0);

    for (int activity : kIconBuildOrder) {
        for (const IconRow& row : kIconsByTapOrder) {
            if (row.activity != activity) continue;
            eng::Sprite* icon = eng::Sprite::create(row.picture);
            icon->setPosition(shiftedPoint(row.at.x, row.at.y));
            applyScale(icon, ScaleKind::Stretched);
            addChild(icon, 0);
            iconOf(activity) = icon;
        }
    }

    // The icon of the activity showing pulses; the bar ignores it.
    if (Running_View >= 1 && Running_View <= 5) {
        eng::Sprite* current = iconOf(Running_View);
        current->stopAllActions();
        current->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::ScaleTo::create(1.0f, 1.1f * POSX(), 1.1f * POSY()),
            eng::ScaleTo::create(1.0f, POSX(), POSY()), nullptr)));
    }
}

void Thinking_Popup::buildHeartBar() {
    heartFrame_ = eng::Sprite::create("progress-back.png");
    heartFrame_->setPosition(shiftedPoint(805, 735));
    applyScale(heartFrame_, ScaleKind::Stretched);
    addChild(heartFrame_, 100);

    heartIcon_ = eng::Sprite::create("heart.png");
    heartIcon_->setPosition(shiftedPoint(717, 738));
    applyScale(heartIcon_, ScaleKind::Stretched);
    addChild(heartIcon_, 100);

    // The bar fills from its left edge and inherits the frame's stretch.
    heartBar_ = eng::ProgressTimer::create(eng::Sprite::create("progress.png"));
    heartBar_->setType(eng::ProgressTimerType::Bar);
    heartBar_->setMidpoint({0, 0});
    heartBar_->setBarChangeRate({1, 0});
    eng::Size frame = heartFrame_->getContentSize();
    heartBar_->setPosition(frame.width / 1.7f, frame.height * 0.5f);
    heartFrame_->addChild(heartBar_, 0);
    heartBar_->setPercentage(progress_bar);
}

float Thinking_Popup::heartPercentage() const { return heartBar_ ? heartBar_->getPercentage() : 0; }

// ---- heart -------------------------------------------------------------------

// Where the heart is heading: the end of the tween that is moving it, or
// where it stands. A second change within the 0.2 s of a tween starts from
// there, so two rewards in a row both count (reading the bar mid-tween would
// lose most of the first one).
float Thinking_Popup::heartGoal() const {
    if (heartBar_->getNumberOfRunningActions() == 0) return heartBar_->getPercentage();
    return std::clamp(heartGoal_, 0.0f, 100.0f);
}

void Thinking_Popup::moveHeart(float to) {
    float shown = heartBar_->getPercentage();
    heartGoal_ = to;
    heartBar_->stopAllActions();
    heartBar_->runAction(eng::ProgressFromTo::create(0.2f, shown, to));
}

void Thinking_Popup::fill_progress(float amount) {
    float p = heartGoal();
    progress_bar = p + amount;
    moveHeart(p + amount);
}

void Thinking_Popup::Call_progerss() { fill_progress(10); }

void Thinking_Popup::showHeartProgress() {
    const WishPlace& place = wishPlaceOf(Running_View);
    eng::Vec2 start = designPoint(place.at);
    float s = meanScale();
    flyingHeart_->setPosition(start);
    flyingHeart_->runAction(eng::Sequence::create(
        eng::ScaleTo::create(0.2f, 2 * s),
        eng::Spawn::create(eng::MoveTo::create(0.5f, start), eng::ScaleTo::create(0.5f, 1.1f * s), nullptr),
        eng::Spawn::create(eng::MoveTo::create(place.flight, shiftedPoint(720, 734)),
                           eng::ScaleTo::create(place.flight, 0.4f * s), nullptr),
        eng::ScaleTo::create(0.2f, 0), nullptr));
    scheduleOnce(&Thinking_Popup::Call_progerss, 1.0f);
    scheduleOnce(&Thinking_Popup::particleHeartProgress, 1.2f);
}

void Thinking_Popup::particleHeartProgress() {
    eng::ParticleSystem* burst = eng::ParticleSystem::create("HeartProgress.plist");
    applyScale(burst, ScaleKind::Stretched);
    burst->setDuration(0.3f);
    // A finished burst leaves the layer: nobody sees it any more.
    burst->setAutoRemoveOnFinish(true);
    addChild(burst, 100);
    burst->retain();
    if (heartBurst_) heartBurst_->release();
    heartBurst_ = burst;
}

void Thinking_Popup::Descrese_Progress_bar() {
    int counter = idleCounter_ + 1;
    if (counter > 14) {
        idleCounter_ = 0;
        moveHeart(std::trunc(heartGoal()) - 5);
    } else {
        idleCounter_ = counter;
    }
}

void Thinking_Popup::Check_Progress_COmpleted() {
    if (heartBar_->getPercentage() >= 95) {
        scheduleOnce(&Thinking_Popup::Navigation, 0.2f);
        unschedule(&Thinking_Popup::Check_Progress_COmpleted);
    }
}

void Thinking_Popup::Navigation() { replaceWithEnding(); }

// ---- wish --------------------------------------------------------------------

void Thinking_Popup::placeWish(int runningView) {
    eng::Vec2 at = designPoint(wishPlaceOf(runningView).at);
    if (wishPicture_) wishPicture_->setPosition(at);
    bubble_->setPosition(at);
}

void Thinking_Popup::random_popup() {
    bubble_ = createBubble();
    addChild(bubble_, 1000);

    const WishCategory& category = kWishCategories[eng::randomU32() % std::size(kWishCategories)];
    uint32_t r2 = eng::randomU32();
    int item, index;
    if (category.code == kWishDress) {
        const DressKind& kind = kDressKinds[r2 % std::size(kDressKinds)];
        Think_Dress = kind.code;
        item = int(eng::randomU32() & 7) + 1;
        index = 10 * (kind.code - 10) + item;
    } else {
        item = category.drawItem(r2);
        index = item;
    }
    check_which_item = category.code;
    Think_Item = item;
    setWishEntry(category.entries.data(), int(category.entries.size()), index, 1);  // earlier wishes keep theirs

    wishPicture_ = createWishPicture(check_which_item, Think_Dress, item);
    addChild(wishPicture_, 0);
    placeWish(Running_View);
    wishPicture_->setZOrder(1000);

    unschedule(&Thinking_Popup::random_popup);  // one wish at a time
}

void Thinking_Popup::Display_Popup() {
    if (check_which_item == 0) return;
    bubble_ = createBubble();
    addChild(bubble_, 0);
    wishPicture_ = createWishPicture(check_which_item, Think_Dress, Think_Item);
    if (wishPicture_) addChild(wishPicture_, 0);
    if (exactWishPlace(Running_View)) placeWish(Running_View);
}

void Thinking_Popup::hide_popup() {
    check_which_item = 0;
    if (bubble_) bubble_->setVisible(false);
    if (wishPicture_) wishPicture_->setVisible(false);
}

// ---- input -------------------------------------------------------------------

void Thinking_Popup::ccTouchesBegan(const eng::TouchSet& touches, eng::Event*) {
    if (touches.empty()) return;
    touchPoint_ = convertToNodeSpace(touches[0]->getLocation());
    if (isPlayerPopupShow) return;

    // A finger down pauses the drain; its 15 s count starts again.
    idleCounter_ = 0;
    unschedule(&Thinking_Popup::Descrese_Progress_bar);

    if (Running_View != 0) tapActivityBar();
    tapWishPicture();
}

void Thinking_Popup::ccTouchesMoved(const eng::TouchSet& touches, eng::Event*) {
    if (!touches.empty()) touchPoint_ = convertToNodeSpace(touches[0]->getLocation());
}

void Thinking_Popup::ccTouchesEnded(const eng::TouchSet&, eng::Event*) {
    schedule(&Thinking_Popup::Descrese_Progress_bar, 1.0f);
}

// A touch the platform takes away ends like a lifted one, so the drain does
// not stay paused for ever.
void Thinking_Popup::ccTouchesCancelled(const eng::TouchSet& touches, eng::Event* event) {
    ccTouchesEnded(touches, event);
}

// The first icon under the finger that is not the pulsing one opens its
// activity, carrying the heart over.
bool Thinking_Popup::tapActivityBar() {
    for (const IconRow& row : kIconsByTapOrder) {
        eng::Sprite* icon = iconOf(row.activity);
        if (!icon || !icon->getBoundingBox().containsPoint(touchPoint_)) continue;
        if (icon->getNumberOfRunningActions() != 0) continue;
        setTouchEnabled(false);
        auto& audio = eng::AudioEngine::instance();
        audio.stopAllEffects();
        audio.playEffect(kButtonSound);
        Running_View = row.activity;
        progress_bar = heartGoal();
        replaceWithActivity(row.activity);
        return true;
    }
    return false;
}

void Thinking_Popup::tapWishPicture() {
    if (!wishPicture_ || !wishPicture_->getBoundingBox().containsPoint(touchPoint_)) return;
    int target = 0;
    for (const WishTarget& t : kWishTargets)
        if (t.category == check_which_item) target = t.activity;
    if (target == 0 || Running_View == target) return;
    auto& audio = eng::AudioEngine::instance();
    audio.stopAllEffects();
    audio.playEffect(kButtonSound);
    Running_View = target;
    progress_bar = heartGoal();
    replaceWithActivity(target);
}

void Thinking_Popup::keyBackClicked() {
    eng::AudioEngine::instance().stopAllEffects();
    replaceWithKittySelection();
}

std::vector<eng::Node*> Thinking_Popup::activityBarNodes() const {
    return {activityPanel_, dressIcon_, bathIcon_, photoIcon_, toyIcon_, foodIcon_};
}
