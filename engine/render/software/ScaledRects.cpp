#include "render/software/ScaledRects.h"

#include <algorithm>
#include <vector>

#if defined(__SSE2__) && !(defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
#include <emmintrin.h>
#define WB_SCALED_SSE2 1
#endif

#include "render/Premultiply.h"

namespace eng {
namespace {

// pixman's sample place of pixel i's centre on one axis, less half a texel
// (the corner of the two texels it weighs), in 16.16.
inline int64_t placeOf(int32_t scale, int32_t offset, int i) {
    return ((int64_t(scale) * (int64_t(i) * 65536 + 32768) + 32768) >> 16) + offset - 32768;
}

// The texel index of a place, held to the picture (its edge repeats).
inline int texelOf(int64_t place, int64_t step, int n) {
    const int64_t i = (place >> 16) + step;
    return i < 0 ? 0 : (i >= n ? n - 1 : int(i));
}

inline int weightOf(int64_t place) { return int((place >> 9) & 127); }

// Each pixel of a row: its two texels and the right one's weight, the same on every row.
struct Across {
    std::vector<int> left, right;
    std::vector<int> weight;
    int first = 0, last = 0;  // the texels any pixel reaches
};

void across(const ScaledRect& p, const PixelRect& rect, Across& a) {
    const int w = rect.x1 - rect.x0;
    a.left.resize(size_t(w));
    a.right.resize(size_t(w));
    a.weight.resize(size_t(w));
    a.first = p.texWidth;
    a.last = 0;
    for (int k = 0; k < w; ++k) {
        const int64_t u = placeOf(p.scaleX, p.offsetX, rect.x0 + k - p.boxX);
        a.left[size_t(k)] = texelOf(u, 0, p.texWidth);
        a.right[size_t(k)] = texelOf(u, 1, p.texWidth);
        a.weight[size_t(k)] = weightOf(u);
        a.first = std::min(a.first, a.left[size_t(k)]);
        a.last = std::max(a.last, a.right[size_t(k)]);
    }
}

// Down: the texels first..last of the rows top and bottom, weighed
// (128 - wb, wb), each channel in 16 bits (at most 255 x 128).
void down(const uint32_t* top, const uint32_t* bottom, int first, int last, int wb, uint16_t* out) {
    const int wt = 128 - wb;
    int c = first;
#if defined(WB_SCALED_SSE2)
    const __m128i zero = _mm_setzero_si128(), mt = _mm_set1_epi16(short(wt)), mb = _mm_set1_epi16(short(wb));
    for (; c + 1 <= last; c += 2, out += 8) {
        const __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + c)), zero);
        const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + c)), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_add_epi16(_mm_mullo_epi16(t, mt), _mm_mullo_epi16(b, mb)));
    }
#endif
    for (; c <= last; ++c, out += 4)
        for (int ch = 0; ch < 4; ++ch)
            out[ch] = uint16_t(((top[c] >> (8 * ch)) & 255) * uint32_t(wt) + ((bottom[c] >> (8 * ch)) & 255) * uint32_t(wb));
}

// Across, then onto the row: n pixels.
void row(const Across& a, const uint16_t* blended, uint32_t* out, int n, bool over) {
    int k = 0;
#if defined(WB_SCALED_SSE2)
    const __m128i zero = _mm_setzero_si128();
    auto sample = [&](int i) {
        const uint16_t* l = blended + size_t(a.left[size_t(i)] - a.first) * 4;
        const uint16_t* r = blended + size_t(a.right[size_t(i)] - a.first) * 4;
        const __m128i pairs = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(l)),
                                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r)));
        const int dx = a.weight[size_t(i)];
        return _mm_srli_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32((dx << 16) | (128 - dx))), 14);
    };
    for (; k + 1 < n; k += 2) {
        const __m128i s = _mm_packs_epi32(sample(k), sample(k + 1));  // two pixels, 16-bit channels
        __m128i result = s;
        if (over) {
            auto* at = reinterpret_cast<__m128i*>(out + k);
            const __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64(at), zero);
            const __m128i alpha =
                _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
            const __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), alpha)),
                                            _mm_set1_epi16(128));
            result = _mm_add_epi16(s, _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8));
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(result, result));
    }
#endif
    for (; k < n; ++k) {
        const uint16_t* l = blended + size_t(a.left[size_t(k)] - a.first) * 4;
        const uint16_t* r = blended + size_t(a.right[size_t(k)] - a.first) * 4;
        const uint32_t dx = uint32_t(a.weight[size_t(k)]);
        uint32_t s[4];
        for (int ch = 0; ch < 4; ++ch) s[ch] = (l[ch] * (128 - dx) + r[ch] * dx) >> 14;
        uint32_t word = 0;
        for (int ch = 0; ch < 4; ++ch) {
            const uint32_t d = (out[k] >> (8 * ch)) & 255;
            word |= std::min<uint32_t>(255, over ? s[ch] + mul255(d, 255 - s[3]) : s[ch]) << (8 * ch);
        }
        out[k] = word;
    }
}

}  // namespace

void drawScaledRect(const ScaledRect& p, uint32_t* pixels, int stride, const PixelRect& rect, bool over) {
    const int w = rect.x1 - rect.x0;
    if (w <= 0 || rect.y1 <= rect.y0 || p.texWidth <= 0 || p.texHeight <= 0) return;
    thread_local Across a;
    thread_local std::vector<uint16_t> blended;
    across(p, rect, a);
    blended.resize(size_t(a.last - a.first + 2) * 4);
    for (int y = rect.y0; y < rect.y1; ++y) {
        const int64_t v = placeOf(p.scaleY, p.offsetY, y - p.boxY);
        const uint32_t* top = p.texels + size_t(texelOf(v, 0, p.texHeight)) * size_t(p.texWidth);
        const uint32_t* bottom = p.texels + size_t(texelOf(v, 1, p.texHeight)) * size_t(p.texWidth);
        down(top, bottom, a.first, a.last, weightOf(v), blended.data());
        row(a, blended.data(), pixels + size_t(y) * size_t(stride) + size_t(rect.x0), w, over);
    }
}

}  // namespace eng
