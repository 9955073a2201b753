// Layers of one colour each (a dimmer, the flash's two pictures) laid
// "over" a row of premultiplied RGBA pixels in one pass: each pixel is read
// and written once for all of them, where one pass a layer read and wrote the
// whole screen for each. Each layer's step is pixman's solid "over" to the
// bit: colour + target x (255 - colour's alpha), rounded as mul255 and held
// to 255, so the result is the layers drawn one after another.
#pragma once

#include <cstdint>

namespace eng {

// colours: premultiplied RGBA words (red in the low byte), bottom first.
void coloursOver(uint32_t* row, int n, const uint32_t* colours, int count);

}  // namespace eng
