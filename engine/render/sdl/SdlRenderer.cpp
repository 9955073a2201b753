/*
 * Turns a frame's calls into SDL2 render calls. A frame runs from beginFrame, which resets target,
 * clips and triangle count, through draws, clips and target switches to endFrame, which presents
 * or flushes. Draws and clips share one point-to-pixel mapping that depends on the current target,
 * so a clip pushed for one target means nothing on another, and setTarget swaps the clip stacks.
 * Two flags, clipEmpty_ and targetBroken_, make drawTriangles skip its work. Texture2D pictures
 * reach SDL through a cache keyed by pointer, which stays valid because this class listens for
 * their destruction.
 */
#include "render/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Log.h"
#include "render/RenderTexture.h"
#include "render/Texture2D.h"
#include "scene/GLView.h"

namespace eng {
namespace {

// Textures and the off-screen surface use SDL's most common 32-bit layout,
// which its software renderer blends fastest; pictures are RGBA bytes
// (SDL_PIXELFORMAT_RGBA32) and are converted on upload.
constexpr Uint32 kBackendFormat = SDL_PIXELFORMAT_ARGB8888;

SDL_BlendMode sdlBlend(BlendMode mode) {
    return mode == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// Replaces the whole texture with img's pixels. The texture must have img's size, and rgba must
// hold width * height * 4 bytes; textureFor checks both before calling. Both formats take 4 bytes
// a pixel, so one pitch serves source and result.
bool upload(SDL_Texture* sdlTex, const Image& img) {
    std::vector<uint8_t> converted(img.rgba.size());
    int pitch = img.width * 4;
    if (SDL_ConvertPixels(img.width, img.height, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), pitch,
                          kBackendFormat, converted.data(), pitch) != 0)
        return false;
    return SDL_UpdateTexture(sdlTex, nullptr, converted.data(), pitch) == 0;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* sdl, SDL_Window* window, SDL_Surface* surface)
    : sdl_(sdl), window_(window), surface_(surface) {
    // From here on a dying Texture2D reaches forget, so no cache entry outlives the picture whose
    // address is its key.
    Texture2D::addListener(this);
}

SdlRenderer::~SdlRenderer() {
    Texture2D::removeListener(this);
    // Textures go before the renderer that made them, and the renderer before the surface it draws
    // into. invalidateTextures keeps the target texture while a target is set, hence the separate
    // destroy after it.
    invalidateTextures();
    if (targetTexture_) SDL_DestroyTexture(targetTexture_);
    SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
}

std::unique_ptr<SdlRenderer> createWindowRenderer(SDL_Window* window, bool vsync) {
    if (!window) return nullptr;
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, flags);
    if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!sdl) {
        log("renderer: cannot draw on the window: %s", SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(sdl, window, nullptr));
}

std::unique_ptr<SdlRenderer> createSurfaceRenderer(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kBackendFormat);
    if (!surface) {
        log("renderer: cannot make a %dx%d surface: %s", width, height, SDL_GetError());
        return nullptr;
    }
    // The software renderer draws straight into this surface, so the surface must live as long as
    // the renderer does.
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
        log("renderer: no software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(sdl, nullptr, surface));
}

void SdlRenderer::outputSize(int& width, int& height) const {
    // Zeros stand if SDL cannot tell the size, and readPixels then refuses.
    width = height = 0;
    if (surface_) {
        width = surface_->w;
        height = surface_->h;
    } else {
        SDL_GetRendererOutputSize(sdl_, &width, &height);
    }
}

// --- frames ------------------------------------------------------------------

void SdlRenderer::beginFrame() {
    // The target goes first: leaving a render texture brings the surface's saved clips back into
    // clips_, which the next lines must then drop. applyClip follows so that SDL's own clip and
    // clipEmpty_ agree with the emptied stack.
    setTarget(nullptr);
    clips_.clear();
    surfaceClips_.clear();
    applyClip();
    clear(Color4F{0, 0, 0, 1});
    triangles_ = 0;
}

void SdlRenderer::endFrame() {
    if (window_)
        SDL_RenderPresent(sdl_);
    else
        SDL_RenderFlush(sdl_);
}

void SdlRenderer::clear(Color4F c) {
    // Clamped before scaling, so out-of-range colours saturate instead of wrapping: 0.5 gives 128,
    // 1.7 gives 255.
    auto byte = [](float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    SDL_SetRenderDrawColor(sdl_, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    SDL_RenderClear(sdl_);  // the whole target, whatever the clip
}

// --- coordinates -------------------------------------------------------------

SdlRenderer::Mapping SdlRenderer::currentMapping() const {
    // Engine y grows upwards and pixel y downwards: in a target 100 pixels high, y = 30 lands on
    // row 100 - 30 = 70.
    if (target_) return {0, float(targetH_), 1, 1};

    int outW = 0, outH = 0;
    outputSize(outW, outH);
    GLView* view = GLView::sharedOpenGLView();
    Size frame = view->getFrameSize();
    Rect port = view->getViewPortRect();
    if (frame.width <= 0 || frame.height <= 0 || port.size.width <= 0 || port.size.height <= 0)
        return {0, float(outH), 1, 1};  // no view yet: one point is one pixel

    // The fit is in frame pixels; a window whose drawable is larger (high DPI)
    // scales it once more.
    float kx = float(outW) / frame.width, ky = float(outH) / frame.height;
    float s = view->getScaleX();
    // With a 1600-pixel output over an 800-wide frame kx is 2; a port origin of 10 and a scale of
    // 1.5 give ox = 20 and sx = 3, so x = 100 lands on pixel 320.
    return {kx * port.origin.x, ky * (port.origin.y + port.size.height), kx * s, ky * s};
}

// --- textures ----------------------------------------------------------------

void SdlRenderer::forget(Texture2D* tex) {
    auto found = uploaded_.find(tex);
    if (found == uploaded_.end()) return;
    SDL_DestroyTexture(found->second.handle);
    uploaded_.erase(found);
}

SDL_Texture* SdlRenderer::textureFor(Texture2D* tex) {
    const Image& img = tex->image();
    // The conversion reads width * height * 4 bytes, so a picture whose buffer has another size is
    // refused here.
    if (img.empty() || img.rgba.size() != size_t(img.width) * size_t(img.height) * 4) return nullptr;

    auto found = uploaded_.find(tex);
    if (found != uploaded_.end()) {
        Uploaded& up = found->second;
        if (up.version == tex->version) return up.handle;
        int w = 0, h = 0;
        SDL_QueryTexture(up.handle, nullptr, nullptr, &w, &h);
        if (w == img.width && h == img.height && upload(up.handle, img)) {
            up.version = tex->version;
            return up.handle;
        }
        // Also reached when the upload into the old texture failed. It erases the entry, so found
        // and up must not be used after it.
        forget(tex);  // the picture changed size: make a new texture
    }

    SDL_Texture* sdlTex =
        SDL_CreateTexture(sdl_, kBackendFormat, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
    if (!sdlTex || !upload(sdlTex, img)) {
        if (sdlTex) SDL_DestroyTexture(sdlTex);
        logOnce("texture:" + tex->name(), "renderer: cannot make a %dx%d texture for %s: %s", img.width,
                img.height, tex->name().c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(sdlTex, SDL_ScaleModeLinear);
    uploaded_[tex] = Uploaded{sdlTex, tex->version};
    return sdlTex;
}

void SdlRenderer::invalidateTextures() {
    for (auto& [tex, up] : uploaded_) SDL_DestroyTexture(up.handle);
    uploaded_.clear();
    // A target texture in use stays, since drawing still goes to it; an idle one is made again by
    // the next setTarget.
    if (targetTexture_ && !target_) {
        SDL_DestroyTexture(targetTexture_);
        targetTexture_ = nullptr;
    }
}

// --- drawing -----------------------------------------------------------------

void SdlRenderer::drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount,
                                const uint16_t* indices, int indexCount, BlendMode blend) {
    if (!vertices || vertexCount <= 0) return;
    if (indices ? indexCount <= 0 : vertexCount < 3) return;
    // Counted before the clip and target checks, so triangles that end up undrawn count too.
    triangles_ += (indices ? indexCount : vertexCount) / 3;
    if (clipEmpty_ || targetBroken_) return;

    SDL_Texture* sdlTex = nullptr;
    if (texture) {
        sdlTex = textureFor(texture);
        if (!sdlTex) return;  // an unusable picture draws nothing
        SDL_SetTextureBlendMode(sdlTex, sdlBlend(blend));
    } else {
        // SDL takes the blend mode from the texture when there is one, and from the renderer's
        // draw state otherwise.
        SDL_SetRenderDrawBlendMode(sdl_, sdlBlend(blend));
    }

    Mapping m = currentMapping();
    scratch_.resize(size_t(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        SDL_Vertex& out = scratch_[size_t(i)];
        out.position = {m.ox + v.x * m.sx, m.oy - v.y * m.sy};
        out.color = {v.r, v.g, v.b, v.a};
        out.tex_coord = {v.u, v.v};
    }
    const SDL_Vertex* sv = scratch_.data();
    int stride = int(sizeof(SDL_Vertex));
    // SDL checks every index against the vertex count.
    SDL_RenderGeometryRaw(sdl_, sdlTex, &sv->position.x, stride, &sv->color, stride, &sv->tex_coord.x,
                          stride, vertexCount, indices, indices ? indexCount : 0, indices ? 2 : 0);
}

// --- clipping ----------------------------------------------------------------

void SdlRenderer::pushClip(const Rect& r) {
    Mapping m = currentMapping();
    // Edges are rounded, not the width, so neighbours that share an edge leave no gap: 10.4 to
    // 20.6 becomes 10 to 21, and the next rectangle starts at 21.
    int x0 = int(std::lround(m.ox + r.getMinX() * m.sx));
    int x1 = int(std::lround(m.ox + r.getMaxX() * m.sx));
    int y0 = int(std::lround(m.oy - r.getMaxY() * m.sy));  // the rectangle's top edge
    int y1 = int(std::lround(m.oy - r.getMinY() * m.sy));
    PixelRect clip{std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
    if (!clips_.empty()) {
        const PixelRect& outer = clips_.back();
        int left = std::max(clip.x, outer.x), top = std::max(clip.y, outer.y);
        int right = std::min(clip.x + clip.w, outer.x + outer.w);
        int bottom = std::min(clip.y + clip.h, outer.y + outer.h);
        // Rectangles that don't meet give zero size, not a negative one: 150..200 inside 0..100
        // has left 150, right 100, width 0. The empty clip is still pushed, so each pop matches
        // its push.
        clip = {left, top, std::max(0, right - left), std::max(0, bottom - top)};
    }
    clips_.push_back(clip);
    applyClip();
}

void SdlRenderer::popClip() {
    if (clips_.empty()) return;
    clips_.pop_back();
    applyClip();
}

void SdlRenderer::applyClip() {
    if (clips_.empty()) {
        clipEmpty_ = false;
        SDL_RenderSetClipRect(sdl_, nullptr);
        return;
    }
    const PixelRect& c = clips_.back();
    clipEmpty_ = c.w <= 0 || c.h <= 0;  // SDL reads an empty rectangle as "no clip"
    SDL_Rect rect{c.x, c.y, c.w, c.h};
    // For an empty clip SDL keeps its previous rectangle; drawTriangles must test clipEmpty_
    // itself.
    if (!clipEmpty_) SDL_RenderSetClipRect(sdl_, &rect);
}

// --- render targets ----------------------------------------------------------

void SdlRenderer::setTarget(RenderTexture* rt) {
    Texture2D* pictures = rt ? rt->getTexture() : nullptr;
    if (rt && !pictures) rt = nullptr;  // a render texture that failed to build
    if (rt == target_) return;

    if (!rt) {
        SDL_SetRenderTarget(sdl_, nullptr);
        target_ = nullptr;
        targetBroken_ = false;
        // Clips pushed on the render texture and not popped are dropped here, and the surface's
        // own return.
        clips_ = std::move(surfaceClips_);
        surfaceClips_.clear();
        applyClip();
        return;
    }

    // Saved only when coming from the surface. Going from one render texture to another must not
    // overwrite the surface's clips with the first one's.
    if (!target_) surfaceClips_ = std::move(clips_);
    clips_.clear();
    target_ = rt;
    int w = pictures->pixelsWide(), h = pictures->pixelsHigh();
    // targetW_ and targetH_ still hold the old size here. A texture of the same size is reused
    // without clearing, so it may still show earlier drawing until clear is called.
    if (targetTexture_ && (targetW_ != w || targetH_ != h)) {
        SDL_SetRenderTarget(sdl_, nullptr);
        SDL_DestroyTexture(targetTexture_);
        targetTexture_ = nullptr;
    }
    if (!targetTexture_ && w > 0 && h > 0)
        targetTexture_ = SDL_CreateTexture(sdl_, kBackendFormat, SDL_TEXTUREACCESS_TARGET, w, h);
    targetW_ = w;
    targetH_ = h;
    targetBroken_ = !targetTexture_ || SDL_SetRenderTarget(sdl_, targetTexture_) != 0;
    if (targetBroken_)
        logOnce("render-target", "renderer: cannot draw into a %dx%d render texture: %s", w, h,
                SDL_GetError());
    applyClip();
}

bool SdlRenderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    // Reads whatever is the current target, so a render texture's pixels must be fetched before
    // setTarget moves away from it.
    if (target_) {
        if (targetBroken_) return false;
        width = targetW_;
        height = targetH_;
    } else {
        outputSize(width, height);
    }
    if (width <= 0 || height <= 0) return false;
    rgba.resize(size_t(width) * size_t(height) * 4);
    SDL_Rect all{0, 0, width, height};
    return SDL_RenderReadPixels(sdl_, &all, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
}

}  // namespace eng
