#include "render/gles2/egl/EglOffscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>

namespace eng {
namespace {

std::string eglFailure(const char* what) {
    char line[96];
    std::snprintf(line, sizeof line, "%s (EGL error 0x%04x)", what, unsigned(eglGetError()));
    return line;
}

// Mesa's surfaceless platform when the EGL library offers platform displays;
// otherwise the default display (EGL_PLATFORM=surfaceless selects the same).
EGLDisplay surfacelessDisplay() {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const std::string extensions = clientExtensions ? clientExtensions : "";
    if (extensions.find("EGL_MESA_platform_surfaceless") != std::string::npos) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay)
            return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

std::unique_ptr<EglOffscreen> EglOffscreen::create(int width, int height, std::string& why) {
    if (width <= 0 || height <= 0) {
        why = "an off-screen surface needs a positive size";
        return nullptr;
    }
    EGLDisplay display = surfacelessDisplay();
    if (display == EGL_NO_DISPLAY) {
        why = eglFailure("EGL has no display");
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        why = eglFailure("EGL cannot initialise its display");
        return nullptr;
    }
    std::unique_ptr<EglOffscreen> gl(new EglOffscreen());
    gl->display_ = display;
    gl->width_ = width;
    gl->height_ = height;

    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                                    EGL_BLUE_SIZE,    8,               EGL_ALPHA_SIZE,      8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &configs) || configs < 1) {
        why = "EGL offers no RGBA8 OpenGL ES 2 pbuffer configuration";
        return nullptr;  // the destructor terminates the display
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        why = eglFailure("EGL has no OpenGL ES");
        return nullptr;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    gl->context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (gl->context_ == EGL_NO_CONTEXT) {
        gl->context_ = nullptr;
        why = eglFailure("EGL cannot make an OpenGL ES 2 context");
        return nullptr;
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    gl->surface_ = eglCreatePbufferSurface(display, config, surfaceAttribs);
    if (gl->surface_ == EGL_NO_SURFACE) {
        gl->surface_ = nullptr;
        why = eglFailure("EGL cannot make a pbuffer surface");
        return nullptr;
    }
    if (!gl->makeCurrent()) {
        why = eglFailure("EGL cannot make the context current");
        return nullptr;
    }
    return gl;
}

EglOffscreen::~EglOffscreen() {
    if (!display_) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display_, surface_);
    if (context_) eglDestroyContext(display_, context_);
    // The display is shared by every EglOffscreen of the process (EGL hands
    // out one per platform) and stays initialised: terminating it would pull
    // the context from under another EglOffscreen still alive.
    eglReleaseThread();
}

// A host calls this before each frame (several hosts may share a thread). When
// the context is current already, EGL is asked nothing more: asking is cheap,
// a needless eglMakeCurrent is not.
bool EglOffscreen::makeCurrent() {
    if (eglGetCurrentContext() == context_ && eglGetCurrentSurface(EGL_DRAW) == surface_ &&
        eglGetCurrentDisplay() == display_)
        return true;
    return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
}

std::string EglOffscreen::rendererName() const {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace eng
