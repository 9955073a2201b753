// The SSE2 steps the software renderer's own loops share (turned pictures,
// scaled rows): premultiplied RGBA pixels widened to 16-bit lanes, two
// pixels to a register, rounded as render/Premultiply.h rounds.
#pragma once

#if defined(__SSE2__) && !(defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
#include <emmintrin.h>
#define WB_PIXELS_SSE2 1

namespace eng {

// 0..255 products in 16-bit lanes, rounded as mul255.
inline __m128i mul255x(__m128i a, __m128i b) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Two source pixels p "over" two target pixels d (16-bit lanes, the first
// pixel's channels in 0-3): p + d (255 - p's alpha), to be packed with
// saturation.
inline __m128i overTwo(__m128i p, __m128i d) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_add_epi16(p, mul255x(d, _mm_sub_epi16(_mm_set1_epi16(255), alpha)));
}

}  // namespace eng
#endif
