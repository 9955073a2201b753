// Pictures saved off the frame (render/PictureWriter.h): whole files after
// finish, readers that wait, the newest of two writes winning, and the
// texture cache's photo before its file exists (a failing write:
// render_test.cpp, RenderTextureTest).
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/render/Premultiply.h"
#include "picture_fixture.h"
#include "write_gate.h"

using namespace eng;
using picturetest::rgba;
using picturetest::hex;
using writegate::Gate;

namespace {

Image solid(int w, int h, uint32_t colour) {
    return picturetest::makeImage(w, h, [&](int, int) { return colour; });
}

Image decoded(const std::string& path) {
    Image img;
    if (auto bytes = FileUtils::instance().getFileData(path)) decodePng(*bytes, img);
    return img;
}

// The file as it is on disk now, not waiting for a write of it to end.
Image decodedNow(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Image img;
    decodePng(bytes, img);
    return img;
}

// A premultiplied picture of many slices, every alpha in it.
Image premultipliedPicture(int w, int h, int seed) {
    return picturetest::makeImage(w, h, [&](int x, int y) {
        const uint8_t a = uint8_t(x + y + seed);
        const Premultiplied p = premultiplied(uint8_t(x * 3 + seed), uint8_t(y), uint8_t(x ^ y), a);
        return rgba(uint8_t(p.r), uint8_t(p.g), uint8_t(p.b), a);
    });
}

}  // namespace

class PictureWriterTest : public picturetest::PictureTest {
protected:
    PictureWriter& writer = PictureWriter::instance();
    std::string path(const std::string& name) const { return dirPath + name; }
    void TearDown() override {
        writer.finish();
        writer.setInline(false);
        writer.setOneCore(false);
        PictureTest::TearDown();
    }
};

// Handed over straight or premultiplied, on the worker or at once: after
// finish the file is there, whole, and decodes to the straight pixels.
TEST_F(PictureWriterTest, TheFileIsWholeAfterFinishAndDecodesToThePixels) {
    // premultiplied in, straight out (the alpha divided out, rounded)
    const uint32_t in[] = {rgba(64, 32, 0, 128), rgba(0, 0, 0, 0), rgba(10, 20, 30, 255), rgba(200, 7, 0, 100)};
    const uint32_t straight[] = {rgba(128, 64, 0, 128), rgba(0, 0, 0, 0), rgba(10, 20, 30, 255), rgba(255, 18, 0, 100)};
    const Image premultiplied = picturetest::makeImage(4, 1, [&](int x, int) { return in[x]; });
    const Image plain = picturetest::makeImage(4, 1, [&](int x, int) { return straight[x]; });
    struct Case {
        bool atOnce, isPremultiplied, oneCore;
    } cases[] = {{false, false, false}, {false, true, false}, {true, false, false},
                 {true, true, false},   {false, true, true},  {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "inline " << c.atOnce << ", premultiplied " << c.isPremultiplied
                                        << ", one core " << c.oneCore);
        writer.setInline(c.atOnce);
        writer.setOneCore(c.oneCore);
        EXPECT_GT(writer.write(path("p.png"), c.isPremultiplied ? premultiplied : plain, c.isPremultiplied), 0);
        writer.finish();
        const Image saved = decoded(path("p.png"));
        ASSERT_EQ(saved.width, 4);
        EXPECT_EQ(saved.rgba, plain.rgba);
        EXPECT_EQ(filesInDir(), std::vector<std::string>{"p.png"});  // no temporary left
    }
}

// A picture handed over shared (a photo the game goes on showing) is only
// read: the premultiplied rows are divided in the writer's own, so the
// picture is the same after as before, and the file is its straight colour.
TEST_F(PictureWriterTest, ASharedPictureIsOnlyRead) {
    struct Case {
        bool atOnce, oneCore;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "inline " << c.atOnce << ", one core " << c.oneCore);
        writer.setInline(c.atOnce);
        writer.setOneCore(c.oneCore);
        const Image picture = premultipliedPicture(300, 700, 9);  // several slices
        auto shared = std::make_shared<const Image>(picture);
        EXPECT_GT(writer.write(path("p.png"), shared, true), 0);
        writer.finish();
        EXPECT_EQ(shared->rgba, picture.rgba);
        EXPECT_EQ(shared.use_count(), 1);  // let go once written
        EXPECT_EQ(decoded(path("p.png")).rgba, straightCopy(picture).rgba);
    }
}

// A reader of a file still being written waits and gets the whole new file;
// on one core its waiting is time lent to the writer.
TEST_F(PictureWriterTest, AReaderOfAPendingFileGetsTheCompleteFile) {
    for (bool oneCore : {false, true}) {
        SCOPED_TRACE(oneCore ? "one core" : "cores to spare");
        writer.setOneCore(oneCore);
        ASSERT_TRUE(savePng(solid(8, 8, rgba(255, 0, 0)), path("photo.png")));
        Gate gate("photo.png");
        const Image blue = solid(32, 16, rgba(0, 0, 255));
        ASSERT_GT(writer.write(path("photo.png"), blue, false), 0);
        EXPECT_TRUE(std::filesystem::exists(path("photo.png.tmp")));  // held half-way
        auto reader = std::async(std::launch::async, [&] { return decoded(path("photo.png")); });
        gate.open();
        const Image got = reader.get();
        EXPECT_EQ(got.width, 32);
        EXPECT_EQ(got.rgba, blue.rgba);
    }
}

// Two writes of one path in a row end with the second, whether the first was
// still waiting for the worker or being written by it.
TEST_F(PictureWriterTest, TwoWritesOfOnePathEndWithTheSecond) {
    const Image first = solid(4, 4, rgba(255, 0, 0)), second = solid(6, 6, rgba(0, 255, 0));
    for (int run = 0; run < 4; ++run) {
        const bool firstBeingWritten = run & 1, oneCore = run & 2;
        SCOPED_TRACE(testing::Message() << (firstBeingWritten ? "the first being written" : "the first waiting")
                                        << (oneCore ? ", one core" : ""));
        writer.setOneCore(oneCore);
        // The worker is held on the first photo, or on another picture before it.
        Gate gate(firstBeingWritten ? "photo.png" : "other.png");
        if (!firstBeingWritten) {
            ASSERT_GT(writer.write(path("other.png"), solid(2, 2, rgba(1, 2, 3)), false), 0);
        }
        ASSERT_GT(writer.write(path("photo.png"), first, false), 0);
        gate.waitForTheWorker();
        std::thread opener;  // the second write waits for the first: someone else opens the gate
        if (firstBeingWritten) opener = std::thread([&] { gate.open(); });
        ASSERT_GT(writer.write(path("photo.png"), second, false), 0);
        if (opener.joinable()) opener.join();
        gate.open();
        writer.finish();
        EXPECT_EQ(decoded(path("photo.png")).rgba, second.rgba);
    }
}

// The photo just taken is in the texture cache at once, without waiting for
// its file; once written, it is kept by the file's stamp like any picture.
// The game asks for it by its absolute path however the writable folder is
// spelled.
TEST_F(PictureWriterTest, ThePhotoIsInTheCacheBeforeItsFileIsWritten) {
    std::filesystem::create_directories(dirPath + "sub");
    for (const std::string& writable : {dirPath, dirPath + "sub/../"}) {
        SCOPED_TRACE(writable);
        FileUtils::instance().setWritablePath(writable);
        std::filesystem::remove(path("Image_Save.png"));
        TextureCache::instance().forgetEverything();
        RenderTexture* rt = RenderTexture::create(12, 10);
        rt->beginWithClear(0, 0.5f, 1, 1);
        rt->end();
        Gate gate("Image_Save.png");
        ASSERT_TRUE(rt->saveToFile("Image_Save.png"));
        const long reads = FileUtils::instance().fileReads();
        Texture2D* now = TextureCache::instance().addImage(path("Image_Save.png"));  // would wait if it read the file
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->image().rgba, rt->newImage().rgba);
        EXPECT_FALSE(std::filesystem::exists(path("Image_Save.png")));

        gate.open();
        writer.finish();
        TextureCache::instance().removeAllTextures();
        Texture2D* later = TextureCache::instance().addImage(path("Image_Save.png"));
        EXPECT_EQ(later, now);  // the stamp was filled in: nothing decoded
        EXPECT_EQ(FileUtils::instance().fileReads(), reads);
        EXPECT_EQ(decoded(path("Image_Save.png")).rgba, rt->newImage().rgba);
    }
}

// On one core the worker saves only in time lent to it: handing a picture
// over starts nothing; each lend takes the saving some slices further, and
// once lendTime returns the worker stops within the slice it is doing; the
// picture ends whole, its premultiplied pixels divided as they were reached.
TEST_F(PictureWriterTest, OnOneCoreThePictureIsSavedOnlyInLentTimeSliceBySlice) {
    writer.setOneCore(true);
    const Image picture = premultipliedPicture(2048, 1024, 5);  // 32 slices and the file's write
    const long before = writer.slicesDone();
    const long ticket = writer.write(path("photo.png"), picture, true);
    ASSERT_GT(ticket, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(writer.slicesDone(), before);
    EXPECT_EQ(writer.state(path("photo.png"), ticket), PictureWriter::State::Pending);
    EXPECT_FALSE(std::filesystem::exists(path("photo.png")));

    int lendsThatAdvanced = 0;
    for (int lends = 0; writer.hasWork(); ++lends) {
        ASSERT_LT(lends, 100000);
        const long from = writer.slicesDone();
        writer.lendTime(0.05);
        const long lentEnded = writer.slicesDone();
        std::this_thread::sleep_for(std::chrono::microseconds(lends < 3 ? 20000 : 200));
        ASSERT_LE(writer.slicesDone(), lentEnded + 1);  // at most the slice it was doing
        if (writer.slicesDone() > from) ++lendsThatAdvanced;
    }
    EXPECT_GT(lendsThatAdvanced, 1);
    EXPECT_EQ(writer.state(path("photo.png"), ticket), PictureWriter::State::Written);
    EXPECT_EQ(decoded(path("photo.png")).rgba, straightCopy(picture).rgba);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"photo.png"});
}

// With no time lent, waitFor(), finish() and going to work at once still see
// every picture saved: their waiting is lent.
TEST_F(PictureWriterTest, OnOneCoreWaitingOrGoingInlineSavesWithNoTimeLent) {
    writer.setOneCore(true);
    const Image a = premultipliedPicture(300, 200, 1), b = premultipliedPicture(200, 300, 2);
    const long ta = writer.write(path("a.png"), a, true), tb = writer.write(path("b.png"), b, true);
    ASSERT_GT(ta, 0);
    ASSERT_GT(tb, 0);
    writer.waitFor(path("a.png"));
    EXPECT_EQ(writer.state(path("a.png"), ta), PictureWriter::State::Written);
    EXPECT_EQ(decodedNow(path("a.png")).rgba, straightCopy(a).rgba);
    writer.finish();
    EXPECT_FALSE(writer.hasWork());
    EXPECT_EQ(writer.state(path("b.png"), tb), PictureWriter::State::Written);
    EXPECT_EQ(decodedNow(path("b.png")).rgba, straightCopy(b).rgba);

    // Going to work at once writes what was handed over before, though no
    // time was lent and no worker started since.
    writer.setInline(true);  // the worker so far stops
    writer.setInline(false);
    const long tc = writer.write(path("c.png"), a, true);
    ASSERT_GT(tc, 0);
    writer.setInline(true);
    EXPECT_EQ(writer.state(path("c.png"), tc), PictureWriter::State::Written);
    EXPECT_EQ(decodedNow(path("c.png")).rgba, straightCopy(a).rgba);
}

// A new picture of a path being saved slice by slice waits for that file to
// end (the wait is lent), then takes its turn; one handed over before its
// turn came is replaced by the next. The file ends with the newest.
TEST_F(PictureWriterTest, OnOneCoreANewPictureSupersedesDuringASlicedWrite) {
    writer.setOneCore(true);
    const Image first = premultipliedPicture(2048, 1024, 1), second = premultipliedPicture(1024, 512, 2),
                third = premultipliedPicture(512, 512, 3);
    const long t1 = writer.write(path("photo.png"), first, true);
    ASSERT_GT(t1, 0);
    const long start = writer.slicesDone();
    for (int lends = 0; writer.slicesDone() == start; ++lends) {
        ASSERT_LT(lends, 100000);
        writer.lendTime(0.05);
    }
    ASSERT_TRUE(writer.hasWork());  // half-way through the first
    const long t2 = writer.write(path("photo.png"), second, true);
    ASSERT_GT(t2, 0);
    EXPECT_EQ(decodedNow(path("photo.png")).rgba, straightCopy(first).rgba);  // the first ended whole
    const long t3 = writer.write(path("photo.png"), third, true);  // the second has not begun: replaced
    ASSERT_GT(t3, 0);
    EXPECT_EQ(writer.state(path("photo.png"), t1), PictureWriter::State::Failed);  // newer ones took its place
    EXPECT_EQ(writer.state(path("photo.png"), t2), PictureWriter::State::Failed);
    writer.finish();
    EXPECT_EQ(writer.state(path("photo.png"), t3), PictureWriter::State::Written);
    EXPECT_EQ(decoded(path("photo.png")).rgba, straightCopy(third).rgba);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"photo.png"});
}

// An opaque photo is kept as the render target's own texture, not a copy; a
// drawing into the target afterwards goes into a new texture of its own, so
// the photo kept (and the file) still hold the picture saved.
TEST_F(PictureWriterTest, DrawingAgainAfterASaveLeavesTheKeptPhotoAlone) {
    useSurface(40, 40);
    FileUtils::instance().setWritablePath(dirPath);
    RenderTexture* rt = RenderTexture::create(12, 10);
    rt->beginWithClear(1, 0, 0, 1);
    rt->end();
    const Image red = rt->newImage();
    ASSERT_TRUE(rt->saveToFile("Image_Save.png"));
    Texture2D* kept = TextureCache::instance().addImage(path("Image_Save.png"));
    EXPECT_EQ(kept, rt->getTexture());

    rt->beginWithClear(0, 0, 1, 1);
    rt->end();
    EXPECT_NE(rt->getTexture(), kept);
    EXPECT_EQ(hex(rt->getTexture()->image().pixel(3, 3)), hex(rgba(0, 0, 255)));
    EXPECT_EQ(rt->getSprite()->getTexture(), rt->getTexture());
    EXPECT_EQ(rt->getSprite()->getPictureName(), "Image_Save.png");
    EXPECT_EQ(kept->image().rgba, red.rgba);
    writer.finish();
    EXPECT_EQ(decoded(path("Image_Save.png")).rgba, red.rgba);
}
