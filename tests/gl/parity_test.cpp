// The two renderers draw the same game. The whole autoplay runs twice, once
// drawn by the software renderer and once by the OpenGL ES 2.0 renderer, and
// every screenshot (and the share picture the photo booth saves, drawn in a
// render texture) is compared pair by pair.
//
// The tolerance: in each channel the mean absolute difference is at most 1
// (of 255), and at most 1 % of the pixels differ by more than 16 in any
// channel. Inside shapes the backends agree within 1; the rest is edges,
// where each rasterises and filters in its own way. A scene that misses this
// leaves its difference picture (x 8) beside the screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "picture_compare.h"
#include "gl_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr double kMaxMeanPerChannel = 1.0;
constexpr int kFarThan = 16;
constexpr double kMaxFarShare = 0.01;

std::set<std::string> picturesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".png" && entry.path().filename() != "contact-sheet.png")
            names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

class ParityTest : public picturetest::PictureTest {};

TEST_F(ParityTest, EveryAutoplayScreenshotAgreesBetweenTheTwoRenderers) {
    const char* renderers[2] = {"software", "gl"};
    fs::path out[2];
    pid_t games[2];
    for (int i = 0; i < 2; ++i) {  // both at once: the suite may have two cores
        out[i] = dirPath + renderers[i];
        fs::create_directories(out[i] / "writable");
        games[i] = gltest::startGame({"--headless", "--renderer", renderers[i], "--out", out[i].string(),
                                      "--writable", (out[i] / "writable").string()});
    }
    for (int i = 0; i < 2; ++i) EXPECT_EQ(gltest::waitGame(games[i]), 0) << renderers[i];
    ASSERT_FALSE(HasFailure());
    const std::set<std::string> shots = picturesIn(out[0]);
    ASSERT_EQ(picturesIn(out[1]), shots);
    ASSERT_GE(shots.size(), 8u);  // a screenshot of every scene at least

    struct Pair {
        std::string name;
        fs::path soft, gl;
    };
    std::vector<Pair> pairs;
    for (const std::string& name : shots) pairs.push_back({name, out[0] / name, out[1] / name});
    pairs.push_back({"the saved share picture", out[0] / "writable/Image_Save.png", out[1] / "writable/Image_Save.png"});

    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        const eng::Image soft = gltest::loadPng(p.soft.string()), gl = gltest::loadPng(p.gl.string());
        ASSERT_FALSE(soft.empty());
        ASSERT_EQ(gl.width, soft.width);
        ASSERT_EQ(gl.height, soft.height);
        eng::Image diff;
        const gltest::PictureDifference d = gltest::compare(soft, gl, kFarThan, &diff);
        std::printf("%-28s mean %.3f %.3f %.3f %.3f, %.3f %% of pixels differ by more than %d, worst %d\n",
                    p.name.c_str(), d.meanPerChannel[0], d.meanPerChannel[1], d.meanPerChannel[2],
                    d.meanPerChannel[3], 100 * d.farShare, kFarThan, d.worst);
        const bool agree = d.worstMean() <= kMaxMeanPerChannel && d.farShare <= kMaxFarShare;
        if (!agree) {
            const fs::path kept = fs::temp_directory_path() / ("wb-parity-" + p.gl.filename().string());
            eng::savePng(diff, kept.string());
            ADD_FAILURE() << "the renderers disagree: the difference (x 8) is in " << kept;
        }
    }
}
