// How the game tests boot: a surface of the size asked, drawn only when the
// test takes a picture, then the first frame (the title or the scene the test
// opens replaces it).
#pragma once

#include "HeadlessHost.h"

inline void bootForTest(host::HeadlessHost& h, int width, int height, bool draw) {
    host::BootOptions o;
    o.surfaceWidth = width;
    o.surfaceHeight = height;
    o.draw = draw;
    h.boot(o);
    h.frames(1);
}
