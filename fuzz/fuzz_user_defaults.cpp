// Fuzz target: the user-defaults reader (a broken file reads as empty).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/platform/UserDefault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> values;
    eng::UserDefault::parse(bytes, values);
    return 0;
}
