// What a driver script plays on: a booted game and the host around it. The
// headless host (platform/desktop/HeadlessHost) and the browser's test mode
// (platform/web/WebScript) are both one, so a script runs the same on each:
// the same frames, the same touches through the GL view's touch path, the
// same lookup of a picture on screen, the same state dump.
//
// A host says how a frame runs (the clock) and how it loses its surface and
// takes a picture of it; everything else is the game's and lives here.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/engine.h"

namespace host {

// The length of a frame: every host runs the game in steps of exactly 1/60 s.
constexpr float kFrameSeconds = 1.0f / 60;

// One frame of the game as every host runs it: in the background time passes
// but no frame runs, whatever the game asked for.
void runOneFrame();

class DriverHost {
public:
    virtual ~DriverHost() = default;

    virtual void frames(int n) = 0;
    void wait(double seconds);  // round(seconds * 60) frames

    // Touch events at engine points (converted to surface pixels, then handed
    // to the GL view like a real touch); each is followed by one frame.
    void down(int id, float x, float y);
    void move(int id, float x, float y);
    void up(int id, float x, float y);
    void cancel(int id, float x, float y);
    void tap(float x, float y);  // down, frame, up, frame
    void drag(float x1, float y1, float x2, float y2, double seconds);
    void back();  // back key, one frame
    void background();
    void foreground();
    // The surface is lost and made again. True when that is done on return;
    // false when the host finishes it later (a browser gives a lost context
    // back in an event of its own) and the caller waits for it.
    virtual bool surfaceLost() = 0;
    // The host calls a bridge callback into the game by its method name
    // (isAdColonyAdAvailable, AdColonyVideoShown, saveShareCallback,
    // ScaleMyView); false for any other name.
    bool hostCallback(const std::string& name);

    // The current frame drawn and encoded as PNG bytes; false when the host
    // cannot draw.
    virtual bool screenshotPng(std::string& png) = 0;
    nlohmann::json dump() const;

    // The point at fractions (fx, fy) of the box of the topmost visible node
    // that shows PICTURE (a sprite's or menu item's picture, or a skeleton's
    // file), among those whose point lies on the surface; none when no
    // such node is on screen. A node whose picture did not load (size 0)
    // gives the point where it stands. hiddenToo: hidden nodes count too
    // (where the picture would be, were it shown).
    std::optional<eng::Vec2> pointOn(const std::string& picture, float fx = 0.5f, float fy = 0.5f,
                                     bool hiddenToo = false) const;
    eng::Scene* scene() const;
    // Class of the running scene's layer ("" when none).
    std::string sceneClass() const;

private:
    using TouchHandler = void (eng::GLView::*)(int, const int[], const float[], const float[]);
    void touchThenFrame(TouchHandler handler, int id, float x, float y);
};

// Whether NAME is one of the bridge callbacks hostCallback() knows.
bool isHostCallbackName(const std::string& name);

}  // namespace host
