/*
 * Draws filled shapes and outlined labels into an RGBA image held in memory. A shape name and its
 * box become a ShapeTest, a yes-or-no question about points of a unit square; coverageAt turns its
 * answers into a fraction for a pixel, and blend lays the colour down by that fraction. Labels go
 * another way: paintLabel tries font scales from large to small, draws the first layout that fits
 * on a separate sheet, then blends the sheet in. rectInsideShape asks the same ShapeTest as the
 * painting, so it can tell whether a label's box stays on the shape.
 */
#include "Paint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <sstream>
#include <vector>

#include "render/BitmapFont.h"

namespace assetgen {
namespace {

// These names must match the strings compared in makeTest: one listed here but not handled there
// passes isKnownShape and yet paints nothing, as hidden and none do on purpose. The array size
// must match too, since a spare slot would hold a null pointer that knownShapeList turns into a
// string.
constexpr std::array<const char*, 16> kShapes = {
    "rect",  "rounded", "ellipse", "triangle", "triangle-down", "triangle-left", "triangle-right",
    "slant-left", "slant-right", "heart", "star", "ring", "frame", "gradient", "hidden", "none"};

struct P {
    float x, y;
};

// A shape as "is this point of the unit box inside" (u across, v down, both
// 0..1), with what it needs worked out once, so that one routine paints every
// shape with soft edges.
struct ShapeTest {
    enum Kind { Full, Rounded, Ellipse, Ring, Frame, Heart, Polygon, Nothing } kind = Nothing;
    // Kept apart for the two axes because the box need not be square: a 6 pixel line in a 120x60
    // box is 0.05 across and 0.1 down.
    float lineU = 0, lineV = 0;  // outline thickness or corner radius, in box units
    float innerU = 1, innerV = 1;  // ring: the hole's half-axes
    // Ten is what the star needs. Nothing checks the bound while points are added, so a shape with
    // more corners needs a larger array.
    P poly[10];
    int corners = 0;
    // A box (in u, v) known to be wholly inside, and one known to be wholly
    // outside (a ring's or frame's hole): pixels there need no sampling.
    float fullU0 = 1, fullV0 = 1, fullU1 = 0, fullV1 = 0;
    // Both boxes start inverted (from 1 to 0), so no pixel can lie within them, and a shape that
    // sets neither is simply sampled.
    float holeU0 = 1, holeV0 = 1, holeU1 = 0, holeV1 = 0;
};

// Even-odd rule: counts the edges crossed by a ray running from the point towards larger x, and an
// odd count means inside. Comparing with > on both ends counts a shared corner once and skips
// level edges, whose equal y values would otherwise divide by zero.
bool insidePolygon(const P* poly, int n, float x, float y) {
    bool in = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    }
    return in;
}

ShapeTest makeTest(const std::string& kind, float lineU, float lineV) {
    ShapeTest t;
    t.lineU = lineU;
    t.lineV = lineV;
    // Corners are joined in the order given, and insidePolygon closes the outline from the last
    // back to the first.
    auto polygon = [&t](std::initializer_list<P> pts) {
        t.kind = ShapeTest::Polygon;
        for (P p : pts) t.poly[t.corners++] = p;
    };
    auto full = [&t](float u0, float v0, float u1, float v1) {
        t.fullU0 = u0, t.fullV0 = v0, t.fullU1 = u1, t.fullV1 = v1;
    };
    auto hole = [&t](float u0, float v0, float u1, float v1) {
        t.holeU0 = u0, t.holeV0 = v0, t.holeU1 = u1, t.holeV1 = v1;
    };
    const float r = 0.35f;  // 0.5 / sqrt(2), less a little: a square inside the circle
    if (kind == "rect" || kind == "gradient") t.kind = ShapeTest::Full;
    else if (kind == "rounded") {
        t.kind = ShapeTest::Rounded;
        // Between the rows of the rounded corners the shape spans the whole width, so this band
        // needs no sampling.
        full(0, lineV, 1, 1 - lineV);
    } else if (kind == "ellipse") {
        t.kind = ShapeTest::Ellipse;
        full(0.5f - r, 0.5f - r, 0.5f + r, 0.5f + r);
    } else if (kind == "ring") {
        t.kind = ShapeTest::Ring;
        // outlineOf lets a line reach 0.5, which would make the hole 1 - 2 * 0.5 = 0 wide; the
        // floor keeps the division in inside() finite.
        t.innerU = std::max(1e-3f, 1 - 2 * lineU);
        t.innerV = std::max(1e-3f, 1 - 2 * lineV);
        hole(0.5f - r * t.innerU, 0.5f - r * t.innerV, 0.5f + r * t.innerU, 0.5f + r * t.innerV);
    } else if (kind == "frame") {
        t.kind = ShapeTest::Frame;
        hole(lineU, lineV, 1 - lineU, 1 - lineV);
    }
    else if (kind == "heart") t.kind = ShapeTest::Heart;
    else if (kind == "triangle") polygon({{0.5f, 0}, {1, 1}, {0, 1}});
    else if (kind == "triangle-down") polygon({{0, 0}, {1, 0}, {0.5f, 1}});
    else if (kind == "triangle-left") polygon({{1, 0}, {1, 1}, {0, 0.5f}});
    else if (kind == "triangle-right") polygon({{0, 0}, {1, 0.5f}, {0, 1}});
    else if (kind == "slant-left") polygon({{0.05f, 0}, {1, 1}, {0, 1}});
    else if (kind == "slant-right") polygon({{0.95f, 0}, {1, 1}, {0, 1}});
    else if (kind == "star") {
        t.kind = ShapeTest::Polygon;
        const float pi = 3.14159265f;
        for (int i = 0; i < 10; ++i) {
            // Points alternate between the tips (0.5) and the notches (0.2), starting straight up
            // because v grows downwards. The centre sits at 0.54 since the two lower tips reach
            // down only about 0.4: the star then spans about 0.04 to 0.94.
            float r = (i % 2 == 0) ? 0.5f : 0.2f;
            float a = -pi / 2 + i * pi / 5;
            t.poly[t.corners++] = {0.5f + r * std::cos(a), 0.54f + r * std::sin(a)};
        }
    }
    return t;  // hidden, none: Nothing
}

bool inside(const ShapeTest& t, float u, float v) {
    switch (t.kind) {
    case ShapeTest::Full: return true;
    case ShapeTest::Ellipse: {
        float x = 2 * u - 1, y = 2 * v - 1;
        return x * x + y * y <= 1;
    }
    case ShapeTest::Ring: {
        float x = 2 * u - 1, y = 2 * v - 1;
        float ix = x / t.innerU, iy = y / t.innerV;
        return x * x + y * y <= 1 && ix * ix + iy * iy > 1;
    }
    case ShapeTest::Frame:
        return u < t.lineU || u > 1 - t.lineU || v < t.lineV || v > 1 - t.lineV;
    case ShapeTest::Rounded: {
        // Finds the nearest point of the rectangle left after taking the radius off the sides,
        // then measures the distance to it in radii. In a 100x50 box the radii are 0.1 and 0.2, so
        // the very corner (0, 0) gives 1 + 1 = 2 and is outside, while (0, 0.5) gives 1 and is
        // inside.
        float cu = std::clamp(u, t.lineU, 1 - t.lineU), cv = std::clamp(v, t.lineV, 1 - t.lineV);
        float du = (u - cu) / t.lineU, dv = (v - cv) / t.lineV;
        return du * du + dv * dv <= 1;
    }
    case ShapeTest::Heart: {
        // The heart is the curve (x² + y² - 1)³ = x²y³. Here y is turned to point up, running from
        // 1.4 at the top of the box to -0.9 at the bottom.
        float x = (2 * u - 1) * 1.15f, y = (1 - 2 * v) * 1.15f + 0.25f;
        float a = x * x + y * y - 1;
        return a * a * a - x * x * y * y * y <= 0;
    }
    case ShapeTest::Polygon: return insidePolygon(t.poly, t.corners, u, v);
    case ShapeTest::Nothing: return false;
    }
    return false;
}

// Coverage of one pixel: its corners and centre decide, and only pixels on
// an edge are sampled finely, which keeps big pictures quick.
float coverageAt(const ShapeTest& t, const Box& box, int px, int py) {
    if (t.kind == ShapeTest::Full) return 1.f;
    // Both callers' path goes through paintShape, which has already returned for an empty box, so
    // neither division is by zero.
    const float iw = 1.f / box.w, ih = 1.f / box.h;
    const float u0 = (px - box.x) * iw, v0 = (py - box.y) * ih, u1 = u0 + iw, v1 = v0 + ih;
    if (u0 >= t.fullU0 && u1 <= t.fullU1 && v0 >= t.fullV0 && v1 <= t.fullV1) return 1.f;
    if (u0 >= t.holeU0 && u1 <= t.holeU1 && v0 >= t.holeV0 && v1 <= t.holeV1) return 0.f;
    auto at = [&](float x, float y) { return inside(t, (x - box.x) * iw, (y - box.y) * ih); };
    // The corners are taken slightly inside the pixel, so an edge lying exactly between two pixels
    // does not make both look crossed. With a 4 pixel frame line in a box 40 wide, pixel 3 ends at
    // 3.98 (on the line) and pixel 4 starts at 4.02 (off it).
    const bool c0 = at(px + 0.02f, py + 0.02f), c1 = at(px + 0.98f, py + 0.02f);
    const bool c2 = at(px + 0.02f, py + 0.98f), c3 = at(px + 0.98f, py + 0.98f);
    const bool centre = at(px + 0.5f, py + 0.5f);
    if (c0 == c1 && c1 == c2 && c2 == c3 && c3 == centre) return centre ? 1.f : 0.f;
    // A 4x4 grid of points centred in their cells gives steps of one sixteenth: 10 hits make
    // 0.625.
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) hits += at(px + (sx + 0.5f) / 4, py + (sy + 0.5f) / 4);
    return hits / 16.f;
}

uint8_t lerp8(uint8_t a, uint8_t b, float t) {
    return static_cast<uint8_t>(std::lround(a + (b - a) * t));
}

// Source-over blend of colour c with extra coverage (0..1) onto one pixel.
void blend(eng::Image& img, int x, int y, Colour c, float coverage) {
    // Clipping here lets paintLabel place a sheet that hangs over the picture's edge.
    if (x < 0 || y < 0 || x >= img.width || y >= img.height || coverage <= 0) return;
    uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
    if (coverage >= 1 && (c.a == 255 || p[3] == 0)) {  // the common case: plain copy
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
        return;
    }
    // Channels are weighted by alpha and divided by the resulting alpha, so a soft edge over an
    // empty pixel keeps its full colour and does not darken: 200 at coverage 0.5 over nothing
    // stays 200 with alpha 128, and over an opaque 100 it becomes 150.
    const float sa = c.a / 255.f * std::min(coverage, 1.f);
    const float da = p[3] / 255.f;
    const float outA = sa + da * (1 - sa);
    // A fully transparent colour over an empty pixel would make mix divide by zero.
    if (outA <= 0) return;
    auto mix = [&](uint8_t s, uint8_t d) {
        return static_cast<uint8_t>(std::lround((s * sa + d * da * (1 - sa)) / outA));
    };
    p[0] = mix(c.r, p[0]);
    p[1] = mix(c.g, p[1]);
    p[2] = mix(c.b, p[2]);
    p[3] = static_cast<uint8_t>(std::lround(outA * 255));
}

// Breaks text at blanks so that each line is at most maxWidth pixels wide at
// this scale (a single long word stays whole and may be wider).
std::string wrapWords(const std::string& text, int scale, int maxWidth) {
    std::string out, line, word;
    // Moves the finished word onto the current line, or ends that line and starts a new one with
    // the word. An empty word is ignored, so runs of blanks collapse into one.
    auto flushWord = [&] {
        if (word.empty()) return;
        std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && eng::textWidth(candidate, scale) > maxWidth) {
            out += (out.empty() ? "" : "\n") + line;
            line = word;
        } else {
            line = candidate;
        }
        word.clear();
    };
    for (char c : text) {
        if (c == ' ') flushWord();
        else word += c;
    }
    // Text rarely ends in a blank, so the last word and then the last line still have to be
    // written out.
    flushWord();
    if (!line.empty()) out += (out.empty() ? "" : "\n") + line;
    return out;
}

// Red goes in the top byte and alpha in the lowest. Alpha is passed separately so that the halo
// can be fainter than its colour says: white with 200 gives 0xFFFFFFC8.
uint32_t packed(Colour c, uint8_t alpha) {
    return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | alpha;
}

// Corner radius (rounded) or outline thickness (ring, frame) in box units.
void outlineOf(const std::string& kind, const Box& box, int lineWidth, float& lineU, float& lineV) {
    if (kind == "rounded") {  // corner radius: a fifth of the shorter side
        const float r = std::max(1.f, std::min(box.w, box.h) / 5.f);
        lineU = r / box.w;
        lineV = r / box.h;
    } else {
        // At 0.5 the lines from opposite sides meet in the middle, so a thicker line changes
        // nothing.
        lineU = std::min(0.5f, float(lineWidth) / box.w);
        lineV = std::min(0.5f, float(lineWidth) / box.h);
    }
}

}  // namespace

bool isKnownShape(const std::string& kind) {
    return std::find(kShapes.begin(), kShapes.end(), kind) != kShapes.end();
}

std::string knownShapeList() {
    std::string list;
    for (const char* s : kShapes) list += (list.empty() ? "" : ", ") + std::string(s);
    return list;
}

eng::Image blankImage(int width, int height) {
    eng::Image img;
    img.width = width;
    img.height = height;
    // Zero in all four channels is transparent, which blend relies on to copy a colour straight
    // in. The cast comes first so that the product is not worked out in int.
    img.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    return img;
}

// Alpha is kept and the channels round down. The factor must lie in 0..1, as a larger one could
// exceed a byte.
Colour darker(Colour c, float factor) {
    return {static_cast<uint8_t>(c.r * factor), static_cast<uint8_t>(c.g * factor),
            static_cast<uint8_t>(c.b * factor), c.a};
}

Colour contrastingInk(Colour bg) {
    // Weighs the channels by how bright they look: yellow (255, 255, 0) comes to about 226 and
    // gets dark ink, red (255, 0, 0) to about 76 and gets white.
    const float luminance = 0.299f * bg.r + 0.587f * bg.g + 0.114f * bg.b;
    return luminance > 140 ? Colour{20, 20, 30, 255} : Colour{255, 255, 255, 255};
}

void paintShape(eng::Image& img, const std::string& kind, const Box& box, Colour colour,
                int lineWidth, Colour to) {
    if (box.w <= 0 || box.h <= 0) return;
    float lineU = 0, lineV = 0;
    outlineOf(kind, box, lineWidth, lineU, lineV);
    const ShapeTest test = makeTest(kind, lineU, lineV);
    if (test.kind == ShapeTest::Nothing) return;
    const bool gradient = kind == "gradient";
    // Only the loop is clipped to the picture. Coverage and gradient are still measured on the
    // whole box, so a shape hanging over the edge is cut off, not squeezed.
    const int x0 = std::max(0, box.x), y0 = std::max(0, box.y);
    const int x1 = std::min(img.width, box.x + box.w), y1 = std::min(img.height, box.y + box.h);
    for (int y = y0; y < y1; ++y) {
        Colour c = colour;
        if (gradient) {
            // Dividing by h - 1 makes the last row exactly the second colour: 5 rows get 0, 0.25,
            // 0.5, 0.75 and 1. A single row takes the first colour.
            const float t = box.h > 1 ? float(y - box.y) / (box.h - 1) : 0;
            c = {lerp8(colour.r, to.r, t), lerp8(colour.g, to.g, t), lerp8(colour.b, to.b, t),
                 lerp8(colour.a, to.a, t)};
        }
        for (int x = x0; x < x1; ++x) blend(img, x, y, c, coverageAt(test, box, x, y));
    }
}

void paintShapeWithRim(eng::Image& img, const std::string& kind, const Box& box, Colour colour,
                       int border, Colour to) {
    const bool outline = kind == "ring" || kind == "frame";
    const int line = std::max(2, std::min(box.w, box.h) / 12);
    // Without a rim when the inner box would be a pixel or less: a border of 3 needs a box of at
    // least 8 by 8.
    if (border <= 0 || kind == "gradient" || box.w <= 2 * border + 1 || box.h <= 2 * border + 1) {
        paintShape(img, kind, box, colour, line, to);
        return;
    }
    paintShape(img, kind, box, darker(colour, 0.6f), line, to);
    const Box inner{box.x + border, box.y + border, box.w - 2 * border, box.h - 2 * border};
    // An outline gets a rim on both its edges, so the inner line loses two borders: in a 144x144
    // box the line is 12, and a border of 3 leaves 6 in the middle with 3 dark pixels either side.
    paintShape(img, kind, inner, colour, outline ? std::max(1, line - 2 * border) : line, to);
}

bool rectInsideShape(const std::string& kind, const Box& shape, const Box& rect) {
    if (shape.w <= 0 || shape.h <= 0 || rect.w <= 0 || rect.h <= 0) return false;
    // Needed before the sampling, because inside() says yes to any point for a full shape, even
    // one beyond the box.
    if (rect.x < shape.x || rect.y < shape.y || rect.x + rect.w > shape.x + shape.w ||
        rect.y + rect.h > shape.y + shape.h)
        return false;
    float lineU = 0, lineV = 0;
    // Must stay the same formula as the line in paintShapeWithRim, or labels would be checked
    // against a ring or frame of another thickness than the painted one.
    outlineOf(kind, shape, std::max(2, std::min(shape.w, shape.h) / 12), lineU, lineV);
    const ShapeTest t = makeTest(kind, lineU, lineV);
    if (t.kind == ShapeTest::Nothing) return false;
    auto in = [&](float x, float y) { return inside(t, (x - shape.x) / shape.w, (y - shape.y) / shape.h); };
    // The rectangle's edge pixel by pixel, and its inside every two pixels
    // (a ring's or frame's hole, a star's notches).
    for (int x = rect.x; x < rect.x + rect.w; ++x)
        if (!in(x + 0.5f, rect.y + 0.5f) || !in(x + 0.5f, rect.y + rect.h - 0.5f)) return false;
    for (int y = rect.y; y < rect.y + rect.h; ++y)
        if (!in(rect.x + 0.5f, y + 0.5f) || !in(rect.x + rect.w - 0.5f, y + 0.5f)) return false;
    for (int y = rect.y + 1; y < rect.y + rect.h; y += 2)
        for (int x = rect.x + 1; x < rect.x + rect.w; x += 2)
            if (!in(x + 0.5f, y + 0.5f)) return false;
    return true;
}

namespace {

// The text laid out at one scale: lines broken at blanks to at most maxWidth
// pixels (or one word a line), and the size of its sheet with the outline.
struct LabelLayout {
    std::vector<std::string> lines;
    int w = 0, h = 0;  // sheet size, outline included
};

LabelLayout layoutLabel(const std::string& text, int scale, int maxWidth, bool wordPerLine) {
    LabelLayout l;
    // The 2 pixels held back are for the outline, one on either side, and are added again to the
    // sheet size below.
    std::istringstream in(wordPerLine ? text : wrapWords(text, scale, maxWidth - 2));
    std::string line, word;
    if (wordPerLine) {
        while (in >> word) l.lines.push_back(word);
    } else {
        while (std::getline(in, line)) l.lines.push_back(line);
    }
    for (const std::string& s : l.lines) l.w = std::max(l.w, eng::textWidth(s, scale));
    l.w += 2;
    l.h = l.lines.empty() ? 0 : eng::textHeight(std::string(l.lines.size() - 1, '\n') + "x", scale) + 2;
    return l;
}

}  // namespace

bool paintLabel(eng::Image& img, const std::string& text, int cx, int cy, int maxWidth,
                int maxHeight, int maxScale, Colour ink, bool mirrored, const LabelFits& fits) {
    if (text.empty()) return true;
    for (int scale = std::max(1, maxScale); scale >= 1; --scale) {
        // At the same scale, filled lines are tried before one word a line; the narrower stack may
        // still fit where the wide layout did not, and that is preferred to a smaller font.
        for (bool wordPerLine : {false, true}) {
            const LabelLayout l = layoutLabel(text, scale, maxWidth, wordPerLine);
            if (l.lines.empty() || l.w > maxWidth || l.h > maxHeight) continue;
            const Box at{cx - l.w / 2, cy - l.h / 2, l.w, l.h};
            // The check sees the whole sheet, outline included, and an empty function means no
            // restriction.
            if (fits && !fits(at)) continue;
            // Drawn on its own transparent sheet first, each line centred, so
            // that it can be flipped in place.
            eng::Image sheet = blankImage(l.w, l.h);
            const uint32_t halo = packed(contrastingInk(ink), 200);
            for (size_t i = 0; i < l.lines.size(); ++i) {
                // Centres the line without counting the outline: on a sheet 32 wide, a line of 20
                // gets x = 5 and its ink starts at 6.
                const int x = (l.w - 2 - eng::textWidth(l.lines[i], scale)) / 2;
                const int y = int(i) * eng::kLineAdvance * scale;
                // Eight copies shifted around the middle form the outline. They must come before
                // the ink, which is drawn over them at (1, 1).
                for (int dy = 0; dy <= 2; ++dy)
                    for (int dx = 0; dx <= 2; ++dx)
                        if (dx != 1 || dy != 1) eng::drawText(sheet, x + dx, y + dy, l.lines[i], halo, scale);
                eng::drawText(sheet, x + 1, y + 1, l.lines[i], packed(ink, ink.a), scale);
            }
            for (int y = 0; y < sheet.height; ++y) {
                for (int x = 0; x < sheet.width; ++x) {
                    const int sx = mirrored ? sheet.width - 1 - x : x;
                    const uint8_t* s = &sheet.rgba[(static_cast<size_t>(y) * sheet.width + sx) * 4];
                    // The sheet's alpha is passed as coverage with an opaque colour, so it is
                    // applied once; passing it in both places would fade the halo twice.
                    if (s[3] != 0) blend(img, at.x + x, at.y + y, {s[0], s[1], s[2], 255}, s[3] / 255.f);
                }
            }
            return true;
        }
    }
    return false;
}

}  // namespace assetgen
