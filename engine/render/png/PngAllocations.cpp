// The decoder notes its picture-sized block here, and the tests read the
// largest one to show that a hostile header never reaches a large allocation.

#include "render/png/PngAllocations.h"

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
