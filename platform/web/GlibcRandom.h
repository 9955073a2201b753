// The C library's rand() as the desktop's C library (glibc) makes it, for the
// browser build, whose C library (musl) has another generator: the game draws
// some of its choices with std::rand() (which compliment the kitty gets), and
// the same seed must give the same play on every host.
//
// glibc's default generator: an additive feedback generator of 31 words, the
// first filled from the seed by 16807 * x mod (2^31 - 1), the first 310
// outputs dropped; each output is the new word shifted right by one.
#pragma once

#include <cstdint>

namespace web {

class GlibcRandom {
public:
    explicit GlibcRandom(unsigned seed = 1) { reseed(seed); }

    void reseed(unsigned seed) {
        int32_t word = seed == 0 ? 1 : int32_t(seed);
        state_[0] = word;
        for (int i = 1; i < 31; ++i) {
            // 16807 * word mod (2^31 - 1) without overflow (Schrage's method).
            const int32_t hi = word / 127773, lo = word % 127773;
            word = 16807 * lo - 2836 * hi;
            if (word < 0) word += 2147483647;
            state_[i] = word;
        }
        front_ = 3;
        rear_ = 0;
        for (int i = 0; i < 310; ++i) next();
    }

    int next() {
        state_[front_] = int32_t(uint32_t(state_[front_]) + uint32_t(state_[rear_]));
        const int result = int(uint32_t(state_[front_]) >> 1);
        front_ = (front_ + 1) % 31;
        rear_ = (rear_ + 1) % 31;
        return result;
    }

private:
    int32_t state_[31];
    int front_ = 3, rear_ = 0;
};

}  // namespace web
