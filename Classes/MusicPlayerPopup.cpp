/*
 * Builds the window once with its pictures as children, then shows or hides it by moving the whole
 * layer, so discs, covers and button travel along. The dimmer is a sibling in the room and is
 * moved separately, so addTo() has to come before open(). Hit tests convert the point into the
 * window's coordinates and therefore hold wherever the window stands.
 */
#include "MusicPlayerPopup.h"

#include <cstdio>
#include <string>

#include "DesignSpace.h"
#include "ToyMotions.h"

namespace {

constexpr eng::Vec2 kHidden{-1500, 384};     // design point, left of the room
constexpr eng::Vec2 kShown{512, 384};        // the room's centre
constexpr eng::Vec2 kDimmerAway{50000, 50000};  // engine point: nowhere near the screen
constexpr float kOpenTime = 0.8f, kCloseTime = 0.3f;
constexpr int kPartsZ = 2, kDiscZ = 10;

// An offset from the window's origin: with the window open at (512, 384) the button stands at
// design point (924, 664).
constexpr eng::Vec2 kClosePlace{412, 280};
// Disc i and its cover, 50 below it (window offsets); top row 1..4, bottom row 5..8.
constexpr eng::Vec2 kDiscPlaces[MusicPlayerPopup::kDiscs] = {
    {-272, 156}, {-92, 156}, {88, 156}, {263, 156}, {-272, -94}, {-92, -94}, {88, -94}, {263, -94},
};
// Disc 1 at (-272, 156) thus has its cover at (-272, 106).
constexpr float kCoverBelow = 50;

constexpr const char* kDiscMusic[MusicPlayerPopup::kDiscs] = {
    "toy4_Disc 1.mp3", "toy4_Disc 2.mp3", "toy4_Disc 3.mp3", "toy4_Disc 4.mp3",
    "toy4_Disc 5.mp3", "toy4_Disc 6.mp3", "toy4_Disc 7.mp3", "toy4_Disc 8.mp3",
};

// The fixed 0 in the pattern suits one-digit numbers: 3 gives "toy4_player_cd03.png".
std::string discPicture(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "toy4_player_cd0%d.png", i);
    return name;
}

eng::Sprite* addPart(eng::Node* parent, const std::string& picture, eng::Vec2 at, ScaleKind scale, int z) {
    eng::Sprite* sprite = eng::Sprite::create(picture);
    sprite->setPosition(designPoint(at));
    applyScale(sprite, scale);
    parent->addChild(sprite, z);
    return sprite;
}

}  // namespace

bool MusicPlayerPopup::init() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // Alpha 0 leaves the layer itself unseen; only its children show.
    if (!initWithColor({0, 0, 0, 0}, win.width, win.height)) return false;
    setPosition(designPoint(kHidden));

    picture_ = addPart(this, "toy4_player_popup.png", {0, 0}, ScaleKind::Stretched, kPartsZ);
    closeButton_ = addPart(this, "toy4_player_close.png", kClosePlace, ScaleKind::Mean, kPartsZ);
    // Discs count from 1, so slot 0 of both arrays stays null. Each cover is added after its disc
    // at the same z and so is drawn over it.
    for (int i = 1; i <= kDiscs; ++i) {
        const eng::Vec2 at = kDiscPlaces[i - 1];
        discs_[i] = addPart(this, discPicture(i), at, ScaleKind::Mean, kDiscZ);
        covers_[i] = addPart(this, "toy4_player_cd-cover.png", {at.x, at.y - kCoverBelow}, ScaleKind::Stretched,
                             kDiscZ);
    }
    return true;
}

// Call it once per window. The z constants, not the order of adding, keep the window above the
// dimmer.
void MusicPlayerPopup::addTo(eng::Node* room) {
    room->addChild(this, kWindowZ);
    dimmer_ = eng::Sprite::create("Complete_PopupBg.png");
    dimmer_->setPosition(kDimmerAway);
    applyScale(dimmer_, ScaleKind::Stretched);
    room->addChild(dimmer_, kDimmerZ);
}

void MusicPlayerPopup::open() {
    runAction(eng::EaseBackOut::create(eng::MoveTo::create(kOpenTime, designPoint(kShown))));
    if (dimmer_) dimmer_->setPosition(designPoint(kShown));
}

void MusicPlayerPopup::close() {
    runAction(eng::MoveTo::create(kCloseTime, designPoint(kHidden)));
    if (dimmer_) dimmer_->setPosition(designPoint(kHidden));
}

bool MusicPlayerPopup::holds(const eng::Sprite* sprite, eng::Vec2 world) const {
    // The box is a rectangle, so a disc's empty corners count as hits. A null sprite holds
    // nothing.
    return sprite && sprite->getBoundingBox().containsPoint(convertToNodeSpace(world));
}

std::vector<int> MusicPlayerPopup::discsAt(eng::Vec2 world) const {
    // A disc hit on both picture and cover is listed once; an empty list means no disc was hit.
    std::vector<int> hit;
    for (int i = 1; i <= kDiscs; ++i)
        if (holds(covers_[i], world) || holds(discs_[i], world)) hit.push_back(i);
    return hit;
}

bool MusicPlayerPopup::closeButtonAt(eng::Vec2 world) const { return holds(closeButton_, world); }

void MusicPlayerPopup::hopDisc(int i) {
    // Numbers outside 1..8 give a null disc and are ignored.
    if (eng::Sprite* d = disc(i)) d->runAction(toymotion::discHop());
}

void MusicPlayerPopup::pressCloseButton() {
    const float m = meanScale();
    closeButton_->runAction(toymotion::squash({m, m}));
}

const char* MusicPlayerPopup::discMusic(int index) {
    // Counts from 0 while the discs count from 1: disc 3 has index 2, "toy4_Disc 3.mp3".
    return index >= 0 && index < kDiscs ? kDiscMusic[index] : nullptr;
}
