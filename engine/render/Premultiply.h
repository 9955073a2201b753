// Straight alpha to premultiplied, rounded the one way every backend rounds
// it (render/README.md): pictures are premultiplied by each backend for its
// own copy, vertex colours where a backend needs them so. And back again
// (unpremultiplyPixels), for what is read back from a render target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/Image.h"

namespace eng {

// 0..255 products rounded as exactly as 8 bits allow.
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

// Hands each pixel of the picture, premultiplied, to put(index, pixel) in
// order; true when every pixel is opaque.
template <class Put>
bool premultiplyPicture(const Image& img, Put&& put) {
    const size_t n = img.rgba.size() / 4;
    const uint8_t* p = img.rgba.data();
    bool opaque = true;
    for (size_t i = 0; i < n; ++i, p += 4) {
        if (p[3] != 255) opaque = false;
        put(i, premultiplied(p[0], p[1], p[2], p[3]));
    }
    return opaque;
}

// The other way, in place: each colour channel divided by the alpha, rounded
// (a premultiplied value above its alpha gives 255); a clear pixel becomes 0.
inline void unpremultiplyPixels(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const uint32_t a = rgba[i + 3];
        if (a == 255) continue;
        if (a == 0) {
            rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
            continue;
        }
        for (size_t c = 0; c < 3; ++c) {
            const uint32_t v = (rgba[i + c] * 255u + a / 2) / a;
            rgba[i + c] = uint8_t(v > 255u ? 255u : v);
        }
    }
}

}  // namespace eng
