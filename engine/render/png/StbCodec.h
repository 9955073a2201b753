// The codec folder's own door to stb (StbImage.cpp): plain C buffers in and
// out, so that no other file of the game sees stb's headers.
#pragma once

#include <cstddef>

namespace eng {

// RGBA pixels of a PNG in memory, or null; free with stbRelease.
unsigned char* stbDecodeRgba(const unsigned char* bytes, int size, int* width, int* height);
void stbRelease(unsigned char* pixels);
// A whole RGBA PNG file in memory, or null; free with stbReleaseEncoded.
unsigned char* stbEncodeRgba(const unsigned char* rgba, int width, int height, int* size);
void stbReleaseEncoded(unsigned char* bytes);

// The largest block the decoder asked for since the last forget: the tests
// read it to show that a refused picture never reached a large allocation.
size_t pngLargestAllocation();
void pngForgetAllocations();

}  // namespace eng
