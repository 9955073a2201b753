// What every drawing backend shares, written once: the clip stack in pixels,
// the switch between the surface and a render texture (the surface's clips
// set aside meanwhile), the checks a draw passes before a backend sees it
// (an empty draw, an index past the vertices, an empty clip or a target that
// could not be made), the triangle count and the mapping from engine points
// to the target's pixels. A backend derives from it and fills in the hooks
// below: it applies a clip, binds a target and draws the triangles it is
// handed, and nothing else.
#pragma once

#include <vector>

#include "render/PixelMapping.h"
#include "render/Renderer.h"

namespace eng {

class RendererFrontEnd : public Renderer {
public:
    void beginFrame() final;
    void drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount, const uint16_t* indices,
                       int indexCount, BlendMode blend) final;
    void pushClip(const Rect& engineRect) final;
    void popClip() final;
    void setTarget(RenderTexture* target) final;
    long trianglesThisFrame() const final { return triangles_; }

protected:
    RendererFrontEnd(int surfaceWidth, int surfaceHeight);

    // --- the backend's part --------------------------------------------------
    // A frame starts: the target is the surface again, with no clip; the
    // backend makes ready what it draws with (called before the first clip
    // and the clear).
    virtual void startFrame() = 0;
    // The clip (null: none) now holds for what is drawn next; it lies on the
    // current target and is never empty when drawing follows.
    virtual void applyClip(const PixelRect* clip) = 0;
    // Something is about to change what draws land on (the clip or the
    // target): a backend that gathers draws hands them on first (or, when
    // only the clip changes, keeps each draw's clip with it).
    enum class StateChange { Clip, Target };
    virtual void drawingStateChanges(StateChange) {}
    // Draw into target (null: the surface) of width x height pixels from now
    // on; false when the backend cannot draw into it (nothing is drawn then).
    virtual bool switchTarget(RenderTexture* target, int width, int height) = 0;
    // Triangles that passed the checks: indices (or, with none, every three
    // vertices) all name vertices there are; textured ones may still be
    // refused by the backend when their picture is unusable.
    virtual void draw(Texture2D* texture, const Vertex* vertices, int vertexCount, const uint16_t* indices,
                      int indexCount, BlendMode blend) = 0;

    // --- what the backend reads ----------------------------------------------
    RenderTexture* target() const { return target_; }
    bool drawingIntoTarget() const { return target_ != nullptr; }
    int targetWidth() const { return target_ ? targetW_ : surfaceW_; }
    int targetHeight() const { return target_ ? targetH_ : surfaceH_; }
    int surfaceWidth() const { return surfaceW_; }
    int surfaceHeight() const { return surfaceH_; }
    // The clip of what is drawn next, null when there is none.
    const PixelRect* currentClip() const { return clips_.empty() ? nullptr : &clips_.back(); }
    // Engine points to the current target's pixels.
    PixelMapping currentMapping() const;
    // The host's surface changed size.
    void resizeSurface(int width, int height);

private:
    int surfaceW_, surfaceH_;
    RenderTexture* target_ = nullptr;
    int targetW_ = 0, targetH_ = 0;
    bool targetBroken_ = false;
    std::vector<PixelRect> clips_, surfaceClips_;
    long triangles_ = 0;
};

}  // namespace eng
