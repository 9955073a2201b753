// The page's canvas as the game's drawing surface: a WebGL 1 context made
// with html5.h (WebGL 1 is OpenGL ES 2.0, so the engine's GLES2 renderer
// draws in it unchanged).
//
// In the page's test mode the drawing buffer is preserved after each frame,
// so a test can read the canvas between two steps.
#pragma once

#include <emscripten/html5.h>

#include <memory>

#include "engine/render/Renderer.h"

namespace web {

class WebGLSurface {
public:
    ~WebGLSurface();
    // False when the browser gives no WebGL 1 context on that canvas.
    bool create(const char* canvasSelector, bool preserveDrawingBuffer);
    eng::Renderer* renderer() const;
    // The context was lost: every GL name died with it.
    void lost();
    // The browser gave the context back: current again, the renderer makes
    // its shaders, buffers and textures again on its next frame.
    bool restored();

private:
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    std::unique_ptr<eng::Renderer> renderer_;
};

}  // namespace web
