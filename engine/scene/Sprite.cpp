/*
 * Shows one texture as a quad of the node's content size. Both ways of giving a picture, by file
 * or by texture, end in the setTexture that takes a texture, which updates the held texture, the
 * picture name and the content size together. The drawing and the dump entry then read that state,
 * so a missing picture keeps its name but draws nothing.
 */
#include "scene/Sprite.h"

#include <nlohmann/json.hpp>

#include "render/Renderer.h"
#include "render/Texture2D.h"

namespace eng {

Sprite* Sprite::create() { return createAndInit<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
    auto* sprite = new Sprite();
    sprite->initWithFile(file);  // a missing picture still makes a (0 x 0) sprite
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const std::string& pictureName) {
    auto* sprite = new Sprite();
    sprite->initWithTexture(texture, pictureName);
    sprite->autorelease();
    return sprite;
}

bool Sprite::initWithFile(const std::string& file) {
    setTexture(file);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const std::string& pictureName) {
    setTexture(texture, pictureName);
    return true;
}

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

// The sprite holds one reference to its texture. Passing the texture it already has leaves that
// count alone, yet still refreshes name and size.
void Sprite::setTexture(Texture2D* texture, const std::string& pictureName) {
    if (texture != texture_) {
        if (texture) texture->retain();  // the sprite outlives the cache's copy if need be
        if (texture_) texture_->release();
        texture_ = texture;
    }
    // An explicit name wins, even with a null texture; next comes the texture's own name, then "".
    picture_ = !pictureName.empty() ? pictureName : texture ? texture->name() : std::string();
    setContentSize(texture ? texture->getContentSize() : Size{0, 0});
}

void Sprite::setTexture(const std::string& file) {
    // The cache logs a missing or broken picture once per name. The sprite
    // keeps the name it was asked to show, at size 0 x 0.
    Texture2D* texture = file.empty() ? nullptr : TextureCache::instance().addImage(file);
    setTexture(texture, file);
}

void Sprite::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (!texture_ || size_.width <= 0 || size_.height <= 0) return;
    Vec2 corners[4] = {nodeToWorld.apply(Vec2{0, 0}), nodeToWorld.apply(Vec2{size_.width, 0}),
                       nodeToWorld.apply(Vec2{0, size_.height}),
                       nodeToWorld.apply(Vec2{size_.width, size_.height})};
    // Flipping swaps texture coordinates, not corners: with flipX_, u runs from 1 to 0 and the box
    // stays put.
    float u0 = flipX_ ? 1.0f : 0.0f, u1 = 1.0f - u0;
    float v0 = flipY_ ? 1.0f : 0.0f, v1 = 1.0f - v0;
    Color4B color{color_.r, color_.g, color_.b, opacity_};
    if (opacityModifyRGB_) {
        // The product is computed as int, so it cannot wrap at 8 bits: 200 at opacity 128 gives
        // 25600 / 255 = 100. Alpha itself stays 128.
        color.r = uint8_t(color.r * opacity_ / 255);
        color.g = uint8_t(color.g * opacity_ / 255);
        color.b = uint8_t(color.b * opacity_ / 255);
    }
    drawQuad(r, texture_, corners, u0, v0, u1, v1, color, additive_ ? BlendMode::Additive : BlendMode::Alpha);
}

// dumpTree writes defaults for both fields and calls describe last, so these values replace them.
void Sprite::describe(nlohmann::json& out) const {
    out["picture"] = picture_.empty() ? nlohmann::json(nullptr) : nlohmann::json(picture_);
    out["flipX"] = flipX_;
}

}  // namespace eng
