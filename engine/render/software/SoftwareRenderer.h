// The software renderer on pixman: the headless surface, screenshots, the
// tests' pictures and the window when it has no GL context.
//
// Engine points become pixels through the GL view's show-all fit, and one
// point is one pixel of a render texture (render/PixelMapping.h); the clip
// stack, the target switch and the draw checks are the front end's
// (render/RendererFrontEnd.h).
//
// How a batch is drawn (see README.md beside this folder for the blend):
//  - triangles are grouped while they share one texture mapping and one
//    colour (a quad's two halves, one particle);
//  - a group that is an axis-aligned rectangle (a sprite, scaled or mirrored
//    or not) is one pixman_image_composite32 over the pixels whose centres it
//    covers, the picture sampled through the exact affine transform with a
//    bilinear filter (nearest when it lands 1:1 on whole pixels);
//  - a textured group that is one triangle or a convex quad (a part turned
//    or sheared, a particle) is walked span by span over the pixels it
//    touches, with smooth (coverage) edges (TurnedQuads.h);
//  - any other group goes through pixman_composite_triangles, whose
//    coverage gives smooth edges too;
//  - a vertex colour that is not white is applied to the picture in a
//    scratch image first (pixman has no "multiply the source by a colour"
//    for the over operator), then that scratch image is composited;
//  - a picture whose pixels are all one colour (a dimmer, the flash), drawn
//    as a rectangle, is drawn as that colour: nothing to sample, the same bits;
//    such colours one over another on the same pixels (the flash's two
//    pictures) are laid in one pass (SolidRows.h);
//  - a large picture drawn at the same scale as in the frame before but
//    somewhere else (sliding in or out) is drawn at whole pixels while it
//    moves: at 1:1 its texels are copied; scaled, it is filtered at whole
//    pixels, from a copy of it so filtered once there is one (the copy it
//    had standing still when that is on the same whole-pixel phase, else
//    one of the whole picture). Standing still it is drawn where it is,
//    filtered;
//  - draws entirely outside the clip or the target cost nothing;
//  - the groups wait until the frame ends, the target changes or the pixels
//    are read (flush); then each is drawn only over the pixels that no later
//    opaque group hides (Pending: an opaque picture or colour, white and
//    whole, blended over, filling an axis-aligned rectangle), the clear too.
//    A clip travels with each group (its box is cut by it) and is applied,
//    with what is hidden, as the destination's region. Under the loading
//    curtain, or a full-screen background, nothing is drawn twice;
//  - a large picture drawn scaled onto the surface at the same place and
//    scale as in the frame before (a background at 2x, the photo booth's
//    flash) is kept scaled: its filtered pixels are made once into a copy of
//    the size it covers, and later frames composite that copy 1:1. The copy
//    holds exactly the samples the scaled draw would take, so the picture is
//    the same to the bit. Copies are bounded in pixels (setScaledCopyBudget),
//    made in the frames' spare time a slice of rows at a time (prepareSome:
//    no frame pays for a whole copy; until its last row is made the picture
//    is drawn as without it) and dropped when unused for a while, when their
//    picture changes or when it is drawn elsewhere (it moves).
//
// Pictures are held once. A Texture2D holds its pixels premultiplied (made
// so when it is made), which is what pixman composites; the renderer wraps
// those very RGBA bytes in a pixman image and keeps only that small header
// per texture, no copy and no conversion. The header is made again when the
// texture's version or the address of its pixels changes (a render texture
// read back). The surface, render targets and scratch images are RGBA bytes
// too, so reading a target back is one copy of its bytes. pixman is told they
// are ARGB words (a8r8g8b8, x8r8g8b8 for an opaque picture, so it copies
// rather than blends it): its red is our blue and its blue our red, which
// nothing drawn here can tell apart (every operation treats the two alike;
// solid colours are handed over swapped), and ARGB words are the ones pixman
// has fast paths for throughout, where RGBA words (a8b8g8r8) lack them for
// filtering under a mask or turned and for colour masks.
// Each triangle group takes the colour of its first vertex: the engine draws
// no colour gradients.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/PixelMapping.h"
#include "render/RendererFrontEnd.h"
#include "render/Texture2D.h"

typedef union pixman_image pixman_image_t;
struct pixman_region32;

namespace eng {

class SoftwareRenderer;

// A renderer on an off-screen surface of width x height pixels; null when the
// size is not positive or the memory cannot be had.
std::unique_ptr<SoftwareRenderer> createSoftwareRenderer(int width, int height);

class SoftwareRenderer : public RendererFrontEnd, private Texture2D::Listener {
public:
    ~SoftwareRenderer() override;
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    void endFrame() override;
    void clear(Color4F color) override;
    bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba) override;
    bool takeTargetPixels(int& width, int& height, std::vector<uint8_t>& rgba) override;
    void invalidateTextures() override;

    // The surface's pixels: premultiplied RGBA bytes (SDL_PIXELFORMAT_ABGR8888
    // on a little-endian machine, RGBA8888 on a big-endian one), rows of
    // stride() bytes, top row first. The surface is opaque, so they are its
    // straight colours too.
    const uint8_t* pixels() const;
    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return width_ * 4; }
    void outputSize(int& width, int& height) const {
        width = width_;
        height = height_;
    }
    // Called by endFrame with the finished surface (a window shows it).
    void setPresenter(std::function<void(const SoftwareRenderer&)> present) { present_ = std::move(present); }
    // Pictures wrapped for pixman now (tests: the cache and context loss).
    size_t textureCount() const { return wrapped_.size(); }
    // The scaled copies: at most this many pixels in all (the default is four
    // surfaces' worth; 0 keeps none), and the bytes they hold or are being
    // made in now.
    void setScaledCopyBudget(size_t pixels);
    size_t scaledCopyBytes() const { return scaledPixels_ * 4; }
    // Copies made whole in all, and draws taken from one (tests).
    size_t scaledCopiesMade() const { return scaledCopiesMade_; }
    size_t copyDraws() const { return copyDraws_; }
    // The copies asked for are made between frames, a slice of rows at a
    // time (at most kCopySlicePixels pixels, one row at least; some 0.1 ms):
    // for about ms milliseconds (prepareSome, the director's spare time) or
    // a number of slices (prepareSlices, tests; the slices made).
    bool hasSpareWork() const override;
    double prepareSome(double ms) override;
    size_t prepareSlices(size_t slices);
    static constexpr int kCopySlicePixels = 1 << 16;
    // A rectangle covering fewer pixels than this is drawn scaled every frame.
    static constexpr int kMinScaledCopyPixels = 128 * 128;
    // Whether what an opaque picture covers later in the frame is left
    // undrawn (on by default; off: every draw lands in full, for comparison).
    void setSkipCovered(bool skip) { skipCovered_ = skip; }
    // Whether a picture of one colour is drawn as that colour (on by default;
    // off: sampled as any picture, for comparison).
    void setUniformAsColour(bool asColour) { uniformAsColour_ = asColour; }
    // Plain colour layers over the same pixels drawn in one pass (on by
    // default; off, each is its own pixman pass: the tests compare the two).
    void setFuseColourLayers(bool fuse) { fuseColours_ = fuse; }
    // Whether scaled pictures are filtered in our own rows (on by default;
    // off: by pixman, for comparison: the bits are the same).
    void setOwnScaledRows(bool own) { ownScaledRows_ = own; }
    // Groups left undrawn because later opaque pictures covered them (tests).
    size_t coveredGroups() const { return coveredGroups_; }
    // Plain colour layers drawn together with the one under them (setFuseColourLayers).
    size_t fusedColourLayers() const { return fusedColourLayers_; }

private:
    friend std::unique_ptr<SoftwareRenderer> createSoftwareRenderer(int width, int height);
    SoftwareRenderer(pixman_image_t* surface, int width, int height);

    // A pixman header over a texture's own pixels (no copy of them).
    struct Wrapped {
        pixman_image_t* image;
        const uint8_t* bits;  // the texture's pixels it reads, when it was made
        int version;          // Texture2D::version when it was made
        int width, height;
    };
    struct Point {
        double x, y;  // pixels
        double u, v;  // texels
    };
    struct Group;
    struct ScaledCopy;
    struct Pending;
    // Where a group lands: the pixels it touches, and whether it is an
    // axis-aligned rectangle (drawn as one composite) or triangles.
    struct Placement {
        PixelRect box;
        bool rectangle;
    };

    pixman_image_t* surface_;
    int width_, height_;
    std::function<void(const SoftwareRenderer&)> present_;

    std::unordered_map<Texture2D*, Wrapped> wrapped_;
    pixman_image_t* targetImage_ = nullptr;  // over targetPixels_, reused while the size stays the same
    // The render target's pixels: handed to the render texture at its end in
    // exchange for the buffer it held (takeTargetPixels), drawn into next.
    std::vector<uint8_t> targetPixels_;
    std::vector<Point> points_;  // the pending groups' corners, in pixels

    // The frame's draws wait here until the target changes, it is read or
    // the frame ends (flush), so that what a later opaque picture covers is
    // never drawn, the clear included.
    std::vector<Pending> pending_;
    bool clearPending_ = false;
    uint32_t clearWord_ = 0;
    bool flushing_ = false;
    bool skipCovered_ = true;
    bool uniformAsColour_ = true;
    bool fuseColours_ = true;
    static constexpr size_t kMostColourLayers = 8;
    bool plainColour(const Pending& p, uint32_t& colour);
    size_t colourLayers(size_t first, const std::vector<pixman_region32>& visible, uint32_t* colours);
    void drawColourLayers(const uint32_t* colours, size_t count, const pixman_region32& region);
    size_t coveredGroups_ = 0;
    size_t fusedColourLayers_ = 0;

    std::vector<ScaledCopy> scaled_;
    size_t scaledPixels_ = 0, scaledBudget_;
    size_t scaledCopiesMade_ = 0, copyDraws_ = 0;
    long frame_ = 0;  // frames begun

    // The backend's part of the front end.
    void startFrame() override;
    void applyClip(const PixelRect* clip) override;
    void drawingStateChanges(StateChange change) override;
    bool switchTarget(RenderTexture* target, int width, int height) override;
    void draw(Texture2D* texture, const Vertex* vertices, int vertexCount, const uint16_t* indices, int indexCount,
              BlendMode blend) override;

    pixman_image_t* current() const { return drawingIntoTarget() ? targetImage_ : surface_; }
    PixelRect currentBounds() const;  // the target, cut by the clip
    const Wrapped* textureFor(Texture2D* tex);
    void forget(Texture2D* tex);
    // A group's steps: where it lands, its source (the picture through its
    // transform, or its colour), the colour as a mask, the composite.
    bool place(const Group& group, Placement& at) const;
    // lands: the group is an opaque picture drawn in full (its samples are
    // what the surface will hold there).
    // A source image and the pixel of it at the box's corner.
    struct Source {
        pixman_image_t* image = nullptr;
        int x = 0, y = 0;
        bool filtered = false;  // the picture itself through matrix (16.16, row by row), bilinear
        int32_t matrix[9] = {};
    };
    // Scaled pictures in our own rows (ScaledRects.h) where they fit; see drawScaledRows.
    bool ownScaledRows_ = true;
    const pixman_region32* drawRegion_ = nullptr;  // what flush lets the group draw; null: its box
    bool drawScaledRows(const Wrapped* tex, const int32_t* matrix, int boxX, int boxY, uint32_t* pixels, int stride,
                        const PixelRect& rect, bool over) const;
    bool drawFiltered(const Wrapped* tex, bool opaque, const Source& src, const Placement& at);
    Source pictureSource(Texture2D* texture, const Wrapped* tex, const Group& group, const Placement& at);
    static Source filteredSource(const Wrapped* tex, const void* transform);
    void composite(const Source& src, pixman_image_t* mask, bool perChannel, const Group& group,
                   const Placement& at, BlendMode blend);
    void record(Texture2D* texture, Group& group, BlendMode blend);
    void flush();
    void fillClear(const pixman_region32* covered);
    void drawGroup(Texture2D* texture, const Wrapped* tex, const Group& group, const Placement& at,
                   BlendMode blend);
    pixman_image_t* scaledCopy(Texture2D* texture, const Wrapped* tex, const void* transform,
                               const PixelRect& box);
    bool roomForCopy(size_t pixels);
    void askFor(ScaledCopy& copy, size_t pixels);
    void sampleRows(const Wrapped* tex, const void* transform, uint32_t* bits, int w, int y0, int y1) const;
    bool makeSlice();
    size_t drawnPixels(const PixelRect& box) const;
    void dropScaledCopies(Texture2D* texture, long unusedSince);
    // Where each large picture drawn at 1:1 was last drawn (its mapping's
    // offset) and in which frame: one that moves is drawn at whole pixels.
    struct Place {
        long frame = -2;
        double a = 0, e = 0;  // the scale
        double u = 0, v = 0;  // the offset
        int moving = 0;       // frames it has moved for, up to then
        int32_t sx = 0, sy = 0;  // while it moves, its scale in 16.16 (movingCopy)
    };
    std::unordered_map<Texture2D*, Place> places_;
    int framesMoving(Texture2D* texture, const Group& group);
    struct MovingPlace {
        int x0 = 0, y0 = 0, w = 0, h = 0;  // w 0: beyond what a copy can hold
    };
    static MovingPlace movingPlace(const Wrapped* tex, const Group& group);
    static bool slidingTransform(int32_t sx, int32_t sy, int kx, int ky, void* transform);
    const ScaledCopy* movingCopy(Texture2D* texture, const Wrapped* tex, const Group& group, const MovingPlace& m,
                                 const PixelRect& box, Place& place);
    void forgetCopyOf(Texture2D* tex) override;
};

}  // namespace eng
