// The one compiled copy of stb_image (PNG decoding only) and stb_image_write.
//
// Only PNG is compiled in, with no stdio: the game hands the decoder bytes it
// has already read and checked (PngHeader.cpp), and takes encoded bytes back
// to write them itself. Every block the decoder asks for goes through
// pngAllocate, which keeps the largest request of the current decode so the
// tests can show that a hostile header never reaches a large allocation.

#include <cstdlib>

#include "render/Image.h"
#include "render/png/StbCodec.h"

namespace eng {
namespace {
size_t largestRequest = 0;
}

void* pngAllocate(size_t bytes);
void* pngReallocate(void* block, size_t bytes);
void pngRelease(void* block);

void* pngAllocate(size_t bytes) {
    if (bytes > largestRequest) largestRequest = bytes;
    return std::malloc(bytes);
}

void* pngReallocate(void* block, size_t bytes) {
    if (bytes > largestRequest) largestRequest = bytes;
    return std::realloc(block, bytes);
}

void pngRelease(void* block) { std::free(block); }

size_t pngLargestAllocation() { return largestRequest; }
void pngForgetAllocations() { largestRequest = 0; }

}  // namespace eng

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS eng::kMaxPictureSide
#define STBI_MALLOC(bytes) eng::pngAllocate(bytes)
#define STBI_REALLOC(block, bytes) eng::pngReallocate(block, bytes)
#define STBI_FREE(block) eng::pngRelease(block)
#define STB_IMAGE_IMPLEMENTATION

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION

// Their code is theirs: our warning flags are not its business.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace eng {

unsigned char* stbDecodeRgba(const unsigned char* bytes, int size, int* width, int* height) {
    int channels = 0;
    return stbi_load_from_memory(bytes, size, width, height, &channels, 4);
}

void stbRelease(unsigned char* pixels) { stbi_image_free(pixels); }

unsigned char* stbEncodeRgba(const unsigned char* rgba, int width, int height, int* size) {
    return stbi_write_png_to_mem(rgba, width * 4, width, height, 4, size);
}

void stbReleaseEncoded(unsigned char* bytes) { STBIW_FREE(bytes); }

}  // namespace eng
