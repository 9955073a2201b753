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

// Outside text in a message: control bytes become \xNN, the rest is kept.
TEST(EventRecord, OutsideTextIsPrintedWithItsControlBytesEscaped) {
    struct Row {
        std::string text, printed;
    };
    const Row rows[] = {
        {std::string("1\0", 2), "1\\x00"},
        {"\x1b[2Jcleared", "\\x1b[2Jcleared"},
        {"a\tb\nc\rd\x7f", "a\\x09b\\x0ac\\x0dd\\x7f"},
        {"csi \xc2\x9b" "31m", "csi \\xc2\\x9b31m"},             // a C1 control, written in UTF-8
        {"Kätzchen \xe7\x8c\xab \xc2\xa0", "Kätzchen \xe7\x8c\xab \xc2\xa0"},  // letters and a no-break space stay
        {"not utf-8 \xff\xc2", "not utf-8 \xff\xc2"},             // broken bytes stay: the dump marks them
        {"back\\slash", "back\\slash"},
    };
    for (const Row& row : rows) EXPECT_EQ(eng::printable(row.text), row.printed) << row.printed;

    // Every log line goes through it, kept and printed alike.
    eng::events::clear();
    eng::events::setProblemsToStderr(true);
    ::testing::internal::CaptureStderr();
    eng::logOnce("escaped", "missing asset: %s", "evil\x1b]0;title\x07.png");
    const std::string err = ::testing::internal::GetCapturedStderr();
    eng::events::setProblemsToStderr(false);
    EXPECT_EQ(err, "missing asset: evil\\x1b]0;title\\x07.png\n");
    EXPECT_EQ(eng::events::all().back().value("text", ""), "missing asset: evil\\x1b]0;title\\x07.png");
}

// Only a regular file is read, within its cap; anything else is never opened
// in a way that could wait or read without end.
TEST_F(FileUtilsTest, OnlyRegularFilesAreReadAndWithinTheirCap) {
    TempDir dir;
    dir.write("small", "twelve bytes");
    dir.write("large", std::string(100, 'x'));
    fs::create_directory(dir.path("folder"));
    fs::create_symlink(dir.path("small"), dir.path("link"));
    struct Row {
        std::string path;
        ReadStatus status;
        const char* bytes;
        const char* why;
    };
    const Row rows[] = {
        {dir.path("small"), ReadStatus::Ok, "twelve bytes", ""},
        {dir.path("link"), ReadStatus::Ok, "twelve bytes", ""},  // a link to a file is that file
        {dir.path("large"), ReadStatus::TooLarge, "", "larger than 64 bytes"},
        {dir.path("folder"), ReadStatus::NotRegular, "", "a folder"},
        {"/dev/zero", ReadStatus::NotRegular, "", "a character device"},
        {dir.path("absent"), ReadStatus::Missing, "", "No such file or directory"},
    };
    for (const Row& row : rows) {
        std::string bytes = "stale", why;
        EXPECT_EQ(readRegularFile(row.path, 64, bytes, &why), row.status) << row.path;
        EXPECT_EQ(bytes, row.bytes) << row.path;
        EXPECT_EQ(why, row.why) << row.path;
    }
}
