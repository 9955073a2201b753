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

#include "DriverHost.h"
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

class HeadlessHost : public DriverHost {
public:
    HeadlessHost();
    ~HeadlessHost() override;

    // Resets every engine singleton and the game's globals, then boots.
    void boot(const BootOptions& opts = {});

    void frames(int n) override;
    // Called after every frame that runs (not in the background), however it
    // was asked for: a wait, a touch, a key. Empty: none.
    void setFrameObserver(std::function<void()> observer);
    bool surfaceLost() override;  // the host creates the surface again at once
    // Why the surface has no renderer although drawing was asked for ("" when it has one).
    const std::string& surfaceError() const;

    // Writes a PNG of the current frame; false on failure.
    bool screenshot(const std::string& path);
    bool screenshotPng(std::string& png) override;

    // Finders over the running scene (depth first; null when absent).
    eng::Node* findByPicture(const std::string& picture) const;
    eng::Node* findByClass(const std::string& className) const;
    eng::Node* findByType(const std::string& typeName) const;
    std::string writablePath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
