// The codec folder's own door to stb_image_write (StbImage.cpp): plain C
// buffers in and out, so that no other file of the game sees stb's headers.
#pragma once

#include <cstddef>

namespace eng {

// A whole RGBA PNG file in memory, or null; free with stbReleaseEncoded.
unsigned char* stbEncodeRgba(const unsigned char* rgba, int width, int height, int* size);
void stbReleaseEncoded(unsigned char* bytes);

// The largest block the decoder asked for since the last forget: the tests
// read it to show that a refused picture never reached a large allocation.
// The decoder notes each picture-sized block before it allocates it.
size_t pngLargestAllocation();
void pngForgetAllocations();
void pngNoteAllocation(size_t bytes);

}  // namespace eng
