#include "DriverHost.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "HostCallbacks.h"
#include "StateDump.h"

namespace host {

void runOneFrame() {
    eng::Director* director = eng::Director::getInstance();
    const eng::Application* app = eng::Application::sharedApplication();
    if (app && app->isInBackground() && director->isAnimating()) {
        director->stopAnimation();
        director->mainLoop(kFrameSeconds);
        director->startAnimation();
    } else {
        director->mainLoop(kFrameSeconds);
    }
}

namespace {

// What a node shows, by file name: its picture, or its skeleton's file.
std::string shownFile(const eng::Node* node) {
    if (auto* skeleton = dynamic_cast<const eng::SkeletonAnimation*>(node)) return skeleton->getFile();
    return pictureOf(node);
}

// Visits the visible nodes (or, hiddenToo, all of them) in drawing order (z,
// then arrival), so that the last one visited is drawn on top.
void visitVisible(const eng::Node* node, const std::function<void(const eng::Node*)>& visit, bool hiddenToo = false) {
    if (!node || (!hiddenToo && !node->isVisible())) return;
    visit(node);
    std::vector<const eng::Node*> kids(node->getChildren().begin(), node->getChildren().end());
    std::stable_sort(kids.begin(), kids.end(), [](const eng::Node* a, const eng::Node* b) {
        return a->getZOrder() != b->getZOrder() ? a->getZOrder() < b->getZOrder()
                                                : a->arrivalOrder() < b->arrivalOrder();
    });
    for (const eng::Node* child : kids) visitVisible(child, visit, hiddenToo);
}

}  // namespace

void DriverHost::wait(double seconds) {
    if (seconds <= 0) return;
    frames(int(std::lround(seconds * 60)));
}

void DriverHost::touchThenFrame(TouchHandler handler, int id, float x, float y) {
    eng::GLView* view = eng::GLView::sharedOpenGLView();
    eng::Vec2 pixel = view->engineToView({x, y});
    (view->*handler)(1, &id, &pixel.x, &pixel.y);
    frames(1);
}

void DriverHost::down(int id, float x, float y) { touchThenFrame(&eng::GLView::handleTouchesBegin, id, x, y); }
void DriverHost::move(int id, float x, float y) { touchThenFrame(&eng::GLView::handleTouchesMove, id, x, y); }
void DriverHost::up(int id, float x, float y) { touchThenFrame(&eng::GLView::handleTouchesEnd, id, x, y); }
void DriverHost::cancel(int id, float x, float y) { touchThenFrame(&eng::GLView::handleTouchesCancel, id, x, y); }

void DriverHost::tap(float x, float y) {
    down(0, x, y);
    up(0, x, y);
}

void DriverHost::drag(float x1, float y1, float x2, float y2, double seconds) {
    down(0, x1, y1);
    const long steps = seconds > 0 ? std::lround(seconds * 60) : 0;
    for (long i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        move(0, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
    }
    up(0, x2, y2);
}

void DriverHost::back() {
    eng::GLView::sharedOpenGLView()->handleBackKey();
    frames(1);
}

void DriverHost::background() {
    if (auto* app = eng::Application::sharedApplication()) app->enterBackground();
}

void DriverHost::foreground() {
    if (auto* app = eng::Application::sharedApplication()) app->enterForeground();
}

bool isHostCallbackName(const std::string& name) { return isHostCallback(name); }

bool DriverHost::hostCallback(const std::string& name) { return runHostCallback(name); }

nlohmann::json DriverHost::dump() const { return stateDump(); }

std::optional<eng::Vec2> DriverHost::pointOn(const std::string& picture, float fx, float fy, bool hiddenToo) const {
    // The whole surface in engine points: the borders around the design area
    // show what is drawn there too.
    const eng::GLView* view = eng::GLView::sharedOpenGLView();
    const eng::Size frame = view->getFrameSize();
    const eng::Vec2 topLeft = view->viewToEngine({0, 0});
    const eng::Vec2 bottomRight = view->viewToEngine({frame.width, frame.height});
    const float left = std::min(topLeft.x, bottomRight.x), right = std::max(topLeft.x, bottomRight.x);
    const float bottom = std::min(topLeft.y, bottomRight.y), top = std::max(topLeft.y, bottomRight.y);
    std::optional<eng::Vec2> found;
    visitVisible(scene(), [&](const eng::Node* n) {
        if (shownFile(n) != picture || !n->getParent()) return;
        // The box the dump reports as worldBox: the one touches are tested with.
        const eng::Rect box = n->getParent()->nodeToWorldTransform().apply(n->getBoundingBox());
        // A picture that failed to load has no size: the point is where the
        // node stands, so that a script still plays on broken art.
        const bool empty = box.size.width <= 0 || box.size.height <= 0;
        const eng::Vec2 p = empty ? n->nodeToWorldTransform().apply(n->getAnchorPointInPoints())
                                  : eng::Vec2{box.origin.x + box.size.width * fx, box.origin.y + box.size.height * fy};
        if (p.x < left || p.x > right || p.y < bottom || p.y > top) return;
        found = p;
    }, hiddenToo);
    return found;
}

eng::Scene* DriverHost::scene() const { return eng::Director::getInstance()->getRunningScene(); }

std::string DriverHost::sceneClass() const { return runningSceneClass(); }

}  // namespace host
