// The renderer on SDL2's 2D renderer: triangles through SDL_RenderGeometry,
// either onto a window or onto an off-screen software surface (headless runs).
//
// Engine points become pixels through the GL view's show-all fit:
//   px = offX + x * s,  py = frameH - (offY + y * s)
// and, while a render texture is the target, one point is one pixel of it:
//   px = x,  py = h - y.
// Textures are made from Texture2D::image() on first draw, uploaded again
// when Texture2D::version changes, and freed when the texture dies or when
// invalidateTextures() says the context was lost.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "render/Renderer.h"
#include "render/Texture2D.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
struct SDL_Vertex;

namespace eng {

class SdlRenderer;

// An accelerated renderer on the window when there is one, else SDL's software
// renderer. Null (with the SDL error logged) when neither can be made.
std::unique_ptr<SdlRenderer> createWindowRenderer(SDL_Window* window, bool vsync = true);
// A software renderer on an off-screen surface of width x height pixels.
std::unique_ptr<SdlRenderer> createSurfaceRenderer(int width, int height);

class SdlRenderer : public Renderer, private Texture2D::Listener {
public:
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void beginFrame() override;
    void endFrame() override;
    void drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount,
                       const uint16_t* indices, int indexCount, BlendMode blend) override;
    void pushClip(const Rect& engineRect) override;
    void popClip() override;
    void setTarget(RenderTexture* target) override;
    void clear(Color4F color) override;
    bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba) override;
    void invalidateTextures() override;
    long trianglesThisFrame() const override { return triangles_; }

    SDL_Renderer* sdlRenderer() const { return sdl_; }
    SDL_Surface* surface() const { return surface_; }  // the off-screen surface, null on a window
    // Size of the surface or window in pixels.
    void outputSize(int& width, int& height) const;
    // Backend textures alive now (tests: the cache and context loss).
    size_t textureCount() const { return uploaded_.size(); }

private:
    friend std::unique_ptr<SdlRenderer> createWindowRenderer(SDL_Window* window, bool vsync);
    friend std::unique_ptr<SdlRenderer> createSurfaceRenderer(int width, int height);
    SdlRenderer(SDL_Renderer* sdl, SDL_Window* window, SDL_Surface* surface);

    // Engine point to pixel: px = ox + x * sx, py = oy - y * sy.
    struct Mapping {
        float ox, oy, sx, sy;
    };
    struct PixelRect {
        int x, y, w, h;
    };

    SDL_Renderer* sdl_;
    SDL_Window* window_;
    SDL_Surface* surface_;  // owned when off-screen
    long triangles_ = 0;

    struct Uploaded {
        SDL_Texture* handle;
        int version;  // Texture2D::version when it was uploaded
    };
    std::unordered_map<Texture2D*, Uploaded> uploaded_;  // textures made here

    RenderTexture* target_ = nullptr;
    SDL_Texture* targetTexture_ = nullptr;  // reused while the size stays the same
    int targetW_ = 0, targetH_ = 0;
    bool targetBroken_ = false;  // the backend could not draw into the target: draw nothing

    std::vector<PixelRect> clips_, surfaceClips_;
    bool clipEmpty_ = false;

    std::vector<SDL_Vertex> scratch_;

    Mapping currentMapping() const;
    SDL_Texture* textureFor(Texture2D* tex);
    void forget(Texture2D* tex);
    void applyClip();
    void textureDestroyed(Texture2D* tex) override { forget(tex); }
};

}  // namespace eng
