/*
 * Brings the game up at launch and quiets or wakes it as the app leaves and returns. Launch
 * measures the surface first, then fixes the design resolution, and runs the title scene last,
 * once sound and picture loading are started.
 */
#include "AppDelegate.h"

#include "GameGlobals.h"
#include "Main_Screen.h"
#include "PicturesAhead.h"
#include "ScreenProfile.h"

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    eng::GLView* view = eng::GLView::sharedOpenGLView();
    director->setOpenGLView(view);

    // Before any design resolution the window size is the surface in pixels.
    const eng::Size surface = director->getWinSize();
    recordScreenProfile(classifyScreen(surface.width, surface.height));

    view->setDesignResolutionSize(My_ScreenSize.width, My_ScreenSize.height, eng::ResolutionPolicy::ShowAll);
    // When a second resolution is returned, it replaces the one just set; otherwise the first
    // stands.
    if (auto second = secondDesignResolution(My_ScreenSize, isIphone5 != 0))
        view->setDesignResolutionSize(second->width, second->height, eng::ResolutionPolicy::ShowAll);

    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    eng::AudioEngine& audio = eng::AudioEngine::instance();
    audio.playBackgroundMusic("Screen 1.mp3", true);
    audio.setBackgroundMusicVolume(0.2f);

    startPicturesAhead();
    // The director's spare time lets go of the pictures a scene left, so the
    // next scene's first frame does not.
    eng::TextureCache::instance().setTrimInSpareTime(true);
    director->runWithScene(Main_Screen::scene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    // The music is muted, not stopped, so coming back only has to raise the volumes.
    audio.setBackgroundMusicVolume(0);
    audio.setEffectsVolume(0);
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    // With any other value, both volumes stay at the 0 set on entering the background.
    if (sound_flag == 1) {
        eng::AudioEngine& audio = eng::AudioEngine::instance();
        audio.setBackgroundMusicVolume(0.15f);
        audio.setEffectsVolume(1.0f);
    }
}
