/*
 * Keeps the clip stack, the current target and the triangle count, and passes on to the backend's
 * hooks only draws that can land. clips_ belongs to the current target and holds pixel rectangles,
 * each already cut to the one below it, so testing or applying the last is enough. While a render
 * texture is the target, the surface's stack waits in surfaceClips_.
 */
#include "render/RendererFrontEnd.h"

#include <algorithm>

#include "base/Log.h"
#include "render/RenderTexture.h"
#include "render/Texture2D.h"

namespace eng {

RendererFrontEnd::RendererFrontEnd(int surfaceWidth, int surfaceHeight)
    : surfaceW_(std::max(0, surfaceWidth)), surfaceH_(std::max(0, surfaceHeight)) {}

// Clips already pushed keep the pixels worked out from the old size; beginFrame drops them.
void RendererFrontEnd::resizeSurface(int width, int height) {
    surfaceW_ = std::max(0, width);
    surfaceH_ = std::max(0, height);
}

PixelMapping RendererFrontEnd::currentMapping() const {
    return target_ ? targetPixelMapping(targetH_) : surfacePixelMapping(surfaceW_, surfaceH_);
}

// --- frames ------------------------------------------------------------------

void RendererFrontEnd::beginFrame() {
    // Before the clips are dropped: leaving a render texture moves the surface's stack back into
    // clips_, and last frame's clips would survive.
    setTarget(nullptr);
    clips_.clear();
    surfaceClips_.clear();
    startFrame();
    applyClip(nullptr);
    clear(Color4F{0, 0, 0, 1});
    triangles_ = 0;
}

// --- the checks ----------------------------------------------------------------

void RendererFrontEnd::drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount,
                                     const uint16_t* indices, int indexCount, BlendMode blend) {
    if (!vertices || vertexCount <= 0) return;
    if (indices ? indexCount <= 0 : vertexCount < 3) return;
    // Whole triangles only: 7 indices count as 2.
    triangles_ += (indices ? indexCount : vertexCount) / 3;  // submitted, whether they land or not
    if (targetBroken_ || (!clips_.empty() && clips_.back().empty())) return;
    // A backend would read past the vertices (WebGL refuses the whole draw call).
    if (indices && std::any_of(indices, indices + indexCount, [&](uint16_t i) { return i >= vertexCount; })) {
        logOnce("renderer-index", "renderer: a draw names a vertex it does not have: not drawn");
        return;
    }
    draw(texture, vertices, vertexCount, indices, indexCount, blend);
}

// --- clipping ----------------------------------------------------------------

void RendererFrontEnd::pushClip(const Rect& engineRect) {
    PixelRect clip = pixelRectOf(currentMapping(), engineRect);
    if (!clips_.empty()) clip = intersect(clip, clips_.back());
    if (clips_.empty() || !(clips_.back() == clip)) drawingStateChanges(StateChange::Clip);  // the draws so far keep their clip
    // Pushed even when equal to the one below, so that each popClip takes off its own.
    clips_.push_back(clip);
    applyClip(currentClip());
}

void RendererFrontEnd::popClip() {
    if (clips_.empty()) return;
    const PixelRect popped = clips_.back();
    clips_.pop_back();
    // The popped clip is already off the stack here, so currentClip() no longer gives the one the
    // gathered draws were made under.
    if (clips_.empty() || !(clips_.back() == popped)) drawingStateChanges(StateChange::Clip);
    applyClip(currentClip());
}

// --- render targets ----------------------------------------------------------

void RendererFrontEnd::setTarget(RenderTexture* rt) {
    Texture2D* picture = rt ? rt->getTexture() : nullptr;
    if (rt && !picture) rt = nullptr;  // a render texture that failed to build
    // Naming the same target again keeps its clips, and does not retry one that switchTarget
    // refused.
    if (rt == target_) return;
    drawingStateChanges(StateChange::Target);

    if (!rt) {
        clips_ = std::move(surfaceClips_);
        surfaceClips_.clear();
    } else {
        // Only when coming from the surface: between two render textures clips_ holds the first
        // one's clips, which must not overwrite the surface's.
        if (!target_) surfaceClips_ = std::move(clips_);
        clips_.clear();
        targetW_ = picture->pixelsWide();
        targetH_ = picture->pixelsHigh();
    }
    // Set before the calls below, since targetWidth() and targetHeight() choose their answer by
    // it.
    target_ = rt;
    targetBroken_ = !switchTarget(rt, targetWidth(), targetHeight());
    applyClip(currentClip());
}

}  // namespace eng
