// The renderer on OpenGL ES 2.0, written to what OpenGL ES 2.0 and WebGL 1
// have in common so that Android, the browser and the desktop share it:
// GLSL ES 1.00, vertex and index data in buffer objects (no client-side
// arrays), no vertex array objects, no mapped buffers.
//
// It draws in whatever context is current on the calling thread and never
// makes one: on Android the host's render thread has it, in the browser the
// page's WebGL context, headless desktop runs an EGL off-screen context
// (egl/EglOffscreen.h). The surface is framebuffer 0 of widthxheight pixels.
//
// Engine points become pixels as in every backend: through the GL view's
// show-all fit on the surface, one point one pixel in a render texture.
// The mapping reaches the vertex shader as one uniform; vertices go to the
// GPU as the engine gives them.
//
// Consecutive draws with the same texture, blend mode, clip and target are
// batched into one draw call. The clip stack, the target switch and the draw
// checks are the front end's (render/RendererFrontEnd.h); clips are scissor
// rectangles, render textures are framebuffer objects. Pictures become
// textures on first use (clamp to edge, linear, no mipmaps: the pictures are
// not power-of-two sized) holding the picture's own premultiplied pixels
// (Texture2D holds them so: nothing is converted on upload, and the texture
// filters premultiplied texels as the software backend does), are
// uploaded again when Texture2D::version changes and are refused (logged
// once) above GL_MAX_TEXTURE_SIZE.
//
// Context loss: invalidateTextures() forgets every GL name without deleting
// it (the names died with the old context, and deleting them could delete
// objects of the new one); shaders, buffers and textures are made again on
// the next draw.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "render/PixelMapping.h"
#include "render/RendererFrontEnd.h"
#include "render/Texture2D.h"

namespace eng {

class Gles2Renderer : public RendererFrontEnd, private Texture2D::Listener {
public:
    // The context must be current; nothing is made in it before the first frame.
    Gles2Renderer(int surfaceWidth, int surfaceHeight);
    ~Gles2Renderer() override;  // deletes its GL objects: the context must still be current
    Gles2Renderer(const Gles2Renderer&) = delete;
    Gles2Renderer& operator=(const Gles2Renderer&) = delete;

    // Lowers the engine's largest picture side (setPictureSideLimit) to a
    // GPU's GL_MAX_TEXTURE_SIZE when that is smaller, so that a picture this
    // GPU cannot hold is refused when it is read, not at every draw. The
    // renderer does so when it starts and when its context is made again;
    // 0 or less (a failed query) changes nothing.
    static void limitPicturesTo(int maxTextureSize);

    // The host's surface changed size (a rotated phone, a resized page).
    void setSurfaceSize(int width, int height);
    // The framebuffer that is the surface (0, the default: the context's own).
    // A desktop window draws the surface into one of its own and shows it scaled.
    void setSurfaceFramebuffer(unsigned name);
    // Desktop OpenGL compiles GLSL ES 1.00 only when the source says so
    // ("#version 100" first); OpenGL ES and WebGL take the shaders as they are.
    // Set by a host that runs the renderer in a desktop GL context, before the first frame.
    void setDesktopGlShaders(bool on) { desktopGlShaders_ = on; }

    void endFrame() override;
    void clear(Color4F color) override;
    bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba) override;
    void invalidateTextures() override;

    // Draw calls issued since beginFrame (benchmarks and tests: batching).
    long drawCallsThisFrame() const { return drawCalls_; }
    // Textures alive now, and the GL name of one picture's texture (0: none).
    size_t textureCount() const { return textures_.size(); }
    unsigned textureName(Texture2D* texture) const;
    // The GL names of the two shader programs (0 before the first frame).
    unsigned texturedProgram() const { return textured_.program; }
    unsigned colourProgram() const { return coloured_.program; }

private:
    struct Program {
        unsigned program = 0;
        int mapping = -1;  // uniform locations
        int sampler = -1;
    };
    struct Uploaded {
        unsigned name;
        int version, width, height;
    };
    // What a batch shares: a change of any of these starts a new draw call.
    struct BatchKey {
        unsigned texture = 0;  // 0: untextured
        BlendMode blend = BlendMode::Alpha;
        bool operator==(const BatchKey&) const = default;
    };

    unsigned surfaceFramebuffer_ = 0;
    bool desktopGlShaders_ = false;
    bool ready_ = false;  // shaders and buffers exist in the current context
    bool shadersFailed_ = false;  // this context cannot build them: not tried again until it is lost
    int maxTextureSize_ = 0;
    Program textured_, coloured_;
    unsigned vertexBuffer_ = 0, indexBuffer_ = 0;
    std::unordered_map<Texture2D*, Uploaded> textures_;

    unsigned targetFramebuffer_ = 0, targetTexture_ = 0;  // reused while the size stays the same
    int framebufferW_ = 0, framebufferH_ = 0;             // the size it was made for
    bool targetBroken_ = false;  // no framebuffer for the target: draw nothing

    // The batch being gathered.
    BatchKey batchKey_;
    std::vector<Vertex> batchVertices_;
    std::vector<uint16_t> batchIndices_;

    long drawCalls_ = 0;

    // The backend's part of the front end.
    void startFrame() override;
    void applyClip(const PixelRect* clip) override;
    void drawingStateChanges(StateChange) override { flush(); }
    bool switchTarget(RenderTexture* target, int width, int height) override;
    void draw(Texture2D* texture, const Vertex* vertices, int vertexCount, const uint16_t* indices, int indexCount,
              BlendMode blend) override;

    bool ensureReady();
    void setFixedState();
    void bindTarget();
    void applyScissor();
    void flush();
    unsigned textureFor(Texture2D* texture);
    void append(const Vertex* vertices, int vertexCount, const uint16_t* indices, int indexCount);
    void forget(Texture2D* texture);
    void forgetCopyOf(Texture2D* texture) override { forget(texture); }
};

}  // namespace eng
