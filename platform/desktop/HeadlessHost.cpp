#include "HeadlessHost.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <system_error>

#include "GameBoot.h"
#include "GameGlobals.h"
#include "HostCallbacks.h"
#include "OnDemandRenderer.h"
#include "StateDump.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/gles2/egl/EglOffscreen.h"

#ifndef WB_DEFAULT_ASSET_DIR
#define WB_DEFAULT_ASSET_DIR "assets"
#endif

namespace host {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60;

struct HeadlessHost::Impl {
    BootOptions opts;
    HeadlessSurface surface;                     // the off-screen surface and its renderer
    std::string surfaceError;                    // why it has none
    std::unique_ptr<OnDemandRenderer> onDemand;  // in front of it unless every frame draws
    std::string writable;
    bool ownsWritable = false;  // a temporary folder made for this run: removed at the end
    bool booted = false;
    std::function<void()> frameObserver;

    void dropRenderers() {
        onDemand.reset();
        surface = HeadlessSurface{};
    }

    // Several hosts may live in one process (tests): each draws in its own GL context.
    void makeCurrent() {
        if (surface.context) surface.context->makeCurrent();
    }

    void dropWritable() {
        if (ownsWritable && !writable.empty()) {
            std::error_code ec;
            fs::remove_all(writable, ec);
        }
        ownsWritable = false;
        writable.clear();
    }

    void touch(void (eng::GLView::*handler)(int, const int[], const float[], const float[]), int id,
               float x, float y) {
        eng::GLView* view = eng::GLView::sharedOpenGLView();
        eng::Vec2 pixel = view->engineToView({x, y});
        (view->*handler)(1, &id, &pixel.x, &pixel.y);
    }
};

HeadlessHost::HeadlessHost() : impl_(std::make_unique<Impl>()) {}

HeadlessHost::~HeadlessHost() {
    impl_->makeCurrent();  // the game's textures leave the context they were made in
    if (impl_->booted) shutdownGame();
    impl_->dropRenderers();
    impl_->dropWritable();
}

void HeadlessHost::boot(const BootOptions& opts) {
    // The previous game goes first: its textures belong to the old renderer.
    impl_->makeCurrent();
    if (impl_->booted) shutdownGame();
    impl_->dropRenderers();
    impl_->dropWritable();

    impl_->opts = opts;
    if (opts.writable.empty()) {
        impl_->writable = makeTempDir("whiskerbloom");
        impl_->ownsWritable = !impl_->writable.empty();
    } else {
        impl_->writable = opts.writable;
    }
    eng::Renderer* renderer = nullptr;
    impl_->surfaceError.clear();
    if (opts.draw) {
        impl_->surface =
            makeHeadlessSurface(opts.renderer, opts.surfaceWidth, opts.surfaceHeight, impl_->surfaceError);
        renderer = impl_->surface.renderer.get();
        if (!renderer)
            eng::log("headless: no %s renderer: %s", rendererKindName(opts.renderer), impl_->surfaceError.c_str());
        if (renderer && !opts.drawEveryFrame) {
            impl_->onDemand = std::make_unique<OnDemandRenderer>(*renderer);
            renderer = impl_->onDemand.get();
        }
    }

    GameOptions game = opts;
    game.writable = impl_->writable;
    bootGame(game, renderer, nullptr, opts.makeApp);
    impl_->booted = true;
}

void HeadlessHost::frames(int n) {
    impl_->makeCurrent();
    eng::Director* director = eng::Director::getInstance();
    for (int i = 0; i < n; ++i) {
        // In the background the host runs no frame, whatever the game asked
        // for; the clock goes on.
        const eng::Application* app = eng::Application::sharedApplication();
        if (app && app->isInBackground() && director->isAnimating()) {
            director->stopAnimation();
            director->mainLoop(kFrame);
            director->startAnimation();
        } else {
            director->mainLoop(kFrame);
        }
        if (impl_->frameObserver && director->getLastFrame().ran) impl_->frameObserver();
    }
}

void HeadlessHost::setFrameObserver(std::function<void()> observer) { impl_->frameObserver = std::move(observer); }

void HeadlessHost::wait(double seconds) {
    if (seconds <= 0) return;
    frames(int(std::lround(seconds * 60)));
}

void HeadlessHost::down(int id, float x, float y) {
    impl_->touch(&eng::GLView::handleTouchesBegin, id, x, y);
    frames(1);
}

void HeadlessHost::move(int id, float x, float y) {
    impl_->touch(&eng::GLView::handleTouchesMove, id, x, y);
    frames(1);
}

void HeadlessHost::up(int id, float x, float y) {
    impl_->touch(&eng::GLView::handleTouchesEnd, id, x, y);
    frames(1);
}

void HeadlessHost::cancel(int id, float x, float y) {
    impl_->touch(&eng::GLView::handleTouchesCancel, id, x, y);
    frames(1);
}

void HeadlessHost::tap(float x, float y) {
    down(0, x, y);
    up(0, x, y);
}

void HeadlessHost::drag(float x1, float y1, float x2, float y2, double seconds) {
    down(0, x1, y1);
    const long steps = seconds > 0 ? std::lround(seconds * 60) : 0;
    for (long i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        move(0, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
    }
    up(0, x2, y2);
}

void HeadlessHost::back() {
    eng::GLView::sharedOpenGLView()->handleBackKey();
    frames(1);
}

void HeadlessHost::background() {
    if (auto* app = eng::Application::sharedApplication()) app->enterBackground();
}

void HeadlessHost::foreground() {
    if (auto* app = eng::Application::sharedApplication()) app->enterForeground();
}

void HeadlessHost::surfaceLost() {
    recreateSurface(impl_->opts.surfaceWidth, impl_->opts.surfaceHeight);
}

bool isHostCallbackName(const std::string& name) { return isHostCallback(name); }

bool HeadlessHost::hostCallback(const std::string& name) { return runHostCallback(name); }

const std::string& HeadlessHost::surfaceError() const { return impl_->surfaceError; }

bool HeadlessHost::screenshot(const std::string& path) {
    eng::Renderer* surface = impl_->surface.renderer.get();
    if (!surface) return false;
    impl_->makeCurrent();
    // The off-screen surface keeps its pixels after the frame ends.
    if (impl_->onDemand) impl_->onDemand->setDrawing(true);
    eng::Director::getInstance()->drawScene();
    if (impl_->onDemand) impl_->onDemand->setDrawing(false);
    eng::Image img;
    if (!surface->readPixels(img.width, img.height, img.rgba) || img.empty()) return false;
    return eng::savePng(img, path);
}

nlohmann::json HeadlessHost::dump() const { return stateDump(); }

namespace {
// Depth first over the running scene, the scene itself included.
eng::Node* findNode(eng::Node* node, const std::function<bool(eng::Node*)>& match) {
    if (!node) return nullptr;
    if (match(node)) return node;
    for (eng::Node* child : node->getChildren())
        if (eng::Node* hit = findNode(child, match)) return hit;
    return nullptr;
}
}  // namespace

eng::Node* HeadlessHost::findByPicture(const std::string& picture) const {
    return findNode(scene(), [&](eng::Node* n) { return picture == pictureOf(n); });
}

namespace {
// What a node shows, by file name: its picture, or its skeleton's file.
std::string shownFile(const eng::Node* node) {
    if (auto* skeleton = dynamic_cast<const eng::SkeletonAnimation*>(node)) return skeleton->getFile();
    return pictureOf(node);
}

// Visits the visible nodes in drawing order (z, then arrival), so that the
// last one visited is drawn on top.
void visitVisible(const eng::Node* node, const std::function<void(const eng::Node*)>& visit) {
    if (!node || !node->isVisible()) return;
    visit(node);
    std::vector<const eng::Node*> kids(node->getChildren().begin(), node->getChildren().end());
    std::stable_sort(kids.begin(), kids.end(), [](const eng::Node* a, const eng::Node* b) {
        return a->getZOrder() != b->getZOrder() ? a->getZOrder() < b->getZOrder()
                                                : a->arrivalOrder() < b->arrivalOrder();
    });
    for (const eng::Node* child : kids) visitVisible(child, visit);
}
}  // namespace

std::optional<eng::Vec2> HeadlessHost::pointOn(const std::string& picture, float fx, float fy) const {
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
    });
    return found;
}

eng::Node* HeadlessHost::findByClass(const std::string& className) const {
    return findNode(scene(), [&](eng::Node* n) { return n->className() && className == n->className(); });
}

eng::Node* HeadlessHost::findByType(const std::string& typeName) const {
    return findNode(scene(), [&](eng::Node* n) { return typeName == n->typeName(); });
}

eng::Scene* HeadlessHost::scene() const { return eng::Director::getInstance()->getRunningScene(); }

std::string HeadlessHost::sceneClass() const { return runningSceneClass(); }

std::string HeadlessHost::writablePath() const {
    return eng::FileUtils::instance().getWritablePath();
}

}  // namespace host
