#include "render/RenderTexture.h"

#include "base/FileUtils.h"
#include "base/Log.h"
#include "render/PictureWriter.h"
#include "render/Premultiply.h"
#include "render/Renderer.h"
#include "render/Texture2D.h"
#include "scene/Director.h"
#include "scene/Sprite.h"

namespace eng {
namespace {

constexpr int kMaxSide = 8192;

// A texture of the size alone, its pixels to come (replacePixels).
Texture2D* blankTexture(int width, int height) {
    Image shape;  // no pixels to premultiply
    shape.width = width;
    shape.height = height;
    return Texture2D::createWithImage(std::move(shape), "");
}

}  // namespace

RenderTexture* RenderTexture::create(int width, int height) { return createAndInit<RenderTexture>(width, height); }

bool RenderTexture::init(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    width_ = width;
    height_ = height;
    texture_ = blankTexture(width, height);
    // Clear pixels are premultiplied already, see-through and of one colour:
    // handed over as they are, not walked through (a photo's frame is short
    // of time).
    texture_->replaceWithClear(std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 0));
    texture_->retain();
    sprite_ = Sprite::createWithTexture(texture_);
    sprite_->retain();
    sprite_->setAnchorPoint({0, 0});
    setContentSize({float(width), float(height)});
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

RenderTexture::~RenderTexture() {
    if (drawingInto_) drawingInto_->setTarget(nullptr);
    if (sprite_) sprite_->release();
    if (texture_) texture_->release();
}

void RenderTexture::begin() { start(Color4F{0, 0, 0, 0}); }

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // The target holds colour multiplied by alpha, as every picture does.
    start(Color4F{r * a, g * a, b * a, a});
}

void RenderTexture::start(Color4F clearColor) {
    Renderer* r = Director::getInstance()->getRenderer();
    if (!r) return;
    drawingInto_ = r;
    r->setTarget(this);
    r->clear(clearColor);
}

void RenderTexture::end() {
    Renderer* r = drawingInto_;
    if (!r) return;
    drawingInto_ = nullptr;
    int w = 0, h = 0;
    // The renderer hands over what it drew into (the software one swaps its
    // target's buffer for the one given, nothing copied) or reads it back
    // into the texture's own buffer, when nothing else holds that: its pages
    // are the process's already, where a new buffer would pay for 3 MB of
    // fresh ones in the photo's frame. (The photo saved last, kept by the
    // cache or still being written, is left alone: new pixels follow.)
    std::vector<uint8_t> pixels;
    if (!textureKept_) pixels = texture_->takePixels();
    if (r->takeTargetPixels(w, h, pixels) && w == width_ && h == height_) {
        if (textureKept_) {
            // The photo saved last is the cache's now: the new picture goes in a texture of its own.
            Texture2D* fresh = blankTexture(width_, height_);
            texture_->release();
            texture_ = fresh;
            texture_->retain();
            const std::string name = sprite_->getPictureName();
            sprite_->setTexture(texture_, name);
            textureKept_ = false;
        }
        // Blending onto a transparent target leaves each pixel's colour
        // multiplied by its alpha: premultiplied, as the texture holds it.
        texture_->replacePixels(std::move(pixels));
    } else {
        logOnce("render-texture-read", "render texture: cannot read back the %dx%d picture", width_, height_);
        // Not read: the texture keeps what it held (its buffer back, when
        // taken and left as it was), or else clear pixels of its size.
        const size_t bytes = size_t(width_) * size_t(height_) * 4;
        if (texture_->image().rgba.empty() && pixels.size() == bytes) texture_->ownImage().rgba = std::move(pixels);
        if (texture_->image().rgba.size() != bytes) texture_->replaceWithClear(std::vector<uint8_t>(bytes, 0));
    }
    r->setTarget(nullptr);
}

Image RenderTexture::newImage() const { return texture_ ? straightCopy(texture_->image()) : Image{}; }

bool RenderTexture::saveToFile(const std::string& name) {
    std::string path = FileUtils::instance().getWritablePath() + name;
    std::string why;
    // The writer shares the texture's pixels, as the target holds them (no
    // copy: they are never changed from now on, a later end() reads back into
    // a buffer of its own); it divides the alpha out as it encodes, off the
    // frame (PictureWriter). The folder is checked now.
    const long ticket = PictureWriter::instance().write(path, texture_->sharedImage(), /*premultiplied=*/true, &why);
    if (!ticket) {
        // Written in place: the old picture under this name stays whole.
        logOnce("cannot save " + path, "render texture: cannot save %s (%s)", path.c_str(), why.c_str());
        return false;
    }
    // Read back (the photo booth shows the photo it took) at once, while it is
    // being written, as the file will decode: an opaque pixel is its own
    // straight colour, so an opaque picture is the target's texture itself;
    // see-through pixels are divided and multiplied again, in a copy.
    Texture2D* photo = texture_;
    if (texture_->opaque()) {
        textureKept_ = true;
    } else {
        photo = blankTexture(width_, height_);
        std::vector<uint8_t> pixels = texture_->image().rgba;
        roundTripPixels(pixels.data(), pixels.size() / 4);
        photo->replacePixels(std::move(pixels));
    }
    photo->name_ = absoluteFilePath(path);
    TextureCache::instance().keepPictureBeingWritten(path, photo, ticket);
    events::record("file", {{"path", name}});
    sprite_->setTexture(texture_, name);  // the picture now has a name
    return true;
}

void RenderTexture::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (sprite_) sprite_->visit(r, nodeToWorld);
}

}  // namespace eng
