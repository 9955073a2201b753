// What the page's script runner (WebScript.cpp) asks of the web host.
#pragma once

#include "OnDemandRenderer.h"

namespace web {

// Whether the page runs in its test mode (?test=1): frames only when stepped.
bool inTestMode();
// One frame as the page runs it: the game's frame, then the saving's look.
void runPageFrame();
// Whether the WebGL context is lost now (nothing draws, no frame runs).
bool surfaceIsLost();
// The renderer in front of the canvas's in test mode (null otherwise): it
// draws every frame unless drawing is turned off, as while a script runs.
host::OnDemandRenderer* testRenderer();

}  // namespace web
