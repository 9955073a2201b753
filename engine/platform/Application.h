// The application object and the game's delegate hooks.
#pragma once

namespace eng {

// The delegate is made with new: resetEngineForTests deletes it.
class Application {
public:
    Application();   // becomes the shared application
    virtual ~Application();
    static Application* sharedApplication();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Calls applicationDidFinishLaunching once; the host then drives frames.
    int run();
    bool hasLaunched() const { return launched_; }
    // Host events; a repeated one (background twice) calls its handler once,
    // and before the launch they only record the state.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return background_; }

private:
    bool launched_ = false;
    bool background_ = false;
};

}  // namespace eng

#include <functional>

namespace eng {

// The host's "drawing surface created" entry, shared by every host.
//  - First surface (no GL view attached to the director yet, and no
//    application launched: the launch handler is what attaches the view):
//    set the shared GL view's frame size, create the delegate with
//    makeDelegate (unless a shared application exists already), run it.
//  - A later surface (the GL context was lost and made again): reload the
//    drawing state, post "event_come_to_foreground"; no second delegate, no
//    restart, no re-classification.
void hostSurfaceCreated(int width, int height, const std::function<Application*()>& makeDelegate);

// Tests and the driver: forget the application (deleted), the GL view
// attachment and every engine singleton's state (scene, timers, actions,
// view sizes, pictures, skeleton data, sounds, observers, the message-box
// presenter, unsaved user defaults, the event record), as if the process had
// just started. The audio backend and the file search paths stay.
void resetEngineForTests();

}  // namespace eng
