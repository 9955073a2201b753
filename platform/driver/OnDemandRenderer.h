// A renderer in front of the headless surface that draws the screen only when
// asked to (for a screenshot): simulated frames skip the software drawing of
// the whole surface, which is most of their cost. Drawing into a render
// texture (the game's share picture and photos) always goes through, so what
// the game saves is drawn exactly as with a window.
#pragma once

#include "engine/render/Renderer.h"

namespace host {

class OnDemandRenderer : public eng::Renderer {
public:
    explicit OnDemandRenderer(eng::Renderer& surface) : surface_(surface) {}

    // While on, frames draw the surface as usual.
    void setDrawing(bool on) { drawing_ = on; }
    bool isDrawing() const { return drawing_; }
    // The renderer of the surface behind it.
    eng::Renderer& surface() const { return surface_; }

    void beginFrame() override;
    void endFrame() override;
    void drawTriangles(eng::Texture2D* texture, const eng::Vertex* vertices, int vertexCount,
                       const uint16_t* indices, int indexCount, eng::BlendMode blend) override;
    void pushClip(const eng::Rect& engineRect) override;
    void popClip() override;
    void setTarget(eng::RenderTexture* target) override;
    void clear(eng::Color4F color) override;
    bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba) override;
    bool takeTargetPixels(int& width, int& height, std::vector<uint8_t>& rgba) override;
    void invalidateTextures() override;
    long trianglesThisFrame() const override { return surface_.trianglesThisFrame(); }
    bool hasSpareWork() const override { return surface_.hasSpareWork(); }
    double prepareSome(double ms) override { return surface_.prepareSome(ms); }

private:
    eng::Renderer& surface_;
    eng::RenderTexture* target_ = nullptr;
    bool drawing_ = false;
    bool passes() const { return drawing_ || target_; }
};

}  // namespace host
