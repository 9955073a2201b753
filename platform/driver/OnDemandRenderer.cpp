/*
 * Passes each call on to the renderer behind it or drops it. Drawing calls go through while
 * drawing is on or a render texture is the current target, which setTarget records and beginFrame
 * forgets. Reading pixels and invalidating textures go through in either state.
 */
#include "OnDemandRenderer.h"

namespace host {

void OnDemandRenderer::beginFrame() {
    // A frame starts on the surface, whether it is drawn or not.
    if (drawing_) {
        surface_.beginFrame();
    } else if (target_) {
        // With drawing off the surface gets no beginFrame, so a target still set from the frame
        // before has to be taken off here.
        surface_.setTarget(nullptr);
    }
    target_ = nullptr;
}

void OnDemandRenderer::endFrame() {
    if (drawing_) surface_.endFrame();
}

void OnDemandRenderer::drawTriangles(eng::Texture2D* texture, const eng::Vertex* vertices, int vertexCount,
                                     const uint16_t* indices, int indexCount, eng::BlendMode blend) {
    if (passes()) surface_.drawTriangles(texture, vertices, vertexCount, indices, indexCount, blend);
}

void OnDemandRenderer::pushClip(const eng::Rect& engineRect) {
    if (passes()) surface_.pushClip(engineRect);
}

void OnDemandRenderer::popClip() {
    if (passes()) surface_.popClip();
}

void OnDemandRenderer::setTarget(eng::RenderTexture* target) {
    target_ = target;
    // Forwarded even with drawing off, the null that ends a texture included, so the surface and
    // target_ agree.
    surface_.setTarget(target);
}

void OnDemandRenderer::clear(eng::Color4F color) {
    if (passes()) surface_.clear(color);
}

bool OnDemandRenderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    return surface_.readPixels(width, height, rgba);
}

bool OnDemandRenderer::takeTargetPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    return surface_.takeTargetPixels(width, height, rgba);
}

void OnDemandRenderer::invalidateTextures() { surface_.invalidateTextures(); }

}  // namespace host
