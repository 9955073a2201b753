// Fuzz target: the picture (PNG) loader. A picture that loads is whole: its
// pixels fill exactly width x height.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    eng::Image img;
    if (eng::decodePng(bytes, img)) {
        if (img.empty() || img.rgba.size() != size_t(img.width) * size_t(img.height) * 4) __builtin_trap();
    } else if (!img.empty() || !img.rgba.empty()) {
        __builtin_trap();  // a failed load leaves nothing behind, never half a picture
    }
    return 0;
}
