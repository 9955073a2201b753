// A picture ready to draw. Holds its pixels; the backend makes its own
// copy (an SDL texture) on first use and drops it when the context is lost.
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

    // Backend-owned handle (an SDL_Texture*), null until first drawn.
    void* backendHandle = nullptr;
    void* backendOwner = nullptr;  // the renderer that made the handle
    // Called when the texture dies so the backend frees its handle.
    static void (*destroyBackendHandle)(Texture2D*);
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
    // A null entry remembers a miss, so a missing picture is looked for once.
    std::unordered_map<std::string, Texture2D*> textures_;
};

}  // namespace eng
