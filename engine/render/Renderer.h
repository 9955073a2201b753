// What the scene graph draws through: batches of textured, coloured
// triangles in engine coordinates, a blend mode, a clip rectangle stack and a
// render target. Backends (render/software/ and the GPU one) turn these into
// pixels; the scene graph never sees a graphics library. How every backend
// blends is written down in render/README.md.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Geometry.h"

namespace eng {

class Texture2D;
class RenderTexture;

struct Vertex {
    float x, y;          // engine coordinates (design points, y up)
    float u, v;          // texture coordinates 0..1, v = 0 at the picture's top row
    uint8_t r, g, b, a;  // vertex colour, multiplied with the texel
};

enum class BlendMode { Alpha, Additive };

class Renderer {
public:
    virtual ~Renderer() = default;

    // A frame of the window or software surface: clears to black.
    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;

    // texture may be null: the triangles are drawn in their vertex colour.
    virtual void drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount,
                               const uint16_t* indices, int indexCount, BlendMode blend) = 0;

    // Clip rectangles in engine coordinates; nested clips intersect.
    virtual void pushClip(const Rect& engineRect) = 0;
    virtual void popClip() = 0;

    // Draw into a render texture instead of the surface (null: back to the surface).
    // The clip stack of the surface is set aside while a render texture is the target.
    virtual void setTarget(RenderTexture* target) = 0;

    // Fills the current target with a colour (components 0..1), ignoring clips.
    // Renderers that keep no pixels (counting, recording) have nothing to fill.
    virtual void clear(Color4F color) {}

    // Reads the current target (the surface or a render texture) as RGBA rows,
    // top row first. On a window, read before endFrame presents the frame.
    virtual bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba) = 0;
    // A render texture's pixels at its end, as readPixels reads them, but
    // rgba's buffer may be taken in exchange (what it held is lost): a
    // renderer that draws into memory hands that memory over instead of
    // copying it, and draws the next render texture into the buffer it got
    // (cleared first, as every begin clears). False, rgba as it was, when
    // nothing can be read. A renderer in front of another passes it on.
    virtual bool takeTargetPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
        return readPixels(width, height, rgba);
    }

    // The GL context was lost: forget every backend texture; they are made again
    // from the pictures on their next use.
    virtual void invalidateTextures() = 0;

    // Number of triangles submitted since beginFrame (for benchmarks and tests).
    virtual long trianglesThisFrame() const = 0;

    // Work a backend does in the time a frame leaves, after the drawing (the
    // software one makes its kept scaled copies there, a slice of rows at a
    // time): whether it has any, and some of it for about ms milliseconds
    // (at most one slice past), returning the milliseconds spent. What is
    // drawn never depends on it. A backend with none keeps these.
    virtual bool hasSpareWork() const { return false; }
    virtual double prepareSome(double ms) { return 0; }
};

// Convenience: one textured quad (two triangles) from four corners in
// engine coordinates (bottom-left, bottom-right, top-left, top-right) and a
// texture sub-rectangle in 0..1 (u0,v0 top-left; u1,v1 bottom-right). A
// colour of alpha 0 submits nothing: invisible nodes cost no drawing.
void drawQuad(Renderer& r, Texture2D* tex, const Vec2 corners[4], float u0, float v0, float u1,
              float v1, Color4B color, BlendMode blend = BlendMode::Alpha);

}  // namespace eng
