#include "render/Animation.h"

#include "render/Texture2D.h"

namespace eng {

Animation* Animation::create() { return createAndInit<Animation>(); }

Animation::~Animation() {
    for (Frame& f : frames_)
        if (f.texture) f.texture->release();
}

void Animation::addSpriteFrameWithFileName(const std::string& file) {
    // The cache logs a missing picture once; the frame then shows nothing.
    Texture2D* texture = TextureCache::instance().addImage(file);
    if (texture) texture->retain();
    frames_.push_back(Frame{file, texture});
}

}  // namespace eng
