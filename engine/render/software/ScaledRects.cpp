#include "render/software/ScaledRects.h"

#include <algorithm>
#include <vector>

#include "render/Premultiply.h"
#include "render/software/PixelsSse2.h"

namespace eng {
namespace {

// pixman's sample place of pixel i's centre on one axis, less half a texel
// (the corner of the two texels it weighs), in 16.16.
inline int64_t placeOf(int32_t scale, int32_t offset, int i) {
    return ((int64_t(scale) * (int64_t(i) * 65536 + 32768) + 32768) >> 16) + offset - 32768;
}

inline int weightOf(int64_t place) { return int((place >> 9) & 127); }

// The texel a place weighs first (its neighbour to the right or below is the
// next one), held to -1 .. n - 1: beyond the edge the edge repeats, which
// the blended row's copies of its edge texels give.
inline int firstTexelOf(int64_t place, int n) {
    const int64_t i = place >> 16;
    return i < -1 ? -1 : (i > n - 1 ? n - 1 : int(i));
}

// Each pixel of a row: where its pair of texels starts in the blended row
// (in 16-bit channels) and its weights across as one madd multiplier
// (128 - dx, dx), the same on every row.
struct Across {
    std::vector<int32_t> at;
    std::vector<int32_t> weights;
    int first = 0, last = 0;  // the texels any pixel reaches, -1 .. n
};

void across(const ScaledRect& p, const PixelRect& rect, Across& a) {
    const int w = rect.x1 - rect.x0;
    a.at.resize(size_t(w));
    a.weights.resize(size_t(w));
    int lo = p.texWidth, hi = -1;
    for (int k = 0; k < w; ++k) {
        const int64_t u = placeOf(p.scaleX, p.offsetX, rect.x0 + k - p.boxX);
        const int t = firstTexelOf(u, p.texWidth);
        const int dx = weightOf(u);
        a.at[size_t(k)] = t;
        a.weights[size_t(k)] = (dx << 16) | (128 - dx);
        lo = std::min(lo, t);
        hi = std::max(hi, t + 1);
    }
    a.first = lo;
    a.last = hi;
    for (int32_t& t : a.at) t = (t - lo) * 4;
}

// Down: the texels first..last (-1 and n being copies of the edge ones) of
// the rows top and bottom, weighed (128 - wb, wb), each channel in 16 bits
// (at most 255 x 128).
void down(const uint32_t* top, const uint32_t* bottom, int n, int first, int last, int wb, uint16_t* out) {
    const int wt = 128 - wb;
    const int from = std::max(first, 0), to = std::min(last, n - 1);
    uint16_t* o = out + size_t(from - first) * 4;
    int c = from;
#if defined(WB_PIXELS_SSE2)
    const __m128i zero = _mm_setzero_si128(), mt = _mm_set1_epi16(short(wt)), mb = _mm_set1_epi16(short(wb));
    for (; c + 1 <= to; c += 2, o += 8) {
        const __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + c)), zero);
        const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + c)), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_add_epi16(_mm_mullo_epi16(t, mt), _mm_mullo_epi16(b, mb)));
    }
#endif
    for (; c <= to; ++c, o += 4)
        for (int ch = 0; ch < 4; ++ch)
            o[ch] = uint16_t(((top[c] >> (8 * ch)) & 255) * uint32_t(wt) + ((bottom[c] >> (8 * ch)) & 255) * uint32_t(wb));
    // The edges repeat.
    if (first < 0) std::copy(out + 4, out + 8, out);
    if (last > n - 1) std::copy(out + size_t(n - 1 - first) * 4, out + size_t(n - first) * 4, out + size_t(n - first) * 4);
}

// Across, then onto the row: n pixels.
void row(const Across& a, const uint16_t* blended, uint32_t* out, int n, bool over) {
    const int32_t* at = a.at.data();
    const int32_t* weights = a.weights.data();
    int k = 0;
#if defined(WB_PIXELS_SSE2)
    const __m128i zero = _mm_setzero_si128();
    auto sample = [&](int i) {
        // The pair's channels side by side (left, right) for each of the four.
        const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blended + at[i]));
        const __m128i sides = _mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8));
        return _mm_srli_epi32(_mm_madd_epi16(sides, _mm_set1_epi32(weights[i])), 14);
    };
    for (; k + 1 < n; k += 2) {
        const __m128i s = _mm_packs_epi32(sample(k), sample(k + 1));  // two pixels, 16-bit channels
        auto* to = reinterpret_cast<__m128i*>(out + k);
        const __m128i result = over ? overTwo(s, _mm_unpacklo_epi8(_mm_loadl_epi64(to), zero)) : s;
        _mm_storel_epi64(to, _mm_packus_epi16(result, result));
    }
#endif
    for (; k < n; ++k) {
        const uint16_t* l = blended + at[k];
        const uint16_t* r = l + 4;
        const uint32_t dx = uint32_t(weights[k]) >> 16;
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
    blended.resize(size_t(a.last - a.first + 1) * 4 + 4);  // one spare: a pair's load reads 16 bytes
    for (int y = rect.y0; y < rect.y1; ++y) {
        const int64_t v = placeOf(p.scaleY, p.offsetY, y - p.boxY);
        const int t = firstTexelOf(v, p.texHeight);
        const uint32_t* top = p.texels + size_t(std::max(t, 0)) * size_t(p.texWidth);
        const uint32_t* bottom = p.texels + size_t(std::min(t + 1, p.texHeight - 1)) * size_t(p.texWidth);
        down(top, bottom, p.texWidth, a.first, a.last, weightOf(v), blended.data());
        row(a, blended.data(), pixels + size_t(y) * size_t(stride) + size_t(rect.x0), w, over);
    }
}

}  // namespace eng
