#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/engine.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/wb-base-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string path(const std::string& rel = "") const { return path_ + "/" + rel; }
    void write(const std::string& rel, const std::string& bytes) const {
        fs::create_directories(fs::path(path(rel)).parent_path());
        std::ofstream(path(rel), std::ios::binary) << bytes;
    }

private:
    std::string path_;
};

// Puts the file utilities back as the process starts.
class FileUtilsTest : public ::testing::Test {
protected:
    void TearDown() override {
        FileUtils::instance().setSearchPaths({"./"});
        FileUtils::instance().setWritablePath("./");
    }
    FileUtils& fu = FileUtils::instance();
};

}  // namespace

TEST_F(FileUtilsTest, NamesAreFoundAlongTheSearchPathInOrder) {
    TempDir a, b;
    const std::string odd = "Kitty's bath; rm -rf $(x) `y`.png";  // any bytes, never a shell
    a.write("shared.png", "from a");
    b.write("shared.png", "from b");
    b.write(odd, std::string("odd\0bytes", 9));
    b.write("sub dir/deep.png", "deep");
    fu.setSearchPaths({a.path(""), b.path("").substr(0, b.path("").size() - 1)});  // one without its slash
    EXPECT_EQ(fu.getSearchPaths()[1].back(), '/');

    EXPECT_EQ(fu.getFileData("shared.png"), std::optional<std::string>("from a"));
    EXPECT_EQ(fu.fullPathForFilename(odd), b.path(odd));
    EXPECT_EQ(fu.getFileData(odd), std::optional<std::string>(std::string("odd\0bytes", 9)));
    EXPECT_EQ(fu.getFileData("sub dir/deep.png"), std::optional<std::string>("deep"));
    EXPECT_TRUE(fu.isFileExist(odd));

    // Missing names, folders and the empty name hold nothing.
    for (const std::string& name : {std::string("absent.png"), std::string("sub dir"), std::string()}) {
        EXPECT_EQ(fu.fullPathForFilename(name), "") << name;
        EXPECT_FALSE(fu.getFileData(name).has_value()) << name;
    }
    // A full path is taken as it is.
    EXPECT_EQ(fu.getFileData(a.path("shared.png")), std::optional<std::string>("from a"));
}

TEST_F(FileUtilsTest, TheWritablePathIsMadeAndEndsWithASlash) {
    TempDir t;
    std::string dir = t.path("saves/kitty's things");
    fu.setWritablePath(dir);
    EXPECT_EQ(fu.getWritablePath(), dir + "/");
    EXPECT_TRUE(fs::is_directory(dir));
}

TEST(RandomSource, OneSeedRepeatsBothGenerators) {
    auto draw = [] {
        std::vector<long> v;
        for (int i = 0; i < 8; ++i) v.push_back(long(randomU32()));
        for (int i = 0; i < 8; ++i) v.push_back(std::rand());
        return v;
    };
    seedRandom(42);
    auto first = draw();
    seedRandom(42);
    EXPECT_EQ(draw(), first);
    seedRandom(43);
    EXPECT_NE(draw(), first);

    seedRandom(7);
    std::set<uint32_t> seen;
    for (int i = 0; i < 1000; ++i) {
        float u = random0To1(), s = randomMinus1To1();
        EXPECT_GE(u, 0.0f);
        EXPECT_LT(u, 1.0f);
        EXPECT_GE(s, -1.0f);
        EXPECT_LT(s, 1.0f);
        seen.insert(randomU32() >> 28);
    }
    EXPECT_EQ(seen.size(), 16u);  // the top bits take every value
}

TEST(EventRecord, LinesCarryTheClockAndProblemsAreToldOnce) {
    events::clear();
    events::setTime(2.5);
    log("touch at %d,%d", 3, 4);
    logOnce("missing:a.png", "cannot load %s", "a.png");
    logOnce("missing:a.png", "cannot load %s", "a.png");
    logOnce("missing:b.png", "cannot load %s", "b.png");
    events::record("host", {{"call", "showInterstitialAd"}});
    logAssert("Menu.cpp", "select", 12);

    const auto& all = events::all();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0]["kind"], "log");
    EXPECT_EQ(all[0]["text"], "touch at 3,4");
    EXPECT_EQ(all[0]["t"], 2.5);
    EXPECT_EQ(all[1]["text"], "cannot load a.png");
    EXPECT_EQ(all[2]["text"], "cannot load b.png");
    EXPECT_EQ(all[3]["kind"], "host");
    EXPECT_EQ(all[3]["call"], "showInterstitialAd");
    EXPECT_EQ(all[4]["text"], "Menu.cpp function:select line:12");

    // A cleared record starts again, and a problem may be told again.
    events::clear();
    logOnce("missing:a.png", "cannot load %s", "a.png");
    EXPECT_EQ(events::all().size(), 1u);
    events::clear();
    events::setTime(0);
}

TEST(RefCounting, ThePoolReleasesOnceAndAGuardKeepsAlive) {
    struct Probe : Ref {
        bool* dead;
        explicit Probe(bool* d) : dead(d) {}
        ~Probe() override { *dead = true; }
    };
    bool dead = false;
    auto* p = new Probe(&dead);
    p->autorelease();
    p->retain();
    AutoreleasePool::current().drain();
    EXPECT_FALSE(dead);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    EXPECT_EQ(AutoreleasePool::current().size(), 0u);
    {
        RefGuard keep(p);
        p->release();
        EXPECT_FALSE(dead);
    }
    EXPECT_TRUE(dead);
}

// On the desktop a problem line also reaches stderr, once per key like the
// record; the debug channel stays in the record.
TEST(EventRecord, ProblemsGoToStderrOncePerKeyWhenAsked) {
    struct Row {
        bool toStderr;
        const char* printed;
    };
    for (const Row row : {Row{true, "missing asset: a.png\nmissing asset: b.png\n"}, Row{false, ""}}) {
        eng::events::clear();
        eng::events::setProblemsToStderr(row.toStderr);
        const std::string salt = row.toStderr ? "" : "quiet ";
        ::testing::internal::CaptureStderr();
        for (const char* name : {"a.png", "b.png", "a.png"})
            eng::logOnce(salt + name, "missing asset: %s", name);
        eng::log("touch at %d", 3);
        const std::string err = ::testing::internal::GetCapturedStderr();
        eng::events::setProblemsToStderr(false);
        EXPECT_EQ(err, row.printed);
        EXPECT_EQ(eng::events::all().size(), 3u);  // two problems and the debug line
    }
}
