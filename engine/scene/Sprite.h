// A picture on screen. A sprite made from a missing picture still exists,
// has size 0 x 0 and draws nothing (the miss is logged once per name).
#pragma once

#include <string>

#include "scene/Node.h"

namespace eng {

class Texture2D;

class Sprite : public Node {
public:
    static Sprite* create();                          // no picture
    static Sprite* create(const std::string& file);   // from the texture cache
    static Sprite* createWithTexture(Texture2D* texture, const std::string& pictureName = "");
    Sprite() { anchor_ = {0.5f, 0.5f}; }  // sprites stand on their centre
    bool init() override { return true; }
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture2D* texture, const std::string& pictureName);
    ~Sprite() override;

    // Replaces the picture; the content size follows the new picture.
    void setTexture(Texture2D* texture, const std::string& pictureName = "");
    void setTexture(const std::string& file);
    Texture2D* getTexture() const { return texture_; }
    // The file the sprite shows now ("" for none).
    const std::string& getPictureName() const { return picture_; }

    void setFlipX(bool f) { flipX_ = f; }
    void setFlipY(bool f) { flipY_ = f; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }
    // Opacity multiplies the colour too (premultiplied look for particles).
    void setOpacityModifyRGB(bool m) { opacityModifyRGB_ = m; }
    bool isOpacityModifyRGB() const { return opacityModifyRGB_; }
    void setAdditiveBlend(bool additive) { additive_ = additive; }

    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;
    const char* typeName() const override { return "Sprite"; }
    void describe(nlohmann::json& out) const override;

protected:
    Texture2D* texture_ = nullptr;
    std::string picture_;
    bool flipX_ = false, flipY_ = false;
    bool opacityModifyRGB_ = false;
    bool additive_ = false;
};

}  // namespace eng
