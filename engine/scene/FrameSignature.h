// What a frame would show, written down as the exact sequence of drawing
// calls the scene graph makes (pictures, vertices with their colours, blend
// modes, clips, targets) together with how engine points map to the surface.
// Two frames with the same signature put the same pixels on the surface, so
// the director draws a frame only when its signature differs from the last
// one drawn: a scene where nothing moves, fades, changes picture, appears or
// goes away costs the scene graph's walk and no drawing.
//
// A picture is known by its Texture2D and its version (a render texture
// drawn into again gets a new version). A Texture2D that dies could be
// followed by another at the same address, so any picture dying makes the
// next frame draw.
#pragma once

#include <cstdint>
#include <vector>

#include "render/Renderer.h"
#include "render/Texture2D.h"

namespace eng {

class GLView;

class FrameSignature : public Renderer, private Texture2D::Listener {
public:
    FrameSignature();
    ~FrameSignature() override;
    FrameSignature(const FrameSignature&) = delete;
    FrameSignature& operator=(const FrameSignature&) = delete;

    // Starts a new signature with the surface mapping of VIEW (may be null).
    void start(const GLView* view);
    // True when the signature written since start() differs from the one
    // kept by the last keep(), or when a picture died since then.
    bool changed() const;
    // Keeps the current signature as the one the surface shows.
    void keep();
    // Forgets the kept one: the next frame counts as changed.
    void forget();

    void beginFrame() override;
    void endFrame() override;
    void drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount, const uint16_t* indices,
                       int indexCount, BlendMode blend) override;
    void pushClip(const Rect& engineRect) override;
    void popClip() override;
    void setTarget(RenderTexture* target) override;
    void clear(Color4F color) override;
    bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba) override { return false; }
    void invalidateTextures() override {}
    long trianglesThisFrame() const override { return triangles_; }

private:
    std::vector<uint8_t> current_, kept_;
    bool haveKept_ = false;
    bool pictureDied_ = false;
    long triangles_ = 0;
    template <class T>
    void put(const T& value);
    void putBytes(const void* data, size_t size);
    void forgetCopyOf(Texture2D* texture) override;
};

}  // namespace eng
