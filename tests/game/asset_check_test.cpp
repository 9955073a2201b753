// The asset checker (whiskerbloom --check-assets): the placeholder art passes
// with nothing to say but what the game copes without; each fault made in a
// copy of that art is named, with its reason, on the file at fault and on no
// other; the contact sheet shows every picture, a missing one as a marked cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

#include "AssetCheck.h"
#include "temp_folder.h"
#include "CommandLine.h"
#include "GameOptions.h"
#include "SkeletalKitty.h"
#include "engine/engine.h"

namespace {

namespace fs = std::filesystem;
using Level = host::AssetFinding::Level;

struct TempDir : TempFolder {
    TempDir() : TempFolder("asset-check") {}
};

// Read by each helper and test below and never written to: the tests change links or new files in
// a temporary folder, so one test's fault can't reach the next.
const fs::path kArt = host::defaultAssetDir();

// Opened as binary, so pictures and sounds come back byte for byte. A file that can't be opened
// gives an empty string and no error; the helpers that edit text notice it later, when parsing
// throws or their ASSERT finds nothing.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file of the copy replaced by BYTES (the copy links to the generated art).
void replace(const fs::path& art, const std::string& name, const std::string& bytes) {
    // The name in the copy is a link, and opening it for writing would follow the link and
    // overwrite the generated art itself. Removing it first takes away only the link. Removing a
    // name that isn't there is no error, so this also adds new files to the copy.
    fs::remove(art / name);
    std::ofstream(art / name, std::ios::binary) << bytes;
}

// The copy: one link a file of the generated art.
void linkArt(const fs::path& to) {
    // A link keeps the path as it is given, so kArt has to be absolute: a relative path would be
    // looked up from the copy's folder. Subfolders are left out.
    for (const auto& entry : fs::directory_iterator(kArt))
        if (entry.is_regular_file()) fs::create_symlink(entry.path(), to / entry.path().filename());
}

// The seed is fixed, so each run gets the same bytes and a failure can be repeated. Each byte is
// the low eight bits of one number from the generator.
std::string randomBytes(size_t n) {
    std::mt19937 random(7);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = char(random());
    return bytes;
}

// The skeleton file with one animation taken out.
void dropAnimation(const fs::path& art, const std::string& skeleton, const std::string& animation) {
    // Parsed from the generated art and not from the copy, so a second edit of the same file
    // within one fault would undo the first.
    nlohmann::json j = nlohmann::json::parse(readAll(kArt / skeleton));
    // An ASSERT leaves only this helper, not the test that called it; the test looks at
    // HasFatalFailure() after making the fault. A count of 0 means the art no longer has this
    // animation and the fault would test nothing.
    ASSERT_EQ(j["animations"].erase(animation), 1u) << animation << " is not in " << skeleton;
    replace(art, skeleton, j.dump());
}

// The atlas with the line of one region put as LINE, or taken out when LINE is "".
void setRegion(const fs::path& art, const std::string& atlas, const std::string& region, const std::string& line) {
    std::istringstream in(readAll(kArt / atlas));
    std::string was, kept;
    size_t found = 0;
    while (std::getline(in, was)) {
        // Only a match at the start of the line counts, and the colon ends the name: "tail:" finds
        // "tail: 2 2 116 90" but neither "tail2: ..." nor a line with "tail:" further in.
        const bool it = was.rfind(region + ":", 0) == 0;
        found += it;
        if (!it) kept += was + "\n";
        else if (!line.empty()) kept += line + "\n";
    }
    // Exactly one line has to match. With none, the atlas would be written back unchanged in
    // meaning; with two, both regions would have been altered.
    ASSERT_EQ(found, 1u) << region << " is not in " << atlas;
    replace(art, atlas, kept);
}

// Puts VALUE in the first <real> after the key, so the key's own value has to be a <real>; for one
// of another type, a later key's number would be changed instead.
void setParticleValue(const fs::path& art, const std::string& plist, const std::string& key, const std::string& value) {
    std::string text = readAll(kArt / plist);
    const size_t at = text.find("<key>" + key + "</key>");
    ASSERT_NE(at, std::string::npos) << key << " is not in " << plist;
    // The 6 is the length of "<real>". With the tag at 100 and "</real>" at 109, the old value is
    // the 109 - 100 - 6 = 3 characters from 106 on.
    const size_t open = text.find("<real>", at), close = text.find("</real>", at);
    text.replace(open + 6, close - open - 6, value);
    replace(art, plist, text);
}

// A finding meets this when level and file are equal and its reason contains `why`, so the rest of
// the wording may change without breaking the test.
struct Expected {
    Level level;
    std::string file, why;  // why: a part of the reason
};

// One row of the table below. `make` gets a folder of links to the whole art and damages it there.
// In these rows `usable` is false as soon as an error is expected; warnings and notes alone leave
// it true.
struct Fault {
    const char* what;
    std::function<void(const fs::path& art)> make;
    std::vector<Expected> said;  // every error and warning, and the notes beyond the placeholder art's
    bool usable;
};

// What the placeholder art itself is told: the animation the bath asks for
// and copes without, on both kitties' skeletons.
bool placeholderNote(const host::AssetFinding& f) {
    return f.level == Level::Note && (f.file == "Cat_1.json" || f.file == "Cat_11.json") &&
           f.why.find("no animation \"idel\"") != std::string::npos;
}

// Each row becomes a test of its own, so a new fault needs only a new row. All that the checker
// says about it must be listed, side effects too: the renamed Character-1.png gives an error for
// the missing name and a note for the unused one.
const Fault kFaults[] = {
    {"a missing picture", [](const fs::path& art) { fs::remove(art / "Character-1.png"); },
     {{Level::Error, "Character-1.png", "missing"}}, false},
    {"a missing particle picture", [](const fs::path& art) { fs::remove(art / "particle_drop.png"); },
     {{Level::Error, "particle_drop.png", "missing; vip_shower.plist shows no particles without it"}}, false},
    {"a missing picture beside one of another case",
     [](const fs::path& art) { fs::rename(art / "Character-1.png", art / "character-1.png"); },
     {{Level::Error, "Character-1.png", "there is \"character-1.png\", but names are case-sensitive"},
      {Level::Note, "character-1.png", "unused"}},
     false},
    {"a picture cut short",
     [](const fs::path& art) {
         // The first half keeps the start of a real PNG, so the file goes wrong only where its
         // data ends too early.
         const std::string bytes = readAll(kArt / "MainScrn_bg.png");
         replace(art, "MainScrn_bg.png", bytes.substr(0, bytes.size() / 2));
     },
     {{Level::Error, "MainScrn_bg.png", "not a readable PNG"}}, false},
    {"a picture far from the size the game lays out for",
     [](const fs::path& art) {
         // 300 x 300 pixels of four bytes each. The picture is saved under a name that is no link
         // and then moved to the freed name, so the generated file can't be written through its
         // link, and no x.png stays behind to be called unused.
         eng::Image big{300, 300, std::vector<uint8_t>(300 * 300 * 4, 200)};
         ASSERT_TRUE(eng::savePng(big, (art / "x.png").string()));
         fs::remove(art / "Setting_share.png");
         fs::rename(art / "x.png", art / "Setting_share.png");
     },
     {{Level::Warning, "Setting_share.png", "300 x 300 pixels, but the game lays it out for 100 x 100"}}, true},
    {"an atlas page longer than many phones hold",
     [](const fs::path& art) {
         // Only the width grows, past 4096, while the height is kept: the regions still lie inside
         // the page, and its size is the one thing to warn about.
         const eng::Image page = eng::loadPngFile((kArt / "cat2_screen.png").string());
         eng::Image wide{4200, page.height, std::vector<uint8_t>(size_t(4200) * size_t(page.height) * 4, 0)};
         ASSERT_TRUE(eng::savePng(wide, (art / "wide.png").string()));
         fs::remove(art / "cat2_screen.png");
         fs::rename(art / "wide.png", art / "cat2_screen.png");
     },
     {{Level::Warning, "cat2_screen.png", "pixels: many phones show no picture over 4096 on a side"}}, true},
    {"a skeleton without an animation the game plays",
     [](const fs::path& art) { dropAnimation(art, "cat2_screen.json", "on_screen"); },
     {{Level::Error, "cat2_screen.json", "no animation \"on_screen\", which the closing screen plays"}}, false},
    {"a skeleton without a random pick the game copes without",
     [](const fs::path& art) { dropAnimation(art, "Cat_11.json", "sad_eye_blink"); },
     {{Level::Note, "Cat_11.json", "no animation \"sad_eye_blink\": the toy room asks for it as one of its random"}},
     true},
    {"an atlas without a region a skeleton uses", [](const fs::path& art) { setRegion(art, "Cat_11.atlas", "tail", ""); },
     {{Level::Error, "Cat_11.atlas", "no region \"tail\", which Cat_11.json uses"}}, false},
    {"a region reaching outside its page",
     [](const fs::path& art) { setRegion(art, "Cat_11.atlas", "tail", "tail: 2 2 116 5000"); },
     {{Level::Warning, "Cat_11.atlas", "region of \"tail\" reaches outside its page \"Cat_11.png\""}}, true},
    {"a missing atlas page", [](const fs::path& art) { fs::remove(art / "cat1_screen.png"); },
     {{Level::Error, "cat1_screen.png", "missing (a page of cat1_screen.atlas)"}}, false},
    {"a particle value out of bounds",
     [](const fs::path& art) { setParticleValue(art, "HeartScreen.plist", "emissionRate", "50000"); },
     {{Level::Error, "HeartScreen.plist", "emissionRate 50000 outside 0..10000: the game clamps it"}}, false},
    {"a sound that is random bytes",
     [](const fs::path& art) { replace(art, "toy4_duck toy.mp3", randomBytes(fs::file_size(kArt / "toy4_duck toy.mp3"))); },
     {{Level::Error, "toy4_duck toy.mp3", "no readable MP3 frames"}}, false},
    {"a title voice that is random bytes", [](const fs::path& art) { replace(art, "whiskerbloom ", randomBytes(6000)); },
     {{Level::Error, "whiskerbloom ", "no readable MP3 frames"}}, false},
    {"a file the game never names", [](const fs::path& art) { replace(art, "old_button.png", readAll(kArt / "heart.png")); },
     {{Level::Note, "old_button.png", "unused: the game never names it"}}, true},
};

class AssetCheckFault : public testing::TestWithParam<size_t> {};

TEST(AssetCheck, ThePlaceholderArtPassesWithNoProblem) {
    if (!fs::is_directory(kArt)) GTEST_SKIP() << "no generated art";
    std::ostringstream out, err;
    EXPECT_EQ(host::runAssetCheck(kArt.string(), "", out, err), 0) << out.str();
    std::istringstream lines(out.str());
    std::string line;
    size_t notes = 0, summaries = 0;
    while (std::getline(lines, line)) {
        EXPECT_NE(line.rfind("error:", 0), 0u) << line;
        EXPECT_NE(line.rfind("warning:", 0), 0u) << line;
        notes += line.rfind("note:", 0) == 0;
        summaries += line.rfind("checked ", 0) == 0;
    }
    // The loop over the findings below accepts the known note however often it comes; this count
    // is what holds it to one for each of the two skeletons.
    EXPECT_EQ(notes, 2u) << out.str();  // "idel" on both kitties' skeletons
    EXPECT_EQ(summaries, 1u) << out.str();
    const host::AssetReport report = host::checkAssets(kArt.string());
    for (const host::AssetFinding& f : report.findings) EXPECT_TRUE(placeholderNote(f)) << host::findingLine(f);
    // Every file of the generated art is one the game names, but for the
    // browser page's icons.
    EXPECT_EQ(report.filesChecked, size_t(std::count_if(fs::directory_iterator(kArt), fs::directory_iterator(),
                                                          [](const fs::directory_entry& e) {
                                                              const std::string name = e.path().filename().string();
                                                              return name[0] != '.' && !host::isPageIcon(name);
                                                          })));
}

TEST_P(AssetCheckFault, IsNamedWithItsReasonAndNothingElseIsBlamed) {
    if (!fs::is_directory(kArt)) GTEST_SKIP() << "no generated art";
    const Fault& fault = kFaults[GetParam()];
    SCOPED_TRACE(fault.what);
    TempDir art;
    linkArt(art.path);
    fault.make(art.path);
    // A failed ASSERT inside `make` returns only from the helper or lambda. Without this stop the
    // checker would run on art whose fault was never made, and bury the real cause under further
    // failures.
    if (HasFatalFailure()) return;

    const host::AssetReport report = host::checkAssets(art.path.string());
    // Checked both ways: a finding that matches no expected entry fails, unless it is the
    // placeholder art's own note, and so does an expected entry that no finding matched.
    std::vector<bool> found(fault.said.size(), false);
    for (const host::AssetFinding& f : report.findings) {
        bool expected = false;
        for (size_t i = 0; i < fault.said.size(); ++i)
            if (f.level == fault.said[i].level && f.file == fault.said[i].file &&
                f.why.find(fault.said[i].why) != std::string::npos)
                expected = found[i] = true;
        EXPECT_TRUE(expected || placeholderNote(f)) << "also said: " << host::findingLine(f);
    }
    for (size_t i = 0; i < fault.said.size(); ++i)
        EXPECT_TRUE(found[i]) << "not said: " << fault.said[i].file << ": " << fault.said[i].why;
    EXPECT_EQ(report.usable(), fault.usable);  // the exit status: 0 usable, 1 not (check_assets_command runs it)
}

INSTANTIATE_TEST_SUITE_P(Faults, AssetCheckFault, testing::Range(size_t(0), std::size(kFaults)),
                         [](const testing::TestParamInfo<size_t>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and wants them unique. "a missing picture" becomes
                             // "amissingpicture", so two rows must differ in more than spaces and
                             // punctuation.
                             std::string name;
                             for (const char* c = kFaults[info.param].what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// A name in the artist's folder is outside text: its control bytes are
// printed as \xNN, never sent to the terminal.
TEST(AssetCheck, ANameIsPrintedWithoutItsControlBytes) {
    if (!fs::is_directory(kArt)) GTEST_SKIP() << "no generated art";
    TempDir art;
    linkArt(art.path);
    // The bytes are those of a good picture, so only the name is out of the ordinary. Its line
    // feed matters as much as the escape byte: printed raw, it would break the finding in two
    // lines.
    replace(art.path, "\x1b[31mred\n.png", readAll(kArt / "heart.png"));
    std::ostringstream out, err;
    EXPECT_EQ(host::runAssetCheck(art.path.string(), "", out, err), 0) << out.str();
    EXPECT_NE(out.str().find("note: \\x1B[31mred\\x0A.png: unused: the game never names it\n"), std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find('\x1b'), std::string::npos);
}

// The stray option is put once after --check-assets and once before it, since the refusal must not
// depend on the order.
TEST(AssetCheck, ABadCommandLineIsRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* said;  // part of the message; "" when the line is good
    } cases[] = {
        {{"--check-assets"}, "needs a value"},
        {{"--check-assets="}, "needs a value"},
        {{"--check-assets", "art", "--headless"}, "--check-assets takes only --out, not --headless"},
        {{"--seed", "3", "--check-assets", "art"}, "--check-assets takes only --out, not --seed"},
        {{"--check-assets", "art", "--out", "sheets"}, ""},
    };
    for (const Case& c : cases) {
        host::CommandLine options;
        std::string error;
        const bool good = host::parseCommandLine(c.args, options, error);
        EXPECT_EQ(good, *c.said == '\0') << c.args[0];
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        if (good) {
            EXPECT_EQ(options.checkAssets, "art");
            EXPECT_TRUE(options.outGiven);
        }
    }
    // A folder that is not there is a bad command line too.
    TempDir dir;
    std::ostringstream out, err;
    // 2 sets this apart from 1, the status for art that was checked and found unusable. The
    // message goes to the error stream and the report stays empty.
    EXPECT_EQ(host::runAssetCheck((dir.path / "nowhere").string(), "", out, err), 2);
    EXPECT_NE(err.str().find("is not a folder"), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
}

TEST(AssetCheck, TheContactSheetShowsEveryPictureAndMarksAMissingOne) {
    if (!fs::is_directory(kArt)) GTEST_SKIP() << "no generated art";
    TempDir art, sheets;
    linkArt(art.path);
    fs::remove(art.path / "particle_heart.png");  // the first picture on the list: the first cell
    const host::AssetReport report = host::checkAssets(art.path.string(), sheets.path.string());
    ASSERT_FALSE(report.usable());
    size_t pictures = 0;
    for (const auto& e : host::gameAssetList().entries) pictures += e.kind == assetgen::Entry::Kind::Picture;
    std::vector<eng::Image> pages;
    // Pages are numbered from 1 without gaps, as asset-sheet-01.png and so on; the first one that
    // doesn't load as a picture ends the count.
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "asset-sheet-%02d.png", n);
        eng::Image page = eng::loadPngFile((sheets.path / name).string());
        if (page.empty()) break;
        pages.push_back(std::move(page));
    }
    // 48 cells a sheet: every picture of the list, and the atlas pages.
    ASSERT_FALSE(pages.empty());
    // Together the two bounds allow just one number of pages, pictures / 48 rounded up. For 100
    // pictures it is 3: 3 * 48 = 144 is enough and 2 * 48 = 96 is not.
    EXPECT_GE(pages.size() * 48, pictures);
    EXPECT_LT((pages.size() - 1) * 48, pictures);
    // The first cell is framed in red and its middle is empty; the second (particle_star.png) shows its star.
    const eng::Image& first = pages[0];
    // Pixels read as red, green, blue, alpha from the top byte down. The first cell starts at (8,
    // 8) and the next one 228 further right, so the last two checks look at the same spot in both
    // cells: opaque black in one, white in the other.
    EXPECT_EQ(first.pixel(8 + 1, 8 + 80), 0xff6060ffu);
    EXPECT_EQ(first.pixel(8 + 110, 8 + 82), 0x000000ffu);
    EXPECT_EQ(first.pixel(8 + 228 + 110, 8 + 82), 0xffffffffu);
}

}  // namespace
