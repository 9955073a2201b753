// The decoder's largest block, noted for the tests.
#pragma once

#include <cstddef>

namespace eng {

// The largest block the decoder asked for since the last forget: the tests
// read it to show that a refused picture never reached a large allocation.
// The decoder notes each picture-sized block before it allocates it.
size_t pngLargestAllocation();
void pngForgetAllocations();
void pngNoteAllocation(size_t bytes);

}  // namespace eng
