#include "render/Image.h"

#include <algorithm>

namespace eng {

namespace {
int sideLimit = kMaxPictureSide;
}

void setPictureSideLimit(int side) { sideLimit = std::clamp(side, 1, kMaxPictureSide); }
int pictureSideLimit() { return sideLimit; }

uint32_t Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
    if (i + 3 >= rgba.size()) return 0;  // a malformed image reads as transparent
    return uint32_t(rgba[i]) << 24 | uint32_t(rgba[i + 1]) << 16 | uint32_t(rgba[i + 2]) << 8 |
           uint32_t(rgba[i + 3]);
}

}  // namespace eng
