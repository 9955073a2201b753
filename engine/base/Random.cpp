#include "base/Random.h"

#include <cstdlib>
#include <random>

namespace eng {

namespace {
std::mt19937& engine() {
    static std::mt19937 gen(1);
    return gen;
}
}  // namespace

void seedRandom(uint32_t seed) {
    engine().seed(seed);
    std::srand(seed);
}

uint32_t randomU32() { return uint32_t(engine()()); }

float random0To1() {
    // 24 bits fill a float's mantissa exactly: 0 <= r < 1.
    return float(randomU32() >> 8) * (1.0f / 16777216.0f);
}

float randomMinus1To1() { return random0To1() * 2.0f - 1.0f; }

}  // namespace eng
