package org.whiskerbloom.test;

// The stand-in host's OpenGL ES 2.0 context (libwhiskerbloom_gl_context), on
// the thread that creates it.
public final class GlContext {
    private GlContext() {}

    // Null when the context is made and current, else why not.
    public static native String create(int width, int height);
    public static native void destroy();
    public static native String rendererName();
    // RGBA, top row first.
    public static native byte[] readPixels();
}
