// `whiskerbloom --headless --renderer gl` draws the title in an off-screen
// GL context, its screenshot matches the software renderer's, and a surface
// made again (a lost context) draws the same picture.
#include <gtest/gtest.h>

#include <string>

#include "gl_fixture.h"
#include "picture_compare.h"

using gltest::loadPng;
using gltest::runGame;
using picturetest::hex;

class HeadlessGlTest : public picturetest::PictureTest {};

TEST_F(HeadlessGlTest, TheTitleScreenshotMatchesTheSoftwareOne) {
    writeFile("title.txt", "wait 1\nscreenshot title.png\nsurface\nscreenshot again.png\n");
    eng::Image shots[2];
    const char* renderers[2] = {"software", "gl"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(renderers[i]);
        const std::string out = dirPath + renderers[i];
        ASSERT_EQ(runGame({"--headless", "--renderer", renderers[i], "--script", dirPath + "title.txt", "--out", out}),
                  0);
        shots[i] = loadPng(out + "/title.png");
        ASSERT_EQ(shots[i].width, 1024);
        ASSERT_EQ(shots[i].height, 768);
        EXPECT_EQ(loadPng(out + "/again.png").rgba, shots[i].rgba);  // everything uploaded again
    }
    const eng::Image &soft = shots[0], &gl = shots[1];

    // The title shows: hardly a black pixel, and the yellow name plate where it belongs.
    long black = 0;
    for (size_t p = 0; p + 3 < gl.rgba.size(); p += 4)
        if (gl.rgba[p] < 8 && gl.rgba[p + 1] < 8 && gl.rgba[p + 2] < 8) ++black;
    const long pixels = long(gl.width) * gl.height;
    EXPECT_LT(black, pixels / 100);
    const uint32_t plate = gl.pixel(560, 240);
    EXPECT_GT(int(plate >> 24), 200) << hex(plate);          // red and green high,
    EXPECT_GT(int((plate >> 16) & 0xff), 160) << hex(plate);  // blue low: yellow
    EXPECT_LT(int((plate >> 8) & 0xff), 120) << hex(plate);
    // The two backends differ along edges only (parity_test.cpp holds every
    // screenshot of the autoplay to this).
    const gltest::PictureDifference d = gltest::compare(soft, gl, 16);
    EXPECT_LE(d.worstMean(), 1.0);
    EXPECT_LE(d.farShare, 0.01);
    std::printf("title: mean difference at most %.3f per channel, %.2f %% of pixels differ by more than 16\n",
                d.worstMean(), 100.0 * d.farShare);
}
