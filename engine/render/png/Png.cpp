// PNG in and out through stb (StbImage.cpp), the one codec of every platform.
//
// Decoding checks the file's chunks first (PngChunks.cpp): stb sizes its
// buffers from the header, so a header is handed on only once it can be true.

#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/Image.h"
#include "render/png/PngChunks.h"
#include "render/png/StbCodec.h"

namespace eng {

bool decodePng(const std::string& bytes, Image& img) {
    img = Image{};
    if (bytes.size() > size_t(std::numeric_limits<int>::max()) || !checkPngFile(bytes).empty()) return false;
    const std::optional<std::string> mended = withoutEmptyPixelChunks(bytes);
    const std::string& png = mended ? *mended : bytes;
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> pixels(
        stbDecodeRgba(reinterpret_cast<const unsigned char*>(png.data()), int(png.size()), &width, &height),
        stbRelease);
    if (!pixels || width <= 0 || height <= 0) return false;
    img.width = width;
    img.height = height;
    img.rgba.assign(pixels.get(), pixels.get() + size_t(width) * size_t(height) * 4);
    return true;
}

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
