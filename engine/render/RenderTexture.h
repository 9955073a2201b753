// Draw a node (and its children) into an off-screen picture, then save it.
//
//   auto* rt = RenderTexture::create(w, h);   // points = pixels
//   rt->begin(); node->visit(); rt->end();
//   rt->saveToFile("Image_Save.png");         // into the writable directory
//
// The picture is saved upright, with its alpha channel. The same drawing path
// as the screen is used, so what is saved is what the player sees.
#pragma once

#include <string>

#include "render/Image.h"
#include "scene/Node.h"

namespace eng {

class Sprite;
class Texture2D;

class RenderTexture : public Node {
public:
    static RenderTexture* create(int width, int height);
    using Node::init;
    bool init(int width, int height);
    ~RenderTexture() override;

    // Between begin and end everything drawn lands in this picture. With no
    // renderer they do nothing and the picture stays as it was (transparent
    // when new).
    void begin();             // clears to transparent
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Saves to writablePath + name: the writer shares the pixels (nothing is
    // copied; drawing into the target again gives the texture new ones) and
    // writes them off the frame (PictureWriter.h); the texture cache holds the photo under
    // its path at once (an opaque picture is this target's own texture, so
    // drawing into the target again gives it a new one). False when it cannot be written (a missing
    // or unwritable folder is found at once); a write that fails later keeps
    // the old file and is logged. Records a {"kind":"file"} event when taken.
    bool saveToFile(const std::string& name);
    Image newImage() const;   // the pixels, upright, straight alpha (as saved)

    Texture2D* getTexture() const { return texture_; }
    Sprite* getSprite() const { return sprite_; }

    // On screen the node shows its picture, centred on its position.
    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;
    const char* typeName() const override { return "RenderTexture"; }

private:
    Texture2D* texture_ = nullptr;
    Sprite* sprite_ = nullptr;
    int width_ = 0, height_ = 0;
    Renderer* drawingInto_ = nullptr;  // the renderer between begin and end
    bool textureKept_ = false;         // the cache holds texture_ as a saved photo: never redrawn
    void start(Color4F clearColor);
};

}  // namespace eng
