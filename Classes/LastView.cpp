/*
 * Builds the closing scene once and then lets two clocks run it. A table of steps for the chosen
 * kitty becomes one action sequence on the kiss picture, which fades it and fires the kiss sounds,
 * while a separate one-shot timer leaves the scene. Touch handlers only store a converted point
 * and steer neither clock.
 */
#include "LastView.h"

#include <span>
#include <vector>

#include "DesignSpace.h"
#include "GameGlobals.h"
#include "LayoutTable.h"
#include "SceneSwitch.h"
#include "SkeletalKitty.h"

namespace {

// One step of the kiss picture's show.
enum class Step { Wait, FadeIn, FadeOut, Kiss };
struct KissStep {
    Step step;
    // Length of a wait or fade; a Kiss step ignores it and takes no time. Steps run back to back,
    // so kitty 1's second kiss comes at 5 + 0.55 + 0.1 + 1 + 0.5 + 1.5 = 8.65 s.
    float seconds;
};

// Kitty 1 kisses at 5.55 s and 8.65 s.
constexpr KissStep kKitty1Kisses[] = {
    {Step::Wait, 5},   {Step::FadeIn, 0.55f}, {Step::Wait, 0},      {Step::Kiss, 0},
    {Step::FadeOut, 0.1f}, {Step::Wait, 1},   {Step::FadeIn, 0.5f}, {Step::FadeOut, 1.5f},
    {Step::Kiss, 0},
};
// Kitty 2 kisses at 5.55 s and 7.35 s.
constexpr KissStep kKitty2Kisses[] = {
    {Step::Wait, 5},      {Step::FadeIn, 0.55f}, {Step::Kiss, 0},        {Step::FadeOut, 0.1f},
    {Step::Wait, 1.4f},   {Step::FadeIn, 0.3f},  {Step::Kiss, 0},        {Step::FadeOut, 1.5f},
};

// Where the kiss (and the hearts) show for each kitty, design points.
constexpr eng::Vec2 kKissAt1{528, 192};
constexpr eng::Vec2 kKissAt2{612, 186};

}  // namespace

eng::Scene* LastView::scene() { return makeScene<LastView>(); }

bool LastView::init() {
    if (!eng::Layer::init()) return false;
    setTouchEnabled(true);
    setSprites();
    setBackground();
    shiftForWidePhone(this);

    eng::AudioEngine& audio = eng::AudioEngine::instance();
    audio.stopAllEffects();
    audio.playEffect("CHEER.mp3");
    return true;
}

void LastView::setSprites() {
    using namespace eng;
    // Any value but 1 gets the second kitty's point and steps.
    const bool one = Level_Choose_Character == 1;
    kitty_ = createKitty(KittyScene::Ending, this);

    const Vec2 kissAt = designPoint(one ? kKissAt1 : kKissAt2);
    kiss_ = Sprite::create("LastView_kiss.png");
    kiss_->setPosition(kissAt);
    applyScale(kiss_, ScaleKind::Stretched);
    // The show opens with a 5 s wait, so without this the kiss would be visible from the start.
    kiss_->setOpacity(0);
    addChild(kiss_, 15);

    std::vector<FiniteTimeAction*> show;
    // The tables differ in length, 9 and 8 steps, so spans give both branches one type.
    for (const KissStep& s : one ? std::span<const KissStep>(kKitty1Kisses) : std::span<const KissStep>(kKitty2Kisses)) {
        switch (s.step) {
            case Step::Wait: show.push_back(DelayTime::create(s.seconds)); break;
            case Step::FadeIn: show.push_back(FadeTo::create(s.seconds, 255)); break;
            case Step::FadeOut: show.push_back(FadeTo::create(s.seconds, 0)); break;
            case Step::Kiss: show.push_back(CallFunc::create(this, &LastView::Kiss_Sound)); break;
        }
    }
    kiss_->runAction(Sequence::create(show));

    if (ParticleSystem* hearts = ParticleSystem::create("HeartScreen.plist")) {
        hearts->setPosition(kissAt);
        applyScale(hearts, ScaleKind::Mean);
        addChild(hearts, 7);
    }

    // The longer show, kitty 2's, ends at 8.85 s, so both finish before this fires.
    scheduleOnce(&LastView::Navigation, 10.0f);
}

void LastView::setBackground() {
    // Added last, yet z-order 0 keeps it beneath the hearts at 7 and the kiss at 15.
    static const PictureRow<LastView> kBackground = {
        &LastView::background_, "LastView_bg-ipad.png", {512, 384}, 0, eng::kInvalidTag, ScaleKind::Stretched, 1.0f,
        onWidePhone, "LastView_bg-iphone.png", ScaleKind::Unscaled};
    addPicture(this, kBackground);
}

void LastView::Kiss_Sound() { eng::AudioEngine::instance().playEffect("KISS.mp3"); }

void LastView::Navigation() {
    // Cuts off effects still sounding before the scene is replaced.
    eng::AudioEngine::instance().stopAllEffects();
    replaceWithKittySelection();
}

void LastView::keepTouchPoint(const eng::TouchSet& touches) {
    // An empty set has no first touch to read, so the previous point stays.
    if (touches.empty()) return;
    touchPoint_ = convertToNodeSpace(eng::Director::getInstance()->convertToGL(touches[0]->getLocationInView()));
}

void LastView::ccTouchesBegan(const eng::TouchSet& touches, eng::Event*) { keepTouchPoint(touches); }
void LastView::ccTouchesMoved(const eng::TouchSet& touches, eng::Event*) { keepTouchPoint(touches); }
void LastView::ccTouchesEnded(const eng::TouchSet& touches, eng::Event*) { keepTouchPoint(touches); }
