// The design space: every position and scale of the game is written for a
// 1024 x 768 landscape frame and mapped onto the layout size My_ScreenSize.
//
//   POSX() = width / (width < height ? 768 : 1024)
//   POSY() = height / (width > height ? 768 : 1024)
//
// A design point (x, y) stands at (POSX() * x, POSY() * y). A stretched
// picture has scale (POSX(), POSY()); a picture that must keep its shape
// (pulses, zooms, most buttons, particle systems) takes the mean scale.
#pragma once

#include "engine/engine.h"

float POSX();
float POSY();
// (POSX() + POSY()) / 2.
float meanScale();
// A design point on the layout.
eng::Vec2 designPoint(float x, float y);
inline eng::Vec2 designPoint(eng::Vec2 p) { return designPoint(p.x, p.y); }
// The centre of the layout area, the design point (512, 384).
eng::Vec2 layoutCentre();

// How a picture of a layout table is scaled.
enum class ScaleKind {
    Unscaled,   // scale 1
    Stretched,  // factor * POSX() across, factor * POSY() up
    Mean,       // factor * meanScale() on both axes
};
void applyScale(eng::Node* node, ScaleKind kind, float factor = 1);
// The scale a kind gives, as (x, y).
eng::Vec2 scaleFor(ScaleKind kind, float factor = 1);

// On a wide phone the 480-wide layout sits in a 568-wide frame: the whole
// layer moves kWidePhoneShift points to the right to be centred. Nothing on
// other screens.
void shiftForWidePhone(eng::Node* layer);
