// The native side of the host's start and of its render thread.
//
// JNI_OnLoad keeps the VM and hands message boxes to the engine activity.
// EngineRenderer's natives drive the engine: the surface was created, one
// frame, touches (surface pixels), keys, pause and resume, and where the
// assets and the writable folder are.
#include <EGL/egl.h>
#include <jni.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "HostAudioBackend.h"
#include "JavaNames.h"
#include "JniHelper.h"
#include "engine/engine.h"
#include "engine/platform/JniSupport.h"
#include "engine/render/gles2/Gles2Renderer.h"

namespace {

constexpr jint kKeycodeBack = 4;  // android.view.KeyEvent.KEYCODE_BACK

// Message boxes go to EngineActivity.showMessageBox(title, text).
void presentMessageBox(const std::string& text, const std::string& title) {
    jnihelper::StaticMethod m(javanames::kEngineActivity, "showMessageBox",
                              "(Ljava/lang/String;Ljava/lang/String;)V");
    if (!m) return;
    JNIEnv* e = m.env();
    jstring jTitle = e->NewStringUTF(title.c_str());
    jstring jText = jTitle ? e->NewStringUTF(text.c_str()) : nullptr;
    if (jTitle && jText) {
        e->CallStaticVoidMethod(m.cls(), m.id(), jTitle, jText);
    }
    jnihelper::clearException(e, "showMessageBox");
    if (jText) e->DeleteLocalRef(jText);
    if (jTitle) e->DeleteLocalRef(jTitle);
}

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// Copies one Java batch of touches; false when the arrays disagree.
struct TouchBatch {
    std::vector<int> ids;
    std::vector<float> xs, ys;
    bool read(JNIEnv* e, jintArray jIds, jfloatArray jXs, jfloatArray jYs) {
        if (!jIds || !jXs || !jYs) return false;
        const jsize n = e->GetArrayLength(jIds);
        if (e->GetArrayLength(jXs) != n || e->GetArrayLength(jYs) != n) return false;
        std::vector<jint> rawIds(n);
        xs.resize(n);
        ys.resize(n);
        e->GetIntArrayRegion(jIds, 0, n, rawIds.data());
        e->GetFloatArrayRegion(jXs, 0, n, xs.data());
        e->GetFloatArrayRegion(jYs, 0, n, ys.data());
        if (jnihelper::clearException(e, "touch batch")) return false;
        ids.assign(rawIds.begin(), rawIds.end());
        return true;
    }
    int count() const { return static_cast<int>(ids.size()); }
};

eng::GLView* view() { return eng::GLView::sharedOpenGLView(); }

// The renderer draws in the context the host's render thread has current;
// the library never makes one. It is made on the first surface with a
// context and lives as long as the process (deleting it would touch GL
// objects of a context that may be gone). A later surface only tells it the
// size: hostSurfaceCreated then has it forget every GL object of the dead
// context, and it makes them again on the next frame.
void drawInHostContext(int width, int height) {
    static eng::Gles2Renderer* renderer = nullptr;
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) {
        eng::logOnce("android: no GL context", "nativeInit: no OpenGL ES context is current: nothing is drawn");
        return;
    }
    if (renderer) {
        renderer->setSurfaceSize(width, height);
        return;
    }
    renderer = new eng::Gles2Renderer(width, height);
    eng::Director::getInstance()->setRenderer(renderer);
    // GLSurfaceView swaps after every onDrawFrame and the buffer it swaps in
    // holds nothing kept: each frame is drawn whole, changed or not.
    eng::Director::getInstance()->setSkipStillFrames(false);
}

// The host's player takes the engine's sound on the render thread's first
// surface, before the launch plays the title's music.
void useHostAudio() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    eng::AudioEngine::instance().setBackend(makeHostAudioBackend());
}

}  // namespace

extern "C" {

// Every launch on a device plays differently: the game's random numbers are
// seeded from the clock (the headless driver's fixed seed is for repeatable
// runs).
JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    eng::jni::setJavaVM(vm);
    eng::seedRandom(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count() ^
                             std::chrono::system_clock::now().time_since_epoch().count()));
    eng::setMessageBoxPresenter(presentMessageBox);
    return JNI_VERSION_1_4;
}

// The drawing surface exists (again), its OpenGL ES 2.0 context current:
// launch on the first one, make every GL object again on every later one.
JNIEXPORT void JNICALL Java_org_whiskerbloom_engine_EngineRenderer_nativeInit(JNIEnv*, jclass, jint width,
                                                                               jint height) {
    useHostAudio();
    drawInHostContext(width, height);
    eng::hostSurfaceCreated(width, height, [] { return new AppDelegate; });
}

// One frame of the animation interval.
JNIEXPORT void JNICALL Java_org_whiskerbloom_engine_EngineRenderer_nativeRender(JNIEnv*, jclass) {
    eng::Director* director = eng::Director::getInstance();
    director->mainLoop(static_cast<float>(director->getAnimationInterval()));
}

JNIEXPORT void JNICALL Java_org_whiskerbloom_engine_EngineRenderer_nativeTouchesBegin(JNIEnv*, jclass, jint id,
                                                                                      jfloat x, jfloat y) {
    const int ids[] = {id};
    const float xs[] = {x}, ys[] = {y};
    view()->handleTouchesBegin(1, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_org_whiskerbloom_engine_EngineRenderer_nativeTouchesEnd(JNIEnv*, jclass, jint id,
                                                                                    jfloat x, jfloat y) {
    const int ids[] = {id};
    const float xs[] = {x}, ys[] = {y};
    view()->handleTouchesEnd(1, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_org_whiskerbloom_engine_EngineRenderer_nativeTouchesMove(JNIEnv* e, jclass,
                                                                                     jintArray ids, jfloatArray xs,
                                                                                     jfloatArray ys) {
    TouchBatch b;
    if (b.read(e, ids, xs, ys)) view()->handleTouchesMove(b.count(), b.ids.data(), b.xs.data(), b.ys.data());
}

JNIEXPORT void JNICALL Java_org_whiskerbloom_engine_EngineRenderer_nativeTouchesCancel(JNIEnv* e, jclass,
                                                                                       jintArray ids,
                                                                                       jfloatArray xs,
                                                                                       jfloatArray ys) {
    TouchBatch b;
    if (b.read(e, ids, xs, ys)) view()->handleTouchesCancel(b.count(), b.ids.data(), b.xs.data(), b.ys.data());
}

// True when the game takes the key (only the back key).
JNIEXPORT jboolean JNICALL Java_org_whiskerbloom_engine_EngineRenderer_nativeKeyDown(JNIEnv*, jclass,
                                                                                    jint keyCode) {
    if (keyCode != kKeycodeBack) return JNI_FALSE;
    view()->handleBackKey();
    return JNI_TRUE;
}

// The game's background rule (frames stop, volumes to 0) runs first, then the
// host's player holds every sound; coming back, the player lets them go and
// the game's foreground rule sets the volumes. A repeated pause or resume
// does nothing more.
JNIEXPORT void JNICALL Java_org_whiskerbloom_engine_EngineRenderer_nativeOnPause(JNIEnv*, jclass) {
    eng::Application* app = eng::Application::sharedApplication();
    if (!app || app->isInBackground()) return;
    app->enterBackground();
    eng::AudioEngine::instance().pauseAll();
    // The system may end a paused game without a word: a photo just taken is on disk first.
    eng::PictureWriter::instance().finish();
}

JNIEXPORT void JNICALL Java_org_whiskerbloom_engine_EngineRenderer_nativeOnResume(JNIEnv*, jclass) {
    eng::Application* app = eng::Application::sharedApplication();
    if (!app || !app->isInBackground()) return;
    eng::AudioEngine::instance().resumeAll();
    app->enterForeground();
}

// Where the game reads its assets and writes its files (before the first surface).
JNIEXPORT void JNICALL Java_org_whiskerbloom_engine_EngineRenderer_nativeSetPaths(JNIEnv* e, jclass,
                                                                                  jstring assetDir,
                                                                                  jstring writableDir) {
    jnihelper::JavaString assets(e, assetDir), writable(e, writableDir);
    if (*assets.c_str()) eng::FileUtils::instance().setSearchPaths({withSlash(assets.c_str())});
    if (*writable.c_str()) eng::FileUtils::instance().setWritablePath(withSlash(writable.c_str()));
}

}  // extern "C"
