// PNG out through stb_image_write (StbImage.cpp); decoding is our own
// (PngDecode.cpp), straight into the picture's buffer.

#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/Image.h"
#include "render/png/StbCodec.h"

namespace eng {

bool encodePng(const Image& img, std::string& bytes) {
    bytes.clear();
    if (img.empty() || img.width > std::numeric_limits<int>::max() / 4 ||
        img.rgba.size() != size_t(img.width) * size_t(img.height) * 4)
        return false;
    int size = 0;
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> encoded(
        stbEncodeRgba(img.rgba.data(), img.width, img.height, &size), stbReleaseEncoded);
    if (!encoded || size <= 0) return false;
    bytes.assign(reinterpret_cast<const char*>(encoded.get()), size_t(size));
    return true;
}

}  // namespace eng
