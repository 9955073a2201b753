#include "HeadlessHost.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <system_error>

#include "GameBoot.h"
#include "GameGlobals.h"
#include "OnDemandRenderer.h"
#include "StateDump.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/gles2/egl/EglOffscreen.h"
#include "engine/scene/Director.h"

#ifndef WB_DEFAULT_ASSET_DIR
#define WB_DEFAULT_ASSET_DIR "assets"
#endif

namespace host {

namespace fs = std::filesystem;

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
    // Drawing only for screenshots, a frame draws nothing anyway: writing
    // down its drawing calls to find a still frame would be work for nothing.
    if (impl_->onDemand) eng::Director::getInstance()->setSkipStillFrames(false);
    impl_->booted = true;
}

void HeadlessHost::frames(int n) {
    impl_->makeCurrent();
    eng::Director* director = eng::Director::getInstance();
    for (int i = 0; i < n; ++i) {
        runOneFrame();
        if (impl_->frameObserver && director->getLastFrame().ran) impl_->frameObserver();
    }
}

void HeadlessHost::setFrameObserver(std::function<void()> observer) { impl_->frameObserver = std::move(observer); }

bool HeadlessHost::surfaceLost() {
    recreateSurface(impl_->opts.surfaceWidth, impl_->opts.surfaceHeight);
    return true;
}

const std::string& HeadlessHost::surfaceError() const { return impl_->surfaceError; }

bool HeadlessHost::screenshotPng(std::string& png) {
    eng::Renderer* surface = impl_->surface.renderer.get();
    if (!surface) return false;
    impl_->makeCurrent();
    // The off-screen surface keeps its pixels after the frame ends.
    if (impl_->onDemand) impl_->onDemand->setDrawing(true);
    eng::Director::getInstance()->drawScene();
    if (impl_->onDemand) impl_->onDemand->setDrawing(false);
    eng::Image img;
    if (!surface->readPixels(img.width, img.height, img.rgba) || img.empty()) return false;
    return eng::encodePng(img, png);
}

bool HeadlessHost::screenshot(const std::string& path) {
    std::string png;
    return screenshotPng(png) && eng::writeFileAtomically(path, png, nullptr);
}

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

eng::Node* HeadlessHost::findByClass(const std::string& className) const {
    return findNode(scene(), [&](eng::Node* n) { return n->className() && className == n->className(); });
}

eng::Node* HeadlessHost::findByType(const std::string& typeName) const {
    return findNode(scene(), [&](eng::Node* n) { return typeName == n->typeName(); });
}

std::string HeadlessHost::writablePath() const {
    return eng::FileUtils::instance().getWritablePath();
}

}  // namespace host
