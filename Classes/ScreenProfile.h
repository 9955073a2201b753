// Screen classes: which layout size and wide-phone flags a surface gets.
//
// The surface size in pixels is matched exactly against two ordered tables,
// one for landscape (w > h) and one for portrait. The first row that decides
// a layout wins; the 480 x 320 phone row only sets its flag and lets the
// search go on. The rows live in ScreenProfile.cpp.
#pragma once

#include <optional>

#include "engine/engine.h"

struct ScreenProfile {
    eng::Size layout;      // becomes My_ScreenSize
    bool isIphone = false;
    bool isIphone5 = false;
    bool isIphone6 = false;
    int i5Height = 0;      // kWidePhoneShift on wide phones
};

ScreenProfile classifyScreen(float width, float height);

// The design resolution set after the first one (which is the layout size),
// or nothing when the first one stays.
std::optional<eng::Size> secondDesignResolution(eng::Size layout, bool widePhone);

// Writes a profile into the globals. Flags are only ever set, never cleared.
void recordScreenProfile(const ScreenProfile& profile);
