// A picture ready to draw. Holds its pixels; each backend makes its own copy
// (a GL texture, a software image) on first use, keyed by the Texture2D, and
// drops it when the context is lost or when the Texture2D dies.
#pragma once

#include <string>
#include <unordered_map>

#include "base/Geometry.h"
#include "base/Ref.h"
#include "render/Image.h"

namespace eng {

class Texture2D : public Ref {
public:
    static Texture2D* createWithImage(Image img, const std::string& name);

    const Image& image() const { return image_; }
    Size getContentSize() const { return {float(image_.width), float(image_.height)}; }
    int pixelsWide() const { return image_.width; }
    int pixelsHigh() const { return image_.height; }
    const std::string& name() const { return name_; }

    // Backends that keep a copy of a picture hear when its Texture2D dies, so
    // they free that copy. Several backends may be alive at once (tests draw
    // the same scene through two), so each one registers for itself.
    class Listener {
    public:
        virtual void textureDestroyed(Texture2D* texture) = 0;

    protected:
        ~Listener() = default;
    };
    static void addListener(Listener* listener);
    static void removeListener(Listener* listener);
    ~Texture2D() override;

    // Pixel data changed (render textures): the backend uploads it again.
    int version = 0;

private:
    Image image_;
    std::string name_;
    friend class RenderTexture;
    Image& mutableImage() { return image_; }
};

// Loads each picture once per name. removeAllTextures() forgets the cache; a
// sprite keeps the texture it already holds (it has its own reference).
class TextureCache {
public:
    static TextureCache& instance();
    // The cached or newly loaded texture, or null when the picture is missing or
    // broken (logged once per name).
    Texture2D* addImage(const std::string& name);
    void removeAllTextures();
    size_t count() const;  // pictures held (misses are not counted)

private:
    // Reads and decodes a picture into img: "" or "missing" or why it is broken.
    static std::string readPicture(const std::string& name, Image& img);
    // A null entry remembers a miss, so a missing picture is looked for once.
    std::unordered_map<std::string, Texture2D*> textures_;
};

}  // namespace eng
