#include "render/software/TurnedQuads.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/Premultiply.h"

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

template <bool Multiply, bool Add, bool Covered>
void spanPortable(const Sampler& s, uint32_t* dst, int n, const uint8_t* cover, int32_t u, int32_t v, int32_t du,
                  int32_t dv) {
    for (int i = 0; i < n; ++i, u += du, v += dv) {
        const Quad q = fetch(s, u, v);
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

#if defined(__SSE2__) && !(defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
// 0..255 products in 16-bit lanes, rounded as mul255.
inline __m128i mul255x(__m128i a, __m128i b) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// The two texels side by side of a sample's top and bottom rows (8 bytes
// each, in the low half); Clamp: either may lie beyond the picture's edge.
template <bool Clamp>
inline void texelPairs(const Sampler& s, int32_t u, int32_t v, __m128i& top, __m128i& bottom) {
    if (Clamp) {
        const Quad q = fetch(s, u, v);
        top = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(q.tl)), _mm_cvtsi32_si128(int(q.tr)));
        bottom = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(q.bl)), _mm_cvtsi32_si128(int(q.br)));
        return;
    }
    const uint32_t* at = s.texels + size_t(v >> 16) * size_t(s.w) + (u >> 16);
    top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
    bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + s.w));
}

// The filtered texel of one sample: r, g, b, a in 32-bit lanes.
template <bool Clamp>
inline __m128i bilinear(const Sampler& s, int32_t u, int32_t v) {
    const __m128i zero = _mm_setzero_si128();
    __m128i top, bottom;
    texelPairs<Clamp>(s, u, v, top, bottom);
    const int dx = (u >> 9) & 127, dy = (v >> 9) & 127;
    // Down: the left texel's channels in lanes 0-3, the right one's in 4-7 (at most 255 x 128).
    const __m128i down = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), _mm_set1_epi16(short(128 - dy))),
                                       _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), _mm_set1_epi16(short(dy))));
    // Across: left and right side by side, weighted and summed in 32 bits.
    const __m128i pairs = _mm_unpacklo_epi16(down, _mm_srli_si128(down, 8));
    return _mm_srli_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32((dx << 16) | (128 - dx))), 14);
}

// Two pixels at a time in 16-bit lanes (the first pixel's channels in 0-3).
template <bool Multiply, bool Add, bool Covered>
inline __m128i blendTwo(__m128i p, __m128i d, __m128i colour, __m128i cover) {
    if (Multiply) p = mul255x(p, colour);
    if (Covered) p = mul255x(p, cover);
    if (!Add) {
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        d = mul255x(d, _mm_sub_epi16(_mm_set1_epi16(255), alpha));
    }
    return _mm_add_epi16(d, p);  // packed with saturation
}

template <bool Multiply, bool Add, bool Covered, bool Clamp>
void spanSse2(const Sampler& s, uint32_t* dst, int n, const uint8_t* cover, int32_t u, int32_t v, int32_t du,
              int32_t dv) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(int(s.colour)), zero);
    __m128i c = zero;
    int i = 0;
    for (; i + 1 < n; i += 2, u += 2 * du, v += 2 * dv) {
        const __m128i p = _mm_packs_epi32(bilinear<Clamp>(s, u, v), bilinear<Clamp>(s, u + du, v + dv));
        if (Covered) c = _mm_unpacklo_epi64(_mm_set1_epi16(short(cover[i])), _mm_set1_epi16(short(cover[i + 1])));
        auto* out = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64(out), zero);
        const __m128i r = blendTwo<Multiply, Add, Covered>(p, d, colour, c);
        _mm_storel_epi64(out, _mm_packus_epi16(r, r));
    }
    if (i < n) {
        const __m128i x = bilinear<Clamp>(s, u, v);
        if (Covered) c = _mm_set1_epi16(short(cover[i]));
        const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(dst[i])), zero);
        const __m128i r = blendTwo<Multiply, Add, Covered>(_mm_packs_epi32(x, x), d, colour, c);
        dst[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(r, r)));
    }
}
#define WB_TURNED_SSE2 1
#endif

template <bool Multiply, bool Add, bool Covered, bool Clamp>
SpanLoop loopFor() {
#if defined(WB_TURNED_SSE2)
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

    void span(int y, int x0, int x1, const RowLines* lines) const {
        x0 = std::max(x0, target->bounds.x0), x1 = std::min(x1, target->bounds.x1);
        uint32_t* row = target->pixels + size_t(y) * size_t(target->stride);
        for (int x = x0; x < x1;) {
            const int n = lines ? std::min(kChunk, x1 - x) : x1 - x;
            uint8_t cover[kChunk];
            if (lines) coverage(*lines, x, n, cover);
            int32_t u, v;
            mapping.at(x, y, u, v);
            const int32_t du = int32_t(mapping.m[0][0]), dv = int32_t(mapping.m[1][0]);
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

    void row(const Edges& e, int y) const {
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
