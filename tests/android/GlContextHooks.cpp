// The stand-in host's OpenGL ES 2.0 context: natives of
// org.whiskerbloom.test.GlContext, made with EGL off-screen (Mesa's
// surfaceless platform) on the thread that calls create, as an Android
// render thread has its context. The library under test never sees this
// code; it draws in whatever context is current.
#include <GLES2/gl2.h>
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "render/gles2/egl/EglOffscreen.h"

namespace {
std::unique_ptr<eng::EglOffscreen> g_context;
}

extern "C" {

// Null when the context is current, else why there is none.
JNIEXPORT jstring JNICALL Java_org_whiskerbloom_test_GlContext_create(JNIEnv* e, jclass, jint width, jint height) {
    g_context.reset();
    std::string why;
    g_context = eng::EglOffscreen::create(width, height, why);
    return g_context ? nullptr : e->NewStringUTF(why.c_str());
}

// The context dies, as a paused Android application's may.
JNIEXPORT void JNICALL Java_org_whiskerbloom_test_GlContext_destroy(JNIEnv*, jclass) { g_context.reset(); }

JNIEXPORT jstring JNICALL Java_org_whiskerbloom_test_GlContext_rendererName(JNIEnv* e, jclass) {
    return e->NewStringUTF(g_context ? g_context->rendererName().c_str() : "");
}

// The default framebuffer as RGBA rows, top row first (GL gives the bottom
// row first); null without a context.
JNIEXPORT jbyteArray JNICALL Java_org_whiskerbloom_test_GlContext_readPixels(JNIEnv* e, jclass) {
    if (!g_context) return nullptr;
    const int w = g_context->width(), h = g_context->height();
    std::vector<unsigned char> bottomUp(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    jbyteArray out = e->NewByteArray(jsize(bottomUp.size()));
    if (!out) return nullptr;
    const size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y)
        e->SetByteArrayRegion(out, jsize(y * row), jsize(row),
                              reinterpret_cast<const jbyte*>(bottomUp.data() + (h - 1 - y) * row));
    return out;
}

}  // extern "C"
