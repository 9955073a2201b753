/*
 * Pairs a renderer with the context it draws in and keeps their order of destruction. The software
 * renderer needs no context; the GL one is made only once its context exists, and must go before
 * it.
 */
#include "HeadlessSurface.h"

#include "engine/render/gles2/Gles2Renderer.h"
#include "engine/render/gles2/egl/EglOffscreen.h"
#include "engine/render/software/SoftwareRenderer.h"

namespace host {

// The match is exact: "GL" returns false and leaves kind as it was.
bool parseRendererKind(const std::string& name, RendererKind& kind) {
    if (name == "software") {
        kind = RendererKind::Software;
    } else if (name == "gl") {
        kind = RendererKind::Gl;
    } else {
        return false;
    }
    return true;
}

const char* rendererKindName(RendererKind kind) { return kind == RendererKind::Gl ? "gl" : "software"; }

HeadlessSurface::HeadlessSurface() = default;
HeadlessSurface::HeadlessSurface(HeadlessSurface&&) noexcept = default;
// Assigning an empty surface, as HeadlessHost does to drop one, releases the old renderer while
// its context still exists.
HeadlessSurface& HeadlessSurface::operator=(HeadlessSurface&& other) noexcept {
    renderer.reset();  // before the context it draws in
    context = std::move(other.context);
    renderer = std::move(other.renderer);
    return *this;
}
HeadlessSurface::~HeadlessSurface() { renderer.reset(); }

HeadlessSurface makeHeadlessSurface(RendererKind kind, int width, int height, std::string& why) {
    HeadlessSurface surface;
    if (kind == RendererKind::Software) {
        surface.renderer = eng::createSoftwareRenderer(width, height);
        if (!surface.renderer) why = "the software renderer cannot make its surface";
        return surface;
    }
    surface.context = eng::EglOffscreen::create(width, height, why);
    // Without a context the renderer stays null, which is how callers see the failure.
    if (surface.context) surface.renderer = std::make_unique<eng::Gles2Renderer>(width, height);
    return surface;
}

}  // namespace host
