// The director: runs frames, owns the running scene, the scheduler, the
// action manager and the input dispatchers.
//
// One frame of dt seconds, in this order: deliver queued touches and keys;
// advance actions; fire timers; swap in a scene that replaceScene asked for;
// draw; prepare pictures ahead in the time left (below); drain the
// autorelease pool. stopAnimation() stops frames (no timers,
// no actions) until startAnimation().
//
// A frame that would show nothing new is not drawn (FrameSignature.h): the
// surface keeps the last frame drawn, which is the same picture, and the
// host presents nothing (getLastFrame().drawn is false).
#pragma once

#include <functional>
#include <memory>

#include "base/Geometry.h"
#include "scene/Scheduler.h"

namespace eng {

class ActionManager;
class FrameSignature;
class GLView;
class KeypadDispatcher;
class Renderer;
class Scene;
class TouchDispatcher;

class Director {
public:
    static Director* getInstance();

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_; }

    // The design size (the frame size until a design resolution is set).
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    // View (surface pixel, top left) to engine point.
    Vec2 convertToGL(Vec2 viewPoint) const;
    Vec2 convertToUI(Vec2 enginePoint) const;

    // The first scene; it starts running at the next frame.
    void runWithScene(Scene* scene);
    // Replaces the running scene at the swap step of the current (or next)
    // frame. The old scene exits and is cleaned up; it stays alive until any
    // callback that is running on it has returned.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_; }
    Scene* getNextScene() const { return next_; }

    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }

    // Runs one frame of dt seconds (nothing but time when not animating).
    // Draws only when a renderer is set. A dt equal to the animation interval
    // (up to float rounding) counts as exactly one interval, so that 60
    // frames of 1/60 s read 1 s on the clock.
    void mainLoop(float dt);
    double getTotalTime() const { return totalTime_; }
    unsigned long getTotalFrames() const { return totalFrames_; }

    // What the last mainLoop did: whether a frame ran (not in the background
    // or while stopped), whether it drew, and the wall-clock time of its
    // update (input, actions, timers, the scene swap) and of its drawing.
    // prepareMs: the work done after the drawing in the time the frame had
    // left: a picture being saved (PictureWriter::lendTime), pictures a scene
    // left let go (TextureCache::trimSome), the renderer's own work
    // (Renderer::prepareSome) and pictures prepared ahead
    // (TextureCache::prepareSome).
    struct FrameReport {
        bool ran = false;
        bool drawn = false;
        double updateMs = 0, drawMs = 0, prepareMs = 0;
    };
    // After its update and drawing, a frame with a picture being saved or
    // pictures waiting to be prepared spends on them at most kMostPrepareMs,
    // and never more than the interval less the time the frame took less
    // kPrepareMarginMs. 1 ms: pictures are decoded a slice of rows at a time,
    // so the work spreads over the many frames a scene lasts instead of
    // making some frames half as long again as the rest.
    static constexpr double kMostPrepareMs = 1;
    static constexpr double kPrepareMarginMs = 2;
    // A drawn frame with its spare work stays within a quarter longer than
    // the usual drawn frame (a running average): it spends what is left up
    // to that, though at least kLeastPrepareMs, and nothing when it already
    // took over that much. Spare work never makes a long frame (the photo, a
    // scene's first) longer, and a scene's frames stay well inside twice
    // what they are (with the whole usual frame's worth, some fifty frames
    // of a scene's pictures decoded ahead took twice the usual each; with
    // half of it, the bath's frames, a third heavier than most, still came
    // to twice the game's usual frame).
    // A still frame (not drawn, so it cost next to nothing) has the whole
    // slot. usualFrameMs 0: not known yet.
    static constexpr double kMostOverUsual = 0.25;
    static constexpr double kLeastPrepareMs = 0.25;
    static double spareRoomMs(double frameMs, double usualFrameMs, double intervalMs, bool drawn);
    // The usual drawn frame: the lower of two running averages of drawn
    // frames' update and drawing, one over the last few dozen frames (the
    // scene's own, so a light scene is not held to a heavy one's frames) and
    // one over the last several hundred (the game's, so a heavy scene, the
    // bath, does not make its own frames the measure: its spare work then
    // goes in its lighter frames instead of making its heavy ones heavier).
    struct UsualFrame {
        double sceneMs = 0, gameMs = 0;  // 0: not known yet
        void add(double frameMs);
        double ms() const;
    };
    // Told of every scene that starts, once it has entered (the game learns
    // here which scene runs). Empty: nobody is told; reset() empties it.
    void setSceneStartedListener(std::function<void(Scene*)> listener);
    const FrameReport& getLastFrame() const { return lastFrame_; }

    void setRenderer(Renderer* renderer);
    Renderer* getRenderer() const { return renderer_; }
    // Draws the running scene into the renderer's current target, changed
    // or not (a screenshot, a picture read back).
    void drawScene();
    // The surface no longer shows the last frame drawn (made again, shown
    // in a new place): the next frame draws whatever it shows.
    void surfaceChanged();
    // On (the default): frames that would show nothing new are not drawn.
    // Off: every frame is drawn.
    void setSkipStillFrames(bool on);
    bool isSkippingStillFrames() const { return skipStill_; }

    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager();
    TouchDispatcher& getTouchDispatcher();
    KeypadDispatcher& getKeypadDispatcher();

    // Tests and the driver: drop the running scene and every timer, action
    // and handler, and put the clock back to zero.
    void reset();
    // The GL context was lost and made again (textures are reloaded lazily).
    void restoreAfterContextLoss();

    ~Director();

private:
    Director();
    GLView* view_ = nullptr;
    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    double interval_ = 1.0 / 60;
    bool animating_ = true;
    bool displayStats_ = false;
    double totalTime_ = 0;
    unsigned long totalFrames_ = 0;
    unsigned long long intervalsElapsed_ = 0;  // the clock: whole intervals ...
    double otherTimeElapsed_ = 0;              // ... plus every other dt
    void advanceClock(float dt);
    FrameReport lastFrame_;
    UsualFrame usual_;  // of drawn frames: the spare time's measure
    double spendSpareTime(double frameMs, bool drawn);
    Renderer* renderer_ = nullptr;
    std::unique_ptr<FrameSignature> signature_;  // while a renderer is set
    bool skipStill_ = true;
    // Draws when ALWAYS or when the frame shows something new; true when drawn.
    bool drawFrame(bool always);
    Scheduler scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<TouchDispatcher> touches_;
    std::unique_ptr<KeypadDispatcher> keypad_;
    void swapScene();
    std::function<void(Scene*)> sceneStarted_;
};

}  // namespace eng
