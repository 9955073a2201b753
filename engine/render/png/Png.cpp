// PNG in and out through libpng.
//
// libpng reports errors by longjmp. Each libpng call sequence runs in a small
// function whose locals are all plain C values, so the jump back skips no C++
// destructor; the buffers it fills belong to the caller.

#include <png.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "render/Image.h"

namespace eng {
namespace {

// Far beyond any picture of the game; a garbage header cannot ask for gigabytes.
constexpr png_uint_32 kMaxSide = 16384;

struct MemoryReader {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > r->size - r->pos) png_error(png, "truncated");
    std::memcpy(out, r->data + r->pos, count);
    r->pos += count;
}

void jumpOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

// What decoding hands back to the caller.
struct Decoded {
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0, height = 0;
};

// Reads the whole file as 8-bit RGBA. False on any libpng error.
bool readRgba(png_structp png, png_infop info, MemoryReader* reader, Decoded* out) {
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_read_fn(png, reader, readFromMemory);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);

    // Whatever the file holds becomes 8 bits of R, G, B and A.
    bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        hasAlpha = true;
    }
    if (depth == 16) png_set_strip_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row size");

    out->pixels.resize(size_t(width) * height * 4);
    out->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) out->rows[y] = out->pixels.data() + size_t(y) * width * 4;
    png_read_image(png, out->rows.data());
    png_read_end(png, nullptr);  // a file cut after its pixels is still a broken file
    out->width = width;
    out->height = height;
    return true;
}

// No exception may cross libpng's C frames: a failed append becomes its error.
void writeToMemory(png_structp png, png_bytep data, png_size_t count) {
    bool ok = true;
    try {
        static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), count);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) png_error(png, "out of memory");
}
void flushMemory(png_structp) {}

// Encodes img into out. False on any libpng error.
bool writeRgba(png_structp png, png_infop info, std::string* out, const Image* img,
               std::vector<png_bytep>* rows) {
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_write_fn(png, out, writeToMemory, flushMemory);
    png_set_IHDR(png, info, png_uint_32(img->width), png_uint_32(img->height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);  // screenshots are frequent; size matters less
    png_write_info(png, info);
    png_write_image(png, rows->data());
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool decodePng(const std::string& bytes, Image& img) {
    img = Image{};
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        return false;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpOnError, ignoreWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    MemoryReader reader{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
    Decoded decoded;
    bool ok = false;
    try {
        ok = readRgba(png, info, &reader, &decoded);
    } catch (const std::bad_alloc&) {
        ok = false;  // an absurd size in the header
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok || decoded.width == 0 || decoded.height == 0) return false;

    img.width = int(decoded.width);
    img.height = int(decoded.height);
    img.rgba = std::move(decoded.pixels);
    return true;
}

bool encodePng(const Image& img, std::string& out) {
    out.clear();
    if (img.empty() || img.rgba.size() != size_t(img.width) * size_t(img.height) * 4) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpOnError, ignoreWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> rows(size_t(img.height));
    for (int y = 0; y < img.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(img.rgba.data() + size_t(y) * size_t(img.width) * 4);
    const bool ok = writeRgba(png, info, &out, &img, &rows);
    png_destroy_write_struct(&png, &info);
    if (!ok) out.clear();
    return ok;
}

}  // namespace eng
