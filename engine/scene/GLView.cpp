#include "scene/GLView.h"

#include "base/Log.h"
#include "input/TouchDispatcher.h"
#include "scene/Director.h"

namespace eng {

GLView* GLView::sharedOpenGLView() {
    static GLView* view = new GLView();  // lives for the process
    return view;
}

void GLView::setFrameSize(float width, float height) {
    frame_ = {width, height};
    if (!designSet_) design_ = frame_;
    updateFit();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    if (width <= 0 || height <= 0) {
        log("design resolution %gx%g ignored: it must not be empty", double(width), double(height));
        return;
    }
    design_ = {width, height};
    designSet_ = true;
    updateFit();
}

void GLView::updateFit() {
    // Show-all: the whole design area is visible, one scale for both axes.
    if (design_.width > 0 && design_.height > 0 && frame_.width > 0 && frame_.height > 0)
        scale_ = std::min(frame_.width / design_.width, frame_.height / design_.height);
    else
        scale_ = 1;
}

Rect GLView::getViewPortRect() const {
    float w = design_.width * scale_, h = design_.height * scale_;
    return {(frame_.width - w) / 2, (frame_.height - h) / 2, w, h};
}

Vec2 GLView::viewToEngine(Vec2 viewPoint) const {
    Rect port = getViewPortRect();
    // The border below the design area is as tall as the one above it.
    return {(viewPoint.x - port.origin.x) / scale_, (frame_.height - viewPoint.y - port.origin.y) / scale_};
}

Vec2 GLView::engineToView(Vec2 enginePoint) const {
    Rect port = getViewPortRect();
    return {enginePoint.x * scale_ + port.origin.x, frame_.height - (enginePoint.y * scale_ + port.origin.y)};
}

namespace {
void queueTouches(TouchDispatcher::Phase phase, int count, const int ids[], const float xs[], const float ys[]) {
    if (count <= 0 || !ids || !xs || !ys) return;
    TouchDispatcher& d = Director::getInstance()->getTouchDispatcher();
    for (int i = 0; i < count; ++i) d.queue(phase, ids[i], Vec2{xs[i], ys[i]});
}
}  // namespace

void GLView::handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]) {
    queueTouches(TouchDispatcher::Phase::Began, count, ids, xs, ys);
}

void GLView::handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]) {
    queueTouches(TouchDispatcher::Phase::Moved, count, ids, xs, ys);
}

void GLView::handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]) {
    queueTouches(TouchDispatcher::Phase::Ended, count, ids, xs, ys);
}

void GLView::handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]) {
    queueTouches(TouchDispatcher::Phase::Cancelled, count, ids, xs, ys);
}

void GLView::handleBackKey() { Director::getInstance()->getKeypadDispatcher().queueBack(); }

void GLView::reset() {
    frame_ = {};
    design_ = {};
    scale_ = 1;
    designSet_ = false;
}

}  // namespace eng
