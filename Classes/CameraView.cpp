#include "CameraView.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "DesignSpace.h"
#include "GameGlobals.h"
#include "LayoutTable.h"
#include "ScenePicture.h"
#include "SettingPanel.h"
#include "SkeletalKitty.h"
#include "Thinking_Popup.h"
#include "demoClass.h"

namespace {

// Where a picture of the layout table goes.
enum class Holder { Studio, Window };

// A picture of the layout table: which part it is, where it is added, and
// the picture's own row.
struct PartRow {
    CameraView::Part part;
    Holder holder;
    PictureRow<CameraView> picture;
};

using enum ScaleKind;
using enum Holder;
using V = CameraView;

// The studio and the photo window, in the order they are built.
const PartRow kParts[] = {
    {V::kChair,         Studio, {.picture = "MainScrn_chair.png",        .at = {882, 355}, .z = 2}},
    {V::kLamp1,         Studio, {.picture = "camera_light1.png",         .at = {119, 389}, .z = 6}},
    {V::kLamp2,         Studio, {.picture = "camera_light1-copy.png",    .at = {844, 329}, .z = 6}},
    {V::kFlash1,        Studio, {.picture = "camera-flash-ipad.png",     .at = {512, 384}, .z = 60, .factor = 1.5f,
                                 .opacity = 0}},
    {V::kFlash2,        Studio, {.picture = "camera-flash-ipad.png",     .at = {512, 384}, .z = 60, .factor = 1.5f,
                                 .opacity = 0}},
    {V::kCamera,        Studio, {.picture = "camera.png",                .at = {215, 236}, .z = 12, .mirrored = true}},
    {V::kBottomPanel,   Studio, {.picture = "cameraView_down-panel.png", .at = {516, 45},  .z = 14,
                                 .useOther = onWidePhone, .otherPicture = "cameraView_down-panel_iphone.png",
                                 .otherAt = eng::Vec2{511, 100}}},
    {V::kThumbnail1,    Studio, {.picture = "cameraView_view01.png",     .at = {147, 159}, .z = 17}},
    {V::kThumbnail2,    Studio, {.picture = "cameraView_view02.png",     .at = {318, 159}, .z = 17}},
    {V::kThumbnail3,    Studio, {.picture = "cameraView_view03.png",     .at = {489, 159}, .z = 17}},
    {V::kThumbnail4,    Studio, {.picture = "cameraView_view04.png",     .at = {660, 159}, .z = 17}},
    {V::kThumbnail5,    Studio, {.picture = "cameraView_view05.png",     .at = {831, 159}, .z = 17}},
    {V::kPopupBackdrop, Studio, {.picture = "camera_popup-bg.png",       .at = {512, 384}, .z = 400, .factor = 1.5f,
                                 .opacity = 0}},
    {V::kPopupFrame,    Window, {.picture = "camera_popup.png",          .at = {512, 384}, .z = 3}},
    {V::kCloseButton,   Window, {.picture = "camera_close.png",          .at = {878, 655}, .z = 12, .scale = Mean}},
    {V::kShareButton,   Window, {.picture = "camera_message.png",        .at = {524, 171}, .z = 12, .scale = Mean}},
    {V::kSaveButton,    Window, {.picture = "camera_save.png",           .at = {624, 171}, .z = 12, .scale = Mean,
                                 .factor = 0}},  // never shown
    {V::kBoxBack,       Window, {.picture = "camera_box-back.png",       .at = {522, 435}, .z = 5}},
    {V::kBoxFront,      Window, {.picture = "camera_box-front.png",      .at = {522, 435}, .z = 9}},
};

// The backdrop and the curtain in front of it fill the layout; wide phones
// have pictures of their own at their natural size.
struct BackgroundRow {
    CameraView::Part part;
    const char* picture;
    const char* widePicture;
    int z;
};
const BackgroundRow kBackground[] = {
    {V::kBackdrop,      "cameraView_bg05.png",         "cameraView_Iphn_bg05.png",           0},
    {V::kStudioCurtain, "cameraView_curtain-ipad.png", "cameraView_Iphn_curtain-iphone.png", 5},
};
// Backdrop k, 1..5.
constexpr const char* kBackdropPattern = "cameraView_bg0%d.png";
constexpr const char* kWideBackdropPattern = "cameraView_Iphn_bg0%d.png";

// The kitty's window on the world: a tap inside this rectangle (design
// points) takes a photo.
constexpr eng::Vec2 kCameraAreaOrigin{175, 350};
constexpr eng::Vec2 kCameraAreaSize{100, 100};

// The flash blinks twice and fades; the photo is taken 1.2 s after the tap,
// when the flash is gone.
constexpr float kFlashBlinkTime = 0.5f, kFlashFadeTime = 0.3f;
constexpr unsigned kFlashBlinks = 2;
constexpr float kPhotoAfter = 1.2f;
constexpr float kPraiseAfterPhoto = 3.0f;
constexpr eng::Vec2 kPopAt{207, 370};

// The photo window slides in from far top right while the studio dims.
constexpr eng::Vec2 kWindowStart{3000, 3000};
constexpr float kWindowSlideTime = 1.0f;
constexpr uint8_t kDimmed = 255;

// The photo lies between the box's back and front.
constexpr eng::Vec2 kPhotoAt{522, 435};
constexpr int kPhotoZ = 7;
constexpr float kPhotoScaleX = 0.53f, kPhotoScaleY = 0.42f;
// Wide phones take the photo of the whole 568 x 320 frame.

// The star bursts of a backdrop choice.
constexpr int kGoldenStarZ = 1000;
constexpr eng::Vec2 kBlueStarAt{512, 768};
constexpr int kBlueStarZ = 4;
constexpr int kPopZ = 1000;

constexpr float kChangeVoiceAfter = 0.6f + 4.0f;  // 4 s after the opening voice
constexpr float kExpressionEvery = 3.0f;

constexpr const char* kChangeVoice = "now choose lovely bachground for photo .mp3";
constexpr const char* kCameraClick = "camera click.mp3";
constexpr const char* kTapSound = "put tap button.mp3";
constexpr const char* kShareVoice = "share it to your mini world .mp3";
constexpr const char* kSparkleSounds[] = {"4. sparkle for background.mp3", "particle 2.mp3"};

// Praise after the sparkle, by r & 7; the other values say nothing.
struct Praise {
    unsigned pick;
    const char* voice;
};
constexpr Praise kPraise[] = {
    {0, "awesome.mp3"}, {3, "great job .mp3"}, {5, "kitty loves it .mp3"}, {7, "lovely .mp3"},
};

eng::AudioEngine& audio() { return eng::AudioEngine::instance(); }

std::string backdropPicture(int k) {
    char name[48];
    std::snprintf(name, sizeof name, onWidePhone() ? kWideBackdropPattern : kBackdropPattern, k);
    return name;
}

}  // namespace

eng::Scene* CameraView::scene() { return makeScene<CameraView>(); }

// ---- set-up ------------------------------------------------------------------

void CameraView::buildLayout() {
    currentBackdrop_ = 0;
    popupOpen_ = false;
    setSprites();
    setBackground();
    scheduleOnce(&CameraView::changebgVocal, kChangeVoiceAfter);
}

void CameraView::setSprites() {
    kitty_ = createKitty(KittyScene::PhotoBooth, this);
    randomExpretion();

    popupLayer_ = eng::Layer::create();
    popupLayer_->setVisible(false);
    addChild(popupLayer_, 500);

    for (const PartRow& row : kParts)
        parts_[row.part] = addPicture(this, row.picture, row.holder == Window ? popupLayer_ : nullptr);
}

void CameraView::setBackground() {
    const bool wide = onWidePhone();
    for (const BackgroundRow& row : kBackground) {
        eng::Sprite* sprite = eng::Sprite::create(wide ? row.widePicture : row.picture);
        sprite->setPosition(My_ScreenSize.width / 2, My_ScreenSize.height / 2);
        applyScale(sprite, wide ? ScaleKind::Unscaled : ScaleKind::Stretched);
        addChild(sprite, row.z);
        parts_[row.part] = sprite;
    }
}

void CameraView::setAllowtouch() { setTouchEnabled(true); }

void CameraView::changebgVocal() { audio().playEffect(kChangeVoice); }

void CameraView::randomExpretion() {
    playRandomExpression(kitty_, KittyRoutine::TitleOrPhoto);
    kitty_->runAction(eng::Sequence::create(eng::DelayTime::create(kExpressionEvery),
                                            eng::CallFunc::create(this, &CameraView::randomExpretion), nullptr));
}

eng::Rect CameraView::cameraArea() const {
    const eng::Vec2 o = designPoint(kCameraAreaOrigin);
    return {o.x, o.y, kCameraAreaSize.x * POSX(), kCameraAreaSize.y * POSY()};
}

// ---- touches -------------------------------------------------------------------

eng::Vec2 CameraView::touchInLayer(const eng::TouchSet& touches) const {
    if (touches.empty()) return touchPoint_;
    return convertToNodeSpace(eng::Director::getInstance()->convertToGL(touches[0]->getLocationInView()));
}

// A finger on the kitty makes her blink at it, window open or not.
void CameraView::ccTouchesBegan(const eng::TouchSet& touches, eng::Event*) {
    if (touches.empty()) return;
    touchPoint_ = touchInLayer(touches);
    if (kitty_ && kitty_->getBoundingBox().containsPoint(touchPoint_)) {
        kitty_->setSlotsToSetupPose();
        kitty_->addAnimation(kKittyTrack, "tap_eye_blink", false, 0);
    }
}

void CameraView::ccTouchesMoved(const eng::TouchSet& touches, eng::Event*) {
    if (!touches.empty()) touchPoint_ = touchInLayer(touches);
}

void CameraView::ccTouchesEnded(const eng::TouchSet& touches, eng::Event*) {
    if (touches.empty()) return;
    touchPoint_ = touchInLayer(touches);

    if (popupOpen_) {
        // The window's buttons work once the window shows; until then (the
        // flash) nothing does, or a tap could close a window that is still to
        // come and leave it open for good.
        if (!popupLayer_->isVisible()) return;
        const eng::Vec2 p = popupLayer_->convertToNodeSpace(convertToWorldSpace(touchPoint_));
        if (part(kCloseButton)->getBoundingBox().containsPoint(p)) closePopup();
        else if (part(kShareButton)->getBoundingBox().containsPoint(p)) sharePhoto();
        return;
    }

    if (cameraArea().containsPoint(touchPoint_)) {
        takePhoto();
        return;
    }
    // The first thumbnail under the finger that is not the backdrop showing.
    for (int k = 1; k <= kBackdrops; ++k) {
        if (k == currentBackdrop_) continue;
        if (thumbnail(k)->getBoundingBox().containsPoint(touchPoint_)) {
            chooseBackdrop(k);
            return;
        }
    }
}

// ---- backdrops -------------------------------------------------------------------

void CameraView::chooseBackdrop(int k) {
    currentBackdrop_ = k;
    changeBg();
    thumbnail(k)->stopAllActions();  // ends a wish pulse
    wishUsed(k);
    addBurst("GoldenStar.plist", thumbnail(k)->getPosition(), kGoldenStarZ);
    addBurst("BlueStar.plist", designPoint(kBlueStarAt), kBlueStarZ);
    randomSnd();
}

void CameraView::changeBg() {
    if (currentBackdrop_ < 1 || currentBackdrop_ > kBackdrops) return;
    // Position and scale stay; only the picture changes.
    part(kBackdrop)->setTexture(backdropPicture(currentBackdrop_));
}

void CameraView::addBurst(const char* file, eng::Vec2 at, int z) {
    eng::ParticleSystem* burst = eng::ParticleSystem::create(file);
    if (!burst) return;
    burst->setPosition(at);
    applyScale(burst, ScaleKind::Mean);
    burst->setAutoRemoveOnFinish(true);  // bursts of many taps do not pile up
    addChild(burst, z);
}

void CameraView::randomSnd() {
    audio().stopAllEffects();
    for (const char* sound : kSparkleSounds) audio().playEffect(sound);
    const unsigned r = eng::randomU32() & 7;
    for (const Praise& praise : kPraise)
        if (praise.pick == r) audio().playEffect(praise.voice);
}

// ---- the photo -----------------------------------------------------------------------

void CameraView::takePhoto() {
    settingPanel()->setVisible(false);
    popupOpen_ = true;
    scheduleOnce(&CameraView::photoClick, kPhotoAfter);

    for (Part flash : {kFlash1, kFlash2}) {
        part(flash)->setOpacity(255);
        part(flash)->runAction(eng::Sequence::create(eng::Blink::create(kFlashBlinkTime, kFlashBlinks),
                                                     eng::FadeTo::create(kFlashFadeTime, 0), nullptr));
    }
    addBurst("pop.plist", designPoint(kPopAt), kPopZ);
    audio().playEffect(kCameraClick);
    scheduleOnce(&CameraView::randomSnd, kPraiseAfterPhoto);
}

void CameraView::photoClick() {
    isPlayerPopupShow = 1;  // the overlay takes no touch from now on

    popupLayer_->setVisible(true);
    popupLayer_->setPosition(designPoint(kWindowStart));
    popupLayer_->runAction(eng::MoveTo::create(kWindowSlideTime, {0, 0}));
    part(kPopupBackdrop)->runAction(eng::FadeTo::create(kWindowSlideTime, kDimmed));

    if (savePhoto()) showPhoto();
    else if (photo_) {
        // No photo rather than an old one.
        photo_->removeFromParent();
        photo_ = nullptr;
    }
}

// The parts of the studio the photo leaves out.
std::vector<eng::Node*> CameraView::partsLeftOutOfThePhoto() const {
    std::vector<eng::Node*> parts = {overlay(), popupLayer_, part(kCamera), part(kLamp1), part(kLamp2),
                                     part(kBottomPanel)};
    for (int k = 1; k <= kBackdrops; ++k) parts.push_back(thumbnail(k));
    return parts;
}

// Draws the scene without the studio equipment into "Image_Save.png"; false
// when the picture cannot be made or written.
bool CameraView::savePhoto() {
    const std::string path = eng::FileUtils::instance().getWritablePath() + kPhotoFile;
    eng::log("photo: %s", path.c_str());
    return saveScenePicture(this, partsLeftOutOfThePhoto(), kPhotoFile);
}

// The photo just saved, read back through the emptied texture cache, in the
// box; it replaces the one shown before.
void CameraView::showPhoto() {
    if (photo_) {
        photo_->removeFromParent();
        photo_ = nullptr;
    }
    std::error_code ec;
    const std::filesystem::path file =
        std::filesystem::absolute(eng::FileUtils::instance().getWritablePath() + kPhotoFile, ec);
    eng::Texture2D* texture = ec ? nullptr : eng::TextureCache::instance().addImage(file.string());
    if (!texture) return;  // cannot be read back: the box stays empty

    photo_ = eng::Sprite::createWithTexture(texture, kPhotoFile);
    // In the box on every screen, a 480 x 320 one too.
    photo_->setPosition(designPoint(kPhotoAt));
    if (onWidePhone()) applyScale(photo_, ScaleKind::Stretched);
    else photo_->setScale(kPhotoScaleX, kPhotoScaleY);
    popupLayer_->addChild(photo_, kPhotoZ);
}

void CameraView::closePopup() {
    settingPanel()->setVisible(true);
    isPlayerPopupShow = 0;
    shareVoicePlayed_ = false;
    popupOpen_ = false;
    popupLayer_->stopAllActions();
    popupLayer_->setVisible(false);
    // A window closed while it still slides in must not go on dimming the studio.
    part(kPopupBackdrop)->stopAllActions();
    part(kPopupBackdrop)->setOpacity(0);
    audio().stopAllEffects();
    audio().playEffect(kTapSound);
}

void CameraView::sharePhoto() {
    demoClass::Open_Share_Sheet();
    audio().stopAllEffects();
    audio().playEffect(kTapSound);
    if (!shareVoicePlayed_) {
        audio().playEffect(kShareVoice);
        shareVoicePlayed_ = true;
    }
}

// Leaving with the window open (the back key, a full heart) takes the
// window's flag along: otherwise the next scenes' overlay would take no touch.
void CameraView::onExit() {
    if (popupOpen_) isPlayerPopupShow = 0;
    ActivityScene::onExit();
}
