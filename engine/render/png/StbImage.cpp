// The one compiled copy of stb_image_write (PNG encoding, no stdio): the game
// takes encoded bytes back to write them itself. Decoding is the game's own
// (PngDecode.cpp); it notes its picture-sized block here, and the tests read
// the largest one to show that a hostile header never reaches a large
// allocation.

#include <cstdlib>

#include "render/Image.h"
#include "render/png/StbCodec.h"

namespace eng {
namespace {
size_t largestRequest = 0;
}

void pngNoteAllocation(size_t bytes) {
    if (bytes > largestRequest) largestRequest = bytes;
}

size_t pngLargestAllocation() { return largestRequest; }
void pngForgetAllocations() { largestRequest = 0; }

}  // namespace eng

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
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace eng {

unsigned char* stbEncodeRgba(const unsigned char* rgba, int width, int height, int* size) {
    return stbi_write_png_to_mem(rgba, width * 4, width, height, 4, size);
}

void stbReleaseEncoded(unsigned char* bytes) { STBIW_FREE(bytes); }

}  // namespace eng
