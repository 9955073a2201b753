// Straight alpha to premultiplied and back, rounded the one way every backend
// rounds it (render/README.md). Pictures are premultiplied once, when their
// Texture2D is made; vertex colours where a backend needs them so. The way
// back is for what leaves the game as a file (a saved picture, a contact
// sheet).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/Image.h"

namespace eng {

// 0..255 products rounded as exactly as 8 bits allow (mul255(x, 255) == x).
inline uint32_t mul255(uint32_t x, uint32_t y) {
    uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

struct Premultiplied {
    uint32_t r, g, b, a;
};
inline Premultiplied premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return {mul255(r, a), mul255(g, a), mul255(b, a), a};
}

// Multiplies the colour of every pixel of rgba (RGBA bytes) by its alpha, in
// place; true when every pixel is opaque. Opaque pixels stay as they are
// (mul255 by 255 changes nothing), so an opaque picture costs one pass of reads.
inline bool premultiplyPixels(uint8_t* rgba, size_t pixelCount) {
    bool opaque = true;
    for (uint8_t* p = rgba; p != rgba + pixelCount * 4; p += 4) {
        const uint32_t a = p[3];
        if (a == 255) continue;
        opaque = false;
        p[0] = uint8_t(mul255(p[0], a));
        p[1] = uint8_t(mul255(p[1], a));
        p[2] = uint8_t(mul255(p[2], a));
    }
    return opaque;
}

// The straight colour back from premultiplied pixels (a saved picture, a
// contact sheet): each channel divided by alpha, rounded, at most 255; a clear
// pixel becomes clear black.
inline void unpremultiplyPixels(uint8_t* rgba, size_t pixelCount) {
    for (uint8_t* p = rgba; p != rgba + pixelCount * 4; p += 4) {
        const uint32_t a = p[3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) p[c] = a == 0 ? 0 : uint8_t(std::min(255u, (p[c] * 255u + a / 2) / a));
    }
}
inline void unpremultiplyPixels(std::vector<uint8_t>& rgba) { unpremultiplyPixels(rgba.data(), rgba.size() / 4); }
// Premultiplied pixels as they come back from a file of their straight colour
// (divided, then multiplied again): a saved picture read back. Opaque pixels
// are their own straight colour and stay as they are.
inline void roundTripPixels(uint8_t* rgba, size_t pixelCount) {
    for (uint8_t* p = rgba; p != rgba + pixelCount * 4; p += 4) {
        if (p[3] == 255) continue;
        unpremultiplyPixels(p, 1);
        premultiplyPixels(p, 1);
    }
}
inline Image straightCopy(const Image& premultipliedPicture) {
    Image out = premultipliedPicture;
    unpremultiplyPixels(out.rgba.data(), out.rgba.size() / 4);
    return out;
}

}  // namespace eng
