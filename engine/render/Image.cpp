/*
 * Reads single pixels with bounds checks, holds the side limit shared by the whole process, and
 * moves whole PNG files between disk and memory around decodePng and encodePng.
 */
#include "render/Image.h"

#include <algorithm>

#include "base/FileUtils.h"

#include <fstream>
#include <iterator>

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

bool savePng(const Image& img, const std::string& path, std::string* why) {
    std::string bytes;
    // The whole file is encoded in memory first, so a picture that fails to encode never touches
    // the old file at path.
    if (!encodePng(img, bytes)) {
        if (why) *why = "cannot encode the picture";
        return false;
    }
    return writeFileAtomically(path, bytes, why);
}

Image loadPngFile(const std::string& path) {
    Image img;
    waitForWritesOf(path);  // a picture still being written is read once whole
    // Opened at its end so that tellg gives the size, which is checked before any buffer is
    // allocated.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return img;
    const std::streamoff size = in.tellg();
    if (size < 0 || uint64_t(size) > kMaxPictureFileBytes) return img;
    std::string bytes(size_t(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return img;
    // The result can be ignored: on failure decodePng leaves img empty, which is what callers get
    // for an unreadable file.
    decodePng(bytes, img);
    return img;
}

}  // namespace eng
