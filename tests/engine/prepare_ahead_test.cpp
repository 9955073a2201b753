// Pictures prepared ahead: decoded into the cache's kept pictures without a
// name, a log line or an event, within their own budget and the time given.
#include <chrono>
#include <filesystem>

#include "picture_fixture.h"

using namespace eng;
using picturetest::makeImage;
using picturetest::rgba;

namespace {

Image plain(int w, int h, uint32_t color) {
    return makeImage(w, h, [color](int, int) { return color; });
}

// A clock that moves one millisecond every time it is read.
double fakeNow = 0;
double tickingClock() { return fakeNow += 1; }

class PrepareTest : public picturetest::PictureTest {
protected:
    TextureCache& cache() { return TextureCache::instance(); }
    std::vector<std::string> writeSquares(int n, int side) {
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) {
            names.push_back("sq" + std::to_string(i) + ".png");
            writePng(names.back(), plain(side, side, rgba(uint8_t(i), 2, 3)));
        }
        return names;
    }
};

}  // namespace

TEST_F(PrepareTest, PreparingIsSilentAndTheFirstAskDecodesNothingUnlessTheFileChanged) {
    struct Case {
        const char* what;
        bool rewrite;  // the file written again (another size) between preparing and asking
    };
    for (const Case& c : {Case{"unchanged", false}, Case{"written again", true}}) {
        SCOPED_TRACE(c.what);
        cache().forgetEverything();
        writePng("cat.png", plain(6, 4, rgba(10, 20, 30)));
        const size_t events = events::all().size();
        EXPECT_TRUE(cache().prepare("cat.png"));
        AutoreleasePool::current().drain();
        EXPECT_EQ(events::all().size(), events);  // no log line, no event
        EXPECT_EQ(cache().count(), 0u);           // no name held
        EXPECT_EQ(cache().preparedBytes(), 6u * 4 * 4);
        EXPECT_EQ(cache().keptBytes(), 0u);  // apart from the kept budget's pictures
        EXPECT_FALSE(cache().prepare("cat.png"));  // kept and unchanged: nothing

        if (c.rewrite) {
            // Written again a second later, as an artist's next save would be:
            // within one tick of the file system's clock a file of the same
            // length would keep its stamp.
            const auto before = std::filesystem::last_write_time(dirPath + "cat.png");
            writePng("cat.png", plain(7, 4, rgba(9, 8, 7)));
            std::filesystem::last_write_time(dirPath + "cat.png", before + std::chrono::seconds(1));
        }
        const long reads = FileUtils::instance().fileReads();
        Texture2D* tex = cache().addImage("cat.png");
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(FileUtils::instance().fileReads() > reads, c.rewrite);
        EXPECT_EQ(tex->pixelsWide(), c.rewrite ? 7 : 6);
        EXPECT_EQ(tex->image().pixel(0, 0), c.rewrite ? rgba(9, 8, 7) : rgba(10, 20, 30));
        EXPECT_EQ(tex->name(), "cat.png");
        EXPECT_EQ(cache().count(), 1u);
        EXPECT_EQ(cache().preparedBytes(), 0u);    // asked for: an ordinary kept picture
        EXPECT_FALSE(cache().prepare("cat.png"));  // held by its name
    }
}

TEST_F(PrepareTest, MissingAndBrokenNamesInTheListAreSkippedWithoutALog) {
    writeFile("broken.png", "\x89PNG\r\n\x1a\n not really");
    writePng("fine.png", plain(4, 4, rgba(1, 2, 3)));
    cache().setPrepareQueue({"gone.png", "broken.png", "fine.png"});
    const size_t events = events::all().size();
    EXPECT_EQ(cache().prepareSome(1e9), 1u);
    EXPECT_EQ(events::all().size(), events);
    EXPECT_FALSE(cache().hasPrepareQueue());
    EXPECT_EQ(cache().preparedBytes(), 4u * 4 * 4);
    // Asked for, they are logged as they always were.
    EXPECT_EQ(cache().addImage("gone.png"), nullptr);
    EXPECT_EQ(cache().addImage("broken.png"), nullptr);
    EXPECT_EQ(picturetest::logLinesWith("missing asset: gone.png"), 1);
    EXPECT_EQ(picturetest::logLinesWith("broken asset: broken.png"), 1);
}

TEST_F(PrepareTest, PreparedPicturesStayWithinTheirBudgetAndOutsideTheKeptTrim) {
    // Five 16 x 16 pictures (1 KiB each), room for three.
    const auto names = writeSquares(5, 16);
    cache().setPreparedBudget(3 * 1024);
    cache().setKeptBudget(0);
    cache().setPrepareQueue(names);
    EXPECT_EQ(cache().prepareSome(1e9), 3u);
    EXPECT_EQ(cache().preparedBytes(), 3 * 1024u);
    EXPECT_FALSE(cache().prepare(names[4]));  // no room left
    AutoreleasePool::current().drain();
    cache().removeAllTextures();  // the kept budget's trim: a budget of none
    EXPECT_EQ(cache().preparedBytes(), 3 * 1024u);

    // A new list keeps what it names prepared; the rest are ordinary kept
    // pictures, trimmed at the next trim (the cache emptied, a name looked up).
    cache().setPrepareQueue({names[1]});
    EXPECT_EQ(cache().preparedBytes(), 1024u);
    cache().removeAllTextures();
    EXPECT_EQ(cache().keptBytes(), 0u);
    EXPECT_EQ(cache().preparedBytes(), 1024u);
    const long reads = FileUtils::instance().fileReads();
    ASSERT_NE(cache().addImage(names[1]), nullptr);
    EXPECT_EQ(FileUtils::instance().fileReads(), reads);
    ASSERT_NE(cache().addImage(names[0]), nullptr);
    EXPECT_GT(FileUtils::instance().fileReads(), reads);  // let go, read again
    cache().setKeptBudget(TextureCache::kDefaultKeptBudget);
}

TEST_F(PrepareTest, PrepareSomeStartsAPictureOnlyWhileItsBudgetAllows) {
    const auto names = writeSquares(5, 16);
    cache().setPrepareClock(tickingClock);
    cache().setPrepareQueue(names);
    EXPECT_EQ(cache().prepareSome(0), 0u);
    EXPECT_EQ(cache().preparedBytes(), 0u);
    EXPECT_TRUE(cache().hasPrepareQueue());

    // Every read of the clock is a millisecond: five milliseconds do not
    // take five pictures.
    const size_t first = cache().prepareSome(5);
    EXPECT_GE(first, 1u);
    EXPECT_LT(first, names.size());
    EXPECT_TRUE(cache().hasPrepareQueue());
    size_t total = first;
    for (int call = 0; call < 10 && cache().hasPrepareQueue(); ++call) total += cache().prepareSome(5);
    EXPECT_EQ(total, names.size());
    EXPECT_EQ(cache().preparedBytes(), names.size() * 1024);
}

TEST_F(PrepareTest, ALargePictureIsDecodedASliceAtATimeAndAnAskFinishesIt) {
    // 256 rows of 256 pixels: four slices of 64 rows. Half see-through, each
    // row its own colour, so the rows' order and the premultiplying show.
    const Image picture = makeImage(256, 256, [](int x, int y) { return rgba(uint8_t(y), uint8_t(x), 90, 128); });
    writePng("big.png", picture);
    Texture2D* expected = Texture2D::createWithImage(picture, "expected");
    struct Case {
        const char* what;
        bool askMidway;
    };
    for (const Case& c : {Case{"left to finish", false}, Case{"asked for half decoded", true}}) {
        SCOPED_TRACE(c.what);
        cache().forgetEverything();
        cache().setPrepareClock(tickingClock);
        cache().setPrepareQueue({"big.png"});
        // Three clock readings: the picture started and one slice decoded.
        EXPECT_EQ(cache().prepareSome(3), 0u);
        EXPECT_TRUE(cache().hasPrepareQueue());
        EXPECT_EQ(cache().preparedBytes(), 0u);
        const long reads = FileUtils::instance().fileReads();
        Texture2D* tex = nullptr;
        if (c.askMidway) {
            tex = cache().addImage("big.png");
        } else {
            size_t decoded = 0;
            for (int call = 0; call < 10 && cache().hasPrepareQueue(); ++call) decoded += cache().prepareSome(3);
            EXPECT_EQ(decoded, 1u);
            EXPECT_EQ(cache().preparedBytes(), 256u * 256 * 4);
            tex = cache().addImage("big.png");
        }
        EXPECT_EQ(FileUtils::instance().fileReads(), reads);  // the file was read once, when it was started
        EXPECT_FALSE(cache().hasPrepareQueue());
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->image().rgba, expected->image().rgba);
        EXPECT_EQ(cache().preparedBytes(), 0u);
    }
}

TEST_F(PrepareTest, TheDirectorPreparesInTheTimeItsFramesLeave) {
    const auto names = writeSquares(3, 8);
    cache().setPrepareQueue(names);
    bool reported = false;
    for (int i = 0; i < 60 && cache().hasPrepareQueue(); ++i) {
        frame();
        reported |= dir()->getLastFrame().prepareMs > 0;
    }
    EXPECT_FALSE(cache().hasPrepareQueue());
    EXPECT_EQ(cache().preparedBytes(), 3u * 8 * 8 * 4);
    EXPECT_TRUE(reported);
    EXPECT_EQ(cache().count(), 0u);
}

TEST_F(PrepareTest, SpareTimeNeverMakesALongFrameLongerNorALightOneMuchLonger) {
    struct Case {
        const char* what;
        double frame, usual, interval;
        bool drawn;
        double room;
    } cases[] = {
        {"nothing known yet: the slot, within the interval", 3, 0, 16.7, true, 1},
        {"a usual frame of a busy scene", 3, 3.2, 16.7, true, 1},
        {"a light scene: up to a quarter of its usual frame over it", 0.6, 0.8, 16.7, true, 0.4},
        {"a light frame a little over its usual: the least slot", 0.8, 0.7, 16.7, true, 0.25},
        {"a very light one: the least slot", 0.05, 0.05, 16.7, true, 0.25},
        {"a frame over a quarter longer than the usual: none", 0.9, 0.7, 16.7, true, 0},
        {"a frame over twice the usual (the photo's): none", 5.4, 2, 16.7, true, 0},
        {"a still frame of a light scene: the whole slot", 0.001, 0.2, 16.7, false, 1},
        {"no time left in the interval", 15.5, 14, 16.7, true, 0},
        {"a little time left", 14.2, 14, 16.7, true, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(Director::spareRoomMs(c.frame, c.usual, c.interval, c.drawn), c.room, 1e-9);
    }
}

TEST_F(PrepareTest, TheUsualFrameIsTheLowerOfTheScenesAndTheGames) {
    // Several hundred light frames, then a scene twice as heavy.
    Director::UsualFrame usual;
    for (int i = 0; i < 600; ++i) usual.add(1.0);
    EXPECT_NEAR(usual.ms(), 1.0, 1e-9);
    for (int i = 0; i < 100; ++i) usual.add(2.0);
    // The scene's own average has caught up; the game's still holds the
    // measure near the light frames, so the heavy scene's usual frames get
    // no spare work and its lighter ones some.
    EXPECT_NEAR(usual.sceneMs, 2.0, 0.1);
    EXPECT_LT(usual.ms(), 1.25);
    EXPECT_EQ(Director::spareRoomMs(2.0, usual.ms(), 16.7, true), 0);
    EXPECT_GT(Director::spareRoomMs(1.0, usual.ms(), 16.7, true), 0);
    // Back to a light scene: its own average is the measure at once.
    for (int i = 0; i < 100; ++i) usual.add(0.5);
    EXPECT_NEAR(usual.ms(), usual.sceneMs, 1e-12);
    EXPECT_LT(usual.ms(), 0.6);
}

TEST_F(PrepareTest, TheSceneStartedListenerHearsEachSwapOnce) {
    std::vector<Scene*> heard;
    dir()->setSceneStartedListener([&heard](Scene* s) { heard.push_back(s); });
    Scene* next = Scene::create();
    dir()->replaceScene(next);
    frame(3);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], next);
    EXPECT_EQ(dir()->getRunningScene(), next);
}
