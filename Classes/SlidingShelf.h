// A shelf strip that slides in: a horizontal scroll view along the bottom of
// a scene holding items 1..count, each alone in a drag-tolerant menu, which
// move from their start place to their home place when the scene opens. The
// feeding scene's foods and the toy room's toys stand on one.
#pragma once

#include <functional>
#include <string>

#include "engine/engine.h"

struct SlidingShelf {
    float viewWidth, viewHeight;        // design points; the view widens by 2 x I5_Height
    float contentWidth, contentHeight;  // design points
    float y;                            // design y of the strip (x is -I5_Height)
    float startX, homeX, step, itemY;   // item n starts at startX + step (n - 1), rests at homeX + ...
    float slideSeconds;
    int tagBase;                        // item n carries the tag tagBase + n
};

// Builds the strip, adds it to `parent` at z and fills it; items[n] receives
// item n (items must hold count + 1 entries; entry 0 stays as it is).
eng::ScrollView* buildSlidingShelf(eng::Node* parent, int z, const SlidingShelf& shelf, int count,
                                   const std::function<std::string(int)>& pictureOf,
                                   const eng::MenuItem::Callback& onTap, eng::MenuItemImage** items);
