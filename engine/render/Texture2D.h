// A picture ready to draw. Holds its pixels once, premultiplied (each colour
// channel times alpha, rounded as render/Premultiply.h rounds): the GL backend
// uploads them as they are, the software one draws straight from them. A
// backend keeps what it needs beside them (a GL texture, a small pixman
// header) keyed by the Texture2D, made on first use and dropped when the
// context is lost or when the Texture2D dies.
#pragma once

#include <string>
#include <unordered_map>

#include "base/Geometry.h"
#include "base/Ref.h"
#include "render/Image.h"

namespace eng {

class Texture2D : public Ref {
public:
    // img holds straight RGBA, as a PNG decodes; it is premultiplied here, in
    // place, once (a blank picture, all zero, is the same either way).
    static Texture2D* createWithImage(Image img, const std::string& name);

    // The pixels: premultiplied RGBA bytes, top row first. Whoever wants the
    // straight colour (a file, a contact sheet) divides alpha out
    // (straightCopy in render/Premultiply.h).
    const Image& image() const { return image_; }
    // Every alpha is 255: the picture covers what it is drawn over.
    bool opaque() const { return opaque_; }
    Size getContentSize() const { return {float(image_.width), float(image_.height)}; }
    int pixelsWide() const { return image_.width; }
    int pixelsHigh() const { return image_.height; }
    const std::string& name() const { return name_; }

    // Backends that keep a copy of a picture hear when its Texture2D dies, or
    // when nothing shows it for now (setAside), so they free that copy; a
    // picture set aside is copied again when it is next drawn. Several
    // backends may be alive at once (tests draw the same scene through two),
    // so each one registers for itself.
    class Listener {
    public:
        virtual void forgetCopyOf(Texture2D* texture) = 0;

    protected:
        ~Listener() = default;
    };
    static void addListener(Listener* listener);
    static void removeListener(Listener* listener);
    ~Texture2D() override;
    // Nothing draws this picture for now: every backend frees its copy.
    void setAside();

    // Pixel data changed (render textures): the backend uploads it again.
    int version = 0;

private:
    Image image_;
    std::string name_;
    bool opaque_ = false;
    friend class RenderTexture;
    // New premultiplied pixels of the same size (a render texture read back);
    // bumps version.
    void replacePixels(std::vector<uint8_t> premultipliedRgba);
};

// Loads each picture once per name. removeAllTextures() forgets the names (a
// sprite keeps the texture it already holds: it has its own reference), but
// the decoded pictures are kept by their file: a name asked for again whose
// file has not changed (same full path, size and modification time) gets the
// picture decoded before, without reading the file. Pictures that nothing
// else holds any more are kept up to keptBudget() bytes, the most recently
// asked for let go first (the next round of play meets the oldest first).
// The budget is applied when the cache is emptied and whenever a name is
// looked up; in between, the pictures of a scene just left can stand above it.
class TextureCache {
public:
    static TextureCache& instance();
    // The cached or newly loaded texture, or null when the picture is missing or
    // broken (logged once per name).
    Texture2D* addImage(const std::string& name);
    void removeAllTextures();
    size_t count() const;  // pictures held by name (misses are not counted)

    // A picture just written to the file at fullPath (a saved photo), straight
    // RGBA as the file holds it: kept premultiplied exactly as decoding the
    // file would give it, so asking for it decodes nothing.
    void keepWrittenPicture(const std::string& fullPath, const Image& picture);

    // Bytes of the pictures kept that no name, sprite or other holder uses now.
    size_t keptBytes() const;
    static constexpr size_t kDefaultKeptBudget = size_t(32) << 20;
    void setKeptBudget(size_t bytes);
    size_t keptBudget() const { return keptBudget_; }
    // Forgets every name and every kept picture (a new game boot, the tests).
    void forgetEverything();

private:
    // Reads and decodes a picture into img: "" or "missing" or why it is broken.
    static std::string readPicture(const std::string& name, Image& img);
    // A decoded picture of one file, as the file was when it was read.
    struct Kept {
        std::string stamp;  // FileUtils::fileStamp
        Texture2D* texture;  // one reference is the cache's
        unsigned long lastAsked;
    };
    void keep(const std::string& fullPath, const std::string& stamp, Texture2D* texture);
    void trim();  // lets go of unused pictures past the budget
    // A null entry remembers a miss, so a missing picture is looked for once.
    std::unordered_map<std::string, Texture2D*> textures_;
    std::unordered_map<std::string, Kept> kept_;  // by full path
    size_t keptBudget_ = kDefaultKeptBudget;
    unsigned long asked_ = 0;
};

}  // namespace eng
