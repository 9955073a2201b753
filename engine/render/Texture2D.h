// A picture ready to draw. Holds its pixels once, premultiplied (each colour
// channel times alpha, rounded as render/Premultiply.h rounds): the GL backend
// uploads them as they are, the software one draws straight from them. A
// backend keeps what it needs beside them (a GL texture, a small pixman
// header) keyed by the Texture2D, made on first use and dropped when the
// context is lost or when the Texture2D dies.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Geometry.h"
#include "base/Ref.h"
#include "render/Image.h"

namespace eng {

class Texture2D : public Ref {
public:
    // img holds straight RGBA, as a PNG decodes; it is premultiplied here, in
    // place, once (a blank picture, all zero, is the same either way).
    static Texture2D* createWithImage(Image img, const std::string& name);
    // img premultiplied already (opaque: every alpha is 255).
    static Texture2D* createWithPremultipliedImage(Image img, bool opaque, const std::string& name);

    // The pixels: premultiplied RGBA bytes, top row first. Whoever wants the
    // straight colour (a file, a contact sheet) divides alpha out
    // (straightCopy in render/Premultiply.h).
    const Image& image() const { return *image_; }
    // The same pixels, shared: a picture being saved off the frame reads them
    // in the writer's thread while the game goes on. Pixels once shared are
    // never changed: new ones (a render texture drawn again) go in a buffer
    // of their own.
    std::shared_ptr<const Image> sharedImage() const { return image_; }
    // Every alpha is 255: the picture covers what it is drawn over.
    bool opaque() const { return opaque_; }
    // Every pixel is the same (a dimmer, a flash): drawn, the picture is one
    // colour, whatever its scale.
    bool uniform() const { return uniform_; }
    Size getContentSize() const { return {float(image_->width), float(image_->height)}; }
    int pixelsWide() const { return image_->width; }
    int pixelsHigh() const { return image_->height; }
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
    std::shared_ptr<Image> image_ = std::make_shared<Image>();  // never null
    std::string name_;
    bool opaque_ = false;
    bool uniform_ = false;
    friend class RenderTexture;
    // New premultiplied pixels of the same size (a render texture read back);
    // bumps version.
    void replacePixels(std::vector<uint8_t> premultipliedRgba);
    // Pixels all clear (a new render texture): nothing to look at to know
    // it is see-through and of one colour.
    void replaceWithClear(std::vector<uint8_t> zeros);
    // The pixel buffer itself, for a render texture to read back into, when
    // nothing shares it (empty otherwise); the texture holds no pixels until
    // replacePixels.
    std::vector<uint8_t> takePixels();
    Image& ownImage();  // the pixels to change, unshared first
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

    // A picture being written to the file at path off the frame (a saved
    // photo; PictureWriter's ticket), its premultiplied pixels exactly what
    // decoding the file will give, never changed from now on: kept (retained),
    // so asking for the path gets it at once, without waiting for or reading
    // the file; once written it is kept by the file's stamp like any decoded
    // picture, and when the write fails it is let go (the file holds the old
    // picture).
    void keepPictureBeingWritten(const std::string& path, Texture2D* photo, long ticket);

    // Bytes of the pictures kept that no name, sprite or other holder uses now.
    size_t keptBytes() const;
    static constexpr size_t kDefaultKeptBudget = size_t(32) << 20;
    void setKeptBudget(size_t bytes);
    size_t keptBudget() const { return keptBudget_; }
    // Letting go of a scene's pictures frees megabytes, some 2 ms of a frame
    // at 1024 x 768. Where the game gives the cache spare time (the director's
    // slot), the frame that asks for a picture lets go only what is over the
    // budget by more than kTrimSlack, and trimSome lets go of the rest, a
    // picture at a time, in the time frames leave.
    static constexpr size_t kTrimSlack = size_t(16) << 20;
    void setTrimInSpareTime(bool later) { trimInSpareTime_ = later; }
    bool overKeptBudget() const;
    // Where the cache trims in spare time, the backends' copies of what an
    // emptied cache alone holds go in trimSome, before the pictures over the
    // budget. Whether trimSome has work.
    bool hasTrimWork() const;
    size_t trimSome(double budgetMs);  // pictures let go
    // Forgets every name, every kept picture, the pictures to prepare, and
    // puts the preparing's budget, clock and listener back (a new game boot,
    // the tests).
    void forgetEverything();

    // --- Preparing pictures ahead of the scene that will ask for them ---
    // Decodes the picture of NAME into the kept pictures without naming it:
    // no name is held, nothing is logged, no miss is remembered, so the first
    // addImage of NAME finds it decoded and does the rest as always. A name
    // held already, a picture kept and unchanged, a missing or broken file
    // and a picture that would pass preparedBudget(): nothing (addImage logs
    // the missing and broken ones when the game asks). True when it decoded.
    bool prepare(const std::string& name);
    // The names to prepare, most wanted first, in place of the last list.
    // Prepared pictures the new list does not name become ordinary kept ones.
    void setPrepareQueue(std::vector<std::string> names);
    bool hasPrepareQueue() const { return preparing_ || prepareNext_ < prepareQueue_.size(); }
    // Prepares from the list while BUDGETMS milliseconds allow, a few rows of
    // a picture at a time (PngDecoder), so a call ends within some 50 us of
    // its budget however large the picture; a picture half decoded goes on in
    // the next call (or is finished by addImage when the game asks for it
    // first). A budget of 0 decodes nothing. How many pictures it finished.
    size_t prepareSome(double budgetMs);
    // Prepared pictures nobody has asked for yet are kept apart from the kept
    // budget (whose trim would throw them away first) up to their own budget;
    // once asked for, or once a new list leaves them out, they are ordinary
    // kept pictures (trimmed at the next trim, not by the new list itself).
    size_t preparedBytes() const;
    static constexpr size_t kDefaultPreparedBudget = size_t(48) << 20;
    void setPreparedBudget(size_t bytes) { preparedBudget_ = bytes; }
    size_t preparedBudget() const { return preparedBudget_; }
    // The clock prepareSome reads, in milliseconds (tests give their own);
    // null puts back the steady clock.
    void setPrepareClock(double (*clockMs)());
    // Hears every name addImage is asked for, held or not (the game learns
    // which pictures each scene uses). Empty: nobody hears.
    void setAskListener(std::function<void(const std::string& name)> listener);

private:
    // Reads and decodes a picture into img: "" or "missing" or why it is broken.
    static std::string readPicture(const std::string& name, Image& img);
    // A decoded picture of one file, as the file was when it was read.
    struct Kept {
        std::string stamp;  // FileUtils::fileStamp
        Texture2D* texture;  // one reference is the cache's
        unsigned long lastAsked;
        std::string preparedAs;  // the name it was prepared for until asked; "" otherwise
        bool setAside = false;   // not drawn since the backends let go of their copies
    };
    void keep(const std::string& fullPath, const std::string& stamp, Texture2D* texture,
              const std::string& preparedAs = "");
    static bool unused(const Kept& k);  // counts against the kept budget
    double nowMs() const;               // the preparing's clock
    // Where NAME's picture is and how many pixels it has, when prepare would
    // decode it (not held, not kept unchanged, a readable PNG header).
    struct ToPrepare {
        std::string fullPath, stamp;
        double pixels = 0;
    };
    bool needsPreparing(const std::string& name, ToPrepare& what) const;
    // The picture being decoded ahead, a slice of rows a call.
    struct Preparing {
        std::string name;
        ToPrepare what;
        PngDecoder decoder;
        size_t rowsASlice = 1;
        // Once decoded, the picture is premultiplied a slice at a time too.
        Image decoded;
        size_t premultiplied = 0;  // pixels
        bool opaque = true;
    };
    bool startPreparing(const std::string& name, const ToPrepare& what);  // false: unreadable
    bool continuePreparing(size_t rows);  // true when the picture was finished and kept
    void finishPreparing(const std::string& name);  // the rest of NAME's picture, when it is the one
    bool finishTheOneBeingPrepared();  // true when it was finished and kept
    std::unique_ptr<Preparing> preparing_;
    std::vector<std::string> prepareQueue_;
    size_t prepareNext_ = 0;
    size_t preparedBudget_ = kDefaultPreparedBudget;
    double (*clockMs_)() = nullptr;
    std::function<void(const std::string&)> askListener_;
    // Lets go of unused pictures past the budget and the allowance, at most
    // mostPictures of them; how many it let go.
    size_t trim(size_t allowance, size_t mostPictures = SIZE_MAX);
    size_t trimAllowance() const { return trimInSpareTime_ ? kTrimSlack : 0; }
    bool trimInSpareTime_ = false;
    // Sets aside the kept pictures only the cache holds, while timeLeft
    // (null: all of them); true when none is left to do.
    bool setAsideSome(const std::function<bool()>& timeLeft);
    bool setAsideDue_ = false;  // the cache was emptied since they were last set aside
    Texture2D* pictureBeingWritten(const std::string& name);  // retained for the name, or null
    void settleWrites();  // pictures whose write has ended get their stamp, or go
    // A null entry remembers a miss, so a missing picture is looked for once.
    std::unordered_map<std::string, Texture2D*> textures_;
    std::unordered_map<std::string, Kept> kept_;  // by full path
    // Pictures still being written, by absolute path: the writer's ticket and
    // the path as it was handed to the writer (which knows it so).
    struct BeingWritten {
        long ticket;
        std::string writerPath;
    };
    std::unordered_map<std::string, BeingWritten> beingWritten_;
    size_t keptBudget_ = kDefaultKeptBudget;
    unsigned long asked_ = 0;
};

}  // namespace eng
