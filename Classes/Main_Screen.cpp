/*
 * Builds the title screen in init() and from then on keeps it moving with engine actions, so no
 * per-frame update is needed. Sprites are made first, because the start methods run their actions
 * on them directly. The kitty's faces form a chain in which each call queues the next. Touches are
 * turned into layer coordinates and tested against the title and the sound switch, while the play
 * button reports through its own menu. The sound state lives in sound_flag, outside the class.
 */
#include "Main_Screen.h"

#include <vector>

#include "DesignSpace.h"
#include "GameGlobals.h"
#include "LayoutTable.h"
#include "SceneSwitch.h"
#include "SkeletalKitty.h"
#include "demoClass.h"

namespace {
constexpr int kPlayButtonTag = 100;
constexpr int kSoundSwitchTag = 101;
constexpr const char* kSoundOn = "Setting_sound-on.png";
constexpr const char* kSoundOff = "Setting_sound-off.png";
}  // namespace

eng::Scene* Main_Screen::scene() { return makeScene<Main_Screen>(); }

bool Main_Screen::init() {
    if (!eng::Layer::init()) return false;
    // These two switches let the back key reach keyBackClicked() and touches reach the ccTouches
    // handlers.
    setKeypadEnabled(true);
    setTouchEnabled(true);

    // The spoken title, even with sound off (then it is silent at volume 0).
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    audio.stopEffect(titleVoiceId_);
    titleVoiceId_ = audio.playEffect("whiskerbloom ");

    setSprites();
    setBackground();
    // Moves the whole layer with everything on it, so touch points must go through touchInLayer()
    // before they are compared with a sprite's box.
    shiftForWidePhone(this);
    return true;
}

void Main_Screen::setSprites() {
    // The kitty must exist before randomExpretion(), which runs an action on kitty_ without a null
    // check.
    kitty_ = createKitty(KittyScene::Title, this);
    randomExpretion();

    using Row = PictureRow<Main_Screen>;
    using enum ScaleKind;
    // Each row names a member pointer, not a sprite, so one static table can serve every
    // Main_Screen that is created. The title's start at y 1009 lies above the 768-high design
    // area, 500 over its resting place.
    static const Row kPictures[] = {
        // kept in                   picture                    position     z  tag                scale      factor  second picture while...
        {&Main_Screen::playShadow_,  "MainScrn_play-sadow.png", {536, 117},  2, eng::kInvalidTag, Stretched},
        {&Main_Screen::soundSwitch_, kSoundOn,                  {893, 135},  2, kSoundSwitchTag,  Stretched, 1.0f, withSoundOff, kSoundOff, Stretched},
        {&Main_Screen::title_,       "MainScrn_title.png",      {718, 1009}, 7, eng::kInvalidTag, Stretched, 0.9f},
    };
    addPictures<Main_Screen>(this, kPictures);

    playButton_ = eng::MenuItemImage::create("MainScrn_play.png", "MainScrn_play.png", this, &Main_Screen::Btnclick);
    playButton_->setPosition(designPoint(535, 256));
    // Invisible at scale 0 until startPlayButton() grows it to the mean scale.
    playButton_->setScale(0);
    playButton_->setTag(kPlayButtonTag);
    playMenu_ = eng::Menu::create(playButton_, nullptr);
    // With the menu at the origin, the button's own position is also its place in the layer.
    playMenu_->setPosition(0, 0);
    addChild(playMenu_, 12);

    // These need playButton_, soundSwitch_ and title_ to be set already.
    startPlayButton();
    startSoundSwitch();
    startTitle();
}

void Main_Screen::setBackground() {
    // Layer 0 keeps the background behind the other pictures although it is added last.
    static const PictureRow<Main_Screen> kBackground = {
        &Main_Screen::background_, "MainScrn_bg.png", {512, 384}, 0, eng::kInvalidTag, ScaleKind::Stretched, 1.0f,
        onWidePhone, "MainScrn_bg_Iphone.png", ScaleKind::Unscaled};
    addPicture(this, kBackground);
}

// Grows in with a spin one way and back, and rocks for as long as the screen shows.
void Main_Screen::startPlayButton() {
    using namespace eng;
    const float m = meanScale();
    playButton_->runAction(Spawn::create(
        ScaleTo::create(0.5f, m),
        Sequence::create(RotateBy::create(0.7f, -360), RotateBy::create(0.7f, 360), nullptr), nullptr));
    playButton_->runAction(
        RepeatForever::create(Sequence::create(RotateTo::create(1.5f, -40), RotateTo::create(1.5f, 50), nullptr)));
}

// Bounces into place, then gives a double pulse every couple of seconds.
void Main_Screen::startSoundSwitch() {
    using namespace eng;
    const float m = meanScale();
    soundSwitch_->runAction(EaseBounceOut::create(MoveTo::create(1.5f, designPoint(906, 148))));
    // One round lasts 2 + 4 * 0.2 = 2.8 s and ends at the mean scale it began with, so the size
    // doesn't creep. It changes only the scale and can overlap the move above.
    soundSwitch_->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(2), ScaleTo::create(0.2f, 1.1f * m), ScaleTo::create(0.2f, m),
        ScaleTo::create(0.2f, 1.1f * m), ScaleTo::create(0.2f, m), nullptr)));
}

// Drops in from above the top edge with a spin, then a short breath.
void Main_Screen::startTitle() {
    using namespace eng;
    const float m = meanScale();
    title_->runAction(Spawn::create(RotateBy::create(1, 360), ScaleTo::create(1, 0.8f * POSX(), 0.8f * POSY()), nullptr));
    title_->runAction(EaseBounceOut::create(MoveTo::create(1.5f, designPoint(718, 509))));
    // The 2 s wait outlasts the 1.5 s drop. The breath ends at 2 + 4 * 0.2 = 2.8 s, and until then
    // the title has running actions, so a tap on it starts no pulse.
    title_->runAction(Sequence::create(DelayTime::create(2), ScaleTo::create(0.2f, 0.7f * m),
                                       ScaleTo::create(0.2f, 0.8f * m), ScaleTo::create(0.2f, 0.7f * m),
                                       ScaleTo::create(0.2f, 0.8f * m), nullptr));
}

// The title's tap pulse: twelve steps of 0.2 s.
void Main_Screen::pulseTitle() {
    // Factors of the mean scale, 12 * 0.2 = 2.4 s in all. The last one, 0.8, is the size at which
    // the entrance also ends, so pulses can follow each other without a jump.
    static constexpr float kSteps[] = {0.9f, 0.8f, 0.7f, 0.8f, 0.7f, 0.8f, 0.7f, 0.8f, 0.7f, 0.8f, 0.7f, 0.8f};
    std::vector<eng::FiniteTimeAction*> steps;
    for (float f : kSteps) steps.push_back(eng::ScaleTo::create(0.2f, f * meanScale()));
    title_->stopAllActions();
    title_->runAction(eng::Sequence::create(steps));
}

// Call it once from outside: every call starts its own chain, and a second one would run beside
// the first. The chain hangs on kitty_'s actions, so stopping those ends it.
void Main_Screen::randomExpretion() {
    playRandomExpression(kitty_, KittyRoutine::TitleOrPhoto);
    kitty_->runAction(eng::Sequence::create(eng::DelayTime::create(3),
                                            eng::CallFunc::create(this, &Main_Screen::randomExpretion), nullptr));
}

// Only the first touch counts, and an empty set gives back the last known point. View coordinates
// become GL ones and then the layer's own, which takes the wide-phone shift into account.
eng::Vec2 Main_Screen::touchInLayer(const eng::TouchSet& touches) const {
    if (touches.empty()) return touchPoint_;
    const eng::Vec2 gl = eng::Director::getInstance()->convertToGL(touches[0]->getLocationInView());
    return convertToNodeSpace(gl);
}

void Main_Screen::ccTouchesBegan(const eng::TouchSet& touches, eng::Event*) {
    if (touches.empty()) return;
    touchPoint_ = touchInLayer(touches);
    // While this flag is set the point is still recorded, but neither the title nor the switch
    // reacts.
    if (isVexoPromotionExist) return;

    if (title_->getBoundingBox().containsPoint(touchPoint_)) {
        // Only a tap that starts a pulse ends here. If the title is still moving, the tap goes on
        // to the sound switch test.
        if (title_->getNumberOfRunningActions() == 0) {
            pulseTitle();
            return;
        }
    }
    if (soundSwitch_->getBoundingBox().containsPoint(touchPoint_)) {
        eng::AudioEngine& audio = eng::AudioEngine::instance();
        audio.stopAllEffects();
        audio.playEffect("Other button.mp3");
        toggleSound();
    }
}

// Turning sound off only sets both volumes to 0; nothing is stopped. Any flag value other than 1
// counts as off, so the next tap turns sound on, with music at 0.2 and effects at full volume.
// Flag, picture and volumes must change together.
void Main_Screen::toggleSound() {
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    if (sound_flag == 1) {
        sound_flag = 0;
        soundSwitch_->setTexture(kSoundOff);
        audio.setBackgroundMusicVolume(0);
        audio.setEffectsVolume(0);
    } else {
        sound_flag = 1;
        soundSwitch_->setTexture(kSoundOn);
        audio.setBackgroundMusicVolume(0.2f);
        audio.setEffectsVolume(1.0f);
    }
}

void Main_Screen::ccTouchesMoved(const eng::TouchSet& touches, eng::Event*) {
    if (!touches.empty()) touchPoint_ = touchInLayer(touches);
}

void Main_Screen::ccTouchesEnded(const eng::TouchSet& touches, eng::Event*) {
    if (isVexoPromotionExist) return;
    if (!touches.empty()) touchPoint_ = touchInLayer(touches);
}

void Main_Screen::Btnclick(eng::Ref*) {
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    // Cuts off the spoken title if it is still playing. It must come before the click sound, which
    // it would otherwise stop too.
    audio.stopAllEffects();
    audio.playEffect("play button.mp3");
    replaceWithKittySelection();
}

// The screen stays; the host's application class is asked for its instance.
void Main_Screen::keyBackClicked() {
    eng::Layer::keyBackClicked();
    hostApplicationGetInstance();
}
