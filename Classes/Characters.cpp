#include "Characters.h"

#include <cstdio>
#include <string>

#include "DesignSpace.h"
#include "GameGlobals.h"
#include "LayoutTable.h"

namespace {

enum PartLayer { OnBody, OnHead, OnFeatures };

// One part of the rig: the layer it hangs on, its picture row (the kitty
// number goes into the picture's %d; no point: placeParts() stands it) and
// where it stands for kitty 1 and kitty 2.
struct PartRow {
    PartLayer layer;
    PictureRow<Characters> look;
    eng::Vec2 kitty1, kitty2;  // design points in the rig
};

using enum ScaleKind;

// In the order the parts are added (Characters::Part); among equal z the
// later one is drawn on top. Body and tail are stretched and drawn mirrored,
// ears and face stretched; the features keep their shape (Mean).
const PartRow kParts[Characters::kPartCount] = {
    {OnBody,     {.picture = "char%d_body.png", .z = 1, .mirrored = true},                    {548, 247}, {548, 247}},
    {OnBody,     {.picture = "char%d_tail.png", .mirrored = true, .anchor = {0.85f, 0.2f}},   {654, 242}, {654, 242}},
    {OnHead,     {.picture = "char%d_ear_L.png", .anchor = {0.7f, 0.2f}},                     {394, 541}, {394, 541}},
    {OnHead,     {.picture = "char%d_ear_R.png", .anchor = {0.3f, 0.3f}},                     {572, 558}, {572, 558}},
    {OnHead,     {.picture = "char%d_face.png", .z = 2},                                      {478, 482}, {478, 482}},
    {OnFeatures, {.picture = "char%d_white_part_L.png", .z = -1, .scale = Mean},              {400, 495}, {390, 479}},
    {OnFeatures, {.picture = "char%d_nose.png", .scale = Mean},                               {479, 444}, {479, 434}},
    {OnFeatures, {.picture = "char%d_white_part_R.png", .z = -1, .scale = Mean},              {557, 496}, {556, 480}},
    {OnFeatures, {.picture = "char%d_eyeball_L.png", .scale = Mean},                          {404, 494}, {391, 486}},
    {OnFeatures, {.picture = "char%d_eyeball_R.png", .z = -1, .scale = Mean},                 {556, 494}, {553, 485}},
    {OnFeatures, {.picture = "char%d_eye_blink_2_L.png", .z = 2, .scale = Mean},              {389, 495}, {361, 511}},
    {OnFeatures, {.picture = "char%d_eye_blink_2_R.png", .z = 2, .scale = Mean},              {567, 496}, {592, 512}},
    {OnFeatures, {.picture = "char%d_lips2.png", .z = 5, .scale = Mean},                      {478, 398}, {478, 398}},
};

constexpr float kEyeFollowFactor = 0.015f;  // while the finger moves
constexpr float kSmallEyeballs = 0.9f;      // kitty 2's eyeballs, of the mean scale
constexpr float kTailSwing = 10;            // degrees, clockwise first
constexpr float kTailSwingSeconds = 1;
constexpr float kBlinkFrameSeconds = 0.1f;
constexpr float kBlinkPause = 3;
constexpr float kEyesHomeSeconds = 0.2f;
constexpr float kEyeFollowFloor = 250;      // design y; touches at or below it move no eye

std::string pictureOf(const char* pattern, int kitty) {
    char name[96];
    std::snprintf(name, sizeof name, pattern, kitty);
    return name;
}

// One eyelid's blink: frames 1, 2, 2, 1 of the side's eyelid, 0.1 s each.
eng::Animation* blinkOf(int kitty, char side) {
    eng::Animation* blink = eng::Animation::create();
    for (int frame : {1, 2, 2, 1}) {
        char name[96];
        std::snprintf(name, sizeof name, "char%d_eye_blink_%d_%c.png", kitty, frame, side);
        blink->addSpriteFrameWithFileName(name);
    }
    blink->setDelayPerUnit(kBlinkFrameSeconds);
    blink->retain();
    return blink;
}

bool landscape() { return My_ScreenSize.width > My_ScreenSize.height; }

// Where a touch that begins pulls the eyes from, in screen points.
eng::Vec2 eyeCentre() {
    if (landscape()) return {512, 512 + 50 * POSY()};
    const float x = My_ScreenSize.width < My_ScreenSize.height ? 384 : 512;
    return {x, 2048.0f / 3 + 50 * POSY()};
}

}  // namespace

bool Characters::init() {
    if (!eng::Layer::init()) return false;
    setTouchEnabled(true);
    return true;
}

Characters::~Characters() {
    if (blinkL_) blinkL_->release();
    if (blinkR_) blinkR_->release();
}

void Characters::Character_Create(int kitty) {
    kitty_ = kitty;
    eyeFollowFactor_ = kEyeFollowFactor;
    buildLayers();
    buildParts();
    Tail_Rotation();
    buildBlinks();
    fun_eyeResume();
    placeParts();
    eyeballRest_[0] = parts_[EyeballL]->getPosition();
    eyeballRest_[1] = parts_[EyeballR]->getPosition();
}

// Body, head and features hang on one root layer with equal z, so the
// features are drawn over the face and the face over the ears.
void Characters::buildLayers() {
    root_ = eng::Layer::create();
    root_->setAnchorPoint({0, 0});
    addChild(root_, 1);
    for (eng::Layer** layer : {&bodyLayer_, &headLayer_, &featuresLayer_}) {
        *layer = eng::Layer::create();
        root_->addChild(*layer, 0);
        (*layer)->setAnchorPoint({0.5f, 0});
    }
}

eng::Layer* Characters::layerOf(int which) const {
    switch (which) {
        case OnBody: return bodyLayer_;
        case OnHead: return headLayer_;
        default: return featuresLayer_;
    }
}

void Characters::buildParts() {
    for (int p = 0; p < kPartCount; ++p) {
        PictureRow<Characters> look = kParts[p].look;
        const std::string picture = pictureOf(look.picture, kitty_);
        look.picture = picture.c_str();
        parts_[p] = addPicture(this, look, layerOf(kParts[p].layer));
    }
}

void Characters::buildBlinks() {
    if (blinkL_) blinkL_->release();
    if (blinkR_) blinkR_->release();
    blinkL_ = blinkOf(kitty_, 'L');
    blinkR_ = blinkOf(kitty_, 'R');
}

// Only the two kitties have a layout; any other number leaves every part at
// the origin of its layer.
void Characters::placeParts() {
    if (kitty_ != 1 && kitty_ != 2) return;
    if (kitty_ == 2) {
        parts_[EyeballL]->setScale(kSmallEyeballs * meanScale());
        parts_[EyeballR]->setScale(kSmallEyeballs * meanScale());
    }
    for (int p = 0; p < kPartCount; ++p)
        parts_[p]->setPosition(designPoint(kitty_ == 1 ? kParts[p].kitty1 : kParts[p].kitty2));
}

void Characters::Tail_Rotation() {
    using namespace eng;
    parts_[Tail]->runAction(RepeatForever::create(Sequence::create(
        RotateBy::create(kTailSwingSeconds, kTailSwing), RotateBy::create(kTailSwingSeconds, -kTailSwing), nullptr)));
}

// Frame 1 shows at once and in the pauses; frame 2 for 0.2 s mid-blink. Both
// eyes start in the same call and stay in step.
void Characters::fun_eyeResume() {
    using namespace eng;
    const std::pair<Sprite*, Animation*> lids[] = {{parts_[EyelidL], blinkL_}, {parts_[EyelidR], blinkR_}};
    for (auto [lid, blink] : lids) {
        if (!lid) continue;
        lid->stopAllActions();
        lid->runAction(RepeatForever::create(
            Sequence::create(Animate::create(blink), DelayTime::create(kBlinkPause), nullptr)));
    }
}

// The rest positions are in the rig's own space and the touch point is in
// screen points; they are combined as they are.
void Characters::fun_eyeRotateStart() {
    for (int side = 0; side < 2; ++side) {
        eng::Sprite* eye = parts_[side == 0 ? EyeballL : EyeballR];
        if (eye) eye->setPosition(eyeballRest_[side] + (touchPoint_ - eyeballRest_[side]) * eyeFollowFactor_);
    }
}

eng::Vec2 Characters::touchInGL(const eng::TouchSet& touches) {
    if (!touches.empty())
        touchPoint_ = eng::Director::getInstance()->convertToGL(touches[0]->getLocationInView());
    return touchPoint_;
}

void Characters::ccTouchesBegan(const eng::TouchSet& touches, eng::Event*) {
    if (touches.empty() || !parts_[EyeballL]) return;
    const eng::Vec2 p = touchInGL(touches);
    if (p.y <= kEyeFollowFloor * POSY()) return;
    const float k = isIphone5 ? 0.019f : 0.0195f;
    const eng::Vec2 offset = (p - eyeCentre()) * k;
    parts_[EyeballL]->setPosition(eyeballRest_[0] + offset);
    parts_[EyeballR]->setPosition(eyeballRest_[1] + offset);
}

void Characters::ccTouchesMoved(const eng::TouchSet& touches, eng::Event*) {
    if (touches.empty() || !parts_[EyeballL]) return;
    if (touchInGL(touches).y > kEyeFollowFloor * POSY()) fun_eyeRotateStart();
}

void Characters::ccTouchesEnded(const eng::TouchSet& touches, eng::Event*) {
    touchInGL(touches);
    eyesHome();
}

// A touch the system takes away ends like a lifted finger: the eyes go home
// rather than stay looking at where it was.
void Characters::ccTouchesCancelled(const eng::TouchSet& touches, eng::Event*) {
    touchInGL(touches);
    eyesHome();
}

void Characters::eyesHome() {
    for (int side = 0; side < 2; ++side) {
        eng::Sprite* eye = parts_[side == 0 ? EyeballL : EyeballR];
        if (!eye) continue;
        eye->stopAllActions();
        eye->runAction(eng::MoveTo::create(kEyesHomeSeconds, eyeballRest_[side]));
    }
}
