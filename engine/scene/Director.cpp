#include "scene/Director.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "actions/Action.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "input/TouchDispatcher.h"
#include "render/PictureWriter.h"
#include "render/Renderer.h"
#include "render/Texture2D.h"
#include "scene/FrameSignature.h"
#include "scene/GLView.h"
#include "scene/Scene.h"

namespace eng {

Director* Director::getInstance() {
    // Never destroyed: nodes still alive at exit reach the director from
    // their destructors.
    static Director* director = new Director();
    return director;
}

Director::Director()
    : actions_(std::make_unique<ActionManager>()),
      touches_(std::make_unique<TouchDispatcher>()),
      keypad_(std::make_unique<KeypadDispatcher>()) {}

Director::~Director() = default;

void Director::setOpenGLView(GLView* view) { view_ = view; }

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size{}; }

// One design point is one pixel of the pictures (no content scale).
Size Director::getWinSizeInPixels() const { return getWinSize(); }

Vec2 Director::convertToGL(Vec2 viewPoint) const {
    if (!view_) return viewPoint;
    return view_->viewToEngine(viewPoint);
}

Vec2 Director::convertToUI(Vec2 enginePoint) const {
    if (!view_) return enginePoint;
    return view_->engineToView(enginePoint);
}

void Director::runWithScene(Scene* scene) {
    // Starts at the next frame's swap step, like any replacement.
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (scene == running_) {  // already showing: nothing to swap
        if (next_) next_->release();
        next_ = nullptr;
        return;
    }
    if (scene == next_) return;
    scene->retain();
    if (next_) next_->release();  // asked for but never shown
    next_ = scene;
}

void Director::swapScene() {
    if (!next_) return;
    Scene* old = running_;
    running_ = next_;
    next_ = nullptr;
    if (old) {
        old->onExit();
        old->cleanup();
        old->release();
    }
    const char* cls = running_->gameClass();
    events::record("scene", {{"class", cls ? nlohmann::json(cls) : nlohmann::json(nullptr)}});
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
    if (sceneStarted_) sceneStarted_(running_);
}

void Director::setSceneStartedListener(std::function<void(Scene*)> listener) { sceneStarted_ = std::move(listener); }

void Director::setRenderer(Renderer* renderer) {
    // The signature lives with the renderer: it hears of pictures dying only
    // while something draws them (as the backends do), never after exit.
    if (renderer != renderer_) signature_ = renderer ? std::make_unique<FrameSignature>() : nullptr;
    renderer_ = renderer;
}

void Director::surfaceChanged() {
    if (signature_) signature_->forget();
}

void Director::setSkipStillFrames(bool on) {
    skipStill_ = on;
    surfaceChanged();
}

bool Director::drawFrame(bool always) {
    if (!renderer_) return false;
    if (skipStill_ && signature_) {
        // The walk the drawing would make, written down instead of drawn.
        signature_->start(view_);
        signature_->beginFrame();
        if (running_) running_->visit(*signature_, AffineTransform::identity());
        signature_->endFrame();
        const bool changed = signature_->changed();
        signature_->keep();
        if (!changed && !always) return false;
    }
    renderer_->beginFrame();
    if (running_) running_->visit(*renderer_, AffineTransform::identity());
    renderer_->endFrame();
    return true;
}

void Director::drawScene() { drawFrame(true); }

// The time a frame leaves goes to a picture being saved first (on one core
// the writer works only in time lent to it), then to letting go of the
// pictures a scene left (memory back before more is decoded), then to the
// renderer's own work (the software renderer's kept scaled copies), then to
// the next scene's pictures, which are then not decoded in the frame that
// opens it. Only timing changes, never what happens or what is drawn. The
// milliseconds spent.
//
// The renderer's copies have, while any is being made, at least a quarter
// of the usual frame (kMostOverUsual, up to the slot, within the interval
// less the margin) even after a frame that leaves no other work any time: a
// frame is long there mostly because its large pictures are filtered for
// want of their copies (a window sliding in at 2 x, the pictures a curtain
// uncovers), and each slice made shortens every frame after it. (With no
// time of their own a popup's copies came 15-20 long frames late; at
// 2048 x 1536 with half a millisecond the bath's pictures after its curtain
// took some 8 frames of 6-12 ms, with a millisecond 3 of 4-8 ms. A whole
// millisecond at 1024 x 768 doubled the frames it was spent after.)
double Director::spendSpareTime(double frameMs, bool drawn) {
    TextureCache& cache = TextureCache::instance();
    PictureWriter& writer = PictureWriter::instance();
    const bool rendererWork = renderer_ && renderer_->hasSpareWork();
    if (!cache.hasPrepareQueue() && !writer.hasWork() && !cache.hasTrimWork() && !rendererWork) return 0;
    const double usual = usual_.ms();
    const double room = spareRoomMs(frameMs, usual, interval_ * 1000, drawn);
    const double least = usual > 0 ? std::min(kMostPrepareMs, kMostOverUsual * usual) : kMostPrepareMs;
    const double copyRoom =
        rendererWork ? std::min(std::max(room, least), interval_ * 1000 - frameMs - kPrepareMarginMs) : 0;
    if (room <= 0 && copyRoom <= 0) return 0;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto spent = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    if (room > 0) {
        writer.lendTime(room);
        if (spent() < room) cache.trimSome(room - spent());
    }
    if (rendererWork && spent() < copyRoom) renderer_->prepareSome(copyRoom - spent());
    if (spent() < room && cache.hasPrepareQueue()) cache.prepareSome(room - spent());
    return spent();
}

double Director::spareRoomMs(double frameMs, double usualFrameMs, double intervalMs, bool drawn) {
    double room = std::min(kMostPrepareMs, intervalMs - frameMs - kPrepareMarginMs);
    if (drawn && usualFrameMs > 0) {
        const double most = (1 + kMostOverUsual) * usualFrameMs;
        if (frameMs > most) return 0;
        room = std::min(room, std::max(kLeastPrepareMs, most - frameMs));
    }
    return std::max(0.0, room);
}

void Director::UsualFrame::add(double frameMs) {
    auto average = [frameMs](double& mean, double weight) {
        mean = mean > 0 ? mean + (frameMs - mean) / weight : frameMs;
    };
    average(sceneMs, 32);
    average(gameMs, 512);
}

double Director::UsualFrame::ms() const { return std::min(sceneMs, gameMs); }

void Director::setAnimationInterval(double seconds) {
    if (seconds <= 0 || seconds == interval_) return;
    otherTimeElapsed_ += double(intervalsElapsed_) * interval_;  // keep the time so far
    intervalsElapsed_ = 0;
    interval_ = seconds;
}

void Director::advanceClock(float dt) {
    if (std::fabs(double(dt) - interval_) < 1e-6)
        ++intervalsElapsed_;
    else
        otherTimeElapsed_ += double(dt);
    totalTime_ = double(intervalsElapsed_) * interval_ + otherTimeElapsed_;
    events::setTime(totalTime_);
}

void Director::mainLoop(float dt) {
    // The clock runs in the background too; nothing else does.
    advanceClock(dt);
    lastFrame_ = FrameReport{};
    if (animating_) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        touches_->flushQueue();
        keypad_->flushQueue();
        actions_->update(dt);
        scheduler_.tick(dt);
        swapScene();
        const auto updated = Clock::now();
        lastFrame_.drawn = drawFrame(false);
        const auto drawn = Clock::now();
        auto ms = [](Clock::time_point from, Clock::time_point to) {
            return std::chrono::duration<double, std::milli>(to - from).count();
        };
        lastFrame_.prepareMs = spendSpareTime(ms(start, drawn), lastFrame_.drawn);
        if (lastFrame_.drawn) usual_.add(ms(start, drawn));
        ++totalFrames_;
        lastFrame_.ran = true;
        lastFrame_.updateMs = ms(start, updated);
        lastFrame_.drawMs = ms(updated, drawn);
    }
    AutoreleasePool::current().drain();
}

ActionManager& Director::getActionManager() { return *actions_; }
TouchDispatcher& Director::getTouchDispatcher() { return *touches_; }
KeypadDispatcher& Director::getKeypadDispatcher() { return *keypad_; }

void Director::reset() {
    if (next_) {
        next_->cleanup();
        next_->release();
        next_ = nullptr;
    }
    if (running_) {
        Scene* old = running_;
        running_ = nullptr;
        old->onExit();
        old->cleanup();
        old->release();
    }
    scheduler_.removeAll();
    actions_->removeAll();
    touches_->removeAllDelegates();  // fingers down and queued touches too
    keypad_->removeAll();
    keypad_->flushQueue();  // a queued back key goes to nobody
    AutoreleasePool::current().drain();
    view_ = nullptr;
    renderer_ = nullptr;
    sceneStarted_ = nullptr;
    signature_.reset();
    skipStill_ = true;
    interval_ = 1.0 / 60;
    animating_ = true;
    displayStats_ = false;
    totalTime_ = 0;
    totalFrames_ = 0;
    lastFrame_ = FrameReport{};
    usual_ = UsualFrame{};
    intervalsElapsed_ = 0;
    otherTimeElapsed_ = 0;
    events::setTime(0);
}

void Director::restoreAfterContextLoss() {
    if (renderer_) renderer_->invalidateTextures();
    surfaceChanged();
}

}  // namespace eng
