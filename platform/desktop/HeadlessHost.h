// The game with no window: boots exactly as the host does (load, surface
// created, launch), runs frames of simulated time (exactly 1/60 s each) and
// hands touches through the same view-to-engine path as a real touch.
// Used by the headless driver, the game tests and the benchmarks.
#pragma once

#include <nlohmann/json.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "GameOptions.h"
#include "engine/engine.h"

namespace host {

// The shared GameOptions (writable "" = a fresh temporary folder, removed when
// the host goes) and how the headless surface draws.
struct BootOptions : GameOptions {
    BootOptions() = default;
    BootOptions(const GameOptions& game) : GameOptions(game) {}  // NOLINT: a command line boots as it is

    bool draw = true;      // false: no renderer (faster tests that take no screenshot)
    // With a renderer, frames draw the surface only for a screenshot (render
    // textures always draw); true: every frame draws it, as a window does.
    bool drawEveryFrame = false;
    // The application delegate to launch; empty: the game's own. The engine's
    // example (examples/) boots its own delegate this way.
    std::function<eng::Application*()> makeApp;
};

class HeadlessHost {
public:
    HeadlessHost();
    ~HeadlessHost();

    // Resets every engine singleton and the game's globals, then boots.
    void boot(const BootOptions& opts = {});

    void frames(int n);
    // Called after every frame that runs (not in the background), however it
    // was asked for: a wait, a touch, a key. Empty: none.
    void setFrameObserver(std::function<void()> observer);
    void wait(double seconds);  // round(seconds * 60) frames

    // Touch events at engine points (converted to surface pixels, then handed
    // to the GL view like a real touch); each is followed by one frame.
    void down(int id, float x, float y);
    void move(int id, float x, float y);
    void up(int id, float x, float y);
    void cancel(int id, float x, float y);
    void tap(float x, float y);                                   // down, frame, up, frame
    void drag(float x1, float y1, float x2, float y2, double seconds);
    void back();                                                  // back key, one frame
    void background();
    void foreground();
    void surfaceLost();                                           // the host creates the surface again
    // The host calls a bridge callback into the game by its method name
    // (isAdColonyAdAvailable, AdColonyVideoShown, saveShareCallback,
    // ScaleMyView); false for any other name.
    bool hostCallback(const std::string& name);

    // Why the surface has no renderer although drawing was asked for ("" when it has one).
    const std::string& surfaceError() const;

    // Writes a PNG of the current frame; false on failure.
    bool screenshot(const std::string& path);
    nlohmann::json dump() const;

    // Finders over the running scene (depth first; null when absent).
    eng::Node* findByPicture(const std::string& picture) const;
    eng::Node* findByClass(const std::string& className) const;
    eng::Node* findByType(const std::string& typeName) const;
    // The point at fractions (fx, fy) of the box of the topmost visible node
    // that shows PICTURE (a sprite's or menu item's picture, or a skeleton's
    // file), among those whose point lies on the surface; none when no
    // such node is on screen. A node whose picture did not load (size 0)
    // gives the point where it stands.
    std::optional<eng::Vec2> pointOn(const std::string& picture, float fx = 0.5f, float fy = 0.5f) const;
    eng::Scene* scene() const;
    // Class of the running scene's layer ("" when none).
    std::string sceneClass() const;
    std::string writablePath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whether NAME is one of the bridge callbacks hostCallback() knows.
bool isHostCallbackName(const std::string& name);

}  // namespace host
