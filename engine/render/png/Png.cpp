// PNG in and out through stb (StbImage.cpp), the one codec of every platform.
//
// Decoding checks the file's chunks first (PngChunks.cpp): stb sizes its
// buffers from the header, so a header is handed on only once it can be true.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "render/Image.h"
#include "render/png/PngChunks.h"
#include "render/png/StbCodec.h"

namespace eng {
namespace {

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

bool decodePng(const std::string& bytes, Image& img) {
    img = Image{};
    if (bytes.size() > size_t(std::numeric_limits<int>::max()) || !checkPngFile(bytes).empty()) return false;
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> pixels(
        stbDecodeRgba(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), &width, &height),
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

bool savePng(const Image& img, const std::string& path) {
    std::string bytes;
    if (path.empty() || !encodePng(img, bytes)) return false;

    // Write beside the final name, then rename over it: a reader sees the old
    // file or the new one, never half of one.
    std::string tmp = path + ".tmp.XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    fchmod(fd, 0644);
    bool ok = writeAll(fd, bytes);
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok) ok = std::rename(name.data(), path.c_str()) == 0;
    if (!ok) unlink(name.data());
    return ok;
}

}  // namespace eng
