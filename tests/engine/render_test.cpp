// Pictures: PNG in and out, the texture cache, the software renderer on an off-screen
// surface (placement, letter-box, clipping, uploads) and render textures.

#include <cerrno>

#include <random>

#include "photo_group.h"
#include "picture_fixture.h"
#include "png_bytes.h"
#include "engine/render/png/PngAllocations.h"

using namespace eng;
using picturetest::hex;
using picturetest::makeImage;
using picturetest::near;
using picturetest::rgba;

namespace {

// Every alpha from clear to opaque, and colours that tell rows and columns apart.
Image gradient(int w, int h) {
    return makeImage(w, h, [&](int x, int y) {
        return rgba(uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), uint8_t((x * 37 + y * 11) & 0xff),
                    uint8_t((x + y * w) * 255 / (w * h - 1)));
    });
}

std::string encode(const Image& img) {
    char pattern[] = "/tmp/wb-encode-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    std::string path = std::string(pattern) + "/p.png";
    EXPECT_TRUE(savePng(img, path));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(pattern);
    return bytes;
}

// A sprite of the picture w x h, left half red and right half blue.
Texture2D* halves(int w, int h) {
    return Texture2D::createWithImage(
        makeImage(w, h, [&](int x, int) { return x < w / 2 ? rgba(255, 0, 0) : rgba(0, 0, 255); }), "halves");
}

Sprite* spriteAt(Texture2D* tex, float x, float y) {
    Sprite* s = Sprite::createWithTexture(tex);
    s->setPosition(x, y);
    return s;
}

}  // namespace

// --- PNG ---------------------------------------------------------------------

class PngTest : public picturetest::PictureTest {};

TEST_F(PngTest, SaveThenLoadKeepsEveryPixelAndAlpha) {
    Image img = gradient(17, 9);
    std::string path = dirPath + "round.png";
    ASSERT_TRUE(savePng(img, path));
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"round.png"});  // no temporary left beside it

    Image back;
    ASSERT_TRUE(decodePng(*FileUtils::instance().getFileData("round.png"), back));
    ASSERT_EQ(back.width, 17);
    ASSERT_EQ(back.height, 9);
    EXPECT_EQ(back.rgba, img.rgba);
    EXPECT_EQ(hex(back.pixel(0, 0)), hex(rgba(0, 0, 0, 0)));
    EXPECT_EQ(hex(back.pixel(16, 8)), hex(rgba(255, 255, (16 * 37 + 8 * 11) & 0xff, 255)));
    EXPECT_EQ(back.pixel(17, 0), 0u);  // outside reads as nothing
    EXPECT_EQ(back.pixel(-1, 3), 0u);

    // Saving again replaces the file whole.
    Image other = makeImage(3, 2, [](int, int) { return rgba(9, 8, 7, 6); });
    ASSERT_TRUE(savePng(other, path));
    ASSERT_TRUE(decodePng(*FileUtils::instance().getFileData("round.png"), back));
    EXPECT_EQ(back.rgba, other.rgba);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"round.png"});
}

TEST_F(PngTest, EncodedFileDecodesToTheSamePixels) {
    std::mt19937 random(7);
    // Noise does not compress: deflate's output outgrows its first guess.
    Image noise = makeImage(301, 67, [&](int, int) { return uint32_t(random()); });
    struct Case {
        const char* what;
        Image img;
    } cases[] = {
        {"one pixel", makeImage(1, 1, [](int, int) { return rgba(10, 20, 30, 40); })},
        {"opaque, odd width", makeImage(33, 7, [](int x, int y) { return rgba(uint8_t(x * 7), uint8_t(y * 30), 90); })},
        {"every alpha", gradient(17, 9)},
        {"one column", makeImage(1, 13, [](int, int y) { return rgba(0, 0, 0, uint8_t(y * 19)); })},
        {"one row", makeImage(129, 1, [](int x, int) { return rgba(uint8_t(x), 0, uint8_t(255 - x), uint8_t(x * 2)); })},
        {"noise", noise},
    };
    for (const Case& c : cases) {
        std::string bytes;
        ASSERT_TRUE(encodePng(c.img, bytes)) << c.what;
        ASSERT_GT(bytes.size(), 33u) << c.what;
        EXPECT_EQ(uint8_t(bytes[25]), 6) << c.what;  // colour type: RGBA, alpha kept
        Image back;
        ASSERT_TRUE(decodePng(bytes, back)) << c.what;
        EXPECT_EQ(back.width, c.img.width) << c.what;
        EXPECT_EQ(back.height, c.img.height) << c.what;
        EXPECT_EQ(back.rgba, c.img.rgba) << c.what;  // upright, every channel
    }
}

// Sliced, the encoder writes the very bytes encodePng does however the rows
// are cut: a row at a time, odd slices, one short of the whole, the whole
// picture and more in one call (the noise spans several pixel chunks).
TEST_F(PngTest, EncodingInSlicesGivesTheSameBytes) {
    std::mt19937 random(11);
    const Image pictures[] = {
        makeImage(1, 1, [](int, int) { return rgba(10, 20, 30, 40); }),
        gradient(17, 9),
        makeImage(1, 13, [](int, int y) { return rgba(0, 0, 0, uint8_t(y * 19)); }),
        makeImage(129, 1, [](int x, int) { return rgba(uint8_t(x), 0, uint8_t(255 - x), uint8_t(x * 2)); }),
        makeImage(301, 67, [&](int, int) { return uint32_t(random()); }),
    };
    for (const Image& img : pictures) {
        std::string whole;
        ASSERT_TRUE(encodePng(img, whole));
        for (int slice : {1, 2, 7, img.height - 1, img.height, img.height + 5}) {
            if (slice < 1) continue;
            SCOPED_TRACE(testing::Message() << img.width << " x " << img.height << ", " << slice << " rows a slice");
            PngEncoder encoder;
            ASSERT_TRUE(encoder.start(img));
            int calls = 0;
            while (!encoder.done()) {
                ASSERT_LT(calls, img.height);
                ASSERT_TRUE(encoder.encodeRows(slice));
                ++calls;
                EXPECT_EQ(encoder.rowsDone(), std::min(img.height, calls * slice));
            }
            EXPECT_EQ(calls, (img.height + slice - 1) / slice);
            EXPECT_TRUE(encoder.encodeRows(slice));  // past the end: nothing more
            EXPECT_EQ(encoder.bytes(), whole);
            EXPECT_EQ(encoder.take(), whole);
        }
    }
    PngEncoder encoder;
    EXPECT_FALSE(encoder.encodeRows(1));  // not started
    Image short1 = gradient(4, 4);
    short1.rgba.pop_back();
    EXPECT_FALSE(encoder.start(short1));
    EXPECT_FALSE(encoder.start(Image{}));
    EXPECT_FALSE(encoder.encodeRows(1));
    EXPECT_FALSE(encoder.done());
    EXPECT_TRUE(encoder.bytes().empty());
}

TEST_F(PngTest, SaveFailsCleanlyOnBadInput) {
    Image good = gradient(4, 4);
    Image empty;
    Image shortData = good;
    shortData.rgba.resize(10);
    struct Case {
        const char* what;
        const Image* img;
        std::string path;
    } cases[] = {
        {"empty image", &empty, dirPath + "a.png"},
        {"pixels shorter than the size", &shortData, dirPath + "b.png"},
        {"folder that does not exist", &good, dirPath + "no/such/folder/c.png"},
        {"path that is a folder", &good, dirPath},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(savePng(*c.img, c.path)) << c.what;
        EXPECT_TRUE(filesInDir().empty()) << c.what;
    }
}

TEST_F(PngTest, DamagedBytesLoadAsNothing) {
    std::string good = encode(gradient(20, 12));
    Image img;
    ASSERT_TRUE(decodePng(good, img));

    std::vector<std::pair<std::string, std::string>> cases;
    for (size_t cut : {size_t(0), size_t(4), size_t(8), size_t(20), size_t(33), good.size() / 2,
                       good.size() - 12, good.size() - 1})
        cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});
    std::mt19937 rng(42);
    std::string noise(300, '\0');
    for (char& c : noise) c = char(rng());
    cases.push_back({"random bytes", noise});
    cases.push_back({"signature then noise", good.substr(0, 8) + noise});
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x5a;  // inside the pixel data: its checksum fails
    cases.push_back({"one byte changed", flipped});
    // A header that claims a picture of 100000 x 100000 pixels.
    std::string huge = good;
    const unsigned char side[4] = {0x00, 0x01, 0x86, 0xa0};
    for (int i = 0; i < 4; ++i) huge[16 + i] = huge[20 + i] = char(side[i]);
    uint32_t crc = pngbytes::crc(huge.substr(12, 17));
    for (int i = 0; i < 4; ++i) huge[29 + i] = char(crc >> (24 - 8 * i));
    cases.push_back({"huge size", huge});

    for (auto& [what, bytes] : cases) {
        img = gradient(2, 2);
        EXPECT_FALSE(decodePng(bytes, img)) << what;
        EXPECT_TRUE(img.empty()) << what;
        EXPECT_TRUE(img.rgba.empty()) << what;
    }
}

// Empty pixel chunks are legal (an encoder may flush one): the picture loads
// whole, and the decoder is never handed one (it copies from a null buffer).
TEST_F(PngTest, EmptyPixelChunksAreSkipped) {
    using namespace pngbytes;
    // One row: the filter byte (none), then a red pixel and a half-clear green one.
    const std::string raw("\0\xff\x00\x00\xff\x00\xff\x00\x80", 9);
    const std::string pixels = chunk("IDAT", zlibStored(raw));
    const std::string files[] = {
        signature() + header(2, 1, 8, 6) + chunk("IDAT", "") + pixels + chunk("IEND", ""),
        signature() + header(2, 1, 8, 6) + pixels + chunk("IDAT", "") + chunk("IEND", ""),
    };
    for (const std::string& bytes : files) {
        Image img;
        ASSERT_TRUE(decodePng(bytes, img));
        EXPECT_EQ(hex(img.pixel(0, 0)), hex(0xff0000ffu));
        EXPECT_EQ(hex(img.pixel(1, 0)), hex(0x00ff0080u));
    }
}

TEST_F(PngTest, EveryColourTypeLoadsAsRgba) {
    // Pictures from artists come as grey, grey+alpha, RGB, RGBA, 16-bit, palette and interlaced.
    const uint8_t grey[4] = {0, 85, 170, 255};
    enum Kind { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };
    struct Case {
        const char* what;
        Kind kind;
        int depth;
        int interlace;
    } cases[] = {
        {"grey", kGrey, 8, 0},         {"grey alpha", kGreyAlpha, 8, 0}, {"rgb", kRgb, 8, 0},
        {"rgba", kRgba, 8, 0},         {"16-bit rgba", kRgba, 16, 0},    {"palette", kPalette, 8, 0},
        {"interlaced rgb", kRgb, 8, 1},
    };
    for (const Case& c : cases) {
        const bool hasAlpha = c.kind == kGreyAlpha || c.kind == kRgba || c.kind == kPalette;
        // The same four pixels in each layout: grey levels, the last one half clear.
        auto pixelBytes = [&](int x) {
            const uint8_t a = x == 3 ? 128 : 255;
            std::vector<uint8_t> samples;
            if (c.kind == kPalette) return std::string(1, char(x));
            int colours = c.kind == kRgb || c.kind == kRgba ? 3 : 1;
            samples.assign(size_t(colours), grey[x]);
            if (c.kind == kGreyAlpha || c.kind == kRgba) samples.push_back(a);
            std::string out;
            for (uint8_t v : samples) {
                out += char(v);
                if (c.depth == 16) out += char(v);  // v * 257, big-endian
            }
            return out;
        };
        // Each row starts with its filter byte (none). Interlaced, a row of four
        // pixels is three passes: pixel 0, then pixel 2, then pixels 1 and 3.
        std::string raw;
        if (c.interlace)
            raw = '\0' + pixelBytes(0) + '\0' + pixelBytes(2) + '\0' + pixelBytes(1) + pixelBytes(3);
        else
            raw = '\0' + pixelBytes(0) + pixelBytes(1) + pixelBytes(2) + pixelBytes(3);
        std::vector<std::string> before;
        if (c.kind == kPalette) {
            std::string entries;
            for (uint8_t g : grey) entries += {char(g), char(g), char(g)};
            before = {pngbytes::chunk("PLTE", entries), pngbytes::chunk("tRNS", "\xff\xff\xff\x80")};
        }
        const std::string bytes = pngbytes::file(pngbytes::header(4, 1, c.depth, c.kind, c.interlace), raw, before);

        Image img;
        ASSERT_TRUE(decodePng(bytes, img)) << c.what;
        ASSERT_EQ(img.width, 4) << c.what;
        ASSERT_EQ(img.rgba.size(), 16u) << c.what;
        for (int x = 0; x < 3; ++x) {
            uint32_t p = img.pixel(x, 0);
            EXPECT_EQ(p >> 24, (p >> 16) & 0xff) << c.what << " is grey at " << x;
            EXPECT_EQ(p & 0xff, 255u) << c.what << " is opaque at " << x;
        }
        EXPECT_LT(img.pixel(0, 0) >> 24, img.pixel(2, 0) >> 24) << c.what << " keeps its levels";
        EXPECT_EQ(img.pixel(3, 0) & 0xff, hasAlpha ? 128u : 255u) << c.what;

        // A row a call (pictures decoded ahead) gives the same pixels, passing
        // over the passes a small picture leaves empty, and stays done.
        PngDecoder decoder;
        ASSERT_TRUE(decoder.start(bytes)) << c.what;
        int calls = 0;
        PngDecoder::Progress progress;
        while ((progress = decoder.decodeRows(1)) == PngDecoder::Progress::More) ++calls;
        ASSERT_EQ(progress, PngDecoder::Progress::Done) << c.what;
        EXPECT_EQ(calls, c.interlace ? 2 : 0) << c.what;  // one row, or three passes of one row
        EXPECT_EQ(decoder.decodeRows(1), PngDecoder::Progress::Done) << c.what;
        EXPECT_EQ(decoder.take().rgba, img.rgba) << c.what;
    }
}

// --- pictures in memory ------------------------------------------------------

namespace {
uint32_t premultipliedRgba(uint32_t straight) {
    const double a = straight & 0xff;
    auto times = [&](int shift) { return uint8_t(std::lround(double((straight >> shift) & 0xff) * a / 255)); };
    return rgba(times(24), times(16), times(8), uint8_t(a));
}
uint32_t straightRgba(uint32_t premultiplied) {
    const double a = premultiplied & 0xff;
    auto over = [&](int shift) {
        return a == 0 ? uint8_t(0) : uint8_t(std::min(255l, std::lround(double((premultiplied >> shift) & 0xff) * 255 / a)));
    };
    return rgba(over(24), over(16), over(8), uint8_t(a));
}
}  // namespace

TEST(Texture2DTest, HoldsItsPixelsPremultipliedAndKnowsAnOpaquePicture) {
    struct Case {
        const char* what;
        uint32_t left, right;  // straight
        bool opaque;
    } cases[] = {
        {"opaque", rgba(200, 100, 50), rgba(1, 2, 3), true},
        {"one pixel a shade see-through", rgba(200, 100, 50), rgba(9, 250, 17, 254), false},
        {"half see-through", rgba(200, 100, 50, 128), rgba(255, 255, 255, 77), false},
        {"clear", rgba(200, 100, 50, 0), rgba(0, 0, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Texture2D* tex = Texture2D::createWithImage(makeImage(2, 1, [&](int x, int) { return x ? c.right : c.left; }), "t");
        EXPECT_EQ(tex->opaque(), c.opaque);
        EXPECT_EQ(hex(tex->image().pixel(0, 0)), hex(premultipliedRgba(c.left)));
        EXPECT_EQ(hex(tex->image().pixel(1, 0)), hex(premultipliedRgba(c.right)));
    }
}

// --- the texture cache -------------------------------------------------------

class TextureCacheTest : public picturetest::PictureTest {};

TEST_F(TextureCacheTest, LoadsEachPictureOnce) {
    writePng("cat.png", gradient(5, 3));
    Texture2D* first = TextureCache::instance().addImage("cat.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pixelsWide(), 5);
    EXPECT_EQ(first->pixelsHigh(), 3);
    EXPECT_EQ(first->name(), "cat.png");
    std::filesystem::remove(dirPath + "cat.png");  // a second load would now fail
    EXPECT_EQ(TextureCache::instance().addImage("cat.png"), first);
    EXPECT_EQ(TextureCache::instance().count(), 1u);
}

TEST_F(TextureCacheTest, MissingAndBrokenPicturesAreLoggedOnceAndRemembered) {
    writeFile("broken.png", "\x89PNG\r\n\x1a\n not really");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(TextureCache::instance().addImage("gone.png"), nullptr);
        EXPECT_EQ(TextureCache::instance().addImage("broken.png"), nullptr);
    }
    EXPECT_EQ(picturetest::logLinesWith("missing asset: gone.png"), 1);
    EXPECT_EQ(picturetest::logLinesWith("broken asset: broken.png"), 1);
    EXPECT_EQ(TextureCache::instance().count(), 0u);

    // The miss is remembered until the cache is emptied.
    writePng("gone.png", gradient(2, 2));
    EXPECT_EQ(TextureCache::instance().addImage("gone.png"), nullptr);
    TextureCache::instance().removeAllTextures();
    EXPECT_NE(TextureCache::instance().addImage("gone.png"), nullptr);
}

TEST_F(TextureCacheTest, HostilePicturesAreRefusedBeforeTheirPixels) {
    // Headers that lie about their size in whole 200-byte files (132 bytes of
    // stored pixel rows), and files that are no picture at all.
    auto lying = [](uint32_t side) { return pngbytes::file(pngbytes::header(side, side, 8, 6), std::string(132, '\0')); };
    auto padded = [](std::string bytes, size_t size) {
        bytes.resize(size, '\x55');
        return bytes;
    };
    ASSERT_EQ(lying(4096).size(), 200u);
    struct Case {
        const char* name;
        std::string bytes;
        uint64_t sparseSize;  // grown to this with holes, never written
        const char* why;
    } cases[] = {
        {"claims16k.png", lying(16384), 0, "claims 16384 x 16384 pixels, more than 8192 on a side"},
        {"claims4k.png", lying(4096), 0,
         "claims 4096 x 4096 pixels, more than 167 compressed bytes can hold"},
        {"gif.png", padded("GIF89a", 1000), 0, "not a PNG"},
        {"zeros.png", "", uint64_t(300) << 20, "not a PNG"},
        {"huge.png", pngbytes::signature() + pngbytes::header(64, 64, 8, 6), uint64_t(100) << 20,
         "far larger than any picture"},
    };
    for (const Case& c : cases) {
        writeFile(c.name, c.bytes);
        if (c.sparseSize) std::filesystem::resize_file(dirPath + c.name, c.sparseSize);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(TextureCache::instance().addImage(c.name), nullptr) << c.name;
        EXPECT_EQ(picturetest::logLinesWith(std::string("broken asset: ") + c.name), 1) << c.name;
        EXPECT_EQ(picturetest::logLinesWith(std::string("broken asset: ") + c.name + " (" + c.why + ")"), 1)
            << c.name;
        if (!c.sparseSize) {
            // Handed straight to the codec, the header is refused before the decoder sizes a buffer.
            pngForgetAllocations();
            Image img;
            EXPECT_FALSE(decodePng(c.bytes, img)) << c.name;
            EXPECT_LT(pngLargestAllocation(), 4096u) << c.name;
        }
    }
    EXPECT_EQ(TextureCache::instance().count(), 0u);
}

TEST_F(TextureCacheTest, PicturesWithinTheLimitsStillLoad) {
    // A flat picture packs as tightly as real art ever does.
    const Image flat = makeImage(512, 512, [](int, int) { return rgba(10, 20, 30); });
    writePng("flat.png", flat);
    Texture2D* tex = TextureCache::instance().addImage("flat.png");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->pixelsWide(), 512);

    // A GPU that holds less lowers the side limit; it is never raised past the engine's.
    setPictureSideLimit(16);
    writePng("wide.png", makeImage(20, 4, [](int, int) { return rgba(1, 2, 3); }));
    writePng("square.png", makeImage(16, 16, [](int, int) { return rgba(1, 2, 3); }));
    EXPECT_EQ(TextureCache::instance().addImage("wide.png"), nullptr);
    EXPECT_EQ(picturetest::logLinesWith("broken asset: wide.png (claims 20 x 4 pixels, more than 16 on a side)"), 1);
    EXPECT_NE(TextureCache::instance().addImage("square.png"), nullptr);
    setPictureSideLimit(1 << 20);
    EXPECT_EQ(pictureSideLimit(), kMaxPictureSide);
}

TEST_F(TextureCacheTest, RemoveAllKeepsWhatSpritesShow) {
    SoftwareRenderer& r = useSurface(64, 64);
    writePng("green.png", makeImage(8, 8, [](int, int) { return rgba(0, 200, 0); }));
    Sprite* s = Sprite::create("green.png");
    s->setPosition(32, 32);
    scene->addChild(s);
    frame();
    Texture2D* held = s->getTexture();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(r.textureCount(), 1u);
    EXPECT_EQ(r.trianglesThisFrame(), 2);

    TextureCache::instance().removeAllTextures();
    EXPECT_EQ(TextureCache::instance().count(), 0u);
    frame();
    EXPECT_EQ(s->getTexture(), held);
    EXPECT_EQ(hex(screen().pixel(32, 32)), hex(rgba(0, 200, 0)));

    // Asked again, the file unchanged: the picture decoded before, the file not read.
    const long reads = FileUtils::instance().fileReads();
    EXPECT_EQ(TextureCache::instance().addImage("green.png"), held);
    EXPECT_EQ(FileUtils::instance().fileReads(), reads);

    // A texture that dies takes its backend copy with it: emptied with
    // nothing kept, only the sprite held it.
    TextureCache::instance().removeAllTextures();
    s->removeFromParent();
    frame();
    EXPECT_EQ(r.textureCount(), 1u);  // kept for its file
    TextureCache::instance().setKeptBudget(0);
    frame();
    EXPECT_EQ(r.textureCount(), 0u);
    TextureCache::instance().setKeptBudget(TextureCache::kDefaultKeptBudget);
}

TEST_F(TextureCacheTest, EmptiedPicturesAreDecodedAgainOnlyWhenTheirFileChanged) {
    // Each case: the picture is loaded, the cache emptied, the file maybe
    // changed, the picture asked for again.
    struct Case {
        const char* what;
        bool rewrite;     // the file written again with other pixels
        bool removed;     // the file gone
        size_t budget;    // kept bytes
        bool sameTexture, readsFile;
    };
    const Case cases[] = {
        {"unchanged", false, false, TextureCache::kDefaultKeptBudget, true, false},
        {"written again", true, false, TextureCache::kDefaultKeptBudget, false, true},
        {"removed", false, true, TextureCache::kDefaultKeptBudget, false, false},
        {"unchanged, nothing kept", false, false, 0, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "kept" + std::to_string(n++) + ".png";
        writePng(name, gradient(6, 4));
        TextureCache::instance().setKeptBudget(c.budget);
        Texture2D* first = TextureCache::instance().addImage(name);
        ASSERT_NE(first, nullptr);
        const uint32_t firstPixel = first->image().pixel(0, 0);
        AutoreleasePool::current().drain();  // only the cache holds it now
        TextureCache::instance().removeAllTextures();
        EXPECT_EQ(TextureCache::instance().count(), 0u);
        if (c.rewrite) {
            // Another size too: a file rewritten within the clock's tick still differs.
            writePng(name, makeImage(7, 4, [](int, int) { return rgba(9, 8, 7); }));
        }
        if (c.removed) std::filesystem::remove(dirPath + name);
        const long reads = FileUtils::instance().fileReads();
        Texture2D* again = TextureCache::instance().addImage(name);
        EXPECT_EQ(FileUtils::instance().fileReads() > reads, c.readsFile);
        if (c.removed) {
            EXPECT_EQ(again, nullptr);
        } else {
            ASSERT_NE(again, nullptr);
            if (c.sameTexture) { EXPECT_EQ(again, first); }
            EXPECT_EQ(again->image().pixel(0, 0), c.rewrite ? rgba(9, 8, 7) : firstPixel);
        }
        AutoreleasePool::current().drain();
        TextureCache::instance().removeAllTextures();
        EXPECT_LE(TextureCache::instance().keptBytes(), c.budget);
    }
    TextureCache::instance().setKeptBudget(TextureCache::kDefaultKeptBudget);
}

TEST_F(TextureCacheTest, APictureKeptUnshownHasNoBackendCopy) {
    SoftwareRenderer& r = useSurface(32, 32);
    writePng("shown.png", makeImage(8, 8, [](int, int) { return rgba(200, 0, 0); }));
    writePng("gone.png", makeImage(8, 8, [](int, int) { return rgba(0, 0, 200); }));
    Sprite* shown = Sprite::create("shown.png");
    Sprite* gone = Sprite::create("gone.png");
    scene->addChild(shown);
    scene->addChild(gone);
    frame();
    EXPECT_EQ(r.textureCount(), 2u);
    gone->removeFromParent();
    frame();
    TextureCache::instance().removeAllTextures();
    EXPECT_EQ(r.textureCount(), 1u);  // the sprite's picture keeps its copy
    EXPECT_EQ(TextureCache::instance().keptBytes(), 8u * 8 * 4);
    EXPECT_FALSE(TextureCache::instance().hasTrimWork());
    Sprite* back = Sprite::create("gone.png");  // not decoded again, copied for the backend again
    scene->addChild(back);
    frame();
    EXPECT_EQ(r.textureCount(), 2u);
    EXPECT_EQ(hex(screen().pixel(back->getPosition().x, 31 - back->getPosition().y)), hex(rgba(0, 0, 200)));

    // Where the cache trims in spare time, the copy goes there, not in the
    // frame that empties the cache (the photo's).
    TextureCache::instance().setTrimInSpareTime(true);
    back->removeFromParent();
    frame();
    TextureCache::instance().removeAllTextures();
    EXPECT_EQ(r.textureCount(), 2u);
    EXPECT_TRUE(TextureCache::instance().hasTrimWork());
    EXPECT_EQ(TextureCache::instance().trimSome(0), 0u);  // no time: nothing done
    EXPECT_EQ(r.textureCount(), 2u);
    EXPECT_EQ(TextureCache::instance().trimSome(1000), 0u);  // no picture let go, within the budget
    EXPECT_EQ(r.textureCount(), 1u);
    EXPECT_FALSE(TextureCache::instance().hasTrimWork());
    TextureCache::instance().setTrimInSpareTime(false);
}

TEST_F(TextureCacheTest, KeptPicturesStayWithinTheBudgetTheNewestLetGoFirst) {
    // Five 16 x 16 pictures (1 KiB each) with room for three once the cache is emptied.
    TextureCache::instance().setKeptBudget(3 * 1024);
    writePng("unit.png", gradient(2, 2));
    const long before = FileUtils::instance().fileReads();
    ASSERT_NE(TextureCache::instance().addImage("unit.png"), nullptr);
    const long readsPerPicture = FileUtils::instance().fileReads() - before;
    AutoreleasePool::current().drain();
    TextureCache::instance().forgetEverything();
    for (int i = 0; i < 5; ++i) {
        writePng("b" + std::to_string(i) + ".png", gradient(16, 16));
        ASSERT_NE(TextureCache::instance().addImage("b" + std::to_string(i) + ".png"), nullptr);
    }
    AutoreleasePool::current().drain();
    EXPECT_EQ(TextureCache::instance().keptBytes(), 0u);  // all held by their names
    TextureCache::instance().removeAllTextures();
    EXPECT_EQ(TextureCache::instance().keptBytes(), 3 * 1024u);
    const long reads = FileUtils::instance().fileReads();
    for (int i : {0, 1, 2}) {  // kept: nothing read
        ASSERT_NE(TextureCache::instance().addImage("b" + std::to_string(i) + ".png"), nullptr);
        EXPECT_EQ(FileUtils::instance().fileReads(), reads);
    }
    for (int i : {3, 4}) ASSERT_NE(TextureCache::instance().addImage("b" + std::to_string(i) + ".png"), nullptr);
    EXPECT_EQ(FileUtils::instance().fileReads() - reads, 2 * readsPerPicture);  // b4 and b3 went, read again
    TextureCache::instance().setKeptBudget(TextureCache::kDefaultKeptBudget);
}

TEST_F(TextureCacheTest, WithSpareTimeThePicturesOverTheBudgetGoThereNotInTheFrameThatLeavesThem) {
    // Five 1 KiB pictures, room for three: emptying the cache lets go of none
    // at once (they are far within the slack), and trimSome of two, the
    // newest first, as an immediate trim would.
    TextureCache& cache = TextureCache::instance();
    cache.forgetEverything();
    cache.setKeptBudget(3 * 1024);
    cache.setTrimInSpareTime(true);
    for (int i = 0; i < 5; ++i) {
        writePng("s" + std::to_string(i) + ".png", gradient(16, 16));
        ASSERT_NE(cache.addImage("s" + std::to_string(i) + ".png"), nullptr);
    }
    AutoreleasePool::current().drain();
    cache.removeAllTextures();
    EXPECT_EQ(cache.keptBytes(), 5 * 1024u);
    EXPECT_TRUE(cache.overKeptBudget());
    EXPECT_EQ(cache.trimSome(0), 0u);  // no time, nothing let go
    EXPECT_EQ(cache.trimSome(1000), 2u);
    EXPECT_EQ(cache.keptBytes(), 3 * 1024u);
    EXPECT_FALSE(cache.overKeptBudget());
    EXPECT_EQ(cache.trimSome(1000), 0u);
    const long reads = FileUtils::instance().fileReads();
    for (int i : {0, 1, 2}) ASSERT_NE(cache.addImage("s" + std::to_string(i) + ".png"), nullptr);
    EXPECT_EQ(FileUtils::instance().fileReads(), reads);  // the oldest stayed

    // Without spare time (the default) the same emptying lets go at once.
    cache.forgetEverything();
    for (int i = 0; i < 5; ++i) ASSERT_NE(cache.addImage("s" + std::to_string(i) + ".png"), nullptr);
    AutoreleasePool::current().drain();
    cache.removeAllTextures();
    EXPECT_EQ(cache.keptBytes(), 3 * 1024u);
    cache.setKeptBudget(TextureCache::kDefaultKeptBudget);
}

// --- the software renderer ---------------------------------------------------

class SoftwareRendererTest : public picturetest::PictureTest {};

TEST_F(SoftwareRendererTest, SpriteLandsWhereTheFitPutsIt) {
    // A 1024 x 768 design on its own size and letter-boxed on 800 x 480
    // (s = 0.625, the design area 640 x 480 with 80-pixel borders left and right).
    struct Case {
        int w, h;
        float s, offX, offY;
    } cases[] = {{1024, 768, 1, 0, 0}, {800, 480, 0.625f, 80, 0}, {1024, 1024, 1, 0, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        scene->removeAllChildren();
        GLView::sharedOpenGLView()->reset();
        GLView::sharedOpenGLView()->setDesignResolutionSize(1024, 768, ResolutionPolicy::ShowAll);
        useSurface(c.w, c.h);
        LayerColor* back = LayerColor::create(Color4B{255, 255, 255, 255}, 1024, 768);
        scene->addChild(back);
        Sprite* s = spriteAt(halves(80, 40), 300, 200);  // spans x 260..340, y 180..220
        scene->addChild(s);
        frame();
        Image img = screen();
        ASSERT_EQ(img.width, c.w);

        auto px = [&](float x, float y) {
            return img.pixel(int(c.offX + x * c.s), int(c.h - (c.offY + y * c.s)));
        };
        EXPECT_EQ(hex(px(280, 200)), hex(rgba(255, 0, 0)));    // left half
        EXPECT_EQ(hex(px(320, 200)), hex(rgba(0, 0, 255)));    // right half
        EXPECT_EQ(hex(px(250, 200)), hex(rgba(255, 255, 255)));  // beside it
        EXPECT_EQ(hex(px(300, 230)), hex(rgba(255, 255, 255)));  // above it
        EXPECT_EQ(hex(px(5, 5)), hex(rgba(255, 255, 255)));      // the design area's corners
        EXPECT_EQ(hex(px(1019, 763)), hex(rgba(255, 255, 255)));
        if (c.offX > 0) {
            EXPECT_EQ(hex(img.pixel(int(c.offX) / 2, c.h / 2)), hex(rgba(0, 0, 0)));  // borders
            EXPECT_EQ(hex(img.pixel(c.w - int(c.offX) / 2, c.h / 2)), hex(rgba(0, 0, 0)));
        }
        if (c.offY > 0) {
            EXPECT_EQ(hex(img.pixel(c.w / 2, int(c.offY) / 2)), hex(rgba(0, 0, 0)));
            EXPECT_EQ(hex(img.pixel(c.w / 2, c.h - int(c.offY) / 2)), hex(rgba(0, 0, 0)));
        }
    }
}

TEST_F(SoftwareRendererTest, ClipRectanglesNestAndPop) {
    // A 100 x 100 design on its own size, and doubled on 250 x 200 with borders.
    struct Surface {
        int w, h;
        float s, offX;
    } surfaces[] = {{100, 100, 1, 0}, {250, 200, 2, 25}};
    for (const Surface& sf : surfaces) {
        SCOPED_TRACE(std::to_string(sf.w) + "x" + std::to_string(sf.h));
        GLView::sharedOpenGLView()->reset();
        GLView::sharedOpenGLView()->setDesignResolutionSize(100, 100, ResolutionPolicy::ShowAll);
        SoftwareRenderer& r = useSurface(sf.w, sf.h);
        const Vec2 whole[4] = {{0, 0}, {100, 0}, {0, 100}, {100, 100}};
        auto fill = [&](Color4B c) { drawQuad(r, nullptr, whole, 0, 0, 1, 1, c); };

        r.beginFrame();
        r.pushClip(Rect(10, 10, 60, 60));
        fill(Color4B{255, 0, 0, 255});
        r.pushClip(Rect(50, 50, 40, 40));  // meets the outer one in x 50..70, y 50..70
        fill(Color4B{0, 255, 0, 255});
        r.pushClip(Rect(80, 80, 10, 10));  // outside the outer one: nothing at all
        fill(Color4B{0, 0, 255, 255});
        r.popClip();
        r.popClip();
        r.pushClip(Rect(0, 0, 5, 5));
        r.popClip();
        r.popClip();
        r.popClip();  // one too many does no harm
        fill(Color4B{255, 255, 255, 128});  // no clip left: the whole design area
        Image img = screen();
        r.endFrame();

        struct Probe {
            const char* what;
            float x, y;  // engine point
            uint32_t expected;
        } probes[] = {
            {"outside every clip", 5, 95, rgba(128, 128, 128)},
            {"outer clip only", 20, 20, rgba(255, 128, 128)},
            {"both clips", 60, 60, rgba(128, 255, 128)},
            {"inner clip beyond the outer", 80, 60, rgba(128, 128, 128)},
            {"outer clip beside the inner", 60, 40, rgba(255, 128, 128)},
            {"where the empty clip was", 85, 85, rgba(128, 128, 128)},
        };
        for (const Probe& p : probes) {
            uint32_t got = img.pixel(int(sf.offX + p.x * sf.s), int(sf.h - p.y * sf.s));
            EXPECT_TRUE(near(got, p.expected)) << p.what << ": " << hex(got);
        }
        if (sf.offX > 0) { EXPECT_EQ(hex(img.pixel(5, sf.h / 2)), hex(rgba(0, 0, 0))); }  // the border
    }
}

TEST_F(SoftwareRendererTest, BlendModesAndVertexColours) {
    SoftwareRenderer& r = useSurface(40, 20);
    const Vec2 left[4] = {{0, 0}, {20, 0}, {0, 20}, {20, 20}};
    const Vec2 right[4] = {{20, 0}, {40, 0}, {20, 20}, {40, 20}};
    Texture2D* white = scenetest::makeTexture(4, 4, "white");
    r.beginFrame();
    drawQuad(r, nullptr, left, 0, 0, 1, 1, Color4B{100, 0, 0, 255});
    drawQuad(r, nullptr, right, 0, 0, 1, 1, Color4B{100, 0, 0, 255});
    drawQuad(r, white, left, 0, 0, 1, 1, Color4B{0, 0, 255, 128}, BlendMode::Alpha);
    drawQuad(r, white, right, 0, 0, 1, 1, Color4B{0, 0, 255, 128}, BlendMode::Additive);
    Image img = screen();
    EXPECT_TRUE(near(img.pixel(10, 10), rgba(50, 0, 128))) << hex(img.pixel(10, 10));   // mixed
    EXPECT_TRUE(near(img.pixel(30, 10), rgba(100, 0, 128))) << hex(img.pixel(30, 10));  // added
    EXPECT_EQ(r.trianglesThisFrame(), 8);
    r.beginFrame();
    EXPECT_EQ(r.trianglesThisFrame(), 0);
}

TEST_F(SoftwareRendererTest, TexturesComeBackAfterTheContextIsLost) {
    SoftwareRenderer& r = useSurface(64, 64);
    writePng("blue.png", makeImage(16, 16, [](int, int) { return rgba(0, 0, 250); }));
    Sprite* s = Sprite::create("blue.png");
    s->setPosition(32, 32);
    scene->addChild(s);
    frame();
    ASSERT_EQ(r.textureCount(), 1u);

    dir()->restoreAfterContextLoss();
    EXPECT_EQ(r.textureCount(), 0u);
    frame();
    EXPECT_EQ(r.textureCount(), 1u);
    EXPECT_EQ(hex(screen().pixel(32, 32)), hex(rgba(0, 0, 250)));
}

// --- render textures ---------------------------------------------------------

class RenderTextureTest : public picturetest::PictureTest {};

TEST_F(RenderTextureTest, ASavedPictureReadBackIsNotDecodedAgain) {
    useSurface(200, 200);
    RenderTexture* rt = RenderTexture::create(64, 64);
    ASSERT_NE(rt, nullptr);
    rt->begin();
    phototest::photoGroup()->visit();
    rt->end();
    ASSERT_TRUE(rt->saveToFile("photo.png"));
    const std::string path = FileUtils::instance().getWritablePath() + "photo.png";
    Image saved;
    ASSERT_TRUE(decodePng(*FileUtils::instance().getFileData(path), saved));

    const long reads = FileUtils::instance().fileReads();
    Texture2D* back = TextureCache::instance().addImage(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(FileUtils::instance().fileReads(), reads);
    // What decoding the file gives: its straight pixels premultiplied once.
    Texture2D* decoded = Texture2D::createWithImage(saved, "decoded");
    EXPECT_EQ(back->image().rgba, decoded->image().rgba);
    EXPECT_NE(decoded->image().rgba, saved.rgba);  // the faded sprite is see-through: the two differ
    EXPECT_EQ(back->pixelsWide(), 64);
}

TEST_F(RenderTextureTest, DrawsSpritesAndSavesThemUpright) {
    useSurface(200, 200);
    RenderTexture* rt = RenderTexture::create(64, 64);
    ASSERT_NE(rt, nullptr);
    Node* group = phototest::photoGroup();

    rt->begin();
    group->visit();
    rt->end();
    ASSERT_TRUE(rt->saveToFile("photo.png"));

    Image saved;
    ASSERT_TRUE(decodePng(*FileUtils::instance().getFileData("photo.png"), saved));
    Image img = rt->newImage();
    EXPECT_EQ(saved.rgba, img.rgba);
    ASSERT_EQ(saved.width, 64);
    phototest::expectPhotoProbes(saved, 3);

    auto& ev = events::all();
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.back()["kind"], "file");
    EXPECT_EQ(ev.back()["path"], "photo.png");
    EXPECT_EQ(rt->getSprite()->getPictureName(), "photo.png");
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"photo.png"});
}

TEST_F(RenderTextureTest, ItsPictureShowsOnScreenAndFollowsEachRedraw) {
    useSurface(100, 100);
    RenderTexture* rt = RenderTexture::create(20, 20);
    rt->setPosition(50, 50);  // centred there: pixels 40..60
    scene->addChild(rt);
    for (Color4F c : {Color4F{1, 0, 0, 1}, Color4F{0, 0, 1, 1}}) {
        rt->beginWithClear(c.r, c.g, c.b, c.a);
        rt->end();
        frame();
        uint32_t want = rgba(uint8_t(c.r * 255), 0, uint8_t(c.b * 255));
        Image img = screen();
        EXPECT_EQ(hex(img.pixel(50, 50)), hex(want));
        EXPECT_EQ(hex(img.pixel(42, 42)), hex(want));
        EXPECT_EQ(hex(img.pixel(35, 50)), hex(rgba(0, 0, 0)));
    }
}

TEST_F(RenderTextureTest, ItsPixelsStayPremultipliedThroughDrawAndReadBack) {
    useSurface(40, 40);
    const uint32_t straight[] = {rgba(200, 100, 50, 128), rgba(255, 255, 255, 77), rgba(9, 250, 17, 254),
                                 rgba(40, 80, 120)};
    Texture2D* picture = Texture2D::createWithImage(makeImage(4, 1, [&](int x, int) { return straight[x]; }), "p");
    RenderTexture* first = RenderTexture::create(4, 1);
    RenderTexture* second = RenderTexture::create(4, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A picture over a clear target is its premultiplied self; the render
    // texture's own picture drawn into another one again.
    first->begin();
    spriteAt(picture, 2, 0.5f)->visit();
    first->end();
    second->begin();
    first->getSprite()->visit();
    second->end();
    const Image straightOut = second->newImage();
    for (int x = 0; x < 4; ++x) {
        SCOPED_TRACE(hex(straight[x]));
        EXPECT_EQ(hex(first->getTexture()->image().pixel(x, 0)), hex(premultipliedRgba(straight[x])));
        EXPECT_EQ(hex(second->getTexture()->image().pixel(x, 0)), hex(premultipliedRgba(straight[x])));
        EXPECT_EQ(hex(straightOut.pixel(x, 0)), hex(straightRgba(premultipliedRgba(straight[x]))));  // for the file
    }
    EXPECT_FALSE(first->getTexture()->opaque());
}

// The software renderer hands the pixels it drew to the render texture at
// its end and draws the next one into the buffer it got back: each picture
// keeps its pixels while another is drawn, and a photo being saved (on one
// core the writer waits for lent time, so it still reads the pixels) is
// never drawn over, whether the cache keeps the texture itself (opaque) or a
// copy (see-through, the texture the render texture's own still).
TEST_F(RenderTextureTest, EachPictureKeepsItsPixelsWhileTheNextIsDrawn) {
    useSurface(40, 40);
    PictureWriter::instance().setOneCore(true);
    auto paint = [](RenderTexture* rt, Color4F c) {
        rt->beginWithClear(c.r, c.g, c.b, c.a);
        rt->end();
    };
    auto expectAll = [](Texture2D* tex, uint32_t want) {
        ASSERT_NE(tex, nullptr);
        ASSERT_EQ(tex->image().rgba.size(), 8u * 4 * 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) ASSERT_EQ(hex(tex->image().pixel(x, y)), hex(want)) << x << "," << y;
    };
    struct Case {
        const char* what;
        Color4F saved;
        uint32_t savedPremultiplied, savedStraight;
    } cases[] = {
        {"opaque", {1, 0, 0, 1}, rgba(255, 0, 0), rgba(255, 0, 0)},
        {"see-through", {1, 0, 0, 0.5f}, rgba(128, 0, 0, 128), rgba(255, 0, 0, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderTexture* first = RenderTexture::create(8, 4);
        RenderTexture* second = RenderTexture::create(8, 4);
        paint(first, c.saved);
        ASSERT_TRUE(first->saveToFile("photo.png"));
        Texture2D* photo = TextureCache::instance().addImage(FileUtils::instance().getWritablePath() + "photo.png");
        paint(second, {0, 0, 1, 1});
        paint(first, {0, 1, 0, 1});
        paint(second, {1, 1, 1, 1});
        expectAll(first->getTexture(), rgba(0, 255, 0));
        expectAll(second->getTexture(), rgba(255, 255, 255));
        expectAll(photo, c.savedPremultiplied);
        EXPECT_TRUE(PictureWriter::instance().hasWork());  // still reading the pixels it shares
        PictureWriter::instance().finish();
        Image saved;
        ASSERT_TRUE(decodePng(*FileUtils::instance().getFileData("photo.png"), saved));
        EXPECT_EQ(hex(saved.pixel(7, 3)), hex(c.savedStraight));
        expectAll(photo, c.savedPremultiplied);
        TextureCache::instance().forgetEverything();
    }
    PictureWriter::instance().setOneCore(false);
}

// Whether a picture read back is opaque is looked for in every pixel: a
// see-through one past the first few hundred counts as much as the first.
TEST_F(RenderTextureTest, KnowsWhetherItsPictureIsOpaqueToTheLastPixel) {
    useSurface(40, 40);
    struct Case {
        const char* what;
        int from, to;  // the opaque pixels of a clear row of 1100
        bool opaque;
    } cases[] = {{"all opaque", 0, 1100, true}, {"the last clear", 0, 1099, false}, {"the first clear", 1, 1100, false},
                 {"none drawn", 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderTexture* rt = RenderTexture::create(1100, 1);
        rt->begin();
        if (c.to > c.from) spriteAt(scenetest::makeTexture(c.to - c.from, 1, "white"), (c.from + c.to) / 2.0f, 0.5f)->visit();
        rt->end();
        const Image& img = rt->getTexture()->image();
        int opaquePixels = 0;
        for (int x = 0; x < 1100; ++x) opaquePixels += (img.pixel(x, 0) & 0xff) == 255;
        EXPECT_EQ(opaquePixels, c.to - c.from);  // drawn as the case says
        EXPECT_EQ(rt->getTexture()->opaque(), c.opaque);
    }
}

TEST_F(RenderTextureTest, WithoutARendererThePictureStaysClear) {
    RenderTexture* rt = RenderTexture::create(8, 4);
    Sprite* s = spriteAt(scenetest::makeTexture(8, 4, "white"), 4, 2);
    rt->begin();
    s->visit();
    rt->end();
    Image img = rt->newImage();
    ASSERT_EQ(img.rgba.size(), 8u * 4 * 4);
    for (uint8_t b : img.rgba) ASSERT_EQ(b, 0);
    EXPECT_TRUE(rt->saveToFile("clear.png"));
}

// The shared picture is written in place: a save that fails half-way (a full
// disk, through the file layer's seam) leaves the old picture whole and no
// temporary, and is logged once. Written off the frame, the save was taken
// (true, its file event recorded) before the disk filled, and the photo's
// kept picture is let go: the cache reads the old file again. Where the
// writer works at once (the browser) the save itself reports the failure.
TEST_F(RenderTextureTest, AFailedSaveKeepsTheOldPictureWhole) {
    for (bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "at once" : "off the frame");
        events::clear();
        PictureWriter::instance().setInline(atOnce);
        RenderTexture* rt = RenderTexture::create(8, 8);
        ASSERT_TRUE(rt->saveToFile("Image_Save.png"));
        const std::string before = *FileUtils::instance().getFileData("Image_Save.png");
        const size_t filesBefore = filesInDir().size();

        setWriteFault([](const std::string&) { return ENOSPC; });
        RenderTexture* other = RenderTexture::create(16, 16);
        const size_t eventsBefore = events::all().size();
        EXPECT_EQ(other->saveToFile("Image_Save.png"), !atOnce);
        EXPECT_EQ(other->saveToFile("Image_Save.png"), !atOnce);
        PictureWriter::instance().finish();
        EXPECT_EQ(*FileUtils::instance().getFileData("Image_Save.png"), before);
        EXPECT_EQ(filesInDir().size(), filesBefore);  // no temporary left behind
        EXPECT_EQ(picturetest::logLinesWith("cannot save " + FileUtils::instance().getWritablePath() + "Image_Save.png"), 1);
        int fileEvents = 0;
        for (size_t i = eventsBefore; i < events::all().size(); ++i) fileEvents += events::all()[i]["kind"] == "file";
        EXPECT_EQ(fileEvents, atOnce ? 0 : 2);
        TextureCache::instance().removeAllTextures();
        Texture2D* back = TextureCache::instance().addImage(FileUtils::instance().getWritablePath() + "Image_Save.png");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->pixelsWide(), 8);

        setWriteFault({});
        EXPECT_TRUE(other->saveToFile("Image_Save.png"));
        Image saved;
        ASSERT_TRUE(decodePng(*FileUtils::instance().getFileData("Image_Save.png"), saved));
        EXPECT_EQ(saved.width, 16);
        TextureCache::instance().forgetEverything();
    }
    PictureWriter::instance().setInline(false);
}

TEST_F(RenderTextureTest, AFailedSaveReportsFalseAndLeavesNothing) {
    RenderTexture* rt = RenderTexture::create(8, 8);
    size_t before = events::all().size();
    FileUtils::instance().setWritablePath(dirPath + "missing-folder/");
    std::filesystem::remove_all(dirPath + "missing-folder");
    EXPECT_FALSE(rt->saveToFile("photo.png"));
    EXPECT_TRUE(filesInDir().empty());
    for (size_t i = before; i < events::all().size(); ++i) EXPECT_NE(events::all()[i]["kind"], "file");
    EXPECT_EQ(RenderTexture::create(0, 8), nullptr);
}
