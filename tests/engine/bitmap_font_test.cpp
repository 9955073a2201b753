// The built-in 5x7 label font: sizes of text, and what it draws where.
#include <gtest/gtest.h>

#include <string>

#include "render/BitmapFont.h"

namespace {

eng::Image canvas(int w, int h) {
    eng::Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(size_t(w) * h * 4, 0);
    return img;
}

int inkedPixels(const eng::Image& img) {
    int n = 0;
    for (size_t i = 3; i < img.rgba.size(); i += 4) n += img.rgba[i] != 0;
    return n;
}

TEST(BitmapFont, TextSizes) {
    const struct {
        std::string text;
        int scale, width, height;
    } rows[] = {
        {"", 1, 0, 0},
        {"A", 1, 5, 7},
        {"AB", 1, 11, 7},
        {"AB", 3, 33, 21},
        {"kitty's bowl", 1, 12 * 6 - 1, 7},
        {"ab\nlonger\nc", 2, (6 * 6 - 1) * 2, (3 * 8 - 1) * 2},
        {"caf\xC3\xA9", 1, 4 * 6 - 1, 7},  // one cell for a two-byte character
        {"A", 0, 5, 7},                    // scales below 1 count as 1
    };
    for (const auto& r : rows) {
        EXPECT_EQ(eng::textWidth(r.text, r.scale), r.width) << "'" << r.text << "' x" << r.scale;
        EXPECT_EQ(eng::textHeight(r.text, r.scale), r.height) << "'" << r.text << "' x" << r.scale;
    }
}

// 'I' is a bar of three across the top and bottom rows and one down the middle.
TEST(BitmapFont, DrawsTheGlyphAtItsPlaceInItsColour) {
    eng::Image img = canvas(20, 20);
    eng::drawText(img, 3, 2, "I", 0x11223344u, 1);
    EXPECT_EQ(img.pixel(3 + 1, 2), 0x11223344u);  // top bar
    EXPECT_EQ(img.pixel(3 + 3, 2), 0x11223344u);
    EXPECT_EQ(img.pixel(3 + 2, 2 + 3), 0x11223344u);  // stem
    EXPECT_EQ(img.pixel(3 + 0, 2 + 3), 0u);           // beside the stem
    EXPECT_EQ(img.pixel(3 + 2, 2 + 6), 0x11223344u);  // bottom bar
    EXPECT_EQ(inkedPixels(img), 3 + 5 + 3);

    eng::Image big = canvas(40, 40);
    eng::drawText(big, 0, 0, "I", 0xFFFFFFFFu, 3);
    EXPECT_EQ(inkedPixels(big), (3 + 5 + 3) * 9);
}

// Text running off any edge is clipped: what lands inside is exactly what a
// larger picture shows there, and nothing is written outside.
TEST(BitmapFont, ClipsAtTheEdges) {
    for (auto [x, y] : {std::pair{-8, 0}, {0, -5}, {12, 3}, {3, 12}, {-100, -100}, {100, 100}}) {
        eng::Image small = canvas(18, 18), large = canvas(18 + 240, 18 + 240);
        eng::drawText(small, x, y, "WW\nWW", 0xFF0000FFu, 2);
        eng::drawText(large, x + 120, y + 120, "WW\nWW", 0xFF0000FFu, 2);
        ASSERT_EQ(small.rgba.size(), size_t(18 * 18 * 4));
        for (int py = 0; py < 18; ++py)
            for (int px = 0; px < 18; ++px)
                ASSERT_EQ(small.pixel(px, py), large.pixel(px + 120, py + 120)) << x << "," << y << " at " << px << "," << py;
    }
    eng::Image empty;
    eng::drawText(empty, 0, 0, "A", 0xFFFFFFFFu, 1);  // nothing to draw on: no crash
    EXPECT_TRUE(empty.empty());
}

// Unknown characters show as '?', so a label never silently loses a letter.
TEST(BitmapFont, UnknownCharactersShowAsQuestionMarks) {
    eng::Image a = canvas(10, 10), b = canvas(10, 10);
    eng::drawText(a, 0, 0, "\xC3\xA9", 0xFFFFFFFFu, 1);
    eng::drawText(b, 0, 0, "?", 0xFFFFFFFFu, 1);
    EXPECT_EQ(a.rgba, b.rgba);
    EXPECT_GT(inkedPixels(a), 0);
}

// Drawn with alpha over what is there: half-transparent ink keeps some of it.
TEST(BitmapFont, BlendsOverThePicture) {
    eng::Image img = canvas(8, 8);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i + 2] = 255;  // opaque blue
        img.rgba[i + 3] = 255;
    }
    eng::drawText(img, 0, 0, "I", 0xFF000080u, 1);
    const uint32_t p = img.pixel(2, 3);
    EXPECT_GT(p >> 24, 100u);             // red came in
    EXPECT_GT((p >> 8) & 0xFF, 100u);     // blue stayed in part
    EXPECT_EQ(p & 0xFF, 255u);            // still opaque
}

}  // namespace
