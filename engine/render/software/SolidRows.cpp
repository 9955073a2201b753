#include "render/software/SolidRows.h"

#include <algorithm>

#include "render/Premultiply.h"
#include "render/software/PixelsSse2.h"

namespace eng {
namespace {

// A colour's channels are premultiplied when none is over its alpha; then a
// step never passes 255 (colour + target x (255 - alpha) <= alpha + 255 - alpha)
// and needs no holding to it.
bool premultipliedWord(uint32_t p) {
    const uint32_t a = p >> 24;
    return (p & 255) <= a && ((p >> 8) & 255) <= a && ((p >> 16) & 255) <= a;
}

}  // namespace

void coloursOver(uint32_t* row, int n, const uint32_t* colours, int count) {
    int k = 0;
#if defined(WB_PIXELS_SSE2)
    constexpr int kMost = 8;
    if (count <= kMost) {
        const __m128i zero = _mm_setzero_si128(), most = _mm_set1_epi16(255);
        const __m128i half = _mm_set1_epi16(0x80), spread = _mm_set1_epi16(0x101);
        __m128i colour[kMost], keep[kMost];  // two pixels' worth each, 16-bit lanes
        bool held = false;
        for (int c = 0; c < count; ++c) {
            colour[c] = _mm_unpacklo_epi8(_mm_set1_epi32(int(colours[c])), zero);
            keep[c] = _mm_set1_epi16(short(255 - (colours[c] >> 24)));
            held = held || !premultipliedWord(colours[c]);
        }
        // x * keep rounded as mul255: (x keep + 128) * 257 >> 16, as pixman does it.
        auto step = [&](__m128i d, int c) {
            const __m128i t = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(d, keep[c]), half), spread);
            const __m128i s = _mm_add_epi16(colour[c], t);
            return held ? _mm_min_epi16(s, most) : s;
        };
        for (; k + 4 <= n; k += 4) {
            auto* at = reinterpret_cast<__m128i*>(row + k);
            const __m128i d = _mm_loadu_si128(at);
            __m128i lo = _mm_unpacklo_epi8(d, zero), hi = _mm_unpackhi_epi8(d, zero);
            for (int c = 0; c < count; ++c) {
                lo = step(lo, c);
                hi = step(hi, c);
            }
            _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
        }
    }
#endif
    for (; k < n; ++k) {
        uint32_t word = row[k];
        for (int c = 0; c < count; ++c) {
            const uint32_t p = colours[c], keep = 255 - (p >> 24);
            uint32_t next = 0;
            for (int ch = 0; ch < 32; ch += 8)
                next |= std::min<uint32_t>(255, ((p >> ch) & 255) + mul255((word >> ch) & 255, keep)) << ch;
            word = next;
        }
        row[k] = word;
    }
}

}  // namespace eng
