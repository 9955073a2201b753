// Fuzz target: the sound length reader (MP3 frame headers after an ID3v2
// tag, WAV format and data chunks). A length is a number of seconds or
// negative; never NaN, never infinite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/audio/SoundLength.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const double seconds = eng::soundSeconds(bytes);
    if (!std::isfinite(seconds)) std::abort();
    return 0;
}
