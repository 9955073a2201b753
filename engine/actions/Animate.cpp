// Frame animation on a sprite.
#include <algorithm>
#include <cmath>

#include "actions/Actions.h"
#include "render/Animation.h"
#include "render/Texture2D.h"
#include "scene/Sprite.h"

namespace eng {

// Plays an Animation on a sprite by turning progress into a frame index, and calls setTexture only
// when that index changes. startWithTarget has to run before update: it resets the shown index
// and, when the animation asks for it, retains the sprite's texture and picture name so that stop
// can put them back. A target that is not a Sprite is left alone.
Animate* Animate::create(Animation* animation) {
    Animate* a = new Animate;
    a->animation_ = animation;
    if (animation) {
        animation->retain();
        a->duration_ = animation->getDuration();
    }
    a->autorelease();
    return a;
}

Animate::~Animate() {
    if (originalTexture_) originalTexture_->release();
    if (animation_) animation_->release();
}

void Animate::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // No frame has index -1, so the first update after a start sets a texture even if the last run
    // ended on that frame.
    shown_ = -1;
    if (originalTexture_) originalTexture_->release();
    originalTexture_ = nullptr;
    originalPicture_.clear();
    auto* sprite = dynamic_cast<Sprite*>(t);
    if (sprite && animation_ && animation_->getRestoreOriginalFrame()) {
        originalTexture_ = sprite->getTexture();
        if (originalTexture_) originalTexture_->retain();
        originalPicture_ = sprite->getPictureName();
    }
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite || !animation_ || animation_->frames().empty()) return;
    const auto& frames = animation_->frames();
    const int count = int(frames.size());
    const double delay = animation_->getDelayPerUnit();
    // Frame k shows from k * delay on; a time that lands on a frame's start
    // (up to rounding) shows that frame. The last frame holds at the end.
    int index = count - 1;
    if (t < 1 && delay > 0) {
        double now = double(t) * double(duration_);
        long long k = (long long)std::floor((now + kTimeEpsilon) / delay);
        // With 3 frames, a delay of 0.1, 2 loops and a time of 0.4, k is 4 and the index 4 % 3 =
        // 1. The clamp to 5 keeps a later time on the last frame instead of wrapping to the first.
        index = int(std::clamp<long long>(k, 0, (long long)count * animation_->getLoops() - 1) % count);
    }
    if (index == shown_) return;
    shown_ = index;
    sprite->setTexture(frames[index].texture, frames[index].file);
}

void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (sprite && animation_ && animation_->getRestoreOriginalFrame())
        sprite->setTexture(originalTexture_, originalPicture_);
    if (originalTexture_) originalTexture_->release();
    originalTexture_ = nullptr;
    ActionInterval::stop();
}

}  // namespace eng
