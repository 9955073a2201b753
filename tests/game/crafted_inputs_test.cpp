// Crafted inputs from outside the game, each with the outcome it must have:
// a relative art folder, settings files that are not files or hold a broken
// entry, control bytes in a script, a big valid picture, an art folder that
// does not exist and one that is empty.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" {
// Returns 0 when the hooks could not be installed. They stay in place for the rest of the process,
// so the watching flag decides when they count.
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                              void (*onFree)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

#include "HeadlessDriver.h"
#include "Script.h"
#include "engine/engine.h"
#include "engine/picture_fixture.h"
#include "engine/png_bytes.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder that lives as long as the object. The path stays empty when mkdtemp fails, so
// callers test it before use.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/crafted-XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~TempDir() {
        // The error_code overload reports a failed removal through ec, where the other one would
        // throw out of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

using picturetest::logLinesWith;

// The settings store read from a writable folder prepared by the case.
std::map<std::string, std::string> settingsIn(const fs::path& dir) {
    // The path is set before the reload, which reads UserDefault.xml from it. Calling this again
    // after a flush therefore checks what reached the disk, not what was still in memory.
    eng::FileUtils::instance().setWritablePath(dir.string());
    eng::UserDefault::instance().reload();
    return eng::UserDefault::instance().values();
}

// Live heap bytes, followed through the sanitizer's allocator hooks.
#if defined(__SANITIZE_ADDRESS__)
std::atomic<long long> liveBytes{0}, peakBytes{0};
std::atomic<bool> watching{false};
// Adds the block to the live total and raises the peak if needed. When another thread moves the
// peak first, the exchange fails and loads the new value: with now 150 and a peak gone from 100 to
// 120 it tries again, with a peak gone to 200 it stops.
void onMalloc(const volatile void*, size_t size) {
    if (!watching) return;
    const long long now = liveBytes += (long long)size;
    long long peak = peakBytes;
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {}
}
// Runs before the block is released, so its size can still be asked for. Blocks allocated before
// the watch began are subtracted too, so the total can drop below zero and has to be signed.
void onFree(const volatile void* p) {
    if (watching && p) liveBytes -= (long long)__sanitizer_get_allocated_size(p);
}
#endif

// The highest heap use above the start while work runs; -1 without the hooks.
long long peakHeapOf(const std::function<void()>& work) {
#if defined(__SANITIZE_ADDRESS__)
    // Static, so that repeated calls install the pair once; a second pair would count each block
    // twice.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    if (!installed) return -1;
    // Both counters are cleared while the hooks are still idle, which makes the result relative to
    // the heap at this point.
    liveBytes = 0;
    peakBytes = 0;
    watching = true;
    work();
    watching = false;
    return peakBytes;
#else
    work();  // still run: the caller checks what it did
    return -1;
#endif
}

// A valid picture of side x side pixels, all clear, 8 or 16 bits a channel.
std::string clearPicture(uint32_t side, int depth) {
    // Size of the unpacked data: each row is one filter byte plus four channels per pixel. For
    // side 8192 at 8 bits that is 8192 * (1 + 32768) = 268443648 bytes. Zeros serve for both, as
    // filter type 0 means an unfiltered row.
    const uint64_t raw = uint64_t(side) * (1 + uint64_t(side) * 4 * uint64_t(depth / 8));
    return pngbytes::signature() + pngbytes::header(side, side, depth, 6) +
           pngbytes::chunk("IDAT", pngbytes::zlibZeros(raw)) + pngbytes::chunk("IEND", "");
}

// One row of the table. The two texts only label failures; check does the work in an empty folder
// of its own.
struct CraftedInput {
    const char* input;
    const char* outcome;
    std::function<void(const fs::path& dir)> check;
};

// Runs the cases in turn, each between two engine resets. An ASSERT or a skip inside a check
// returns from that lambda alone, so the loop still restores the shared state and goes on to the
// next case.
TEST(CraftedInputs, EachHasItsOutcome) {
    const CraftedInput cases[] = {
        {"a relative --assets folder", "the particle files load",
         [](const fs::path& dir) {
             fs::create_directories(dir / "art");
             fs::copy_file(fs::path(host::defaultAssetDir()) / "hairselect_particle.plist", dir / "art/p.plist");
             const fs::path was = fs::current_path();
             fs::current_path(dir);
             eng::FileUtils::instance().setSearchPaths({"art"});
             eng::ParticleSystem* system = eng::ParticleSystem::create("p.plist");
             // Going back has to wait until the particle file is loaded, because "art" resolves
             // against the current folder.
             fs::current_path(was);
             EXPECT_TRUE(system->isLoaded());
             EXPECT_EQ(logLinesWith("missing asset: p.plist"), 0);
         }},
        {"a settings file that is a FIFO", "read as empty at once, logged once, the next save makes it a file",
         [](const fs::path& dir) {
             // Opening a FIFO for reading normally blocks until a writer appears, and none ever
             // does here, so a plain open would hang the test.
             ASSERT_EQ(mkfifo((dir / "UserDefault.xml").c_str(), 0600), 0);
             EXPECT_TRUE(settingsIn(dir).empty());
             EXPECT_EQ(logLinesWith("a FIFO: read as empty"), 1);
             eng::UserDefault::instance().setIntegerForKey("hearts", 2);
             ASSERT_TRUE(eng::UserDefault::instance().flush());
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "UserDefault.xml")));
             EXPECT_EQ(settingsIn(dir).at("hearts"), "2");
         }},
        {"a settings file linked to /dev/zero", "not read, logged once, the next save replaces the link",
         [](const fs::path& dir) {
             // /dev/zero has no end, so reading it to end of file would never finish.
             fs::create_symlink("/dev/zero", dir / "UserDefault.xml");
             EXPECT_TRUE(settingsIn(dir).empty());
             EXPECT_EQ(logLinesWith("a character device: read as empty"), 1);
             eng::UserDefault::instance().setBoolForKey("muted", true);
             ASSERT_TRUE(eng::UserDefault::instance().flush());
             // symlink_status looks at the entry itself, so a link left in place fails here
             // whatever it points to.
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "UserDefault.xml")));
         }},
        {"a settings entry without a key among good ones", "that entry skipped, the rest read, logged once",
         [](const fs::path& dir) {
             // The temporary stream closes at the end of this statement, so the file is complete
             // before it is read.
             std::ofstream(dir / "UserDefault.xml") << "<userDefaults><value key=\"a\">1</value><value>lost</value>"
                                                       "<value key=\"b\">2</value></userDefaults>";
             const auto values = settingsIn(dir);
             EXPECT_EQ(values, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
             EXPECT_EQ(logLinesWith("1 entry without a key skipped"), 1);
         }},
        {"a NUL and an escape sequence in a script token", "quoted as \\x00 and \\x1b",
         [](const fs::path&) {
             host::Script script;
             std::string error;
             // The explicit length of 11 keeps the bytes after the NUL, where a plain literal
             // would stop. The space ends the token, so the error quotes only the 1 and the NUL.
             ASSERT_FALSE(host::parseScript(std::string("tap 1\0 \x1b[2J", 11), "s.txt", script, error));
             EXPECT_EQ(error, "s.txt:1: '1\\x00' is not a number");
             ASSERT_FALSE(host::parseScript("tap-on \x1b[31mred.png@x\n", "s.txt", script, error));
             EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
             EXPECT_NE(error.find("'\\x1b[31mred.png@x'"), std::string::npos) << error;
         }},
        {"a valid 8192 x 8192 picture, 8 and 16 bits", "the heap peaks at its 8-bit RGBA size once",
         [](const fs::path& dir) {
             eng::FileUtils::instance().setSearchPaths({dir.string()});
             for (int depth : {8, 16}) {
                 const std::string name = "big" + std::to_string(depth) + ".png";
                 const std::string bytes = clearPicture(8192, depth);
                 std::ofstream(dir / name, std::ios::binary) << bytes;
                 eng::Texture2D* texture = nullptr;
                 // The name and the encoded bytes were allocated before the watch starts, so they
                 // don't count towards the peak.
                 const long long peak = peakHeapOf([&] { texture = eng::TextureCache::instance().addImage(name); });
                 ASSERT_NE(texture, nullptr) << name;
                 EXPECT_EQ(texture->pixelsWide(), 8192);
                 EXPECT_EQ(texture->image().pixel(4000, 4000), 0u);
                 // Without the hooks the case ends here, after the 8-bit picture.
                 if (peak < 0) GTEST_SKIP() << "the heap is followed through the sanitizer's allocator";
                 const long long rgba = 8192LL * 8192 * 4;
                 // Also shows that the hooks saw the pixel buffer; a peak of 0 would pass the
                 // upper bound alone.
                 EXPECT_GE(peak, rgba) << name;  // the picture itself
                 // Its pixels once, the file it came from, a few rows and the inflate window.
                 EXPECT_LE(peak, rgba + (long long)bytes.size() + (4 << 20)) << name << " peaked at " << peak;
                 eng::TextureCache::instance().removeAllTextures();
             }
         }},
        {"--assets naming a folder that does not exist", "one line naming it, exit status 2",
         [](const fs::path& dir) {
             host::CommandLine options;
             options.headless = true;
             options.assets = (dir / "no-such-art").string();
             options.out = (dir / "out").string();
             std::ostringstream out, err;
             EXPECT_EQ(host::runHeadless(options, out, err), 2);
             EXPECT_EQ(err.str(), "whiskerbloom: the asset folder '" + options.assets + "' does not exist\n");
             EXPECT_FALSE(fs::exists(dir / "out"));
         }},
        {"an empty art folder through the autoplay", "plays to its end, says once which pictures were missing",
         [](const fs::path& dir) {
             fs::create_directories(dir / "art");
             host::CommandLine options;
             options.headless = true;
             options.assets = (dir / "art").string();
             options.out = (dir / "out").string();
             std::ostringstream out, err;
             EXPECT_EQ(host::runHeadless(options, out, err), 0) << err.str();
             const std::string said = err.str();
             EXPECT_NE(said.find("autoplay: the art lacks "), std::string::npos) << said;
             // First and last match coincide only if the text occurs once. Both would also be npos
             // if it were absent, which the check above rules out.
             EXPECT_EQ(said.find("autoplay: the art lacks "), said.rfind("autoplay: the art lacks ")) << said;
             EXPECT_NE(said.find("MainScrn_play.png"), std::string::npos) << said;
             EXPECT_TRUE(fs::is_regular_file(dir / "out" / host::kContactSheetName));
             EXPECT_TRUE(fs::is_regular_file(dir / "out/10-selection-again.png"));  // the last screenshot
         }},
    };
    if (!fs::is_directory(host::defaultAssetDir())) GTEST_SKIP() << "no generated art";
    eng::FileUtils& files = eng::FileUtils::instance();
    // The engine objects are shared by the whole process, so the settings that the cases change
    // are kept here and put back after each one.
    const std::vector<std::string> searchPaths = files.getSearchPaths();
    const std::string writable = files.getWritablePath();
    for (const CraftedInput& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " -> " + c.outcome);
        eng::resetEngineForTests();
        TempDir dir;
        // With an empty path the cases would create their files relative to the current folder.
        ASSERT_FALSE(dir.path.empty());
        c.check(dir.path);
        eng::resetEngineForTests();
        files.setSearchPaths(searchPaths);
        files.setWritablePath(writable);
        // Comes after the writable path is restored, so the store stops holding values from the
        // folder about to be deleted.
        eng::UserDefault::instance().reload();
    }
}

}  // namespace
