// The one source of randomness. Both the engine's uniform 32-bit numbers and
// the C library's rand() are seeded from seedRandom(), so a headless run with
// a given seed repeats exactly.
#pragma once

#include <cstdint>

namespace eng {

void seedRandom(uint32_t seed);
uint32_t randomU32();          // uniform over the full 32-bit range
float randomMinus1To1();       // for particle variances
float random0To1();

}  // namespace eng
