// The real window on a virtual 1280 x 1024 X display: a surface larger than
// the screen opens a window that fits while the game keeps its surface, a
// click lands on the engine point the picture shows there, the window draws
// through GL (or software) the same picture as the headless driver, a
// resized window shows it letter-boxed, and without GL the window falls back
// to software and says why. Each run is a few seconds: the window's check
// mode (WindowCheck.h) runs a fixed number of frames and writes what it drew.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessHost.h"
#include "engine/render/Image.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kScreen = "-screen 0 1280x1024x24";

struct WindowRun {
    int status = -1;
    std::string err;
    nlohmann::json dump;
    eng::Image screenshot, window;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

eng::Image loadPng(const fs::path& path) { return eng::loadPngFile(path.string()); }

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/wb-window-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The game in a window under xvfb-run, with the check variables in ENV.
    WindowRun window(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
               const std::string& name) {
        const fs::path out = dir / name;
        const fs::path errFile = dir / (name + ".err");
        std::vector<std::string> argv = {"xvfb-run", "-a", "-s", kScreen, WB_WHISKERBLOOM, "--writable",
                                         (dir / (name + "-writable")).string()};
        argv.insert(argv.end(), args.begin(), args.end());
        const pid_t pid = fork();
        if (pid == 0) {
            unsetenv("SDL_VIDEODRIVER");  // the tests run with the dummy driver; the window wants X
            // Mesa's and X11's drivers keep a few hundred bytes at exit, in
            // libraries unloaded before the leak check can name them: no leak
            // check in the window (the headless tests check the game's code).
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            setenv("WHISKERBLOOM_WINDOW_OUT", out.c_str(), 1);
            for (const auto& [key, value] : env) setenv(key.c_str(), value.c_str(), 1);
            const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) dup2(fd, 2);
            std::vector<char*> cargv;
            for (std::string& a : argv) cargv.push_back(a.data());
            cargv.push_back(nullptr);
            execvp("xvfb-run", cargv.data());
            _exit(127);
        }
        WindowRun run;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
        run.err = readFile(errFile);
        const std::string dump = readFile(out / "dump.json");
        run.dump = nlohmann::json::parse(dump, nullptr, false);
        run.screenshot = loadPng(out / "screenshot.png");
        run.window = loadPng(out / "window.png");
        return run;
    }

    fs::path dir;
};

// The headless host at the same moments: FRAMES frames, and a tap (down
// during frame CLICK, up the frame after) when asked.
struct Reference {
    host::HeadlessHost host;
    Reference(int w, int h, bool draw) {
        host::BootOptions o;
        o.surfaceWidth = w;
        o.surfaceHeight = h;
        o.draw = draw;
        host.boot(o);
    }
    // Where the title's play button is at frame CLICK, in surface pixels.
    eng::Vec2 playButtonAt(int click) {
        host.frames(click - 1);
        const auto p = host.pointOn("MainScrn_play.png");
        EXPECT_TRUE(p.has_value());
        return eng::GLView::sharedOpenGLView()->engineToView(p.value_or(eng::Vec2{0, 0}));
    }
};

// Mean absolute difference per channel and the share of pixels off by more than 16.
void expectSamePicture(const eng::Image& a, const eng::Image& b) {
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    double sum = 0;
    long far = 0;
    for (size_t p = 0; p + 3 < a.rgba.size(); p += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int d = std::abs(int(a.rgba[p + c]) - int(b.rgba[p + c]));
            sum += d;
            worst = std::max(worst, d);
        }
        if (worst > 16) ++far;
    }
    const double pixels = double(a.width) * a.height;
    EXPECT_LE(sum / (pixels * 3), 1.0);
    EXPECT_LE(double(far) / pixels, 0.01);
}

bool isBlack(uint32_t rgba) { return (rgba >> 8) == 0; }

}  // namespace

TEST_F(WindowTest, ALargeSurfaceFitsTheScreenAndAClickLandsWhereThePictureShowsIt) {
    constexpr int kClick = 60, kFrames = 150;
    Reference ref(2048, 1536, false);
    const eng::Vec2 play = ref.playButtonAt(kClick);
    // The 2048 x 1536 surface in a window of 1280 x 960: 0.625 window pixels a surface pixel.
    const int wx = int(std::lround(play.x * 0.625)), wy = int(std::lround(play.y * 0.625));
    ref.host.down(0, ref.host.pointOn("MainScrn_play.png")->x, ref.host.pointOn("MainScrn_play.png")->y);
    ref.host.up(0, ref.host.pointOn("MainScrn_play.png")->x, ref.host.pointOn("MainScrn_play.png")->y);
    ref.host.frames(kFrames - kClick - 1);
    const std::string wanted = ref.host.sceneClass();
    ASSERT_NE(wanted, "Main_Screen");  // the tap opens the next screen

    const WindowRun run = window({"--surface", "2048x1536"},
                           {{"WHISKERBLOOM_WINDOW_FRAMES", std::to_string(kFrames)},
                            {"WHISKERBLOOM_WINDOW_CLICK", std::to_string(wx) + "," + std::to_string(wy) + "@" +
                                                              std::to_string(kClick)}},
                           "large");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.dump.is_object()) << run.err;
    const auto& size = run.dump["window"]["size"];
    const auto& usable = run.dump["window"]["usable"];
    EXPECT_LE(size[0].get<int>(), usable[2].get<int>());
    EXPECT_LE(size[1].get<int>(), usable[3].get<int>());
    EXPECT_EQ(size, nlohmann::json::array({1280, 960}));
    EXPECT_EQ(run.dump["surface"], nlohmann::json::array({2048, 1536}));
    EXPECT_EQ(run.screenshot.width, 2048);
    EXPECT_EQ(run.screenshot.height, 1536);
    EXPECT_EQ(run.dump["scene"], wanted);
}

TEST_F(WindowTest, TheWindowDrawsWhatTheHeadlessDriverDraws) {
    constexpr int kFrames = 30;
    Reference ref(1024, 768, true);
    ref.host.frames(kFrames);
    const fs::path shot = dir / "headless.png";
    ASSERT_TRUE(ref.host.screenshot(shot.string()));
    const eng::Image headless = loadPng(shot);

    const struct {
        const char* renderer;
        const char* drawing;  // how the dump says the window draws
    } cases[] = {{"gl", "OpenGL ES"}, {"software", "software"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.renderer);
        const WindowRun run = window({"--renderer", c.renderer}, {{"WHISKERBLOOM_WINDOW_FRAMES", std::to_string(kFrames)}},
                               c.renderer);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(run.dump.is_object()) << run.err;
        EXPECT_EQ(run.dump["window"]["drawing"].get<std::string>().rfind(c.drawing, 0), 0u)
            << run.dump["window"]["drawing"];
        EXPECT_EQ(run.dump["frame"], kFrames);
        expectSamePicture(run.screenshot, headless);
    }
}

// The kitty selection stands still once its kitties have jumped in: the
// window shows none of those frames again, and its picture is still the one
// the headless driver draws at that frame.
TEST_F(WindowTest, FramesThatShowNothingNewAreNotShownAndThePictureStaysRight) {
    constexpr int kClick = 60, kFrames = 330;  // still since about frame 290
    Reference ref(1024, 768, true);
    const eng::Vec2 play = ref.playButtonAt(kClick);
    const eng::Vec2 at = *ref.host.pointOn("MainScrn_play.png");
    ref.host.down(0, at.x, at.y);
    ref.host.up(0, at.x, at.y);
    ref.host.frames(kFrames - kClick - 1);
    ASSERT_EQ(ref.host.sceneClass(), "Character_Selection");
    const fs::path shot = dir / "headless.png";
    ASSERT_TRUE(ref.host.screenshot(shot.string()));
    const eng::Image headless = loadPng(shot);

    for (const char* renderer : {"gl", "software"}) {
        SCOPED_TRACE(renderer);
        const WindowRun run = window({"--renderer", renderer},
                                     {{"WHISKERBLOOM_WINDOW_FRAMES", std::to_string(kFrames)},
                                      {"WHISKERBLOOM_WINDOW_CLICK", std::to_string(int(std::lround(play.x))) + "," +
                                                                        std::to_string(int(std::lround(play.y))) +
                                                                        "@" + std::to_string(kClick)}},
                                     std::string("still-") + renderer);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(run.dump.is_object()) << run.err;
        EXPECT_EQ(run.dump["frame"], kFrames);
        EXPECT_EQ(run.dump["scene"], "Character_Selection");
        const long shown = run.dump["window"]["framesShown"].get<long>();
        EXPECT_GT(shown, kClick) << "the title's frames all move";
        EXPECT_LT(shown, kFrames - 30) << "the still selection's frames are not shown";
        expectSamePicture(run.screenshot, headless);
    }
}

TEST_F(WindowTest, AResizedWindowShowsThePictureLetterBoxedAndClicksStillLand) {
    constexpr int kClick = 60, kFrames = 150;
    Reference ref(1024, 768, false);
    const eng::Vec2 play = ref.playButtonAt(kClick);
    // 1000 x 400 shows the 1024 x 768 picture as 533 x 400 from x 233: bars left and right.
    const double scale = 400.0 / 768;
    const int wx = 233 + int(std::lround(play.x * scale)), wy = int(std::lround(play.y * scale));
    const WindowRun run = window({}, {{"WHISKERBLOOM_WINDOW_FRAMES", std::to_string(kFrames)},
                                {"WHISKERBLOOM_WINDOW_SIZE", "1000x400@2"},
                                {"WHISKERBLOOM_WINDOW_CLICK", std::to_string(wx) + "," + std::to_string(wy) + "@" +
                                                                  std::to_string(kClick)}},
                           "resized");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.dump.is_object()) << run.err;
    EXPECT_EQ(run.dump["window"]["size"], nlohmann::json::array({1000, 400}));
    EXPECT_EQ(run.dump["surface"], nlohmann::json::array({1024, 768}));  // the game's surface stays
    EXPECT_EQ(run.screenshot.width, 1024);
    ASSERT_EQ(run.window.width, 1000);
    ASSERT_EQ(run.window.height, 400);
    for (int y : {0, 200, 399}) {
        EXPECT_TRUE(isBlack(run.window.pixel(100, y))) << y;  // the bars
        EXPECT_TRUE(isBlack(run.window.pixel(900, y))) << y;
    }
    EXPECT_FALSE(isBlack(run.window.pixel(300, 20)));  // the picture
    EXPECT_FALSE(isBlack(run.window.pixel(700, 380)));
    EXPECT_NE(run.dump["scene"], "Main_Screen");  // the click on the scaled play button opened the next screen
}

TEST_F(WindowTest, WithoutGlTheWindowDrawsWithSoftwareAndSaysWhyInOneLine) {
    const WindowRun run = window({}, {{"WHISKERBLOOM_WINDOW_FRAMES", "5"},
                                {"LIBGL_DRIVERS_PATH", "/nonexistent"}},  // Mesa finds no driver
                           "nogl");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.dump.is_object()) << run.err;
    EXPECT_EQ(run.dump["window"]["drawing"].get<std::string>().rfind("software", 0), 0u);
    const std::string line = "the window draws with the software renderer: ";
    const size_t at = run.err.find(line);
    ASSERT_NE(at, std::string::npos) << run.err;
    const size_t end = run.err.find('\n', at);
    EXPECT_GT(end, at + line.size()) << run.err;  // a reason follows, on the same line
    EXPECT_EQ(run.err.find(line, at + 1), std::string::npos) << run.err;
    EXPECT_EQ(run.screenshot.width, 1024);
}
