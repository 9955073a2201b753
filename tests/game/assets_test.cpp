// The placeholder art: every manifest line made a readable file in the build's
// assets folder, the pictures line up the way the scenes place them, and the
// generator itself (bad lines, odd names, up-to-date files, silent sounds).
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Autoplay.h"
#include "GameGlobals.h"
#include "SkeletalKitty.h"
#include "HeadlessHost.h"
#include "Script.h"
#include "StateDump.h"
#include "engine/engine.h"

extern char** environ;

namespace {

// --- where things are -----------------------------------------------------

std::string sourceRoot() {
    std::string here = __FILE__;  // <root>/tests/game/assets_test.cpp
    for (int i = 0; i < 3; ++i) here = here.substr(0, here.find_last_of('/'));
    return here;
}
std::string manifestPath() { return sourceRoot() + "/tools/assetgen/manifest.txt"; }
std::string assetDir() { return host::defaultAssetDir(); }
// The generator is built next to the assets folder it fills.
std::string assetgenPath() {
    std::string dir = assetDir();
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    return dir.substr(0, dir.find_last_of('/')) + "/assetgen";
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// --- the manifest, read on its own here (not with the generator's reader) ---

struct Row {
    int line;
    std::vector<std::string> f;  // tab-separated fields
};

std::vector<Row> manifestRows() {
    std::vector<Row> rows;
    std::istringstream in(readFile(manifestPath()).value_or(""));
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.empty() || line[0] == '#') continue;
        Row r{n, {}};
        size_t start = 0, tab;
        while ((tab = line.find('\t', start)) != std::string::npos) {
            r.f.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        r.f.push_back(line.substr(start));
        rows.push_back(r);
    }
    return rows;
}

// --- pictures ---------------------------------------------------------------

struct Picture {
    eng::Image img;
    bool ok = false;
    int w() const { return img.width; }
    int h() const { return img.height; }
    // Alpha at a point given with y up from the bottom, as the engine places
    // children in a sprite's own space.
    int alphaUp(double x, double y) const {
        return int(img.pixel(int(std::floor(x)), img.height - 1 - int(std::floor(y))) & 0xFF);
    }
    int alphaDown(double x, double y) const {  // y down from the top
        return int(img.pixel(int(std::floor(x)), int(std::floor(y))) & 0xFF);
    }
};

Picture load(const std::string& name) {
    Picture p;
    if (auto bytes = readFile(assetDir() + "/" + name)) p.ok = eng::decodePng(*bytes, p.img);
    return p;
}

bool looksLikeMp3(const std::string& bytes) {
    if (bytes.size() < 4) return false;
    if (bytes.compare(0, 3, "ID3") == 0) return true;
    return uint8_t(bytes[0]) == 0xFF && (uint8_t(bytes[1]) & 0xE0) == 0xE0;
}

// --- the layout the dress-up rig uses --------------------------------------

struct Pt {
    double x, y;
};
// The rig layer stands at (180, 163), scaled 0.9 about the window centre.
Pt rigToScene(Pt p) { return {180 + 512 + 0.9 * (p.x - 512), 163 + 384 + 0.9 * (p.y - 384)}; }

struct KittyEyes {
    int kitty;
    Pt whiteL, whiteR, lidL, lidR, glasses;
};
const KittyEyes kEyes[] = {
    {1, {400, 495}, {557, 496}, {389, 495}, {567, 496}, {602, 618}},
    {2, {390, 479}, {556, 480}, {361, 511}, {592, 512}, {601, 615}},
};

// ===========================================================================

TEST(Assets, EveryManifestLineMadeAReadableFile) {
    const std::vector<Row> rows = manifestRows();
    ASSERT_FALSE(rows.empty()) << "no manifest at " << manifestPath();
    std::vector<std::string> wrong;
    auto bad = [&](const Row& r, const std::string& why) {
        wrong.push_back("line " + std::to_string(r.line) + " '" + (r.f.size() > 1 ? r.f[1] : "") + "': " + why);
    };
    for (const Row& r : rows) {
        const std::string& kind = r.f[0];
        if (kind == "png") {
            Picture p = load(r.f[1]);
            if (!p.ok) {
                bad(r, "does not decode as a PNG");
                continue;
            }
            if (p.w() != std::stoi(r.f[2]) || p.h() != std::stoi(r.f[3]))
                bad(r, "is " + std::to_string(p.w()) + "x" + std::to_string(p.h()));
            int maxAlpha = 0;
            for (size_t i = 3; i < p.img.rgba.size(); i += 4) maxAlpha = std::max<int>(maxAlpha, p.img.rgba[i]);
            if (r.f[5] == "hidden" && maxAlpha != 0) bad(r, "a hit box that is not transparent");
            if (r.f[5] != "hidden" && maxAlpha == 0) bad(r, "shows nothing");
        } else if (kind == "plist") {
            auto bytes = readFile(assetDir() + "/" + r.f[1]);
            eng::ParticleSystem::Definition def;
            if (!bytes || !eng::ParticleSystem::parseDefinition(*bytes, def)) bad(r, "is not a particle definition");
            else if (def.texture != r.f[2]) bad(r, "names the texture '" + def.texture + "'");
            else if (!load(def.texture).ok) bad(r, "its texture does not load");
        } else if (kind == "sound") {
            auto bytes = readFile(assetDir() + "/" + r.f[1]);
            if (!bytes || !looksLikeMp3(*bytes)) bad(r, "is not an MP3 file");
        } else if (kind == "skeletons") {
            for (size_t i = 1; i < r.f.size(); ++i) {
                auto bytes = readFile(assetDir() + "/" + r.f[i]);
                const std::string& n = r.f[i];
                if (!bytes || bytes->empty()) bad(r, n + " is missing");
                else if (n.size() > 5 && n.substr(n.size() - 5) == ".json" && !nlohmann::json::accept(*bytes))
                    bad(r, n + " is not JSON");
            }
        }
    }
    EXPECT_TRUE(wrong.empty()) << [&] {
        std::string all;
        for (const std::string& w : wrong) all += w + "\n";
        return all;
    }();
}

// Full-screen pictures at the design size, so a stretch of 1 fills the screen.
TEST(Assets, BackgroundsHaveTheDesignSize) {
    const struct {
        const char* name;
        int w, h;
    } rows[] = {
        {"MainScrn_bg.png", 1024, 768},        {"MainScrn_bg_Iphone.png", 568, 320},
        {"Background_I-Pad.png", 1024, 768},   {"Background_Iphone-5.png", 568, 320},
        {"LastView_bg-ipad.png", 1024, 768},   {"LastView_bg-iphone.png", 568, 320},
        {"bath2_bg-ipad.png", 1024, 768},      {"bath2_i5_bg.png", 568, 320},
        {"bg-ipad.png", 1024, 768},            {"bg-iphone.png", 568, 320},
        {"FoodView_bg-ipad.png", 1024, 768},   {"FoodView_bg-iphone.png", 568, 320},
        {"i--pad.png", 1024, 768},             {"i-phone.png", 568, 320},
        {"cameraView_bg03.png", 1024, 768},    {"cameraView_Iphn_bg03.png", 568, 320},
        {"Complete_PopupBg 2.png", 1024, 768}, {"Loading_toy-view2.png", 1024, 768},
    };
    for (const auto& r : rows) {
        Picture p = load(r.name);
        EXPECT_TRUE(p.ok && p.w() == r.w && p.h() == r.h) << r.name << " is " << p.w() << "x" << p.h();
    }
}

// The shelves clip their content to a strip: a thumbnail must fit the strip
// around its centre, and not overlap its neighbour.
TEST(Assets, ShelfThumbnailsFitTheirShelves) {
    const struct {
        const char* name;
        double centreAboveBottom, step;
    } rows[] = {
        {"DownCloth03.png", 60, 200},       {"DownGlass08.png", 60, 250}, {"DownCap05.png", 60, 200},
        {"DownDecoration01.png", 60, 200}, {"DownShoes02.png", 60, 250}, {"FoodView_food011-1.png", 70, 200},
        {"toy4_panel_010.png", 70, 170},    {"toy4_panel_03.png", 70, 170},
    };
    for (const auto& r : rows) {
        Picture p = load(r.name);
        ASSERT_TRUE(p.ok) << r.name;
        EXPECT_LE(p.h() / 2.0, r.centreAboveBottom) << r.name << " sticks out below its shelf";
        EXPECT_LE(p.w(), r.step) << r.name << " overlaps the next thumbnail";
    }
}

// The fill stands at 1/1.7 of the frame's width, at half its height.
TEST(Assets, HeartBarFillSitsInsideItsFrame) {
    Picture frame = load("progress-back.png"), fill = load("progress.png");
    ASSERT_TRUE(frame.ok && fill.ok);
    const double cx = frame.w() / 1.7, cy = frame.h() * 0.5;
    EXPECT_GE(cx - fill.w() / 2.0, 0);
    EXPECT_LE(cx + fill.w() / 2.0, frame.w());
    EXPECT_GE(cy - fill.h() / 2.0, 0);
    EXPECT_LE(cy + fill.h() / 2.0, frame.h());
}

// Cloth, shoes and scarf hang on the body picture at these pixel points; they
// must land on the kitty, and the cloth in the middle of it.
TEST(Assets, WornClothesHangOnTheBody) {
    const struct {
        int kitty;
        Pt cloth, shoes, scarfA, scarfB;
    } rows[] = {
        {1, {256, 188}, {256, 44}, {290, 265}, {300, 220}},
        {2, {165, 195}, {176, 34}, {250, 265}, {220, 210}},
    };
    for (const auto& r : rows) {
        const std::string name = "char" + std::to_string(r.kitty) + "_body.png";
        Picture body = load(name);
        ASSERT_TRUE(body.ok) << name;
        EXPECT_NEAR(r.cloth.x, body.w() / 2.0, body.w() * 0.05) << name << ": the cloth is off the middle";
        for (Pt p : {r.cloth, r.shoes, r.scarfA, r.scarfB})
            EXPECT_GT(body.alphaUp(p.x, p.y), 0) << name << ": nothing of the kitty at (" << p.x << ", " << p.y << ")";
    }
}

// Parts turn about their anchor: the pivot must be on the part, not in the air.
TEST(Assets, RigPartsHaveSomethingAtTheirPivot) {
    const struct {
        const char* pattern;
        double ax, ay;
    } rows[] = {{"char%d_tail.png", 0.85, 0.2}, {"char%d_ear_L.png", 0.7, 0.2}, {"char%d_ear_R.png", 0.3, 0.3}};
    for (int kitty : {1, 2}) {
        for (const auto& r : rows) {
            char name[64];
            std::snprintf(name, sizeof name, r.pattern, kitty);
            Picture p = load(name);
            ASSERT_TRUE(p.ok) << name;
            EXPECT_GT(p.alphaUp(p.w() * r.ax, p.h() * r.ay), 0) << name;
        }
    }
}

// Between blinks (frame 1) the eye shows; in the middle of a blink (frame 2)
// the lid covers the whole eye white, wherever the rig puts lid and eye.
TEST(Assets, EyelidsCloseOverTheEyeWhites) {
    for (const KittyEyes& k : kEyes) {
        for (int side = 0; side < 2; ++side) {
            const Pt lid = side == 0 ? k.lidL : k.lidR, white = side == 0 ? k.whiteL : k.whiteR;
            const std::string s = side == 0 ? "L" : "R", n = std::to_string(k.kitty);
            Picture open = load("char" + n + "_eye_blink_1_" + s + ".png");
            Picture shut = load("char" + n + "_eye_blink_2_" + s + ".png");
            Picture eye = load("char" + n + "_white_part_" + s + ".png");
            ASSERT_TRUE(open.ok && shut.ok && eye.ok) << "kitty " << n << " " << s;
            ASSERT_EQ(open.w(), shut.w());
            // The white's centre and rim in the lid picture (both at the same scale).
            const double cx = shut.w() / 2.0 + (white.x - lid.x), cy = shut.h() / 2.0 + (white.y - lid.y);
            EXPECT_EQ(open.alphaUp(cx, cy), 0) << "kitty " << n << " " << s << ": the open eye is covered";
            for (int step = 0; step < 8; ++step) {
                const double a = step * 3.14159265 / 4;
                const double x = cx + 0.95 * std::cos(a) * eye.w() / 2, y = cy + 0.95 * std::sin(a) * eye.h() / 2;
                EXPECT_GT(shut.alphaUp(x, y), 0)
                    << "kitty " << n << " " << s << ": the shut lid leaves the eye white open at " << x << "," << y;
            }
        }
    }
}

// The worn glasses stand in the scene, not on the rig: their lenses must ring
// the eyes where the rig puts them, with the eye showing through.
TEST(Assets, GlassesRingTheEyes) {
    Picture glasses = load("Character_Glass04.png");
    ASSERT_TRUE(glasses.ok);
    for (const KittyEyes& k : kEyes) {
        for (Pt white : {k.whiteL, k.whiteR}) {
            const Pt eye = rigToScene(white);
            const double x = glasses.w() / 2.0 + (eye.x - k.glasses.x), y = glasses.h() / 2.0 + (eye.y - k.glasses.y);
            EXPECT_EQ(glasses.alphaUp(x, y), 0) << "kitty " << k.kitty << ": the lens hides the eye";
            auto rimWithin = [&](int dir) {
                for (int d = 1; d <= 50; ++d)
                    if (glasses.alphaUp(x + dir * d, y) > 0) return true;
                return false;
            };
            EXPECT_TRUE(rimWithin(-1) && rimWithin(+1)) << "kitty " << k.kitty << ": no lens around the eye at "
                                                        << eye.x << "," << eye.y;
        }
    }
}

// The worn cap stands in the scene at (608, 713): it must cover the top of the
// kitty's head.
TEST(Assets, CapSitsOnTheHead) {
    Picture cap = load("Character_Cap06.png"), face = load("char1_face.png");
    ASSERT_TRUE(cap.ok && face.ok);
    const Pt top = rigToScene({478, 482 + face.h() / 2.0 - 4});  // the face's top, in the scene
    EXPECT_GT(cap.alphaUp(cap.w() / 2.0 + (top.x - 608), cap.h() / 2.0 + (top.y - 713)), 0);
}

// Hit boxes: the shampoo's head area is hiddenbox.png stretched 13 x 8 at
// (500, 600) and must hold every head-dirt spot; the camera's tap area (design
// x 175..275, y 350..450) must be on the camera at (215, 236).
TEST(Assets, HitBoxesCoverWhatTheScenesTest) {
    Picture box = load("hiddenbox.png");
    ASSERT_TRUE(box.ok);
    const double halfW = 13 * box.w() / 2.0, halfH = 8 * box.h() / 2.0;
    const Pt dirt[] = {{448, 634}, {512, 609}, {580, 631}, {595, 484}, {433, 495},
                       {406, 665}, {467, 670}, {593, 696}, {587, 519}, {448, 513}};
    for (Pt d : dirt)
        EXPECT_TRUE(std::fabs(d.x - 500) <= halfW && std::fabs(d.y - 600) <= halfH)
            << "head dirt at " << d.x << "," << d.y << " is outside the head area";

    Picture camera = load("camera.png");
    ASSERT_TRUE(camera.ok);
    for (Pt corner : {Pt{175, 350}, Pt{275, 350}, Pt{175, 450}, Pt{275, 450}}) {
        const double x = camera.w() / 2.0 + (corner.x - 215), y = camera.h() / 2.0 + (corner.y - 236);
        EXPECT_TRUE(x >= 0 && x <= camera.w() && y >= 0 && y <= camera.h())
            << "the camera picture does not reach " << corner.x << "," << corner.y;
    }
}

// The photo (0.53 x 0.42 of the 1024 x 768 screen) shows through its frame.
TEST(Assets, PhotoFitsItsFrame) {
    Picture back = load("camera_box-back.png"), front = load("camera_box-front.png");
    ASSERT_TRUE(back.ok && front.ok);
    EXPECT_LE(0.53 * 1024, front.w() + 2);
    EXPECT_LE(0.42 * 768, front.h() + 2);
    EXPECT_EQ(front.alphaDown(front.w() / 2.0, front.h() / 2.0), 0) << "the frame hides the photo";
    EXPECT_GT(back.alphaDown(back.w() / 2.0, back.h() / 2.0), 0);
}

// The music player's discs sit at (+-92 or +-272, 156 or -94) in its window.
TEST(Assets, MusicPlayerDiscsFitTheWindow) {
    Picture window = load("toy4_player_popup.png"), disc = load("toy4_player_cd05.png");
    ASSERT_TRUE(window.ok && disc.ok);
    for (double x : {-272.0, 263.0})
        for (double y : {156.0, -94.0}) {
            EXPECT_LE(std::fabs(x) + disc.w() / 2.0, window.w() / 2.0);
            EXPECT_LE(std::fabs(y) + disc.h() / 2.0, window.h() / 2.0);
        }
}

// Every wished item stays below the heart bar where the bath and the photo
// booth show it: centred at y 674 at its own scale, under the frame's bottom
// edge at y 715 (the autoplay's wish is one pick among these).
TEST(Assets, WishedItemsStayBelowTheHeartBar) {
    const struct {
        const char* pattern;
        int first, last;
        double scale;
    } rows[] = {{"1cap0%d.png", 1, 8, 0.6},        {"2cloth0%d.png", 1, 8, 0.6}, {"3decoration0%d.png", 1, 8, 0.6},
                {"4glass0%d.png", 1, 8, 0.6},      {"5shoes0%d.png", 1, 8, 0.5}, {"bath%d.png", 2, 3, 0.7},
                {"cameraView_view0%d.png", 1, 5, 0.8}, {"toy%d.png", 1, 11, 0.6}, {"food%d-1.png", 1, 12, 0.8}};
    for (const auto& r : rows)
        for (int i = r.first; i <= r.last; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, r.pattern, i);
            Picture p = load(name);
            ASSERT_TRUE(p.ok) << name;
            EXPECT_LE(674 + p.h() * r.scale / 2, 715) << name << " reaches over the heart bar";
        }
}

// The skeleton kitties wear the chosen kitty's fur, the colour of its picture
// on the selection: on the closing screen as in the activities.
TEST(Assets, SkeletonKittiesHaveTheChosenKittysFur) {
    const int saved = Level_Choose_Character;
    for (int kitty : {1, 2}) {
        Picture chosen = load("Character-" + std::to_string(kitty) + ".png");
        ASSERT_TRUE(chosen.ok);
        const uint32_t fur = chosen.img.pixel(180, 80);  // the top of the face
        Level_Choose_Character = kitty;
        for (KittyScene scene : {KittyScene::Ending, KittyScene::Bath}) {
            std::string file = kittySkeletonFile(scene);
            file = file.substr(0, file.size() - 5) + ".atlas";
            std::istringstream atlas(readFile(assetDir() + "/" + file).value_or(""));
            std::string line, page;
            int x = -1, y = 0, w = 0, h = 0;
            while (std::getline(atlas, line)) {
                if (line.rfind("page: ", 0) == 0) page = line.substr(6);
                if (line.rfind("head: ", 0) == 0) std::sscanf(line.c_str() + 6, "%d %d %d %d", &x, &y, &w, &h);
            }
            Picture parts = load(page);
            ASSERT_TRUE(parts.ok && x >= 0) << file << ": no head on its page '" << page << "'";
            const uint32_t head = parts.img.pixel(x + w / 2, y + h / 5);
            for (int shift : {24, 16, 8})
                EXPECT_NEAR(int(head >> shift & 0xFF), int(fur >> shift & 0xFF), 12)
                    << "kitty " << kitty << ", " << file << ": head " << std::hex << head << ", chosen fur " << fur;
        }
    }
    Level_Choose_Character = saved;
}

// Pictures of one series must be told apart: the backdrops, the foods.
TEST(Assets, PicturesOfASeriesDiffer) {
    const std::vector<std::vector<std::string>> series = {
        {"cameraView_bg01.png", "cameraView_bg02.png", "cameraView_bg03.png", "cameraView_bg04.png",
         "cameraView_bg05.png"},
        {"FoodView_food01-1.png", "FoodView_food01-2.png", "FoodView_food01-3.png", "FoodView_food02-1.png"},
        {"char1_eye_blink_1_L.png", "char1_eye_blink_2_L.png"},
        {"toy4_bird01.png", "toy4_bird02.png", "toy4_bird03.png"},
    };
    for (const auto& names : series)
        for (size_t i = 0; i < names.size(); ++i)
            for (size_t j = i + 1; j < names.size(); ++j) {
                Picture a = load(names[i]), b = load(names[j]);
                ASSERT_TRUE(a.ok && b.ok) << names[i] << " " << names[j];
                EXPECT_NE(a.img.rgba, b.img.rgba) << names[i] << " and " << names[j] << " look the same";
            }
}

// ===========================================================================
// The art as the game shows it: the autoplay is run once and, at each of its
// screenshots, what every visible picture looks like on screen is noted.

// A picture's label fields in the manifest: its label and whether the label is
// drawn mirrored.
struct LabelRow {
    std::string label;
    bool mirrored = false;
};
std::map<std::string, LabelRow> manifestLabels() {
    std::map<std::string, LabelRow> labels;
    for (const Row& r : manifestRows()) {
        if (r.f[0] != "png" || r.f.size() < 7) continue;
        LabelRow& row = labels[r.f[1]];
        row.label = r.f[6];
        for (size_t i = 7; i < r.f.size(); ++i) row.mirrored = row.mirrored || r.f[i] == "mirror";
    }
    return labels;
}

bool shown(const eng::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible() || n->getOpacity() == 0) return false;
    return true;
}

// Mirrored on screen: the world transform turns left and right over, or the
// sprite flips its picture (both at once cancel out).
bool mirroredOnScreen(const eng::Node* n) {
    const eng::AffineTransform t = n->nodeToWorldTransform();
    bool mirrored = t.a * t.d - t.b * t.c < 0;
    if (auto* sprite = dynamic_cast<const eng::Sprite*>(n)) mirrored = mirrored != sprite->isFlipX();
    return mirrored;
}

void eachNode(eng::Node* n, const std::function<void(eng::Node*)>& visit) {
    if (!n) return;
    visit(n);
    for (eng::Node* c : n->getChildren()) eachNode(c, visit);
}

// Alpha of the node's picture at a world point (0 outside it).
int alphaAtWorld(const eng::Node* n, const Picture& p, eng::Vec2 world) {
    const eng::Size size = n->getContentSize();
    if (!p.ok || size.width <= 0 || size.height <= 0) return 0;
    const eng::Vec2 local = n->worldToNodeTransform().apply(world);
    double u = local.x / size.width * p.w(), v = local.y / size.height * p.h();
    if (auto* sprite = dynamic_cast<const eng::Sprite*>(n); sprite && sprite->isFlipX()) u = p.w() - u;
    if (u < 0 || v < 0 || u >= p.w() || v >= p.h()) return 0;
    return p.alphaUp(u, v);
}

// What a child needs to see on the activities' overlay: the heart bar and the
// activity icons. The heart icon sits over the bar's left end by design.
const std::set<std::string> kNeededOnOverlay = {"progress-back.png", "heart.png",       "01cloth-view.png",
                                                "02bath-view.png",   "03camera-view.png", "04play-view.png",
                                                "05food-view.png"};
const std::set<std::string> kHeartBar = {"progress-back.png", "heart.png"};

struct Sightings {
    bool ran = false;
    std::string error;
    // picture -> (mirrored on screen -> first screenshot seen so)
    std::map<std::string, std::map<bool, std::string>> orientation;
    // "screenshot: what hides what" for every needed picture that a picture
    // drawn over it hides in part.
    std::vector<std::string> hidden;
};

// Notes, at this moment, which needed overlay pictures are hidden in part by
// a sibling drawn after them: their opaque points, every 4 points, that the
// other picture covers with opaque pixels.
void noteHidden(const host::HeadlessHost& host, const std::string& when, std::map<std::string, Picture>& pictures,
                Sightings& out) {
    eng::Node* overlay = host.findByClass("Thinking_Popup");
    if (!overlay) return;
    auto picture = [&](const std::string& name) -> const Picture& {
        auto it = pictures.find(name);
        if (it == pictures.end()) it = pictures.emplace(name, load(name)).first;
        return it->second;
    };
    auto drawnAfter = [](const eng::Node* a, const eng::Node* b) {
        return a->getZOrder() != b->getZOrder() ? a->getZOrder() > b->getZOrder() : a->arrivalOrder() > b->arrivalOrder();
    };
    const std::vector<eng::Node*>& nodes = overlay->getChildren();
    for (const eng::Node* needed : nodes) {
        const std::string name = host::pictureOf(needed);
        if (!kNeededOnOverlay.count(name) || !shown(needed)) continue;
        const eng::Rect box = overlay->nodeToWorldTransform().apply(needed->getBoundingBox());
        for (const eng::Node* over : nodes) {
            const std::string overName = host::pictureOf(over);
            if (over == needed || overName.empty() || !shown(over) || !drawnAfter(over, needed)) continue;
            if (kHeartBar.count(name) && kHeartBar.count(overName)) continue;
            int covered = 0;
            for (float y = box.origin.y + 2; y < box.origin.y + box.size.height; y += 4)
                for (float x = box.origin.x + 2; x < box.origin.x + box.size.width; x += 4)
                    covered += alphaAtWorld(needed, picture(name), {x, y}) > 128 &&
                               alphaAtWorld(over, picture(overName), {x, y}) > 128;
            if (covered > 0)
                out.hidden.push_back(when + ": " + overName + " hides " + name + " (" + std::to_string(covered) +
                                     " points)");
        }
    }
}

// The autoplay on the design surface, without drawing, watched at each
// screenshot (run once for all the tests below).
const Sightings& autoplaySightings() {
    static Sightings seen;
    if (seen.ran) return seen;
    seen.ran = true;
    host::Script script;
    if (!host::parseScript(host::autoplayScript(), "autoplay", script, seen.error)) return seen;
    host::HeadlessHost host;
    host::BootOptions boot;
    boot.draw = false;
    host.boot(boot);
    host::ScriptRunner runner(host, ::testing::TempDir());
    std::map<std::string, Picture> pictures;
    for (const host::ScriptCommand& c : script.commands) {
        if (c.verb == "screenshot") {
            eachNode(host.scene(), [&](eng::Node* n) {
                const std::string name = host::pictureOf(n);
                if (!name.empty() && shown(n)) seen.orientation[name].emplace(mirroredOnScreen(n), c.word);
            });
            noteHidden(host, c.word, pictures, seen);
            continue;
        }
        if (c.verb == "dump") continue;
        if (!runner.run(host::Script{"autoplay", {c}}, seen.error)) return seen;
    }
    return seen;
}

std::string lines(const std::vector<std::string>& all) {
    std::string text;
    for (const std::string& s : all) text += s + "\n";
    return text;
}

// A label reads right as the game shows its picture: drawn mirrored exactly
// when the picture is on screen mirrored (the mirror option), and never on a
// picture the game shows both ways.
TEST(AssetsAsShown, LabelsAreDrawnTheWayTheGameTurnsTheirPictures) {
    const Sightings& seen = autoplaySightings();
    ASSERT_TRUE(seen.error.empty()) << seen.error;
    ASSERT_FALSE(seen.orientation.empty());
    const std::map<std::string, LabelRow> labels = manifestLabels();
    std::vector<std::string> wrong;
    int checked = 0;
    for (const auto& [name, ways] : seen.orientation) {
        auto row = labels.find(name);
        if (row == labels.end() || row->second.label == "-") continue;
        ++checked;
        if (ways.size() > 1)
            wrong.push_back(name + ": shown mirrored (" + ways.at(true) + ") and not (" + ways.at(false) + ")");
        else if (ways.begin()->first != row->second.mirrored)
            wrong.push_back(name + ": the game shows it " + (ways.begin()->first ? "mirrored" : "unmirrored") +
                            " in " + ways.begin()->second + ", its label is drawn " +
                            (row->second.mirrored ? "mirrored" : "unmirrored"));
    }
    EXPECT_GT(checked, 20) << "too few labelled pictures seen: the autoplay did not run through";
    EXPECT_TRUE(wrong.empty()) << lines(wrong);
}

// The heart bar and the activity icons stay in sight: no picture drawn over
// them on the overlay (the wish bubble, the wished item) hides any of them.
TEST(AssetsAsShown, NothingHidesTheHeartBarOrTheActivityIcons) {
    const Sightings& seen = autoplaySightings();
    ASSERT_TRUE(seen.error.empty()) << seen.error;
    ASSERT_TRUE(seen.orientation.count("think.png")) << "no wish bubble seen: the check would prove nothing";
    EXPECT_TRUE(seen.hidden.empty()) << lines(seen.hidden);
}

// ===========================================================================
// The generator, run on small manifests of its own.

struct ToolRun {
    int status = -1;
    std::string err;
};

class Assetgen : public ::testing::Test {
protected:
    std::string dir, out;

    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "assetgen_XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir = buf.data();
        out = dir + "/out";
        ASSERT_EQ(access(assetgenPath().c_str(), X_OK), 0) << "no generator at " << assetgenPath();
    }
    void TearDown() override {
        std::vector<char*> argv;
        std::string rm = "/bin/rm", rf = "-rf";
        argv = {rm.data(), rf.data(), dir.data(), nullptr};
        pid_t pid;
        if (posix_spawn(&pid, rm.c_str(), nullptr, nullptr, argv.data(), environ) == 0) waitpid(pid, nullptr, 0);
    }

    // Runs the generator on `manifest` (written to manifest.txt) with extra
    // arguments; `path` replaces PATH when given.
    ToolRun run(const std::string& manifest, std::vector<std::string> extra = {},
            std::optional<std::string> path = std::nullopt) {
        writeFile(dir + "/manifest.txt", manifest);
        std::vector<std::string> args = {assetgenPath(), "--manifest", dir + "/manifest.txt", "--out", out, "--quiet"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (!path || std::string(*e).rfind("PATH=", 0) != 0) env.push_back(*e);
        if (path) env.push_back("PATH=" + *path);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        const std::string errFile = dir + "/stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ToolRun r;
        pid_t pid;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        r.err = readFile(errFile).value_or("");
        return r;
    }

    bool exists(const std::string& name) const {
        struct stat st {};
        return stat((out + "/" + name).c_str(), &st) == 0;
    }
    // Identity of the file as written: a file made again is a new file.
    std::string version(const std::string& name) const {
        struct stat st {};
        if (stat((out + "/" + name).c_str(), &st) != 0) return "";
        return std::to_string(st.st_ino) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    }
    std::string bytes(const std::string& name) const { return readFile(out + "/" + name).value_or(""); }
};

const std::string kGood = "png\tgood.png\t8\t8\t#ff0000\trect\t-\n";

// Every label stays on its shape: the build's pictures are made again here
// without their labels, and each pixel the label changed must lie on the
// shape (nearly opaque there). Pictures drawn from shapes added to nothing
// ("none") place their labels freely.
TEST_F(Assetgen, LabelsStayInsideTheirShapes) {
    std::string stripped;
    std::vector<std::string> labelled;
    bool keepShapes = false;
    for (const Row& r : manifestRows()) {
        if (r.f[0] == "+" && keepShapes) {
            stripped += r.f[0] + "\t" + r.f[1] + "\t" + r.f[2] + "\t" + r.f[3] + "\n";
            continue;
        }
        // Labels on rectangles and gradients are on their shape wherever
        // they are in the picture: those (the big backgrounds) are left out.
        std::vector<std::string> f = r.f;
        keepShapes = f[0] == "png" && f[6] != "-" &&
                     !std::set<std::string>{"none", "hidden", "rect", "gradient"}.count(f[5]);
        if (!keepShapes) continue;
        labelled.push_back(f[1]);
        f[6] = "-";
        for (size_t i = 0; i < f.size(); ++i) stripped += (i ? "\t" : "") + f[i];
        stripped += "\n";
    }
    ASSERT_GT(labelled.size(), 50u);
    ToolRun result = run(stripped);
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> wrong;
    for (const std::string& name : labelled) {
        Picture with = load(name);
        eng::Image without;
        ASSERT_TRUE(with.ok && eng::decodePng(bytes(name), without)) << name;
        ASSERT_EQ(with.img.rgba.size(), without.rgba.size()) << name;
        int changed = 0, outside = 0;
        for (size_t i = 0; i < without.rgba.size(); i += 4) {
            if (std::equal(&with.img.rgba[i], &with.img.rgba[i] + 4, &without.rgba[i])) continue;
            ++changed;
            outside += without.rgba[i + 3] < 200;  // translucent shapes are ee or e6
        }
        if (outside > 0)
            wrong.push_back(name + ": " + std::to_string(outside) + " of the label's " + std::to_string(changed) +
                            " pixels off the shape");
        // Kept in by shrinking, not by leaving it off: pictures of 60 and more
        // have room for the smallest label.
        if (changed == 0 && std::min(with.w(), with.h()) >= 60) wrong.push_back(name + ": the label is left off");
    }
    EXPECT_TRUE(wrong.empty()) << lines(wrong);
}

// A label drawn for a mirrored picture, mirrored back as the game shows it,
// is the label drawn plainly, in the same place: on a shape and on nothing,
// centred and placed off the middle.
TEST_F(Assetgen, AMirroredLabelReadsRightWhenMirroredBack) {
    const struct {
        const char* shape;
        const char* options;
    } rows[] = {{"none", "\tlabelat=26,14"}, {"rounded", ""}, {"ellipse", "\tborder=0"}};
    for (const auto& r : rows) {
        const std::string line = std::string("\t90\t40\t#3060c0\t") + r.shape + "\tRb 2" + r.options;
        ToolRun result = run("png\tplain.png" + line + "\npng\tturned.png" + line + "\tmirror\n");
        ASSERT_EQ(result.status, 0) << result.err;
        eng::Image plain, turned;
        ASSERT_TRUE(eng::decodePng(bytes("plain.png"), plain) && eng::decodePng(bytes("turned.png"), turned));
        ASSERT_NE(plain.rgba, turned.rgba) << r.shape << ": the mirrored label is not mirrored";
        // The label's pixels: where it changed the picture without it.
        ASSERT_EQ(run("png\tbare.png" + std::string("\t90\t40\t#3060c0\t") + r.shape + "\t-" + r.options + "\n").status, 0);
        eng::Image bare;
        ASSERT_TRUE(eng::decodePng(bytes("bare.png"), bare));
        int left = plain.width, right = -1;
        for (int y = 0; y < plain.height; ++y)
            for (int x = 0; x < plain.width; ++x)
                if (plain.pixel(x, y) != bare.pixel(x, y)) left = std::min(left, x), right = std::max(right, x);
        ASSERT_LT(left, right) << r.shape << ": no label drawn";
        int differing = 0;
        for (int y = 0; y < plain.height; ++y)
            for (int x = left; x <= right; ++x) {
                const int back = left + right - x;  // where the game shows this pixel of the turned picture
                const bool label = plain.pixel(x, y) != bare.pixel(x, y) || turned.pixel(back, y) != bare.pixel(back, y);
                differing += label && turned.pixel(back, y) != plain.pixel(x, y);
            }
        EXPECT_EQ(differing, 0) << r.shape << ": mirrored back, the label differs in " << differing << " pixels";
    }
}

// A bad line is reported with its line number and exit status 1, and nothing
// at all is made.
TEST_F(Assetgen, BadLinesAreReportedWithTheirLineAndNothingIsMade) {
    const struct {
        std::string line, says;
    } rows[] = {
        {"png\tbad.png\tten\t8\t#ff0000\trect\t-", "size"},
        {"png\tbad.png\t8\t8\tred\trect\t-", "colour"},
        {"png\tbad.png\t8\t8\t#ff0000\tblob\t-", "unknown shape"},
        {"png\tbad.png\t8\t8\t#ff0000\trect", "png needs"},
        {"png\tbad.png\t8\t8\t#ff0000\trect\t-\tsparkly", "bad option"},
        {"png\t../escape.png\t8\t8\t#ff0000\trect\t-", "not a plain file name"},
        {"png\tsub/dir.png\t8\t8\t#ff0000\trect\t-", "not a plain file name"},
        {"png\tgood.png\t4\t4\t#00ff00\trect\t-", "already made on line 2"},
        {"plist\tp.plist\tnowhere.png\tsparkle", "texture 'nowhere.png'"},
        {"plist\tp.plist\tgood.png\tsparkle\tspeed=fast", "bad particle setting"},
        {"plist\tp.plist\tgood.png\tfireworks", "unknown particle preset"},
        {"sound\ts.mp3\tsing", "unknown sound kind"},
        {"sound\ts.mp3\teffect\tboom", "unknown effect"},
        {"sound\ts.mp3\tmusic\tloud", "tune number"},
        {"picture\tx.png\t8\t8", "unknown kind"},
        {"png good.png 8 8 #ff0000 rect -", "unknown kind"},  // blanks instead of tabs
    };
    for (const auto& r : rows) {
        ToolRun result = run("# a comment\n" + kGood + "\n" + r.line + "\n");
        EXPECT_EQ(result.status, 1) << r.line;
        EXPECT_NE(result.err.find("manifest.txt:4:"), std::string::npos) << r.line << "\n" << result.err;
        EXPECT_NE(result.err.find(r.says), std::string::npos) << r.line << "\n" << result.err;
        EXPECT_FALSE(exists("good.png")) << r.line << ": made files from a bad manifest";
        EXPECT_FALSE(exists("../escape.png"));
    }
}

// A '+' line belongs to the png line right above it.
TEST_F(Assetgen, AShapeLineNeedsAPictureAboveIt) {
    ToolRun result = run("sound\ts.mp3\teffect\tclick\n+\trect\t#ff0000\t0,0,4,4\n", {"--silent-sounds"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("manifest.txt:2:"), std::string::npos) << result.err;
}

TEST_F(Assetgen, BadArgumentsExitWithStatus2) {
    for (std::vector<std::string> extra : {std::vector<std::string>{"--jobs", "0"}, {"--colour"}, {"--jobs"}}) {
        ToolRun result = run(kGood, extra);
        EXPECT_EQ(result.status, 2) << extra[0];
    }
}

// Names keep their blanks (a trailing one too), apostrophes and no extension.
TEST_F(Assetgen, NamesAreMadeExactlyAsWritten) {
    ToolRun result = run(kGood +
                         "png\tkitty's bowl.png\t8\t8\t#00ff00\tellipse\tbowl\n"
                         "sound\twhiskerbloom \tvoice\n"
                         "sound\tOther button.mp3\teffect\tclick\n",
                     {"--silent-sounds"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(exists("kitty's bowl.png"));
    EXPECT_TRUE(exists("whiskerbloom "));
    EXPECT_FALSE(exists("whiskerbloom"));
    EXPECT_TRUE(exists("Other button.mp3"));
}

// A manifest saved by a Windows editor: a byte-order mark and CR LF line ends.
TEST_F(Assetgen, WindowsLineEndsAndAByteOrderMarkAreAccepted) {
    ToolRun result = run("\xEF\xBB\xBFpng\ta.png\t4\t4\t#ff0000\trect\t-\r\npng\tb c.png\t4\t4\t#00ff00\trect\t-\r\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(exists("a.png"));
    EXPECT_TRUE(exists("b c.png"));
    EXPECT_FALSE(exists("b c.png\r"));
}

// A second run keeps what is up to date, makes again what changed in the
// manifest, and mends a file changed by hand.
TEST_F(Assetgen, OnlyWhatChangedIsMadeAgain) {
    const std::string a = "png\ta.png\t8\t8\t#ff0000\trect\t-\n", b1 = "png\tb.png\t8\t8\t#00ff00\trect\t-\n";
    ASSERT_EQ(run(a + b1).status, 0);
    const std::string a1 = version("a.png"), b1v = version("b.png");
    ASSERT_FALSE(a1.empty());

    ASSERT_EQ(run(a + b1).status, 0);
    EXPECT_EQ(version("a.png"), a1);
    EXPECT_EQ(version("b.png"), b1v);

    const std::string b2 = "png\tb.png\t8\t8\t#0000ff\trect\t-\n";
    ASSERT_EQ(run(a + b2).status, 0);
    EXPECT_EQ(version("a.png"), a1);
    EXPECT_NE(version("b.png"), b1v);
    eng::Image img;
    ASSERT_TRUE(eng::decodePng(bytes("b.png"), img));
    EXPECT_EQ(img.pixel(4, 4), 0x0000FFFFu);

    writeFile(out + "/a.png", "not a picture");
    ASSERT_EQ(run(a + b2).status, 0);
    EXPECT_TRUE(eng::decodePng(bytes("a.png"), img));

    ASSERT_EQ(run(a + b2, {"--force"}).status, 0);
    EXPECT_NE(version("b.png"), b1v);
}

// Without the sound tools every sound is a silent but valid MPEG-1 Layer III
// stream: whole 417-byte frames, each with its header.
TEST_F(Assetgen, WithoutToolsSoundsAreSilentMp3) {
    const std::string manifest = "sound\tbath2_hello kitty.mp3\tvoice\nsound\tpop.mp3\teffect\tpop\nsound\tsong.mp3\tmusic\t3\n";
    for (bool flag : {true, false}) {
        ToolRun result = flag ? run(manifest, {"--silent-sounds", "--force"}) : run(manifest, {"--force"}, "/nonexistent");
        ASSERT_EQ(result.status, 0) << result.err;
        for (const char* name : {"bath2_hello kitty.mp3", "pop.mp3", "song.mp3"}) {
            const std::string mp3 = bytes(name);
            ASSERT_GE(mp3.size(), 2u * 417) << name;
            EXPECT_EQ(mp3.size() % 417, 0u) << name;
            for (size_t at = 0; at < mp3.size(); at += 417)
                EXPECT_EQ(mp3.compare(at, 4, std::string("\xFF\xFB\x90\xC0", 4)), 0) << name << " frame at " << at;
        }
    }
}

// With espeak-ng and lame, voices, effects and tunes are real sound, and a
// sound made silent for want of the tools is made again once they are there.
TEST_F(Assetgen, WithToolsSoundsAreEncoded) {
    const char* path = std::getenv("PATH");
    auto onPath = [&](const std::string& tool) {
        std::istringstream dirs(path ? path : "");
        std::string d;
        while (std::getline(dirs, d, ':'))
            if (access((d + "/" + tool).c_str(), X_OK) == 0) return true;
        return false;
    };
    if (!onPath("espeak-ng") || !onPath("lame")) GTEST_SKIP() << "espeak-ng or lame not installed";

    const std::string manifest =
        "sound\tbath2_hello kitty it's bath time.mp3\tvoice\nsound\tpop.mp3\teffect\tsparkle\nsound\tsong.mp3\tmusic\t3\n";
    ASSERT_EQ(run(manifest, {}, "/nonexistent").status, 0);
    const std::string silent = bytes("bath2_hello kitty it's bath time.mp3");
    const std::string before = version("bath2_hello kitty it's bath time.mp3");

    ToolRun result = run(manifest);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(version("bath2_hello kitty it's bath time.mp3"), before);
    for (const char* name : {"bath2_hello kitty it's bath time.mp3", "pop.mp3", "song.mp3"}) {
        const std::string mp3 = bytes(name);
        EXPECT_TRUE(looksLikeMp3(mp3)) << name;
        EXPECT_NE(mp3, silent) << name << " is still silent";
        EXPECT_GT(mp3.size(), 1500u) << name;
    }
    EXPECT_FALSE(exists(".assetgen-work")) << "left its work files behind";
}

// Particle files carry the preset and the settings of their line, in the
// engine's own format.
TEST_F(Assetgen, ParticleSettingsReachTheFile) {
    ToolRun result = run("png\tdot.png\t8\t8\t#ffffff\tellipse\t-\n"
                     "plist\tburst.plist\tdot.png\theart-burst\tpositionX=720\tpositionY=734\tadditive=true\t"
                     "startColor=1 0.5 0 1\n");
    ASSERT_EQ(result.status, 0) << result.err;
    eng::ParticleSystem::Definition def;
    ASSERT_TRUE(eng::ParticleSystem::parseDefinition(bytes("burst.plist"), def));
    EXPECT_EQ(def.texture, "dot.png");
    EXPECT_FLOAT_EQ(def.position.x, 720);
    EXPECT_FLOAT_EQ(def.position.y, 734);
    EXPECT_TRUE(def.additive);
    EXPECT_FLOAT_EQ(def.startColor.g, 0.5f);
    EXPECT_GT(def.duration, 0) << "a burst that never ends";
}

// Shapes land in their boxes; hit boxes are transparent; the label is drawn.
TEST_F(Assetgen, ShapesAndLabelsAreDrawnWhereAsked) {
    ToolRun result = run("png\tbox.png\t40\t20\t#00000000\tnone\t-\n+\trect\t#ff0000\t20,0,20,20\n"
                     "png\thit.png\t30\t30\t#ff0000\thidden\thit\n"
                     "png\tlabel.png\t60\t30\t#ffffff\trect\tHI\tborder=0\n");
    ASSERT_EQ(result.status, 0) << result.err;
    eng::Image box, hit, label;
    ASSERT_TRUE(eng::decodePng(bytes("box.png"), box) && eng::decodePng(bytes("hit.png"), hit) &&
                eng::decodePng(bytes("label.png"), label));
    EXPECT_EQ(box.pixel(5, 10) & 0xFF, 0u);
    EXPECT_EQ(box.pixel(30, 10) >> 24, 0xFFu);
    for (size_t i = 3; i < hit.rgba.size(); i += 4) ASSERT_EQ(hit.rgba[i], 0) << "a hit box shows something";
    int dark = 0;
    for (size_t i = 0; i < label.rgba.size(); i += 4) dark += label.rgba[i] < 100;
    EXPECT_GT(dark, 10) << "no label text";
}

}  // namespace
