/*
 * Two kitties jump in from the sides, and a tap on one settles which kitty the activities use.
 * init() resets the play-through globals, then builds the pictures, whose entrances share jumpIn()
 * and wobble(). A touch is converted to the layer's space and tested against the sprites' boxes. A
 * hit on a kitty runs chooseKitty(), which stores the choice, turns touches off and schedules
 * Navigation(); the corner button and the back key lead to the title instead.
 */
#include "Character_Selection.h"

#include "ActivityScene.h"
#include "DesignSpace.h"
#include "GameGlobals.h"
#include "LayoutTable.h"
#include "SceneSwitch.h"
#include "demoClass.h"

namespace {

// The two kitties: where they wait off screen and where they land.
struct KittyRow {
    eng::Sprite* Character_Selection::*field;
    const char* picture;
    // Both starts lie beyond the sides at the landing height, so the two jumps mirror each other:
    // 744 design points to the right for kitty 1, 742 to the left for kitty 2.
    eng::Vec2 start, landing;  // design points
};

// Stretch up and back twice, keeping the width.
eng::FiniteTimeAction* wobble(float stretch, float seconds, unsigned times) {
    using namespace eng;
    // Ends at the mean scale in both directions, so repeats don't build up. With 1.05, 0.3 and 2
    // the height goes to 1.05 of the mean and back twice, in 1.2 s.
    const float m = meanScale();
    return Repeat::create(
        Sequence::create(ScaleTo::create(seconds, m, stretch * m), ScaleTo::create(seconds, m, m), nullptr), times);
}

// Waits, grows to the mean scale while jumping to its place, then wobbles twice.
eng::Action* jumpIn(eng::Vec2 to) {
    using namespace eng;
    // The target is in the layer's points, not design points, so callers convert first. The spawn
    // lasts as long as its longer part, 0.8 s, so the sprite lands at 0.8 s, is full size at 1.1 s
    // and rests at 2.3 s.
    return Sequence::create(DelayTime::create(0.3f),
                            Spawn::create(ScaleTo::create(0.8f, meanScale()),
                                          JumpTo::create(0.5f, to, 120 * POSY(), 1), nullptr),
                            wobble(1.05f, 0.3f, 2), nullptr);
}

}  // namespace

eng::Scene* Character_Selection::scene() { return makeScene<Character_Selection>(); }

bool Character_Selection::init() {
    if (!eng::Layer::init()) return false;
    setKeypadEnabled(true);
    startNewPlayThrough();
    setTouchEnabled(true);
    demoClass::VexoPromotion_ShowMoreButton();

    shiftForWidePhone(this);
    setBackground();
    setKitties();
    setPreviousButton();

    sparkle_ = eng::ParticleSystem::create("hairselect_particle.plist");
    if (sparkle_) {
        applyScale(sparkle_, ScaleKind::Stretched);
        // Stays silent until chooseKitty() restarts it; z 700 keeps it above the kitties and the
        // button.
        sparkle_->stopSystem();
        addChild(sparkle_, 700);
    }
    return true;
}

// The wish and the chosen kitty stay; clothes and the heart start afresh.
void Character_Selection::startNewPlayThrough() {
    If_from_LevelScreen = 0;
    Cloth_Var = Cap_Var = Decoration_Var = Glass_Var = Shoes_Var = 0;
    progress_bar = 0;
}

void Character_Selection::setBackground() {
    static const PictureRow<Character_Selection> kBackground = {
        &Character_Selection::background_, "Background_I-Pad.png", {512, 384}, 1, eng::kInvalidTag,
        ScaleKind::Stretched, 1.0f, onWidePhone, "Background_Iphone-5.png", ScaleKind::Unscaled};
    addPicture(this, kBackground);
}

void Character_Selection::setKitties() {
    static const KittyRow kKitties[] = {
        // field                           picture            start          landing
        {&Character_Selection::kitty1_, "Character-1.png", {-472, 428}, {272, 428}},
        {&Character_Selection::kitty2_, "Character-2.png", {1500, 428}, {758, 428}},
    };
    for (const KittyRow& row : kKitties) {
        PictureRow<Character_Selection> picture{row.field, row.picture, row.start, 2, eng::kInvalidTag,
                                                ScaleKind::Stretched};
        addPicture(this, picture)->runAction(jumpIn(designPoint(row.landing)));
    }
}

// Drops from above the top edge to the top right corner, flipping round as it
// grows; then stretches up every few seconds (and pulses on a wide phone).
void Character_Selection::setPreviousButton() {
    using namespace eng;
    const float x = 965 * POSX() + I5_Height;
    const float m = meanScale();
    previous_ = Sprite::create("Setting_previous.png");
    previous_->setPosition(x, 1500 * POSY());
    // An anchor near the bottom edge makes the stretches grow upward while the foot stays almost
    // still.
    previous_->setAnchorPoint({0.5f, 0.1f});
    // On other screens it starts mirrored with no height; growing to the positive mean scale takes
    // the width through zero, which is the flip.
    if (isIphone5) previous_->setScale(1.2f * POSX(), 1.2f * POSY());
    else previous_->setScale(-POSX(), 0);
    addChild(previous_, 51);

    previous_->runAction(jumpIn({x, 650 * POSY()}));
    // The 3 s wait outlasts the 2.3 s entrance, so this loop's first stretch comes after the
    // landing.
    previous_->runAction(RepeatForever::create(Sequence::create(DelayTime::create(3), wobble(1.1f, 0.2f, 2), nullptr)));
    if (isIphone5) {
        previous_->runAction(RepeatForever::create(Sequence::create(
            DelayTime::create(2),
            Repeat::create(Sequence::create(ScaleTo::create(0.2f, 1.3f * m), ScaleTo::create(0.2f, 1.2f * m), nullptr), 2),
            nullptr)));
    }
}

// Reads the first touch without a check, so callers must rule out an empty set. The result is in
// the space the children's bounding boxes use.
eng::Vec2 Character_Selection::touchInLayer(const eng::TouchSet& touches) const {
    const eng::Vec2 gl = eng::Director::getInstance()->convertToGL(touches[0]->getLocationInView());
    return convertToNodeSpace(gl);
}

void Character_Selection::ccTouchesBegan(const eng::TouchSet& touches, eng::Event*) {
    if (touches.empty()) return;
    touchPoint_ = touchInLayer(touches);
    if (isVexoPromotionExist) return;

    if (kitty1_->getBoundingBox().containsPoint(touchPoint_)) chooseKitty(kitty1_, 1);
    if (kitty2_->getBoundingBox().containsPoint(touchPoint_)) chooseKitty(kitty2_, 2);
    if (previous_->getBoundingBox().containsPoint(touchPoint_)) {
        eng::AudioEngine::instance().playEffect("Other button.mp3");
        replaceWithTitle();
    }
}

// A bump and a sparkle on the kitty; touches go off until the bath opens.
void Character_Selection::chooseKitty(eng::Sprite* kitty, int which) {
    using namespace eng;
    const float m = meanScale();
    kitty->runAction(Sequence::create(ScaleTo::create(0.1f, 0.9f * m), ScaleTo::create(0.1f, m), nullptr));
    if (sparkle_) {
        // Kitty and sparkle are both children of this layer, so the position carries over
        // unconverted.
        sparkle_->setPosition(kitty->getPosition());
        sparkle_->resetSystem();
    }
    AudioEngine::instance().playEffect("particle 2.mp3");
    Running_View = 1;
    // Must be set before queuePicturesAhead(), which prepares the pictures for the chosen kitty.
    Level_Choose_Character = which;
    queuePicturesAhead();  // the bath of this kitty
    // Keeps a second tap from changing the kitty or scheduling Navigation() again during the
    // one-second wait, which also leaves time for the 0.2 s bump.
    setTouchEnabled(false);
    scheduleOnce(&Character_Selection::Navigation, 1.0f);
}

void Character_Selection::ccTouchesMoved(const eng::TouchSet& touches, eng::Event*) {
    if (!touches.empty()) touchPoint_ = touchInLayer(touches);
}

void Character_Selection::ccTouchesEnded(const eng::TouchSet& touches, eng::Event*) {
    if (!touches.empty()) touchPoint_ = touchInLayer(touches);
}

void Character_Selection::Navigation() {
    // Takes down the button that init() put up before the bath replaces this scene.
    demoClass::VexoPromotion_HideMoreButton();
    replaceWithActivity(kActivityBath);
}

void Character_Selection::keyBackClicked() {
    eng::AudioEngine::instance().stopAllEffects();
    replaceWithTitle();
}
