// The shared application, the host's surface entry and the test reset.
#include "platform/Application.h"

#include "audio/AudioEngine.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "particles/ParticleSystem.h"
#include "platform/MessageBox.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefault.h"
#include "render/PictureWriter.h"
#include "render/Texture2D.h"
#include "scene/Director.h"
#include "scene/GLView.h"
#include "skeleton/SkeletonData.h"

namespace eng {

namespace {
Application* g_shared = nullptr;
}

Application::Application() { g_shared = this; }

Application::~Application() {
    if (g_shared == this) g_shared = nullptr;
}

Application* Application::sharedApplication() { return g_shared; }

// The launch handler runs once, however often the host asks.
int Application::run() {
    if (launched_) return 0;
    launched_ = true;
    return applicationDidFinishLaunching() ? 0 : 1;
}

// Hosts may report the same change twice (pause then stop); the handlers
// run once per change.
void Application::enterBackground() {
    if (background_) return;
    background_ = true;
    if (launched_) applicationDidEnterBackground();
}

void Application::enterForeground() {
    if (!background_) return;
    background_ = false;
    if (launched_) applicationWillEnterForeground();
}

// The first surface is recognised by nothing having started yet: no GL view
// attached to the director (the launch handler attaches it) and no launched
// application. Either one means the game already runs, so a second delegate
// is never made, even if a launch handler forgot to attach the view.
void hostSurfaceCreated(int width, int height, const std::function<Application*()>& makeDelegate) {
    Director* director = Director::getInstance();
    Application* app = Application::sharedApplication();
    bool started = director->getOpenGLView() != nullptr || (app && app->hasLaunched());
    if (!started) {
        GLView::sharedOpenGLView()->setFrameSize(float(width), float(height));
        if (!app && makeDelegate) makeDelegate();  // the delegate becomes the shared application
        app = Application::sharedApplication();
        if (app) app->run();
        return;
    }
    // The GL context was lost and made again: pictures are uploaded again on
    // their next use; the scene, the delegate and the screen profile stay.
    director->restoreAfterContextLoss();
    NotificationCenter::instance().postNotification("event_come_to_foreground");
}

void resetEngineForTests() {
    PictureWriter::instance().finish();  // nothing handed over is lost or lands in the next game
    Director* director = Director::getInstance();
    director->reset();
    director->setOpenGLView(nullptr);
    GLView::sharedOpenGLView()->reset();
    TextureCache::instance().forgetEverything();
    setPictureSideLimit(kMaxPictureSide);
    clearSkeletonDataCache();
    ParticleSystem::forgetBrokenFiles();
    AudioEngine::instance().reset();
    NotificationCenter::instance().clear();
    setMessageBoxPresenter(nullptr);
    UserDefault::instance().reload();
    setWriteFault({});
    AutoreleasePool::current().drain();
    delete Application::sharedApplication();
    events::clear();
}

}  // namespace eng
