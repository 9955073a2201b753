// `whiskerbloom --headless --renderer gl` draws the title in an off-screen
// GL context, its screenshot matches the software renderer's, and a surface
// made again (a lost context) draws the same picture.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gl_fixture.h"

using picturetest::hex;

namespace {

// Runs the game with these arguments; its exit status (-1 when it could not run).
int runGame(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string exe = WB_WHISKERBLOOM;
    argv.push_back(exe.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

eng::Image loadPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    eng::Image img;
    eng::decodePng(bytes.str(), img);
    return img;
}

}  // namespace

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
    long black = 0, far = 0;
    double difference = 0;
    for (size_t p = 0; p + 3 < gl.rgba.size(); p += 4) {
        if (gl.rgba[p] < 8 && gl.rgba[p + 1] < 8 && gl.rgba[p + 2] < 8) ++black;
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int d = std::abs(int(gl.rgba[p + c]) - int(soft.rgba[p + c]));
            difference += d;
            worst = std::max(worst, d);
        }
        if (worst > 32) ++far;
    }
    const long pixels = long(gl.width) * gl.height;
    EXPECT_LT(black, pixels / 100);
    const uint32_t plate = gl.pixel(560, 240);
    EXPECT_GT(int(plate >> 24), 200) << hex(plate);          // red and green high,
    EXPECT_GT(int((plate >> 16) & 0xff), 160) << hex(plate);  // blue low: yellow
    EXPECT_LT(int((plate >> 8) & 0xff), 120) << hex(plate);
    // The two backends differ along edges only (the software one snaps
    // picture corners to whole pixels): a loose tolerance.
    EXPECT_LE(difference / double(pixels * 3), 2.0);
    EXPECT_LE(far, pixels / 50);
    std::printf("title: mean difference %.3f per channel, %.2f %% of pixels differ by more than 32\n",
                difference / double(pixels * 3), 100.0 * double(far) / double(pixels));
}
