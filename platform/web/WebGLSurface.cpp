/*
 * Owns a WebGL context and the renderer that draws in it, from creation through loss and
 * restoration. create must succeed before renderer() gives anything but null.
 */
#include "WebGLSurface.h"

#include "engine/render/gles2/Gles2Renderer.h"

namespace web {

WebGLSurface::~WebGLSurface() {
    // The renderer goes first, while the context its GL objects belong to still exists.
    renderer_.reset();
    if (context_) emscripten_webgl_destroy_context(context_);
}

bool WebGLSurface::create(const char* canvasSelector, bool preserveDrawingBuffer) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;  // the game draws opaque frames; the page shows no colour through
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;  // the same edges as the other backends
    attrs.premultipliedAlpha = EM_TRUE;
    attrs.preserveDrawingBuffer = preserveDrawingBuffer ? EM_TRUE : EM_FALSE;
    attrs.failIfMajorPerformanceCaveat = EM_FALSE;  // software GL is fine
    context_ = emscripten_webgl_create_context(canvasSelector, &attrs);
    if (context_ <= 0) {
        // A failed creation can leave a negative code; 0 is what the destructor and restored()
        // take as no context.
        context_ = 0;
        return false;
    }
    // The context must be current before the renderer is built, and the canvas must already have
    // its final size, which is read just below.
    emscripten_webgl_make_context_current(context_);
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(canvasSelector, &w, &h);
    renderer_ = std::make_unique<eng::Gles2Renderer>(w, h);
    return true;
}

eng::Renderer* WebGLSurface::renderer() const { return renderer_.get(); }

void WebGLSurface::lost() {
    if (renderer_) renderer_->invalidateTextures();
}

bool WebGLSurface::restored() {
    if (!context_ || !renderer_) return false;
    emscripten_webgl_make_context_current(context_);
    renderer_->invalidateTextures();
    return true;
}

}  // namespace web
