#include "render/software/TurnedQuads.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/Premultiply.h"
#include "render/software/PixelsSse2.h"

namespace eng {
namespace {

// Lines a pixel row is cut into for the coverage of its edge pixels.
constexpr int kSubRows = 16;
// Edge pixels are summed this many at a time (a buffer on the stack).
constexpr int kChunk = 256;
// Texel positions are 16.16 numbers along a span: they must stay within this.
constexpr double kMaxTexel = 30000;

// The alpha byte (the fourth in memory) within a pixel's word.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr int kAlphaShift = 0;
#else
constexpr int kAlphaShift = 24;
#endif

TurnedWay way = TurnedWay::Spans;
long drawnSoFar = 0;

// --- the shape -----------------------------------------------------------------

// A convex polygon, corners in order (either way round).
struct Outline {
    double x[4], y[4];
    int n;
};

double turn(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Which corner of the second triangle sits where corner i of the first does (-1: none).
int sameCorner(const double* first, int i, const double* second) {
    for (int j = 0; j < 3; ++j)
        if (std::abs(first[2 * i] - second[2 * j]) < 1e-6 && std::abs(first[2 * i + 1] - second[2 * j + 1]) < 1e-6)
            return j;
    return -1;
}

// The outline of one triangle, or of two sharing an edge when together they are convex.
bool outlineOf(const TurnedGroup& g, Outline& out) {
    const double* p = g.corners;
    if (g.triangles == 1) {
        out.n = 3;
        for (int i = 0; i < 3; ++i) out.x[i] = p[2 * i], out.y[i] = p[2 * i + 1];
        return true;
    }
    if (g.triangles != 2) return false;
    const double* q = p + 6;
    int shared[2], n = 0, ownA = -1, ownB = 3;  // ownB: 0 + 1 + 2 less the two shared
    for (int i = 0; i < 3; ++i) {
        const int j = sameCorner(p, i, q);
        if (j < 0) {
            ownA = i;
        } else if (n < 2) {
            shared[n++] = i;
            ownB -= j;
        }
    }
    if (n != 2 || ownA < 0) return false;
    // Round the quad: the first's own corner, a shared one, the second's own corner, the other shared one.
    const int order[4][2] = {{0, ownA}, {0, shared[0]}, {1, ownB}, {0, shared[1]}};
    for (int k = 0; k < 4; ++k) {
        const double* t = order[k][0] ? q : p;
        out.x[k] = t[2 * order[k][1]], out.y[k] = t[2 * order[k][1] + 1];
    }
    out.n = 4;
    // Convex: every corner turns the same way.
    int left = 0, right = 0;
    for (int k = 0; k < 4; ++k) {
        const int k1 = (k + 1) % 4, k2 = (k + 2) % 4;
        const double t = turn(out.x[k], out.y[k], out.x[k1], out.y[k1], out.x[k2], out.y[k2]);
        left += t > 1e-9, right += t < -1e-9;
    }
    return left == 0 || right == 0;
}

// The shape's edges as bounds on x along a line y: a left edge keeps x >=
// slope y + offset, a right one x <= it; a level edge keeps the line or not.
struct Edges {
    double slope[4], offset[4];
    int side[4];  // +1 left, -1 right, 0 level
    double levelA[4], levelB[4];  // a level edge keeps the lines where levelA y + levelB >= 0
    int n;
    double minY, maxY;
};

Edges edgesOf(const Outline& o) {
    double area = 0;
    for (int i = 0; i < o.n; ++i) {
        const int j = (i + 1) % o.n;
        area += o.x[i] * o.y[j] - o.x[j] * o.y[i];
    }
    const double s = area > 0 ? 1 : -1;
    Edges e{};
    e.n = o.n;
    e.minY = *std::min_element(o.y, o.y + o.n);
    e.maxY = *std::max_element(o.y, o.y + o.n);
    for (int i = 0; i < o.n; ++i) {
        const int j = (i + 1) % o.n;
        const double ex = o.x[j] - o.x[i], ey = o.y[j] - o.y[i];
        // Inside: s (ex (y - yi) - ey (x - xi)) >= 0, that is k x + m(y) >= 0.
        const double k = -s * ey, ma = s * ex, mb = s * (ey * o.x[i] - ex * o.y[i]);
        if (k == 0) {
            e.side[i] = 0, e.levelA[i] = ma, e.levelB[i] = mb;
        } else {
            e.side[i] = k > 0 ? 1 : -1;
            e.slope[i] = -ma / k, e.offset[i] = -mb / k;
        }
    }
    return e;
}

// The shape along the line y: [l, r), false when it misses the line.
bool across(const Edges& e, double y, double& l, double& r) {
    if (y < e.minY || y > e.maxY) return false;
    l = -1e30, r = 1e30;
    for (int i = 0; i < e.n; ++i) {
        if (e.side[i] == 0) {
            if (e.levelA[i] * y + e.levelB[i] < 0) return false;
            continue;
        }
        const double x = e.slope[i] * y + e.offset[i];
        if (e.side[i] > 0) l = std::max(l, x);
        else r = std::min(r, x);
    }
    return l < r;
}

// The lines of one pixel row.
struct RowLines {
    double l[kSubRows], r[kSubRows];
    int count;  // lines that meet the shape (their [l, r) are first)
    double lMin, lMax, rMin, rMax;
};

bool linesOf(const Edges& e, int row, RowLines& lines) {
    lines.count = 0;
    lines.lMin = lines.rMin = 1e30, lines.lMax = lines.rMax = -1e30;
    for (int k = 0; k < kSubRows; ++k) {
        double l, r;
        if (!across(e, row + (k + 0.5) / kSubRows, l, r)) continue;
        lines.l[lines.count] = l, lines.r[lines.count] = r;
        ++lines.count;
        lines.lMin = std::min(lines.lMin, l), lines.lMax = std::max(lines.lMax, l);
        lines.rMin = std::min(lines.rMin, r), lines.rMax = std::max(lines.rMax, r);
    }
    return lines.count > 0;
}

inline uint8_t coverageByte(double sum) { return uint8_t(std::min(sum * (255.0 / kSubRows) + 0.5, 255.0)); }

// The coverage of pixels x0 .. x0 + n - 1 (n <= kChunk) of a row, 0..255:
// each line's length inside each pixel, summed over the lines. A few pixels
// (an edge that is steep in this row) are summed one by one; a long run (an
// edge nearly level) by a running count of the lines crossing each pixel
// whole and the two partial pixels at each line's ends.
void coverage(const RowLines& lines, int x0, int n, uint8_t* out) {
    if (n <= 8) {
        for (int i = 0; i < n; ++i) {
            const double x = x0 + i;
            double sum = 0;
            for (int k = 0; k < lines.count; ++k)
                sum += std::max(0.0, std::min(lines.r[k], x + 1) - std::max(lines.l[k], x));
            out[i] = coverageByte(sum);
        }
        return;
    }
    float part[kChunk];
    int whole[kChunk + 1];
    std::fill(part, part + n, 0.0f);
    std::fill(whole, whole + n + 1, 0);
    const double end = x0 + n;
    for (int k = 0; k < lines.count; ++k) {
        const double l = std::max(lines.l[k], double(x0)), r = std::min(lines.r[k], end);
        if (r <= l) continue;
        const int il = int(std::floor(l)), ir = std::min(int(std::floor(r)), x0 + n);
        if (il == ir) {
            part[il - x0] += float(r - l);
            continue;
        }
        part[il - x0] += float(il + 1 - l);
        whole[il + 1 - x0] += 1, whole[ir - x0] -= 1;
        if (ir < x0 + n) part[ir - x0] += float(r - ir);
    }
    int run = 0;
    for (int i = 0; i < n; ++i) {
        run += whole[i];
        out[i] = coverageByte(run + double(part[i]));
    }
}

// The pixel column or row holding a place, kept within int's range (a
// picture stretched far beyond the target).
inline int pixelOf(double v, bool up) {
    const double p = up ? std::ceil(v) : std::floor(v);
    return int(std::clamp(p, -1073741824.0, 1073741824.0));
}

// --- the span loops ------------------------------------------------------------

struct Sampler {
    const uint32_t* texels;
    int w, h;
    uint32_t colour;  // the multiplier, premultiplied, as a pixel's word
};

// Clamped to the picture's edge (clamp to edge, pixman's PAD).
inline int clampTo(int i, int n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); }

// A span of n pixels from dst on: (u, v) 16.16 texels at the first one's
// centre (less half a texel), stepping (du, dv); cover: the coverage of each
// pixel (Covered) or none (all 255).
using SpanLoop = void (*)(const Sampler&, uint32_t* dst, int n, const uint8_t* cover, int32_t u, int32_t v,
                          int32_t du, int32_t dv);

// The four texels round a sample and its weights (7 bits each way).
struct Quad {
    uint32_t tl, tr, bl, br;
    int dx, dy;
};

inline Quad fetch(const Sampler& s, int32_t u, int32_t v) {
    const int x0 = u >> 16, y0 = v >> 16;
    const int xa = clampTo(x0, s.w), xb = clampTo(x0 + 1, s.w);
    const uint32_t* top = s.texels + size_t(clampTo(y0, s.h)) * size_t(s.w);
    const uint32_t* bottom = s.texels + size_t(clampTo(y0 + 1, s.h)) * size_t(s.w);
    return {top[xa], top[xb], bottom[xa], bottom[xb], (u >> 9) & 127, (v >> 9) & 127};
}

// Sample k of a span that starts at (u, v) and steps (du, dv). Counted in
// wrapping arithmetic: the place a loop steps on to past a span's end is
// never sampled, and for a picture stretched far it may lie past 16.16's
// range.
inline int32_t step(int32_t start, int k, int32_t by) { return int32_t(uint32_t(start) + uint32_t(k) * uint32_t(by)); }

// Whether a sample changes nothing: its four texels are all zero, so the
// filtered texel is zero too, whatever the weights, and so is what any
// colour and coverage make of it; "over" keeps d (mul255(d, 255) == d) and
// "add" adds nothing.
inline bool clear(const Quad& q) { return (q.tl | q.tr | q.bl | q.br) == 0; }

// Whether every sample of a span is clear (an edge of a part laid out with
// clear padding round it in its atlas: its coverage need not be summed).
bool allClear(const Sampler& s, int n, int32_t u, int32_t v, int32_t du, int32_t dv) {
    for (int i = 0; i < n; ++i)
        if (!clear(fetch(s, step(u, i, du), step(v, i, dv)))) return false;
    return true;
}

template <bool Multiply, bool Add, bool Covered>
void spanPortable(const Sampler& s, uint32_t* dst, int n, const uint8_t* cover, int32_t u, int32_t v, int32_t du,
                  int32_t dv) {
    for (int i = 0; i < n; ++i) {
        const Quad q = fetch(s, step(u, i, du), step(v, i, dv));
        if (clear(q)) continue;
        uint32_t src[4];
        for (int c = 0; c < 4; ++c) {
            const int shift = 8 * c;
            auto at = [shift](uint32_t word) { return (word >> shift) & 255; };
            const uint32_t left = at(q.tl) * (128 - q.dy) + at(q.bl) * q.dy;
            const uint32_t right = at(q.tr) * (128 - q.dy) + at(q.br) * q.dy;
            uint32_t x = (left * (128 - q.dx) + right * q.dx) >> 14;
            if (Multiply) x = mul255(x, at(s.colour));
            if (Covered) x = mul255(x, cover[i]);
            src[c] = x;
        }
        const uint32_t keep = 255 - src[kAlphaShift / 8];
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
            const uint32_t d = (dst[i] >> (8 * c)) & 255;
            out |= std::min<uint32_t>(255, src[c] + (Add ? d : mul255(d, keep))) << (8 * c);
        }
        dst[i] = out;
    }
}

#if defined(WB_PIXELS_SSE2)

// The texels of four samples: `top01` holds sample 0's top-left and
// top-right texels then sample 1's, `bottom01` the texels below them; the
// same for samples 2 and 3.
struct FourQuads {
    __m128i top01, bottom01, top23, bottom23;
};

// Clamp: some texel may lie beyond the picture's edge (each is then read on
// its own, and samples from `count` on, past a span's end, repeat the last
// one); otherwise each row's two texels are one 8-byte load.
template <bool Clamp>
inline FourQuads fetchFour(const Sampler& s, int32_t u, int32_t v, int32_t du, int32_t dv, int count = 4) {
    if (Clamp) {
        Quad q[4];
        for (int k = 0; k < 4; ++k) {
            const int at = std::min(k, count - 1);
            q[k] = fetch(s, step(u, at, du), step(v, at, dv));
        }
        return {_mm_set_epi32(int(q[1].tr), int(q[1].tl), int(q[0].tr), int(q[0].tl)),
                _mm_set_epi32(int(q[1].br), int(q[1].bl), int(q[0].br), int(q[0].bl)),
                _mm_set_epi32(int(q[3].tr), int(q[3].tl), int(q[2].tr), int(q[2].tl)),
                _mm_set_epi32(int(q[3].br), int(q[3].bl), int(q[2].br), int(q[2].bl))};
    }
    const uint32_t* at[4];
    for (int k = 0; k < 4; ++k) at[k] = s.texels + size_t(step(v, k, dv) >> 16) * size_t(s.w) + (step(u, k, du) >> 16);
    auto pair = [](const uint32_t* first, const uint32_t* second) {
        const __m128 low = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first)));
        return _mm_castps_si128(_mm_loadh_pi(low, reinterpret_cast<const __m64*>(second)));
    };
    return {pair(at[0], at[1]), pair(at[0] + s.w, at[1] + s.w), pair(at[2], at[3]), pair(at[2] + s.w, at[3] + s.w)};
}

// The bilinear weights of four samples (lane k: sample k's) as 16-bit
// pairs: `left` the top-left texel's weight and the bottom-left's, `right`
// the top-right's and the bottom-right's. Each is a weight down times one
// across (at most 128 x 128, so it fits in 16 bits), so one madd weighs two
// texels channel by channel: the four products summed and cut by 14 bits
// are the filtered channel, to the bit what filtering down and then across
// (each step exact) gives.
struct Weights {
    __m128i left, right;
};

inline Weights weightsOf(__m128i u, __m128i v) {
    const __m128i bits = _mm_set1_epi32(127);
    const __m128i dx = _mm_and_si128(_mm_srli_epi32(u, 9), bits), dy = _mm_and_si128(_mm_srli_epi32(v, 9), bits);
    const __m128i down = _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(128), dy), _mm_slli_epi32(dy, 16));
    const __m128i across = _mm_or_si128(dx, _mm_slli_epi32(dx, 16));  // dx in both halves
    return {_mm_mullo_epi16(down, _mm_sub_epi16(_mm_set1_epi16(128), across)), _mm_mullo_epi16(down, across)};
}

// One sample filtered, r, g, b, a in 32-bit lanes: `mixed` its top and
// bottom texels byte by byte (top-left, bottom-left, then the right pair),
// `left` and `right` its weights in every lane.
inline __m128i filtered(__m128i mixed, __m128i left, __m128i right) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i sum = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(mixed, zero), left),
                                      _mm_madd_epi16(_mm_unpackhi_epi8(mixed, zero), right));
    return _mm_srli_epi32(sum, 14);
}

// Two pixels at a time in 16-bit lanes (the first pixel's channels in 0-3).
template <bool Add>
inline __m128i blendTwo(__m128i p, __m128i d) {
    return Add ? _mm_add_epi16(d, p) : overTwo(p, d);  // packed with saturation
}

// Whether each of the four samples has four equal texels (inside a flat
// colour, most of a cartoon's pixels): its filtered texel is then that texel
// (the weights sum to 128 x 128), with no weights to find.
inline bool oneTexelEach(const FourQuads& q) {
    // Each texel against the one below it, and each top-left against its top-right.
    const __m128i down = _mm_and_si128(_mm_cmpeq_epi32(q.top01, q.bottom01), _mm_cmpeq_epi32(q.top23, q.bottom23));
    const __m128i across = _mm_and_si128(_mm_cmpeq_epi32(q.top01, _mm_shuffle_epi32(q.top01, _MM_SHUFFLE(2, 3, 0, 1))),
                                         _mm_cmpeq_epi32(q.top23, _mm_shuffle_epi32(q.top23, _MM_SHUFFLE(2, 3, 0, 1))));
    return _mm_movemask_epi8(_mm_and_si128(down, across)) == 0xffff;
}

// Four pixels: the samples' texels q and places (us, vs), the target's
// pixels at out, their coverage at cover (Covered). Opaque parts and clear
// padding are most of what is drawn, so a block asks first whether all its
// texels are zero (then nothing changes: it is skipped), and under "over"
// whether all four results are opaque (then each is its own result,
// s + d (1 - 255/255): stored without reading the target). Each question is
// one compare for the four pixels.
template <bool Multiply, bool Add, bool Covered>
inline void blendFour(const FourQuads& q, __m128i us, __m128i vs, uint32_t* out, const uint8_t* cover,
                      __m128i colour) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i any = _mm_or_si128(_mm_or_si128(q.top01, q.bottom01), _mm_or_si128(q.top23, q.bottom23));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xffff) return;

    __m128i p01, p23;  // the filtered texels, two pixels each in 16-bit lanes
    if (oneTexelEach(q)) {
        const __m128i texels = _mm_castps_si128(
            _mm_shuffle_ps(_mm_castsi128_ps(q.top01), _mm_castsi128_ps(q.top23), _MM_SHUFFLE(2, 0, 2, 0)));
        p01 = _mm_unpacklo_epi8(texels, zero), p23 = _mm_unpackhi_epi8(texels, zero);
    } else {
        const Weights w = weightsOf(us, vs);
        p01 = _mm_packs_epi32(filtered(_mm_unpacklo_epi8(q.top01, q.bottom01), _mm_shuffle_epi32(w.left, 0x00),
                                       _mm_shuffle_epi32(w.right, 0x00)),
                              filtered(_mm_unpackhi_epi8(q.top01, q.bottom01), _mm_shuffle_epi32(w.left, 0x55),
                                       _mm_shuffle_epi32(w.right, 0x55)));
        p23 = _mm_packs_epi32(filtered(_mm_unpacklo_epi8(q.top23, q.bottom23), _mm_shuffle_epi32(w.left, 0xaa),
                                       _mm_shuffle_epi32(w.right, 0xaa)),
                              filtered(_mm_unpackhi_epi8(q.top23, q.bottom23), _mm_shuffle_epi32(w.left, 0xff),
                                       _mm_shuffle_epi32(w.right, 0xff)));
    }
    if (Multiply) p01 = mul255x(p01, colour), p23 = mul255x(p23, colour);
    if (Covered) {
        // Each pixel's coverage in its four lanes.
        uint32_t four;
        std::memcpy(&four, cover, 4);
        const __m128i bytes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), zero);
        const __m128i twice = _mm_unpacklo_epi16(bytes, bytes);
        p01 = mul255x(p01, _mm_unpacklo_epi32(twice, twice));
        p23 = mul255x(p23, _mm_unpackhi_epi32(twice, twice));
    }
    __m128i result = _mm_packus_epi16(p01, p23);
    const __m128i alphas = _mm_set1_epi32(int(255u << kAlphaShift));
    if (Add || _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(result, alphas), alphas)) != 0xffff) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
        result = _mm_packus_epi16(blendTwo<Add>(p01, _mm_unpacklo_epi8(d, zero)),
                                  blendTwo<Add>(p23, _mm_unpackhi_epi8(d, zero)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
}

template <bool Multiply, bool Add, bool Covered, bool Clamp>
void spanSse2(const Sampler& s, uint32_t* dst, int n, const uint8_t* cover, int32_t u, int32_t v, int32_t du,
              int32_t dv) {
    const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(int(s.colour)), _mm_setzero_si128());
    __m128i us = _mm_setr_epi32(u, step(u, 1, du), step(u, 2, du), step(u, 3, du));
    __m128i vs = _mm_setr_epi32(v, step(v, 1, dv), step(v, 2, dv), step(v, 3, dv));
    const __m128i du4 = _mm_set1_epi32(step(0, 4, du)), dv4 = _mm_set1_epi32(step(0, 4, dv));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const uint8_t* covers = Covered ? cover + i : nullptr;
        blendFour<Multiply, Add, Covered>(fetchFour<Clamp>(s, u, v, du, dv), us, vs, dst + i, covers, colour);
        u = step(u, 4, du), v = step(v, 4, dv), us = _mm_add_epi32(us, du4), vs = _mm_add_epi32(vs, dv4);
    }
    if (i == n) return;
    // The last one to three pixels: through copies of four, the samples past
    // the end repeating the last, clamped, and never stored.
    const int count = n - i;
    uint32_t pixels[4] = {};
    uint8_t covers[4] = {};
    std::memcpy(pixels, dst + i, size_t(count) * 4);
    if (Covered) std::memcpy(covers, cover + i, size_t(count));
    blendFour<Multiply, Add, Covered>(fetchFour<true>(s, u, v, du, dv, count), us, vs, pixels, covers, colour);
    std::memcpy(dst + i, pixels, size_t(count) * 4);
}
#endif

template <bool Multiply, bool Add, bool Covered, bool Clamp>
SpanLoop loopFor() {
#if defined(WB_PIXELS_SSE2)
    if (way != TurnedWay::PortableSpans) return spanSse2<Multiply, Add, Covered, Clamp>;
#endif
    return spanPortable<Multiply, Add, Covered>;
}

// Clamp: some sample of the span may reach beyond the picture's edge.
template <bool Covered, bool Clamp>
SpanLoop loopFor(bool multiply, bool add) {
    if (add) return multiply ? loopFor<true, true, Covered, Clamp>() : loopFor<false, true, Covered, Clamp>();
    return multiply ? loopFor<true, false, Covered, Clamp>() : loopFor<false, false, Covered, Clamp>();
}

// --- the rows ------------------------------------------------------------------

// The group's mapping in 16.16, from the origin's corner (as a composite
// from that corner would take its samples).
struct FixedMapping {
    int64_t m[2][3];
    int originX, originY;

    // (u, v) at the centre of pixel (x, y), less half a texel (the corner of
    // the four texels filtered).
    void at(int x, int y, int32_t& u, int32_t& v) const {
        const int64_t px = int64_t(x - originX) * 65536 + 32768, py = int64_t(y - originY) * 65536 + 32768;
        u = int32_t(((m[0][0] * px + m[0][1] * py + 32768) >> 16) + m[0][2] - 32768);
        v = int32_t(((m[1][0] * px + m[1][1] * py + 32768) >> 16) + m[1][2] - 32768);
    }
};

int64_t fixed16(double d) { return int64_t(std::floor(d * 65536 + 0.5)); }

// False when some pixel the shape touches would sample beyond the 16.16 range.
bool mappingOf(const TurnedGroup& g, const Outline& o, FixedMapping& fm) {
    const double reachU = std::abs(g.a) + std::abs(g.b) + 1, reachV = std::abs(g.d) + std::abs(g.e) + 1;
    for (int i = 0; i < o.n; ++i) {
        const double u = g.a * o.x[i] + g.b * o.y[i] + g.c, v = g.d * o.x[i] + g.e * o.y[i] + g.f;
        if (!(std::abs(u) + reachU < kMaxTexel && std::abs(v) + reachV < kMaxTexel)) return false;
    }
    const double ox = g.originX, oy = g.originY;
    fm = FixedMapping{{{fixed16(g.a), fixed16(g.b), fixed16(g.c + g.a * ox + g.b * oy + kBilinearRounding)},
                       {fixed16(g.d), fixed16(g.e), fixed16(g.f + g.d * ox + g.e * oy + kBilinearRounding)}},
                      g.originX,
                      g.originY};
    return true;
}

struct Painter {
    Sampler sampler;
    FixedMapping mapping;
    SpanLoop inside, insideAtTheRim, edge;  // the span within the picture, reaching its rim, edge pixels
    const TurnedTarget* target;

    // Whether pixels x0 .. x1 - 1 of row y, as far as they lie in the target, change nothing.
    bool clearBetween(int y, int x0, int x1) const {
        x0 = std::max(x0, target->bounds.x0), x1 = std::min(x1, target->bounds.x1);
        if (x0 >= x1) return true;
        int32_t u, v;
        mapping.at(x0, y, u, v);
        return allClear(sampler, x1 - x0, u, v, int32_t(mapping.m[0][0]), int32_t(mapping.m[1][0]));
    }

    void span(int y, int x0, int x1, const RowLines* lines) const {
        x0 = std::max(x0, target->bounds.x0), x1 = std::min(x1, target->bounds.x1);
        uint32_t* row = target->pixels + size_t(y) * size_t(target->stride);
        for (int x = x0; x < x1;) {
            const int n = lines ? std::min(kChunk, x1 - x) : x1 - x;
            int32_t u, v;
            mapping.at(x, y, u, v);
            const int32_t du = int32_t(mapping.m[0][0]), dv = int32_t(mapping.m[1][0]);
            uint8_t cover[kChunk];
            if (lines) {
                // Summing the coverage costs more than asking each texel, and
                // a part's edges mostly lie in its clear padding.
                if (allClear(sampler, n, u, v, du, dv)) {
                    x += n;
                    continue;
                }
                coverage(*lines, x, n, cover);
            }
            SpanLoop loop = edge;
            if (!lines) {
                // The samples move in a line: the span's ends say whether any needs clamping.
                const int64_t u1 = u + int64_t(n - 1) * du, v1 = v + int64_t(n - 1) * dv;
                const bool within = std::min<int64_t>(u, u1) >= 0 && std::min<int64_t>(v, v1) >= 0 &&
                                    (std::max<int64_t>(u, u1) >> 16) + 1 < sampler.w &&
                                    (std::max<int64_t>(v, v1) >> 16) + 1 < sampler.h;
                loop = within ? inside : insideAtTheRim;
            }
            loop(sampler, row + x, n, cover, u, v, du, dv);
            x += n;
        }
    }

    // Bounds on every line of row y: l within [lLow, lHigh], r within
    // [rLow, rHigh]. Each edge's bound moves one way down the row, and so
    // does its rounding, so the row's top and bottom hold every line's
    // between them. False where some line may miss the shape (the rows of
    // its top and bottom corners, a level edge).
    static bool boundsOf(const Edges& e, int y, double& lLow, double& lHigh, double& rLow, double& rHigh) {
        if (y < e.minY || y + 1 > e.maxY) return false;
        lLow = lHigh = -1e30, rLow = rHigh = 1e30;
        for (int i = 0; i < e.n; ++i) {
            if (e.side[i] == 0) return false;
            const double top = e.slope[i] * y + e.offset[i], bottom = e.slope[i] * (y + 1) + e.offset[i];
            const double low = std::min(top, bottom), high = std::max(top, bottom);
            if (e.side[i] > 0) lLow = std::max(lLow, low), lHigh = std::max(lHigh, high);
            else rLow = std::min(rLow, low), rHigh = std::min(rHigh, high);
        }
        return true;
    }

    void row(const Edges& e, int y) const {
        // A part laid out in an atlas has clear padding round it, so most
        // rows begin and end in clear texels: where every pixel the row's
        // edges may touch is clear, only the pixels every line covers whole
        // are drawn, and the lines are never cut nor the edges' coverage
        // summed (together a quarter of what the skeletons cost).
        double lLow, lHigh, rLow, rHigh;
        if (boundsOf(e, y, lLow, lHigh, rLow, rHigh)) {
            const int in0 = pixelOf(lHigh, true), in1 = pixelOf(rLow, false);
            if (in0 < in1 && clearBetween(y, pixelOf(lLow, false), in0) && clearBetween(y, in1, pixelOf(rHigh, true))) {
                span(y, in0, in1, nullptr);
                return;
            }
        }
        RowLines lines;
        if (!linesOf(e, y, lines)) return;
        const int lo = pixelOf(lines.lMin, false), hi = pixelOf(lines.rMax, true);
        const int in0 = pixelOf(lines.lMax, true), in1 = pixelOf(lines.rMin, false);
        if (lines.count < kSubRows || in0 >= in1) {
            span(y, lo, hi, &lines);
            return;
        }
        span(y, lo, in0, &lines);
        span(y, in0, in1, nullptr);
        span(y, in1, hi, &lines);
    }
};

}  // namespace

void setTurnedWay(TurnedWay chosen) { way = chosen; }
long turnedGroupsDrawn() { return drawnSoFar; }

bool drawTurnedGroup(const TurnedGroup& g, const TurnedTarget& target) {
    if (way == TurnedWay::Pixman || !g.texels || g.texWidth <= 0 || g.texHeight <= 0) return false;
    Outline outline;
    Painter painter;
    if (!outlineOf(g, outline) || !mappingOf(g, outline, painter.mapping)) return false;

    const Premultiplied p = premultiplied(g.colour.r, g.colour.g, g.colour.b, g.colour.a);
    const bool add = g.blend == BlendMode::Additive;
    const uint8_t colour[4] = {uint8_t(p.r), uint8_t(p.g), uint8_t(p.b), uint8_t(add ? 0 : p.a)};
    const bool multiply = add || p.r != 255 || p.g != 255 || p.b != 255 || p.a != 255;
    painter.sampler = Sampler{g.texels, g.texWidth, g.texHeight, 0};
    std::memcpy(&painter.sampler.colour, colour, 4);
    painter.inside = loopFor<false, false>(multiply, add);
    painter.insideAtTheRim = loopFor<false, true>(multiply, add);
    painter.edge = loopFor<true, true>(multiply, add);
    painter.target = &target;

    const Edges edges = edgesOf(outline);
    const int y0 = std::max(target.bounds.y0, pixelOf(edges.minY, false));
    const int y1 = std::min(target.bounds.y1, pixelOf(edges.maxY, true));
    for (int y = y0; y < y1; ++y) painter.row(edges, y);
    ++drawnSoFar;
    return true;
}

}  // namespace eng
