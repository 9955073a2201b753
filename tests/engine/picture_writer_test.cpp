// Pictures saved off the frame (render/PictureWriter.h): whole files after
// finish, readers that wait, the newest of two writes winning, and the
// texture cache's photo before its file exists (a failing write:
// render_test.cpp, RenderTextureTest).
#include <thread>

#include "picture_fixture.h"
#include "write_gate.h"

using namespace eng;
using picturetest::rgba;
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

}  // namespace

class PictureWriterTest : public picturetest::PictureTest {
protected:
    PictureWriter& writer = PictureWriter::instance();
    std::string path(const std::string& name) const { return dirPath + name; }
    void TearDown() override {
        writer.finish();
        writer.setInline(false);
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
        bool atOnce, isPremultiplied;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "inline " << c.atOnce << ", premultiplied " << c.isPremultiplied);
        writer.setInline(c.atOnce);
        EXPECT_GT(writer.write(path("p.png"), c.isPremultiplied ? premultiplied : plain, c.isPremultiplied), 0);
        writer.finish();
        const Image saved = decoded(path("p.png"));
        ASSERT_EQ(saved.width, 4);
        EXPECT_EQ(saved.rgba, plain.rgba);
        EXPECT_EQ(filesInDir(), std::vector<std::string>{"p.png"});  // no temporary left
    }
}

// A reader of a file still being written waits and gets the whole new file.
TEST_F(PictureWriterTest, AReaderOfAPendingFileGetsTheCompleteFile) {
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

// Two writes of one path in a row end with the second, whether the first was
// still waiting for the worker or being written by it.
TEST_F(PictureWriterTest, TwoWritesOfOnePathEndWithTheSecond) {
    const Image first = solid(4, 4, rgba(255, 0, 0)), second = solid(6, 6, rgba(0, 255, 0));
    for (bool firstBeingWritten : {false, true}) {
        SCOPED_TRACE(firstBeingWritten ? "the first being written" : "the first waiting");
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
