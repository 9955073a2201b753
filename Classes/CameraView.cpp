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

struct PartRow {
    CameraView::Part part;
    const char* picture;
    eng::Vec2 at;  // design point
    int z;
    Holder holder;
    ScaleKind scale;
    float factor;
    bool mirrored;     // horizontal scale turned over
    bool transparent;  // starts at opacity 0
    // On wide phones, when set: another picture at another point and scale.
    const char* widePicture = nullptr;
    eng::Vec2 wideAt{};
    ScaleKind wideScale = ScaleKind::Unscaled;
};

using enum ScaleKind;
using enum Holder;
using V = CameraView;

// The studio and the photo window, in the order they are built.
const PartRow kParts[] = {
    // part              picture                        position     z    in      scale      factor mirror  clear
    {V::kChair,          "MainScrn_chair.png",          {882, 355},  2,   Studio, Stretched, 1,     false,  false},
    {V::kLamp1,          "camera_light1.png",           {119, 389},  6,   Studio, Stretched, 1,     false,  false},
    {V::kLamp2,          "camera_light1-copy.png",      {844, 329},  6,   Studio, Stretched, 1,     false,  false},
    {V::kFlash1,         "camera-flash-ipad.png",       {512, 384},  60,  Studio, Stretched, 1.5f,  false,  true},
    {V::kFlash2,         "camera-flash-ipad.png",       {512, 384},  60,  Studio, Stretched, 1.5f,  false,  true},
    {V::kCamera,         "camera.png",                  {215, 236},  12,  Studio, Stretched, 1,     true,   false},
    {V::kBottomPanel,    "cameraView_down-panel.png",   {516, 45},   14,  Studio, Stretched, 1,     false,  false,
     "cameraView_down-panel_iphone.png", {511, 100}, Unscaled},
    {V::kThumbnail1,     "cameraView_view01.png",       {147, 159},  17,  Studio, Stretched, 1,     false,  false},
    {V::kThumbnail2,     "cameraView_view02.png",       {318, 159},  17,  Studio, Stretched, 1,     false,  false},
    {V::kThumbnail3,     "cameraView_view03.png",       {489, 159},  17,  Studio, Stretched, 1,     false,  false},
    {V::kThumbnail4,     "cameraView_view04.png",       {660, 159},  17,  Studio, Stretched, 1,     false,  false},
    {V::kThumbnail5,     "cameraView_view05.png",       {831, 159},  17,  Studio, Stretched, 1,     false,  false},
    {V::kPopupBackdrop,  "camera_popup-bg.png",         {512, 384},  400, Studio, Stretched, 1.5f,  false,  true},
    {V::kPopupFrame,     "camera_popup.png",            {512, 384},  3,   Window, Stretched, 1,     false,  false},
    {V::kCloseButton,    "camera_close.png",            {878, 655},  12,  Window, Mean,      1,     false,  false},
    {V::kShareButton,    "camera_message.png",          {524, 171},  12,  Window, Mean,      1,     false,  false},
    {V::kSaveButton,     "camera_save.png",             {624, 171},  12,  Window, Mean,      0,     false,  false},  // never shown
    {V::kBoxBack,        "camera_box-back.png",         {522, 435},  5,   Window, Stretched, 1,     false,  false},
    {V::kBoxFront,       "camera_box-front.png",        {522, 435},  9,   Window, Stretched, 1,     false,  false},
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

eng::Scene* CameraView::scene() { return makeActivityScene<CameraView>(); }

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

    for (const PartRow& row : kParts) {
        const bool wide = row.widePicture && onWidePhone();
        eng::Sprite* sprite = eng::Sprite::create(wide ? row.widePicture : row.picture);
        sprite->setPosition(designPoint(wide ? row.wideAt : row.at));
        applyScale(sprite, wide ? row.wideScale : row.scale, row.factor);
        if (row.mirrored) sprite->setScaleX(-sprite->getScaleX());
        if (row.transparent) sprite->setOpacity(0);
        if (row.holder == Window) popupLayer_->addChild(sprite, row.z);
        else addChild(sprite, row.z);
        parts_[row.part] = sprite;
    }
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
