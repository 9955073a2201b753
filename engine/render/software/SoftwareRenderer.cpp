#include "render/software/SoftwareRenderer.h"

#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

#include "base/Log.h"
#include "render/Premultiply.h"
#include "render/RenderTexture.h"
#include "render/Texture2D.h"
#include "render/software/ScaledRects.h"
#include "render/software/SolidRows.h"
#include "render/software/TurnedQuads.h"
#include "scene/GLView.h"

namespace eng {

// A run of triangles drawn in one go: one texture mapping (pixel -> texel),
// one colour.
struct SoftwareRenderer::Group {
    std::vector<int> corners;  // three indices into points_ a triangle
    double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;  // u = a x + b y + c, v = d x + e y + f
    Color4B color{255, 255, 255, 255};
    bool textured = false;

    void clear() { corners.clear(); }
    bool empty() const { return corners.empty(); }
    int triangles() const { return int(corners.size() / 3); }
};

// A group waiting to be drawn, where it lands, and whether it hides what lies
// under it there: an opaque picture or colour, unscaled by any translucent
// colour, blended "over", filling an axis-aligned rectangle (its edge pixels
// are whole: a rectangle covers the pixels whose centres it holds, and a
// filtered opaque picture is opaque everywhere).
struct SoftwareRenderer::Pending {
    Texture2D* texture;  // null: a colour
    Group group;
    BlendMode blend;
    Placement at;
    bool hides;
};

// A picture's filtered pixels over one box of the surface, as one transform
// samples them. Seen once it is only remembered (count 0); asked for, its
// pixels are held to the budget and its rows made in spare time, a slice at
// a time; drawn from only once every row is made (image).
struct SoftwareRenderer::ScaledCopy {
    Texture2D* texture;
    int version;
    pixman_transform transform;  // pixel (relative to the box's corner) -> texel, as drawn
    PixelRect box;
    long lastUsed;                 // the frame
    pixman_image_t* image = nullptr;  // null until every row is made
    std::unique_ptr<uint32_t[]> pixels = nullptr;  // not cleared when made: every row is sampled before it is drawn from
    size_t count = 0;  // its pixels in the budget: 0 until asked for
    int rowsMade = 0;
    size_t drawn = 0;  // being made: the pixels its last draw filtered for want of it
    // A copy of a moving picture (movingCopy) at its scale, filtered at whole
    // pixels: its box is only its size, and its pixel (originX, originY) is
    // the one at the picture's origin.
    bool moving = false;
    int originX = 0, originY = 0;

    bool asked() const { return count > 0; }
    bool making() const { return count > 0 && !image; }
};

namespace {

// Pictures, the surface, render targets and scratch images are RGBA bytes,
// premultiplied (as Texture2D holds them). pixman is handed them as ARGB
// words (a8r8g8b8 on a little-endian machine, b8g8r8a8 on a big-endian one),
// so what pixman calls blue is our red and its red our blue. Every operation
// drawn here (over, add, src, bilinear filtering, masks of one alpha or one
// colour) treats red and blue alike, so the bytes come out as for RGBA; the
// solid colours handed to pixman swap the two (solid below). ARGB words are
// the ones pixman has fast paths for everywhere: filtering scaled or turned,
// under a mask, through a colour mask, which it lacks for RGBA words.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr pixman_format_code_t kPictureFormat = PIXMAN_b8g8r8a8, kOpaqueFormat = PIXMAN_b8g8r8x8;
#else
constexpr pixman_format_code_t kPictureFormat = PIXMAN_a8r8g8b8, kOpaqueFormat = PIXMAN_x8r8g8b8;
#endif

// Scaled copies unused for this many frames are dropped.
constexpr long kScaledCopyFrames = 30;

inline uint16_t wide(uint32_t byte) { return uint16_t(byte * 257); }

// A solid colour from premultiplied bytes, red and blue swapped for pixman
// (see kPictureFormat).
pixman_image_t* solid(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    pixman_color_t c{wide(b), wide(g), wide(r), wide(a)};
    return pixman_image_create_solid_fill(&c);
}
pixman_image_t* solid(const Premultiplied& c) { return solid(c.r, c.g, c.b, c.a); }

// The vertex colour a picture is multiplied by, as a pixman mask; null when
// it needs none (white, opaque, alpha blend). perChannel: a colour mask
// (component alpha) rather than one alpha.
//   Straight alpha blend (src alpha, 1 - src alpha) of texel x colour equals
//   "over" of the premultiplied texel times the colour's premultiplied
//   channels; additive adds those channels and keeps the target's alpha,
//   which a colour mask with alpha 0 gives.
pixman_image_t* colourMask(const Color4B& c, BlendMode blend, bool& perChannel) {
    const Premultiplied p = premultiplied(c.r, c.g, c.b, c.a);
    const bool white = c.r == 255 && c.g == 255 && c.b == 255;
    pixman_image_t* mask = nullptr;
    perChannel = false;
    if (blend == BlendMode::Additive) {
        mask = solid(p.r, p.g, p.b, 0);
        perChannel = true;
    } else if (!white) {
        mask = solid(p);
        perChannel = true;
    } else if (c.a != 255) {
        mask = solid(0, 0, 0, c.a);
    }
    if (mask) pixman_image_set_component_alpha(mask, perChannel);
    return mask;
}

// Which pixels a rectangle fills when a centre lies exactly on its edge, as
// GL rasterises: across, the pixels whose centres lie in [lo, hi) (the left
// edge is in); down the rows, GL counts from the bottom, so in our top-first
// rows the centres in (lo, hi] (the bottom edge is in, the top one out). The
// first pixel of [lo, hi) is firstCentre(lo); of (lo, hi] firstCentreBelow(lo).
inline int firstCentre(double lo) { return int(std::ceil(lo - 0.5)); }

inline int firstCentreBelow(double lo) { return int(std::floor(lo + 0.5)); }

// A picture of one colour, texel t, drawn with vertex colour c: the
// premultiplied colour it is drawn as. White under an alpha blend (the
// flash fading), the fade is taken into the colour, each channel rounded as
// a mask of that alpha would round it, and no mask is left (fadeTaken).
Premultiplied uniformColour(const uint8_t* t, const Color4B& c, BlendMode blend, bool& fadeTaken) {
    fadeTaken = c.r == 255 && c.g == 255 && c.b == 255 && blend == BlendMode::Alpha;
    const uint32_t fade = fadeTaken ? c.a : 255;
    return {mul255(t[0], fade), mul255(t[1], fade), mul255(t[2], fade), mul255(t[3], fade)};
}

inline uint32_t word(const Premultiplied& p) { return p.r | p.g << 8 | p.b << 16 | p.a << 24; }

}  // namespace

std::unique_ptr<SoftwareRenderer> createSoftwareRenderer(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    pixman_image_t* surface = pixman_image_create_bits(kPictureFormat, width, height, nullptr, width * 4);
    if (!surface) {
        log("renderer: cannot make a %dx%d surface", width, height);
        return nullptr;
    }
    // Its memory is the system's only once written: written now, the first
    // frame does not pay for it (some 2 ms at 2048 x 1536).
    std::memset(pixman_image_get_data(surface), 0, size_t(width) * size_t(height) * 4);
    return std::unique_ptr<SoftwareRenderer>(new SoftwareRenderer(surface, width, height));
}

SoftwareRenderer::SoftwareRenderer(pixman_image_t* surface, int width, int height)
    : RendererFrontEnd(width, height),
      surface_(surface),
      width_(width),
      height_(height),
      scaledBudget_(size_t(width) * size_t(height) * 4) {
    Texture2D::addListener(this);
}

SoftwareRenderer::~SoftwareRenderer() {
    Texture2D::removeListener(this);
    invalidateTextures();
    if (targetImage_) pixman_image_unref(targetImage_);
    pixman_image_unref(surface_);
}

const uint8_t* SoftwareRenderer::pixels() const {
    // What has been drawn so far is on the surface when it is looked at.
    const_cast<SoftwareRenderer*>(this)->flush();
    return reinterpret_cast<const uint8_t*>(pixman_image_get_data(surface_));
}

// --- frames ------------------------------------------------------------------

void SoftwareRenderer::startFrame() {
    ++frame_;
    dropScaledCopies(nullptr, frame_ - kScaledCopyFrames);
}

void SoftwareRenderer::endFrame() {
    flush();
    if (present_) present_(*this);
}

void SoftwareRenderer::clear(Color4F c) {
    // The raw colour, like a GL clear: render textures are handed colours
    // already multiplied by their alpha.
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    const uint8_t rgba[4] = {uint8_t(byte(c.r)), uint8_t(byte(c.g)), uint8_t(byte(c.b)), uint8_t(byte(c.a))};
    uint32_t word;
    std::memcpy(&word, rgba, 4);
    if (!current()) return;
    // The whole target, whatever the clip: what was drawn before it is gone,
    // and the fill waits to see what the frame's opaque pictures hide.
    pending_.clear();
    points_.clear();
    clearPending_ = true;
    clearWord_ = word;
}

// The clear, over the pixels of the target outside covered (null: all).
void SoftwareRenderer::fillClear(const pixman_region32* covered) {
    pixman_image_t* img = current();
    if (!clearPending_ || !img) return;
    clearPending_ = false;
    uint32_t* bits = pixman_image_get_data(img);
    const int w = pixman_image_get_width(img), h = pixman_image_get_height(img);
    pixman_region32_t open;
    pixman_region32_init_rect(&open, 0, 0, unsigned(w), unsigned(h));
    if (covered) pixman_region32_subtract(&open, &open, const_cast<pixman_region32_t*>(covered));
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&open, &n);
    for (int i = 0; i < n; ++i)
        for (int y = boxes[i].y1; y < boxes[i].y2; ++y)
            std::fill(bits + size_t(y) * size_t(w) + size_t(boxes[i].x1), bits + size_t(y) * size_t(w) + size_t(boxes[i].x2),
                      clearWord_);
    pixman_region32_fini(&open);
}

// --- coordinates -------------------------------------------------------------

PixelRect SoftwareRenderer::currentBounds() const {
    const PixelRect all{0, 0, targetWidth(), targetHeight()};
    return currentClip() ? intersect(all, *currentClip()) : all;
}

// --- textures ----------------------------------------------------------------

void SoftwareRenderer::forgetCopyOf(Texture2D* tex) {
    // A picture going away (its pixels still there) is drawn first where it waits.
    if (std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.texture == tex; })) flush();
    forget(tex);
}

void SoftwareRenderer::forget(Texture2D* tex) {
    dropScaledCopies(tex, frame_ + 1);
    places_.erase(tex);
    auto found = wrapped_.find(tex);
    if (found == wrapped_.end()) return;
    pixman_image_unref(found->second.image);
    wrapped_.erase(found);
}

const SoftwareRenderer::Wrapped* SoftwareRenderer::textureFor(Texture2D* tex) {
    const Image& img = tex->image();
    if (img.empty() || img.rgba.size() != size_t(img.width) * size_t(img.height) * 4) return nullptr;

    auto found = wrapped_.find(tex);
    if (found != wrapped_.end()) {
        // The header points into the texture's pixels: new pixels (a render
        // texture read back) may live elsewhere, so it is made again.
        const Wrapped& w = found->second;
        if (w.version == tex->version && w.bits == img.rgba.data() && w.width == img.width &&
            w.height == img.height)
            return &w;
        forget(tex);
    }

    // The texture's own premultiplied RGBA bytes, read in place: nothing is
    // copied. pixman only reads a source image. An opaque picture says so in
    // its format, so pixman copies it instead of blending where it can.
    Wrapped w;
    w.bits = img.rgba.data();
    w.image = pixman_image_create_bits(tex->opaque() ? kOpaqueFormat : kPictureFormat, img.width, img.height,
                                       reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(w.bits)), img.width * 4);
    if (!w.image) {
        logOnce("texture:" + tex->name(), "renderer: cannot use the %dx%d picture %s", img.width, img.height,
                tex->name().c_str());
        return nullptr;
    }
    // Beyond its edge a picture repeats its border pixels, as GL's clamp to edge.
    pixman_image_set_repeat(w.image, PIXMAN_REPEAT_PAD);
    w.version = tex->version;
    w.width = img.width;
    w.height = img.height;
    return &(wrapped_[tex] = w);
}

void SoftwareRenderer::invalidateTextures() {
    dropScaledCopies(nullptr, frame_ + 1);
    for (auto& [tex, w] : wrapped_) pixman_image_unref(w.image);
    wrapped_.clear();
    places_.clear();
}

// --- scaled copies -------------------------------------------------------------

void SoftwareRenderer::setScaledCopyBudget(size_t pixels) {
    scaledBudget_ = pixels;
    dropScaledCopies(nullptr, frame_ + 1);
}

// Drops the copies of texture (null: of every picture) last used before the frame unusedSince.
void SoftwareRenderer::dropScaledCopies(Texture2D* texture, long unusedSince) {
    auto drop = [&](ScaledCopy& c) {
        if ((texture && c.texture != texture) || c.lastUsed >= unusedSince) return false;
        if (c.image) pixman_image_unref(c.image);
        scaledPixels_ -= c.count;
        return true;
    };
    scaled_.erase(std::remove_if(scaled_.begin(), scaled_.end(), drop), scaled_.end());
}

// The picture through transform t (pixels from the box's corner at boxX,
// boxY to texels, bilinear) over rect of pixels (rows of stride): drawn in
// our own rows (ScaledRects.h) when t is a scale without a turn, the same
// bits as pixman's; false: left to pixman.
bool SoftwareRenderer::drawScaledRows(const Wrapped* tex, const int32_t* m, int boxX, int boxY, uint32_t* pixels,
                                      int stride, const PixelRect& rect, bool over) const {
    // m: the 16.16 matrix, row by row.
    if (!ownScaledRows_ || m[1] != 0 || m[3] != 0 || m[0] == 0 || m[4] == 0 || m[6] != 0 || m[7] != 0 ||
        m[8] != pixman_fixed_1)
        return false;
    const ScaledRect picture{reinterpret_cast<const uint32_t*>(tex->bits), tex->width, tex->height, m[0], m[2],
                             m[4], m[5], boxX, boxY};
    drawScaledRect(picture, pixels, stride, rect, over);
    return true;
}

// The copy of the picture's samples over box through transform, asked for
// when the same draw was seen in the frame before (or earlier in this one)
// and the budget allows, then made in the frames' spare time (prepareSome);
// null until it is whole: draw it scaled.
pixman_image_t* SoftwareRenderer::scaledCopy(Texture2D* texture, const Wrapped* tex, const void* transform,
                                             const PixelRect& box) {
    const auto& t = *static_cast<const pixman_transform*>(transform);
    const size_t pixels = size_t(box.x1 - box.x0) * size_t(box.y1 - box.y0);
    auto same = [&](const ScaledCopy& c) {
        return !c.moving && c.texture == texture && c.version == tex->version && c.box.x0 == box.x0 && c.box.y0 == box.y0 &&
               c.box.x1 == box.x1 && c.box.y1 == box.y1 && std::memcmp(&c.transform, &t, sizeof t) == 0;
    };
    auto found = std::find_if(scaled_.begin(), scaled_.end(), same);
    if (found == scaled_.end()) {
        // Seen once: it may be moving. Remembered, drawn scaled. Where it was
        // drawn in the frame before, it has moved from: no copy of that.
        const bool moved = std::any_of(scaled_.begin(), scaled_.end(), [&](const ScaledCopy& c) {
            return c.texture == texture && c.lastUsed == frame_ - 1;
        });
        if (moved) dropScaledCopies(texture, frame_);
        scaled_.push_back(ScaledCopy{texture, tex->version, t, box, frame_});
        return nullptr;
    }
    // Only what stays put frame after frame (or is drawn twice in a frame) is
    // worth a copy: a picture that pulses comes back to a scale now and then.
    const bool steady = found->lastUsed >= frame_ - 1;
    found->lastUsed = frame_;
    if (found->image) {
        ++copyDraws_;
        return found->image;
    }
    if (found->asked()) {
        found->drawn = drawnPixels(box);  // being made
        return nullptr;
    }
    if (!steady || !roomForCopy(pixels)) return nullptr;  // not worth it, or no room
    found = std::find_if(scaled_.begin(), scaled_.end(), same);  // the room made may have moved it
    askFor(*found, pixels);
    found->drawn = drawnPixels(box);
    return nullptr;
}

// The pixels of box the group being drawn covers (what flush lets it draw).
size_t SoftwareRenderer::drawnPixels(const PixelRect& box) const {
    if (!drawRegion_) return size_t(box.x1 - box.x0) * size_t(box.y1 - box.y0);
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(drawRegion_), &n);
    size_t pixels = 0;
    for (int i = 0; i < n; ++i) {
        const PixelRect part = intersect(box, PixelRect{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
        if (!part.empty()) pixels += size_t(part.x1 - part.x0) * size_t(part.y1 - part.y0);
    }
    return pixels;
}

// The copy's pixels are held to the budget from when it is asked for; its
// rows are made in spare time (makeSlice).
void SoftwareRenderer::askFor(ScaledCopy& c, size_t pixels) {
    c.count = pixels;
    scaledPixels_ += pixels;
}

// Whether the copies' budget holds `pixels` more, once the copies the last
// frame and this one have not drawn are dropped if need be.
bool SoftwareRenderer::roomForCopy(size_t pixels) {
    if (scaledPixels_ + pixels <= scaledBudget_) return true;
    dropScaledCopies(nullptr, frame_ - 1);
    return scaledPixels_ + pixels <= scaledBudget_;
}

// Rows y0..y1 of a copy w pixels wide (bits): the picture's samples through
// transform, bilinear, from the copy's corner, as the scaled draw takes them.
void SoftwareRenderer::sampleRows(const Wrapped* tex, const void* transform, uint32_t* bits, int w, int y0,
                                  int y1) const {
    const auto& t = *static_cast<const pixman_transform*>(transform);
    if (drawScaledRows(tex, &t.matrix[0][0], 0, 0, bits, w, PixelRect{0, y0, w, y1}, false)) return;
    pixman_image_t* rows = pixman_image_create_bits(pixman_image_get_format(tex->image), w, y1, bits, w * 4);
    if (!rows) return;
    pixman_image_set_transform(tex->image, &t);
    pixman_image_set_filter(tex->image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, tex->image, nullptr, rows, 0, y0, 0, 0, 0, y0, w, y1 - y0);
    pixman_image_unref(rows);
}

bool SoftwareRenderer::hasSpareWork() const {
    return std::any_of(scaled_.begin(), scaled_.end(), [](const ScaledCopy& c) { return c.making(); });
}

double SoftwareRenderer::prepareSome(double ms) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto spent = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    while (spent() < ms && makeSlice()) {
    }
    return spent();
}

size_t SoftwareRenderer::prepareSlices(size_t slices) {
    size_t done = 0;
    while (done < slices && makeSlice()) ++done;
    return done;
}

// A slice of rows (kCopySlicePixels at most, one row at least) of the copy
// being made that saves the most: of those drawn in the latest frame, the
// one whose draw filtered the most pixels for want of it (the curtain over
// a new scene before the background it hides). The copy is drawn from once
// its last row is made. A copy whose picture has changed since it was asked
// for is dropped. False: no copy is being made.
bool SoftwareRenderer::makeSlice() {
    auto it = scaled_.end();
    for (auto c = scaled_.begin(); c != scaled_.end(); ++c)
        if (c->making() && (it == scaled_.end() || c->lastUsed > it->lastUsed ||
                            (c->lastUsed == it->lastUsed && c->drawn > it->drawn)))
            it = c;
    if (it == scaled_.end()) return false;
    ScaledCopy& c = *it;
    auto drop = [&] {
        scaledPixels_ -= c.count;
        scaled_.erase(it);
        return true;
    };
    // The picture as the draws that asked for the copy had it (a changed
    // one is wrapped again, and its copies dropped, at its next draw).
    const auto wrapped = wrapped_.find(c.texture);
    const Image& img = c.texture->image();
    if (wrapped == wrapped_.end() || wrapped->second.version != c.version || c.texture->version != c.version ||
        wrapped->second.bits != img.rgba.data() || wrapped->second.width != img.width ||
        wrapped->second.height != img.height)
        return drop();
    const int w = c.box.x1 - c.box.x0, h = c.box.y1 - c.box.y0;
    if (!c.pixels) {
        // Not cleared: every row is sampled before the copy is drawn from.
        c.pixels.reset(new (std::nothrow) uint32_t[c.count]);
        if (!c.pixels) return drop();
    }
    const int rows = std::min(h - c.rowsMade, std::max(1, kCopySlicePixels / w));
    sampleRows(&wrapped->second, &c.transform, c.pixels.get(), w, c.rowsMade, c.rowsMade + rows);
    c.rowsMade += rows;
    if (c.rowsMade < h) return true;
    c.image = pixman_image_create_bits(pixman_image_get_format(wrapped->second.image), w, h, c.pixels.get(), w * 4);
    if (!c.image) return drop();
    ++scaledCopiesMade_;
    return true;
}

// Where a moving picture lands at whole pixels: its origin (texel 0, 0) on
// the pixel nearest where the mapping puts it, and the pixels its copy
// holds, one more all round (a box, made from the unsnapped corners, may
// reach a pixel beyond the snapped picture; there the copy holds the
// picture's edge, as a draw past its edge samples).
SoftwareRenderer::MovingPlace SoftwareRenderer::movingPlace(const Wrapped* tex, const Group& group) {
    const double x = std::round(-group.c / group.a), y = std::round(-group.f / group.e);
    const double w = std::ceil(tex->width / group.a) + 2, h = std::ceil(tex->height / group.e) + 2;
    if (std::abs(x) > 1e6 || std::abs(y) > 1e6 || w > 16384 || h > 16384) return MovingPlace{};
    return MovingPlace{int(x) - 1, int(y) - 1, int(w), int(h)};
}

// The samples of a moving picture at the scale sx, sy (16.16) from the pixel
// (kx, ky) counted from its origin, each step of a pixel exactly the scale:
// a draw from any whole-pixel place, and a copy made from any other, take
// the very same samples of each pixel (pixman places pixel i at scale x i +
// the scale's half + offset, so an offset of scale x kx + the rounding is
// pixel kx's). False: beyond 16.16.
bool SoftwareRenderer::slidingTransform(int32_t sx, int32_t sy, int kx, int ky, void* transform) {
    auto& t = *static_cast<pixman_transform*>(transform);
    const int64_t rounding = pixman_double_to_fixed(kBilinearRounding);
    const int64_t ox = int64_t(sx) * kx + rounding, oy = int64_t(sy) * ky + rounding;
    if (std::abs(ox) >= (int64_t(1) << 31) || std::abs(oy) >= (int64_t(1) << 31)) return false;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_fixed_t(sx), t.matrix[0][2] = pixman_fixed_t(ox);
    t.matrix[1][1] = pixman_fixed_t(sy), t.matrix[1][2] = pixman_fixed_t(oy);
    return true;
}

// The copy of a picture that moves at a scale other than 1:1 (sliding in or
// out at 2 x) holding the pixels of box, whole; null: drawn filtered at
// whole pixels, the same samples. A copy at the slide's scale on the same
// whole-pixel phase that holds them is it: one kept while the picture stood
// still (the curtain over the scene it is lifted from) or made before (the
// whole picture filtered once with its origin one pixel in, asked for now,
// made in spare time, within the budget). The slide's scale in 16.16 is
// chosen in its first frame (place.sx, place.sy) and held until it stops,
// so that every frame of it samples alike, from a copy or not: the still
// copy's when it has one to take (its scale may differ from the one the
// picture's float corners give by the last 16.16 step), else the mapping's.
const SoftwareRenderer::ScaledCopy* SoftwareRenderer::movingCopy(Texture2D* texture, const Wrapped* tex,
                                                                 const Group& group, const MovingPlace& m,
                                                                 const PixelRect& box, Place& place) {
    const int originX = m.x0 + 1, originY = m.y0 + 1;  // the picture's origin, in pixels
    const pixman_fixed_t rounding = pixman_double_to_fixed(kBilinearRounding);
    const bool starts = place.sx <= 0 || place.sy <= 0;
    if (starts) {
        place.sx = pixman_double_to_fixed(group.a);
        place.sy = pixman_double_to_fixed(group.e);
        if (place.sx <= 0 || place.sy <= 0) return nullptr;
    }
    auto fits = [&](const ScaledCopy& c) {
        const int x = box.x0 - originX + c.originX, y = box.y0 - originY + c.originY;
        return x >= 0 && y >= 0 && x + (box.x1 - box.x0) <= c.box.x1 - c.box.x0 &&
               y + (box.y1 - box.y0) <= c.box.y1 - c.box.y0;
    };
    auto found = std::find_if(scaled_.begin(), scaled_.end(), [&](const ScaledCopy& c) {
        return c.moving && c.texture == texture && c.version == tex->version && c.transform.matrix[0][0] == place.sx &&
               c.transform.matrix[1][1] == place.sy;
    });
    if (found != scaled_.end() && !fits(*found)) {
        found->lastUsed = frame_;
        if (found->box.x1 - found->box.x0 >= m.w && found->box.y1 - found->box.y0 >= m.h) return nullptr;
        // A copy from where it stood that does not reach this far: the whole picture instead.
        scaledPixels_ -= found->count;
        if (found->image) pixman_image_unref(found->image);
        scaled_.erase(found);
        found = scaled_.end();
    }
    if (found == scaled_.end() && starts) {
        // A copy of it standing still whose samples are on this phase: its
        // pixel 0 is pixel k from the origin when its offset is its scale x
        // k + the rounding.
        auto near = [](pixman_fixed_t a, pixman_fixed_t b) { return a >= b - 1 && a <= b + 1; };
        found = std::find_if(scaled_.begin(), scaled_.end(), [&](ScaledCopy& c) {
            const pixman_fixed_t* r0 = c.transform.matrix[0];
            const pixman_fixed_t* r1 = c.transform.matrix[1];
            if (c.moving || !c.asked() || c.texture != texture || c.version != tex->version || !near(r0[0], place.sx) ||
                !near(r1[1], place.sy) || r0[0] <= 0 || r1[1] <= 0 || r0[1] != 0 || r1[0] != 0 ||
                (r0[2] - rounding) % r0[0] != 0 || (r1[2] - rounding) % r1[1] != 0)
                return false;
            c.originX = -(r0[2] - rounding) / r0[0], c.originY = -(r1[2] - rounding) / r1[1];
            return fits(c);
        });
        if (found != scaled_.end()) {
            found->moving = true;  // its box is now only its size
            place.sx = found->transform.matrix[0][0];
            place.sy = found->transform.matrix[1][1];
        }
    }
    if (found == scaled_.end()) {
        pixman_transform whole;
        if (!slidingTransform(place.sx, place.sy, -1, -1, &whole)) return nullptr;
        // Its other copies are of where it stood or moved from.
        dropScaledCopies(texture, frame_);
        const size_t pixels = size_t(m.w) * size_t(m.h);
        const size_t surface = size_t(width_) * size_t(height_);
        if (pixels > surface + surface / 8 || !roomForCopy(pixels)) return nullptr;
        ScaledCopy made{texture, tex->version, whole, PixelRect{0, 0, m.w, m.h}, frame_};
        made.moving = true;
        made.originX = made.originY = 1;
        made.drawn = drawnPixels(box);
        scaled_.push_back(std::move(made));
        askFor(scaled_.back(), pixels);
        return nullptr;
    }
    found->lastUsed = frame_;
    if (!found->image) {
        found->drawn = drawnPixels(box);
        return nullptr;
    }
    ++copyDraws_;
    return &*found;
}

// --- drawing -----------------------------------------------------------------

void SoftwareRenderer::draw(Texture2D* texture, const Vertex* vertices, int vertexCount, const uint16_t* indices,
                            int indexCount, BlendMode blend) {
    const int cornerCount = indices ? indexCount : vertexCount;
    if (!current() || currentBounds().empty()) return;

    const Wrapped* tex = nullptr;
    if (texture) {
        tex = textureFor(texture);
        if (!tex) return;  // an unusable picture draws nothing
    }

    PixelMapping m = currentMapping();
    // The batch's corners join those of the draws still pending.
    const int base = int(points_.size());
    points_.resize(size_t(base + vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        points_[size_t(base + i)] = Point{m.ox + double(v.x) * m.sx, m.oy - double(v.y) * m.sy,
                                   tex ? double(v.u) * tex->width : 0, tex ? double(v.v) * tex->height : 0};
    }

    Group group;
    group.textured = tex != nullptr;
    auto corner = [&](int k) { return base + (indices ? int(indices[k]) : k); };
    for (int k = 0; k + 2 < cornerCount; k += 3) {
        const int i0 = corner(k), i1 = corner(k + 1), i2 = corner(k + 2);
        const Vertex& first = vertices[i0 - base];
        Color4B color{first.r, first.g, first.b, first.a};
        if (color.a == 0) continue;  // invisible in both blend modes
        const Point &p0 = points_[size_t(i0)], &p1 = points_[size_t(i1)], &p2 = points_[size_t(i2)];
        double e1x = p1.x - p0.x, e1y = p1.y - p0.y, e2x = p2.x - p0.x, e2y = p2.y - p0.y;
        double det = e1x * e2y - e1y * e2x;
        if (std::abs(det) < 1e-9) continue;  // no area: nothing to draw

        bool same = !group.empty() && color.r == group.color.r && color.g == group.color.g &&
                    color.b == group.color.b && color.a == group.color.a;
        if (same && tex) {
            // One mapping for the group: it must put this triangle's texels
            // where they are (a quad's two halves agree).
            for (const Point* p : {&p0, &p1, &p2}) {
                double u = group.a * p->x + group.b * p->y + group.c;
                double v = group.d * p->x + group.e * p->y + group.f;
                if (std::abs(u - p->u) > 0.01 || std::abs(v - p->v) > 0.01) same = false;
            }
        }
        if (!same) {
            if (!group.empty()) record(texture, group, blend);
            group.clear();
            group.color = color;
            if (tex) {
                double f1u = p1.u - p0.u, f1v = p1.v - p0.v, f2u = p2.u - p0.u, f2v = p2.v - p0.v;
                group.a = (f1u * e2y - f2u * e1y) / det;
                group.b = (f2u * e1x - f1u * e2x) / det;
                group.d = (f1v * e2y - f2v * e1y) / det;
                group.e = (f2v * e1x - f1v * e2x) / det;
                group.c = p0.u - group.a * p0.x - group.b * p0.y;
                group.f = p0.v - group.d * p0.x - group.e * p0.y;
            }
        }
        group.corners.insert(group.corners.end(), {i0, i1, i2});
    }
    if (!group.empty()) record(texture, group, blend);
}

// The group waits for the frame's end (flush), unless it lands nowhere.
void SoftwareRenderer::record(Texture2D* texture, Group& group, BlendMode blend) {
    Placement at{};
    if (!place(group, at)) return;
    const Color4B& c = group.color;
    const bool opaque = texture ? texture->opaque() && c.r == 255 && c.g == 255 && c.b == 255 : true;
    const bool hides = at.rectangle && opaque && c.a == 255 && blend == BlendMode::Alpha;
    pending_.push_back(Pending{texture, std::move(group), blend, at, hides});
}

void SoftwareRenderer::drawingStateChanges(StateChange change) {
    // A clip goes with each pending group (its box is cut by it); a new
    // target needs what waits drawn onto the old one first.
    if (change == StateChange::Target) flush();
}

// Draws what waits, back to front, each group over the pixels no later opaque
// group hides; then the clear, where nothing hides it.
void SoftwareRenderer::flush() {
    if (flushing_ || (pending_.empty() && !clearPending_)) return;
    flushing_ = true;
    pixman_image_t* dst = current();
    const size_t n = pending_.size();
    std::vector<pixman_region32_t> visible(n);
    pixman_region32_t hidden;
    pixman_region32_init(&hidden);
    for (size_t i = n; i-- > 0;) {
        const PixelRect& b = pending_[i].at.box;
        pixman_region32_init_rect(&visible[i], b.x0, b.y0, unsigned(b.x1 - b.x0), unsigned(b.y1 - b.y0));
        if (!skipCovered_) continue;
        pixman_region32_subtract(&visible[i], &visible[i], &hidden);
        if (pending_[i].hides)
            pixman_region32_union_rect(&hidden, &hidden, b.x0, b.y0, unsigned(b.x1 - b.x0), unsigned(b.y1 - b.y0));
    }
    fillClear(&hidden);
    for (size_t i = 0; i < n && dst; ++i) {
        Pending& p = pending_[i];
        if (!pixman_region32_not_empty(&visible[i])) {
            ++coveredGroups_;
            continue;
        }
        const Wrapped* tex = p.texture ? textureFor(p.texture) : nullptr;
        if (p.texture && !tex) continue;
        uint32_t colours[kMostColourLayers];
        if (const size_t layers = colourLayers(i, visible, colours)) {
            drawColourLayers(colours, layers, visible[i]);
            fusedColourLayers_ += layers - 1;
            i += layers - 1;
            continue;
        }
        // A rectangle lands inside its box; triangles are held to the clip,
        // which their box was cut by, through the region.
        const pixman_box32_t* e = pixman_region32_extents(&visible[i]);
        const bool whole = p.at.rectangle && pixman_region32_n_rects(&visible[i]) == 1 && e->x1 == p.at.box.x0 &&
                           e->y1 == p.at.box.y0 && e->x2 == p.at.box.x1 && e->y2 == p.at.box.y1;
        pixman_image_set_clip_region32(dst, whole ? nullptr : &visible[i]);
        drawRegion_ = whole ? nullptr : &visible[i];
        drawGroup(p.texture, tex, p.group, p.at, p.blend);
    }
    if (dst) pixman_image_set_clip_region32(dst, nullptr);
    drawRegion_ = nullptr;
    for (pixman_region32_t& r : visible) pixman_region32_fini(&r);
    pixman_region32_fini(&hidden);
    pending_.clear();
    points_.clear();
    flushing_ = false;
}

// The colour a pending group is drawn as when it is one colour "over" with
// no mask (a plain colour, or a picture of one colour: drawGroup), on a
// rectangle; false otherwise.
bool SoftwareRenderer::plainColour(const Pending& p, uint32_t& colour) {
    const Color4B& c = p.group.color;
    if (!p.at.rectangle || p.blend != BlendMode::Alpha) return false;
    if (!p.texture) {
        colour = word(premultiplied(c.r, c.g, c.b, c.a));
        return true;
    }
    if (!uniformAsColour_ || !p.texture->uniform()) return false;
    const Wrapped* tex = textureFor(p.texture);
    if (!tex) return false;
    // Only a white one is drawn with no mask (its fade, if any, taken into the colour).
    bool fadeTaken = false;
    colour = word(uniformColour(tex->bits, c, p.blend, fadeTaken));
    return fadeTaken;
}

// How many pending groups from the first on are plain colours over the
// same pixels (the flash's two pictures, one dimmer on another), their
// colours in colours, when more than one; 0 otherwise. Each would read and
// write all its pixels again.
size_t SoftwareRenderer::colourLayers(size_t first, const std::vector<pixman_region32>& visible,
                                      uint32_t* colours) {
    if (!fuseColours_) return 0;
    size_t count = 0;
    const PixelRect& box = pending_[first].at.box;
    for (size_t i = first; i < pending_.size() && count < kMostColourLayers; ++i, ++count) {
        const PixelRect& b = pending_[i].at.box;
        if (!plainColour(pending_[i], colours[count]) || b.x0 != box.x0 || b.y0 != box.y0 || b.x1 != box.x1 ||
            b.y1 != box.y1 || !pixman_region32_equal(&visible[i], &visible[first]))
            break;
    }
    return count > 1 ? count : 0;
}

// The colour layers (colourLayers) over region, in one pass (SolidRows.h):
// the same bits as one after another.
void SoftwareRenderer::drawColourLayers(const uint32_t* colours, size_t count, const pixman_region32& region) {
    pixman_image_t* dst = current();
    uint32_t* pixels = pixman_image_get_data(dst);
    const int stride = pixman_image_get_stride(dst) / 4;
    int n = 0;
    const pixman_box32_t* rects = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&region), &n);
    for (int r = 0; r < n; ++r)
        for (int y = rects[r].y1; y < rects[r].y2; ++y)
            coloursOver(pixels + size_t(y) * size_t(stride) + size_t(rects[r].x1), rects[r].x2 - rects[r].x1,
                        colours, int(count));
}

// Where a group lands; false when it touches no pixel of the target inside the clip.
bool SoftwareRenderer::place(const Group& group, Placement& at) const {
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (int i : group.corners) {
        const Point& p = points_[size_t(i)];
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const PixelRect bounds = currentBounds();
    if (maxX <= bounds.x0 || maxY <= bounds.y0 || minX >= bounds.x1 || minY >= bounds.y1) return false;

    // An axis-aligned rectangle: two triangles whose corners are all corners
    // of their bounding box and which together cover it.
    at.rectangle = false;
    if (group.triangles() == 2) {
        constexpr double eps = 1e-3;
        at.rectangle = true;
        double area = 0;
        for (int t = 0; t < 2 && at.rectangle; ++t) {
            const Point* p[3];
            for (int j = 0; j < 3; ++j) {
                p[j] = &points_[size_t(group.corners[size_t(t * 3 + j)])];
                bool onX = std::abs(p[j]->x - minX) < eps || std::abs(p[j]->x - maxX) < eps;
                bool onY = std::abs(p[j]->y - minY) < eps || std::abs(p[j]->y - maxY) < eps;
                if (!onX || !onY) at.rectangle = false;
            }
            area += std::abs((p[1]->x - p[0]->x) * (p[2]->y - p[0]->y) - (p[1]->y - p[0]->y) * (p[2]->x - p[0]->x));
        }
        at.rectangle = at.rectangle &&
                       std::abs(area / 2 - (maxX - minX) * (maxY - minY)) < eps * (maxX - minX + maxY - minY);
    }

    // The pixels to touch: those whose centres the rectangle covers (as GL
    // decides), or every pixel a triangle reaches (coverage says how much).
    const PixelRect box = at.rectangle ? PixelRect{firstCentre(minX), firstCentreBelow(minY), firstCentre(maxX),
                                                   firstCentreBelow(maxY)}
                                       : PixelRect{int(std::floor(minX)), int(std::floor(minY)),
                                                   int(std::ceil(maxX)), int(std::ceil(maxY))};
    at.box = intersect(box, bounds);
    return !at.box.empty();
}

// The picture through the group's transform, relative to the box's corner
// (which keeps pixman's 16.16 numbers small), or its kept scaled copy; null
// when the transform is beyond pixman's range.
SoftwareRenderer::Source SoftwareRenderer::pictureSource(Texture2D* texture, const Wrapped* tex,
                                                         const Group& group, const Placement& at) {
    const PixelRect& box = at.box;
    pixman_f_transform ft;
    ft.m[0][0] = group.a, ft.m[0][1] = group.b, ft.m[0][2] = group.c + group.a * box.x0 + group.b * box.y0;
    ft.m[1][0] = group.d, ft.m[1][1] = group.e, ft.m[1][2] = group.f + group.d * box.x0 + group.e * box.y0;
    ft.m[2][0] = 0, ft.m[2][1] = 0, ft.m[2][2] = 1;
    // Whole-pixel offsets at 1:1 sample texels exactly: no filter needed.
    auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    auto oneTo = [&](double tolerance) {
        return std::abs(group.a - 1) < tolerance && std::abs(group.e - 1) < tolerance &&
               std::abs(group.b) < tolerance && std::abs(group.d) < tolerance;
    };
    bool snapped = false;
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    // A large picture sliding (a window coming in, the curtain going) is
    // drawn at whole pixels while it moves: no child sees half a pixel in
    // motion, and its pixels need no filtering each frame. At 1:1 they are
    // its texels; scaled, a copy of it filtered once at whole pixels is
    // drawn wherever it has moved to (movingCopy). Standing still, it is
    // drawn where it is, filtered as ever.
    const int moving = at.rectangle && !drawingIntoTarget() && w * h >= kMinScaledCopyPixels &&
                               std::abs(group.b) < 1e-9 && std::abs(group.d) < 1e-9 && group.a > 0 && group.e > 0
                           ? framesMoving(texture, group)
                           : 0;
    // (Corners are floats: a picture at 1:1 somewhere off whole pixels maps
    // with a scale some 1e-8 off 1, which is less than pixman's 16.16 holds.)
    if (moving && oneTo(1e-6)) {
        ft.m[0][0] = ft.m[1][1] = 1;
        ft.m[0][2] = std::round(ft.m[0][2]);
        ft.m[1][2] = std::round(ft.m[1][2]);
        snapped = true;
    } else if (moving) {
        const MovingPlace m = movingPlace(tex, group);
        pixman_transform t;
        // Its origin on the whole pixel (m.x0 + 1, m.y0 + 1); drawn from the
        // copy once it is whole, else filtered there: the same samples.
        Place& place = places_[texture];
        if (m.w > 0) {
            if (const ScaledCopy* copy = movingCopy(texture, tex, group, m, box, place))  // sampled already, 1:1
                return Source{copy->image, box.x0 - m.x0 - 1 + copy->originX, box.y0 - m.y0 - 1 + copy->originY};
            if (place.sx > 0 && place.sy > 0 &&
                slidingTransform(place.sx, place.sy, box.x0 - m.x0 - 1, box.y0 - m.y0 - 1, &t))
                return filteredSource(tex, &t);
        }
    }
    const bool oneToOne = snapped || (oneTo(1e-9) && whole(ft.m[0][2]) && whole(ft.m[1][2]));
    if (oneToOne) {
        // Its texels themselves, from a whole-pixel offset: no transform at
        // all, so pixman copies or blends rows as they are. (A translation
        // alone is still a transform to pixman, which then fetches texel by
        // texel: a sliding window cost half as much again that way.)
        pixman_image_set_transform(tex->image, nullptr);
        pixman_image_set_filter(tex->image, PIXMAN_FILTER_NEAREST, nullptr, 0);
        return Source{tex->image, int(std::lround(ft.m[0][2])), int(std::lround(ft.m[1][2]))};
    }
    // pixman's bilinear filter cuts a sample's place between texels down to
    // 1/128 of a texel; half a step more makes that the nearest 1/128, as
    // close to GL's weights as 7 bits go.
    ft.m[0][2] += kBilinearRounding;
    ft.m[1][2] += kBilinearRounding;
    pixman_transform t;
    if (!pixman_transform_from_pixman_f_transform(&t, &ft)) return Source{};
    if (at.rectangle && !drawingIntoTarget() && w * h >= kMinScaledCopyPixels)
        if (pixman_image_t* copy = scaledCopy(texture, tex, &t, box)) return Source{copy};  // sampled already, 1:1
    return filteredSource(tex, &t);
}

// The picture itself through transform (from the box's corner), bilinear.
SoftwareRenderer::Source SoftwareRenderer::filteredSource(const Wrapped* tex, const void* transform) {
    const auto& t = *static_cast<const pixman_transform*>(transform);
    pixman_image_set_transform(tex->image, &t);
    pixman_image_set_filter(tex->image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    Source source{tex->image};
    source.filtered = true;
    std::memcpy(source.matrix, t.matrix, sizeof source.matrix);
    return source;
}

// For how many frames the picture has been drawn at the same scale each
// somewhere else than in the frame before (0: it has not moved); remembers
// where it is drawn now.
int SoftwareRenderer::framesMoving(Texture2D* texture, const Group& group) {
    Place& last = places_[texture];
    // (The scale is the same within what float corners hold.)
    auto near = [](double x, double y) { return std::abs(x - y) <= 1e-6 * std::abs(y); };
    const bool moved = last.frame == frame_ - 1 && near(last.a, group.a) && near(last.e, group.e) &&
                       (last.u != group.c || last.v != group.f);
    const int frames = moved ? last.moving + 1 : 0;
    if (last.frame != frame_) {
        // A slide going on keeps its scale.
        const int32_t sx = frames > 1 ? last.sx : 0, sy = frames > 1 ? last.sy : 0;
        last = Place{frame_, group.a, group.e, group.c, group.f, frames, sx, sy};
    }
    return frames;
}

// A picture filtered "over" the group's box, in our rows, over each rectangle
// of the region being drawn (all of the box when none); false: left to pixman.
bool SoftwareRenderer::drawFiltered(const Wrapped* tex, bool opaque, const Source& src, const Placement& at) {
    pixman_image_t* dst = current();
    uint32_t* pixels = pixman_image_get_data(dst);
    const int stride = pixman_image_get_stride(dst) / 4;
    // An opaque picture's pixels replace what is under them ("over" with alpha 255).
    const bool over = !opaque;
    if (!drawRegion_) return drawScaledRows(tex, src.matrix, at.box.x0, at.box.y0, pixels, stride, at.box, over);
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(drawRegion_), &n);
    for (int i = 0; i < n; ++i) {
        const PixelRect part = intersect(at.box, PixelRect{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
        // The same transform for every part: refused at the first or never.
        if (!part.empty() && !drawScaledRows(tex, src.matrix, at.box.x0, at.box.y0, pixels, stride, part, over))
            return false;
    }
    return true;
}

// Composites the source (times the mask) over the group's pixels.
void SoftwareRenderer::composite(const Source& src, pixman_image_t* mask, bool perChannel, const Group& group,
                                 const Placement& at, BlendMode blend) {
    const PixelRect& box = at.box;
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    const bool additive = blend == BlendMode::Additive;
    const pixman_op_t op = additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    pixman_image_t* dst = current();

    // "Over" with a per-channel mask would let each channel through by its
    // own amount; the colour is applied to the picture in a scratch image
    // first. Triangles need the scratch image for any mask (their coverage
    // is the mask of the last step).
    const bool viaScratch = mask && (!at.rectangle || (perChannel && !additive));
    pixman_image_t* scratch = nullptr;
    if (viaScratch) {
        scratch = pixman_image_create_bits(kPictureFormat, w, h, nullptr, w * 4);
        if (!scratch) return;
        pixman_image_composite32(PIXMAN_OP_SRC, src.image, mask, scratch, src.x, src.y, 0, 0, 0, 0, w, h);
    }
    pixman_image_t* from = viaScratch ? scratch : src.image;
    const int fromX = viaScratch ? 0 : src.x, fromY = viaScratch ? 0 : src.y;

    if (at.rectangle) {
        pixman_image_composite32(op, from, viaScratch ? nullptr : mask, dst, fromX, fromY, 0, 0, box.x0, box.y0, w,
                                 h);
    } else {
        std::vector<pixman_triangle_t> tris(size_t(group.triangles()));
        for (size_t t = 0; t < tris.size(); ++t) {
            const Point& p0 = points_[size_t(group.corners[t * 3])];
            const Point& p1 = points_[size_t(group.corners[t * 3 + 1])];
            const Point& p2 = points_[size_t(group.corners[t * 3 + 2])];
            tris[t] = pixman_triangle_t{{pixman_double_to_fixed(p0.x), pixman_double_to_fixed(p0.y)},
                                        {pixman_double_to_fixed(p1.x), pixman_double_to_fixed(p1.y)},
                                        {pixman_double_to_fixed(p2.x), pixman_double_to_fixed(p2.y)}};
        }
        // The source's (0,0) is the box's corner.
        pixman_composite_triangles(op, from, dst, PIXMAN_a8, -box.x0, -box.y0, 0, 0, int(tris.size()),
                                   tris.data());
    }
    if (scratch) pixman_image_unref(scratch);
}

void SoftwareRenderer::drawGroup(Texture2D* texture, const Wrapped* tex, const Group& group, const Placement& at,
                                 BlendMode blend) {
    const Color4B& c = group.color;
    if (!tex) {
        // The colour alone, premultiplied (additive keeps the target's alpha).
        Premultiplied p = premultiplied(c.r, c.g, c.b, c.a);
        if (blend == BlendMode::Additive) p.a = 0;
        pixman_image_t* src = solid(p);
        composite(Source{src}, nullptr, false, group, at, blend);
        pixman_image_unref(src);
        return;
    }
    if (at.rectangle && uniformAsColour_ && texture && texture->uniform()) {
        // A picture of one colour (a dimmer, the flash) is that colour
        // wherever it is sampled, at any scale: a filter of equal texels gives
        // them back. Drawn as the colour through the same mask, there is no
        // picture to read and no scaled copy to keep; the bits are the same.
        // Faded but white (the flash fading in and out), the fade is taken
        // into the colour, each channel rounded as the mask would round it:
        // one solid colour is pixman's fastest "over"; a solid colour under
        // a solid mask is not.
        bool fadeTaken = false;
        pixman_image_t* src = solid(uniformColour(tex->bits, c, blend, fadeTaken));
        bool perChannel = false;
        pixman_image_t* mask = fadeTaken ? nullptr : colourMask(c, blend, perChannel);
        composite(Source{src}, mask, perChannel, group, at, blend);
        if (mask) pixman_image_unref(mask);
        pixman_image_unref(src);
        return;
    }
    if (!at.rectangle && group.triangles() <= 2) {
        // A turned picture (one triangle or a convex quad) is walked span by
        // span over the pixels it touches (TurnedQuads.h), sampled from the
        // box's corner as pixman would; other shapes go on to pixman.
        double corners[12];
        for (size_t i = 0; i < group.corners.size(); ++i) {
            const Point& p = points_[size_t(group.corners[i])];
            corners[2 * i] = p.x, corners[2 * i + 1] = p.y;
        }
        const TurnedGroup turned{corners, group.triangles(), group.a, group.b, group.c, group.d, group.e, group.f,
                                 at.box.x0, at.box.y0, reinterpret_cast<const uint32_t*>(tex->bits), tex->width,
                                 tex->height, c, blend};
        // Held to its box, which the clip it was drawn under cut (the clip
        // now, when the frame's draws are flushed, may be another).
        pixman_image_t* dst = current();
        if (drawTurnedGroup(turned, {pixman_image_get_data(dst), pixman_image_get_stride(dst) / 4, at.box}))
            return;
    }
    const Source src = pictureSource(texture, tex, group, at);
    if (!src.image) return;  // beyond pixman's range
    bool perChannel = false;
    pixman_image_t* mask = colourMask(c, blend, perChannel);
    if (!mask && src.filtered && at.rectangle && blend == BlendMode::Alpha &&
        drawFiltered(tex, texture->opaque(), src, at))
        return;
    composite(src, mask, perChannel, group, at, blend);
    if (mask) pixman_image_unref(mask);
}

// --- clipping ----------------------------------------------------------------

void SoftwareRenderer::applyClip(const PixelRect*) {
    // Nothing to set: each group's box is cut by the clip when it is
    // recorded (currentBounds), and flush holds it to that box.
}

// --- render targets ----------------------------------------------------------

bool SoftwareRenderer::switchTarget(RenderTexture* rt, int w, int h) {
    if (!rt) {
        if (targetImage_) pixman_image_set_clip_region32(targetImage_, nullptr);
        return true;
    }
    if (targetImage_ && (pixman_image_get_width(targetImage_) != w || pixman_image_get_height(targetImage_) != h)) {
        pixman_image_unref(targetImage_);
        targetImage_ = nullptr;
    }
    if (!targetImage_) {
        // A buffer of the size (handed over at a render texture's end) is
        // drawn into as it is, since every begin clears; another is made
        // anew, transparent.
        const size_t bytes = size_t(w) * size_t(h) * 4;
        if (targetPixels_.size() != bytes) {
            std::vector<uint8_t>().swap(targetPixels_);
            try {
                targetPixels_.resize(bytes);
            } catch (const std::bad_alloc&) {
            }
        }
        if (targetPixels_.size() == bytes)
            targetImage_ = pixman_image_create_bits(kPictureFormat, w, h,
                                                    reinterpret_cast<uint32_t*>(targetPixels_.data()), w * 4);
        if (!targetImage_) {
            // Nothing is drawn and nothing can be read.
            logOnce("render-target", "renderer: cannot draw into a %dx%d render texture", w, h);
            return false;
        }
    }
    return true;
}

bool SoftwareRenderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    flush();
    pixman_image_t* img = current();
    width = targetWidth();
    height = targetHeight();
    if (!img || width <= 0 || height <= 0) return false;
    // The target's rows are RGBA bytes already, premultiplied, top row first.
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixman_image_get_data(img));
    rgba.assign(bytes, bytes + size_t(width) * size_t(height) * 4);
    return true;
}

bool SoftwareRenderer::takeTargetPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    if (!drawingIntoTarget() || !targetImage_) return readPixels(width, height, rgba);
    flush();
    width = targetWidth();
    height = targetHeight();
    // What was drawn is the render texture's now, not copied; its old buffer
    // is the target's, wrapped at once when of the size, else at the next
    // switch (nothing is drawn into no buffer meanwhile).
    pixman_image_unref(targetImage_);
    targetImage_ = nullptr;
    targetPixels_.swap(rgba);
    if (targetPixels_.size() == rgba.size())
        targetImage_ = pixman_image_create_bits(kPictureFormat, width, height,
                                                reinterpret_cast<uint32_t*>(targetPixels_.data()), width * 4);
    return true;
}

}  // namespace eng
