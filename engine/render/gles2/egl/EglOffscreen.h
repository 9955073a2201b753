// An OpenGL ES 2.0 context with no window, made with EGL on Mesa's
// surfaceless platform (no display server, software GL on llvmpipe): for
// headless runs, tests and the JVM bridge test's native helper. The context
// draws into a pbuffer of the size asked, which is its default framebuffer,
// so a renderer draws into it exactly as into a window's surface.
//
//   std::string why;
//   auto gl = eng::EglOffscreen::create(1024, 768, why);
//   if (!gl) { log("no GL: %s", why.c_str()); ... }   // nothing else to undo
//
// The context is current on the creating thread until makeCurrent() is
// called elsewhere or the object dies (which releases and destroys it).
#pragma once

#include <memory>
#include <string>

namespace eng {

class EglOffscreen {
public:
    // Null, with the reason in one line in why, when EGL has no display,
    // no RGBA8 OpenGL ES 2 pbuffer configuration, or no context.
    static std::unique_ptr<EglOffscreen> create(int width, int height, std::string& why);
    ~EglOffscreen();
    EglOffscreen(const EglOffscreen&) = delete;
    EglOffscreen& operator=(const EglOffscreen&) = delete;

    // Makes the context current on the calling thread; false when EGL refuses.
    bool makeCurrent();
    int width() const { return width_; }
    int height() const { return height_; }
    // The GL renderer's name (e.g. "llvmpipe (LLVM 15.0.6, 256 bits)").
    std::string rendererName() const;

private:
    EglOffscreen() = default;
    void* display_ = nullptr;  // EGLDisplay, EGLSurface, EGLContext
    void* surface_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
};

}  // namespace eng
