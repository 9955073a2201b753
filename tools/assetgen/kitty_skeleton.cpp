// Placeholder kitty skeletons: simple painted parts on one atlas page, hung
// on a few bones, with the animations the game asks for.
//
// Skeleton space has its origin between the kitty's feet, y up. A kitty is
// about 435 x 580 points at data scale 1. The closing-screen kitties stand
// lifted above their origin (that screen places it below its bottom edge)
// with a big head, so that the whole kitty shows and its mouth meets the
// kiss. All placement numbers below are for the small kitty and are
// multiplied by the kitty's size factor (the head's parts by the head's).
#include "kitty_skeleton.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "render/Image.h"

namespace {

using Json = nlohmann::ordered_json;

struct Rgb {
    uint8_t r, g, b;
};

struct Palette {
    Rgb fur, outline, belly, innerEar, nose, eye, mouth, tongue;
};

// Kitty 1 is the orange kitty of the selection and the dress-up (#f2ab6d).
constexpr Palette kOrange{{242, 171, 109}, {140, 72, 28}, {255, 226, 180}, {248, 166, 178},
                          {230, 100, 120}, {45, 32, 30}, {120, 30, 40}, {240, 120, 140}};
// Kitty 2 is the purple kitty of the selection and the dress-up (#a56df2).
constexpr Palette kPurple{{165, 109, 242}, {92, 52, 150}, {236, 224, 255}, {210, 178, 255},
                          {226, 112, 140}, {38, 30, 60}, {110, 32, 48}, {240, 128, 150}};

// --- painting ------------------------------------------------------------------
// Shapes are tests "is this point inside", in the part's own unscaled units
// (y down, as in the picture); each pixel takes 4 x 4 samples for soft edges.

using Inside = std::function<bool(float x, float y)>;

Inside ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1;
    };
}

Inside triangle(float x0, float y0, float x1, float y1, float x2, float y2) {
    return [=](float x, float y) {
        auto side = [](float ax, float ay, float bx, float by, float px, float py) {
            return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        };
        float a = side(x0, y0, x1, y1, x, y), b = side(x1, y1, x2, y2, x, y), c = side(x2, y2, x0, y0, x, y);
        return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
    };
}

// A thick line through the points, with round ends.
Inside stroke(std::vector<std::pair<float, float>> pts, float radius) {
    return [=](float x, float y) {
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            float ax = pts[i].first, ay = pts[i].second, bx = pts[i + 1].first, by = pts[i + 1].second;
            float vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy;
            float t = len2 > 0 ? std::clamp(((x - ax) * vx + (y - ay) * vy) / len2, 0.0f, 1.0f) : 0;
            float dx = x - (ax + t * vx), dy = y - (ay + t * vy);
            if (dx * dx + dy * dy <= radius * radius) return true;
        }
        return false;
    };
}

// One part being painted: a w x h box (unscaled units) on the page at (px, py)
// pixels, drawn at `scale` pixels per unit.
struct PartCanvas {
    eng::Image& page;
    int px, py, pw, ph;
    float scale;

    void fill(const Inside& inside, Rgb c, uint8_t alpha = 255) {
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        hits += inside((x + (sx + 0.5f) / 4) / scale, (y + (sy + 0.5f) / 4) / scale);
                if (hits) blend(px + x, py + y, c, alpha * hits / 16.0f / 255.0f);
            }
    }

    // Source-over onto what is already there.
    void blend(int x, int y, Rgb c, float a) {
        uint8_t* p = &page.rgba[(size_t(y) * page.width + x) * 4];
        float da = p[3] / 255.0f, oa = a + da * (1 - a);
        if (oa <= 0) return;
        auto mix = [&](uint8_t s, uint8_t d) { return uint8_t(std::lround((s * a + d * da * (1 - a)) / oa)); };
        p[0] = mix(c.r, p[0]);
        p[1] = mix(c.g, p[1]);
        p[2] = mix(c.b, p[2]);
        p[3] = uint8_t(std::lround(oa * 255));
    }
};

// --- the parts -------------------------------------------------------------------

struct Part {
    const char* name;
    float w, h;  // unscaled size
    void (*paint)(PartCanvas&, const Palette&);
    bool onHead;  // sized with the head
};

// Points along a cubic curve.
std::vector<std::pair<float, float>> curve(std::pair<float, float> a, std::pair<float, float> b,
                                           std::pair<float, float> c, std::pair<float, float> d,
                                           float from = 0, float to = 1) {
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i <= 16; ++i) {
        float t = from + (to - from) * i / 16.0f, s = 1 - t;
        float w0 = s * s * s, w1 = 3 * s * s * t, w2 = 3 * s * t * t, w3 = t * t * t;
        pts.push_back({w0 * a.first + w1 * b.first + w2 * c.first + w3 * d.first,
                       w0 * a.second + w1 * b.second + w2 * c.second + w3 * d.second});
    }
    return pts;
}

// The tail rises from its base at (16, 146) to a pale tip.
void paintTail(PartCanvas& c, const Palette& p) {
    auto whole = curve({16, 146}, {66, 122}, {30, 52}, {58, 18});
    c.fill(stroke(whole, 13), p.outline);
    c.fill(stroke(whole, 10), p.fur);
    c.fill(stroke(curve({16, 146}, {66, 122}, {30, 52}, {58, 18}, 0.85f, 1), 10), p.belly);
}

void paintBody(PartCanvas& c, const Palette& p) {
    c.fill(ellipse(100, 118, 88, 103), p.outline);
    c.fill(ellipse(100, 118, 84, 99), p.fur);
    c.fill(ellipse(100, 140, 50, 64), p.belly);
    for (float fx : {60.0f, 140.0f}) {
        c.fill(ellipse(fx, 222, 34, 17), p.outline);
        c.fill(ellipse(fx, 222, 30, 13), p.belly);
    }
}

void paintHead(PartCanvas& c, const Palette& p) {
    c.fill(ellipse(95, 85, 93, 73), p.outline);
    c.fill(ellipse(95, 85, 89, 69), p.fur);
    c.fill(ellipse(95, 112, 42, 28), p.belly);  // muzzle
    c.fill(triangle(86, 97, 104, 97, 95, 107), p.nose);
    for (float dir : {-1.0f, 1.0f}) {  // whiskers
        float x0 = 95 + dir * 38, x1 = 95 + dir * 88;
        c.fill(stroke({{x0, 106}, {x1, 98}}, 1.4f), p.outline);
        c.fill(stroke({{x0, 113}, {x1, 117}}, 1.4f), p.outline);
    }
}

void paintEar(PartCanvas& c, const Palette& p) {
    c.fill(triangle(2, 74, 62, 74, 32, 2), p.outline);
    c.fill(triangle(7, 71, 57, 71, 32, 9), p.fur);
    c.fill(triangle(17, 71, 47, 71, 32, 26), p.innerEar);
}

void paintEyeOpen(PartCanvas& c, const Palette& p) {
    c.fill(ellipse(17, 21, 15, 19), p.eye);
    c.fill(ellipse(11, 13, 5, 5), {255, 255, 255});
}

void paintEyeClosed(PartCanvas& c, const Palette& p) {
    c.fill(stroke({{3, 19}, {10, 26}, {17, 28}, {24, 26}, {31, 19}}, 3), p.eye);
}

void paintMouth(PartCanvas& c, const Palette& p) {
    c.fill(stroke({{4, 8}, {12, 16}, {22, 8}, {32, 16}, {40, 8}}, 2.5f), p.outline);
}

void paintMouthOpen(PartCanvas& c, const Palette& p) {
    c.fill(ellipse(22, 15, 15, 13), p.mouth);
    c.fill(ellipse(22, 21, 9, 6), p.tongue);
}

void paintPaw(PartCanvas& c, const Palette& p) {
    c.fill(stroke({{20, 14}, {20, 84}}, 17), p.outline);
    c.fill(stroke({{20, 14}, {20, 84}}, 14), p.fur);
    c.fill(ellipse(20, 86, 11, 9), p.belly);
}

const std::vector<Part> kParts{
    {"tail", 80, 160, paintTail, false},          {"body", 200, 240, paintBody, false},
    {"head", 190, 160, paintHead, true},          {"ear", 64, 76, paintEar, true},
    {"eye", 34, 42, paintEyeOpen, true},          {"eye_closed", 34, 42, paintEyeClosed, true},
    {"mouth", 44, 30, paintMouth, true},          {"mouth_open", 44, 30, paintMouthOpen, true},
    {"paw", 40, 104, paintPaw, false},
};

struct Placed {
    std::string name;
    int x, y, w, h;  // pixels on the page
};

// Shelf packing, left to right, rows top to bottom.
std::vector<Placed> packParts(float scale, float headScale, int pageWidth, int& pageHeight, bool withPaw) {
    std::vector<Placed> placed;
    int x = 2, y = 2, rowH = 0;
    for (const Part& part : kParts) {
        if (!withPaw && std::string(part.name) == "paw") continue;
        const float s = part.onHead ? headScale : scale;
        int w = int(std::ceil(part.w * s)), h = int(std::ceil(part.h * s));
        if (x + w + 2 > pageWidth) { x = 2; y += rowH + 2; rowH = 0; }
        placed.push_back({part.name, x, y, w, h});
        x += w + 2;
        rowH = std::max(rowH, h);
    }
    pageHeight = y + rowH + 2;
    return placed;
}

// --- the skeleton ----------------------------------------------------------------

struct Kitty {
    std::string name;
    Palette palette;
    float size;     // 1 for the small kitty
    bool screen;    // closing-screen kitty: has the kissing paw and its animations
    float headSize; // the head and its parts (= size but for the closing kitties' big heads)
    float lift;     // the feet stand this high above the skeleton's origin (data points)
};

// Numbers as the file shows them: 0.12, not 0.11999999731779099.
double tidy(float v) { return std::round(double(v) * 1e4) / 1e4; }

// Keys of one timeline, as {time, value...} rows.
Json rotateKeys(std::initializer_list<std::pair<float, float>> keys) {
    Json list = Json::array();
    for (auto [t, a] : keys) list.push_back({{"time", tidy(t)}, {"angle", tidy(a)}});
    return list;
}
struct XY { float t, x, y; };
Json xyKeys(std::initializer_list<XY> keys, float unit = 1) {
    Json list = Json::array();
    for (const XY& k : keys) list.push_back({{"time", tidy(k.t)}, {"x", tidy(k.x * unit)}, {"y", tidy(k.y * unit)}});
    return list;
}
Json attachmentKeys(std::initializer_list<std::pair<float, const char*>> keys) {
    Json list = Json::array();
    for (auto [t, n] : keys) list.push_back({{"time", tidy(t)}, {"name", n}});
    return list;
}

// An animation under construction: every bone the kitty moves and every face
// slot gets a key at 0, so that switching animations never leaves a part
// where the previous one put it.
struct AnimBuilder {
    Json bones = Json::object();
    Json slots = Json::object();
    float unit;
    std::vector<std::string> movedBones;

    AnimBuilder(float unit, bool screen) : unit(unit) {
        movedBones = {"hip", "head", "ear_l", "ear_r", "tail"};
        if (screen) movedBones.push_back("arm");
        for (auto& b : movedBones) {
            bones[b]["rotate"] = rotateKeys({{0, 0}});
            bones[b]["translate"] = xyKeys({{0, 0, 0}});
            bones[b]["scale"] = xyKeys({{0, 1, 1}});
        }
        slots["eye_l"]["attachment"] = attachmentKeys({{0, "eye"}});
        slots["eye_r"]["attachment"] = attachmentKeys({{0, "eye"}});
        slots["mouth"]["attachment"] = attachmentKeys({{0, "mouth"}});
    }
    AnimBuilder& rotate(const char* bone, std::initializer_list<std::pair<float, float>> k) {
        bones[bone]["rotate"] = rotateKeys(k);
        return *this;
    }
    AnimBuilder& move(const char* bone, std::initializer_list<XY> k) {
        bones[bone]["translate"] = xyKeys(k, unit);
        return *this;
    }
    AnimBuilder& scale(const char* bone, std::initializer_list<XY> k) {
        bones[bone]["scale"] = xyKeys(k);
        return *this;
    }
    AnimBuilder& mouth(std::initializer_list<std::pair<float, const char*>> k) {
        slots["mouth"]["attachment"] = attachmentKeys(k);
        return *this;
    }
    // Both eyes close at each given time for 0.12 s (or `hold` s).
    AnimBuilder& blink(std::initializer_list<float> at, float hold = 0.12f) {
        Json keys = Json::array();
        keys.push_back({{"time", 0}, {"name", "eye"}});
        for (float t : at) {
            keys.push_back({{"time", tidy(t)}, {"name", "eye_closed"}});
            keys.push_back({{"time", tidy(t + hold)}, {"name", "eye"}});
        }
        slots["eye_l"]["attachment"] = keys;
        slots["eye_r"]["attachment"] = keys;
        return *this;
    }
    // The end of the animation: every moved bone comes back to rest at `end`
    // unless its last key is there already.
    Json build(float end) {
        for (auto& b : movedBones) {
            for (const char* kind : {"rotate", "translate", "scale"}) {
                Json& keys = bones[b][kind];
                if (keys.back()["time"].get<float>() >= end) continue;
                Json rest = keys.front();
                rest["time"] = tidy(end);
                keys.push_back(rest);
            }
        }
        return {{"bones", bones}, {"slots", slots}};
    }
};

// A calm breath: the body swells a little, the head nods, the tail sways.
AnimBuilder& breathe(AnimBuilder& a, float len) {
    float h = len / 2;
    a.scale("hip", {{0, 1, 1}, {h, 1.01f, 1.03f}, {len, 1, 1}});
    a.rotate("head", {{0, 0}, {h, 3}, {len, 0}});
    a.move("head", {{0, 0, 0}, {h, 0, -3}, {len, 0, 0}});
    a.rotate("tail", {{0, 0}, {h, -14}, {len, 0}});
    a.rotate("ear_l", {{0, 0}, {h * 1.2f, 5}, {len, 0}});
    a.rotate("ear_r", {{0, 0}, {h * 0.8f, -5}, {len, 0}});
    return a;
}

// Two hops with an open, smiling mouth.
AnimBuilder& hop(AnimBuilder& a) {
    a.move("hip", {{0, 0, 0}, {0.25f, 0, 45}, {0.5f, 0, 0}, {0.75f, 0, 30}, {1.0f, 0, 0}});
    a.scale("hip", {{0, 1, 1}, {0.1f, 1.05f, 0.94f}, {0.25f, 0.97f, 1.05f}, {0.5f, 1.06f, 0.92f},
                    {0.75f, 0.98f, 1.04f}, {1.0f, 1, 1}});
    a.rotate("head", {{0, 0}, {0.25f, -5}, {0.5f, 5}, {0.75f, -5}, {1.0f, 0}});
    a.rotate("ear_l", {{0, 0}, {0.2f, -12}, {0.8f, -12}, {1.0f, 0}});
    a.rotate("ear_r", {{0, 0}, {0.2f, 12}, {0.8f, 12}, {1.0f, 0}});
    a.rotate("tail", {{0, 0}, {0.25f, 25}, {0.5f, -20}, {0.75f, 25}, {1.0f, 0}});
    a.mouth({{0, "mouth"}, {0.1f, "mouth_open"}, {0.9f, "mouth"}});
    return a;
}

Json catAnimations(const Kitty& k) {
    float u = k.size;
    Json anims = Json::object();
    auto fresh = [&] { return AnimBuilder(u, k.screen); };

    if (k.screen) {
        {
            AnimBuilder a = fresh();
            anims["on_screen_idle"] = breathe(a, 1.0f).blink({0.6f}).build(1.0f);
        }
        {
            // Paw to the mouth and a kiss thrown; a few steps; a second kiss.
            AnimBuilder a = fresh();
            a.rotate("arm", {{0, 0}, {0.12f, -143}, {0.3f, -143}, {0.4f, -60}, {0.45f, 0}, {0.65f, 0},
                             {0.77f, -143}, {0.92f, -143}, {1.02f, -60}, {1.08f, 0}});
            a.rotate("head", {{0, 0}, {0.12f, -6}, {0.3f, -6}, {0.4f, 4}, {0.65f, 0}, {0.77f, -6},
                              {0.92f, -6}, {1.02f, 4}, {1.2f, 0}});
            a.move("hip", {{0, 0, 0}, {0.45f, 0, 0}, {0.5f, -12, 14}, {0.55f, -20, 0}, {0.6f, -8, 14},
                           {0.65f, 0, 0}});
            a.rotate("tail", {{0, 0}, {0.3f, 18}, {0.6f, -18}, {0.9f, 18}, {1.2f, 0}});
            a.mouth({{0, "mouth"}, {0.38f, "mouth_open"}, {0.62f, "mouth"}, {1.0f, "mouth_open"},
                     {1.18f, "mouth"}});
            anims["on_screen"] = a.blink({1.1f}).build(1.2f);
        }
        return anims;
    }

    {
        AnimBuilder a = fresh();
        anims["idle"] = breathe(a, 1.2f).build(1.2f);
    }
    {
        AnimBuilder a = fresh();
        anims["idle_eye_blink"] = breathe(a, 1.2f).blink({0.5f}).build(1.2f);
    }
    {
        AnimBuilder a = fresh();
        anims["happy"] = hop(a).build(1.0f);
    }
    {
        AnimBuilder a = fresh();
        anims["happy_eye_blink"] = hop(a).blink({0.45f}).build(1.0f);
    }
    {
        // A curious head tilt with two quick blinks.
        AnimBuilder a = fresh();
        a.rotate("head", {{0, 0}, {0.2f, 12}, {0.7f, 12}, {1.0f, 0}});
        a.scale("hip", {{0, 1, 1}, {0.1f, 1.04f, 0.96f}, {0.25f, 1, 1}});
        a.rotate("ear_l", {{0, 0}, {0.15f, -10}, {0.3f, 6}, {0.45f, 0}});
        a.rotate("ear_r", {{0, 0}, {0.2f, 10}, {0.35f, -6}, {0.5f, 0}});
        a.rotate("tail", {{0, 0}, {0.3f, 20}, {0.7f, -10}, {1.0f, 0}});
        a.mouth({{0, "mouth"}, {0.15f, "mouth_open"}, {0.6f, "mouth"}});
        anims["tap_eye_blink"] = a.blink({0.3f, 0.55f}).build(1.0f);
    }
    {
        // Ears droop outwards, the head sinks, the tail hangs; a slow blink.
        AnimBuilder a = fresh();
        a.rotate("ear_l", {{0, 0}, {0.4f, 40}, {1.2f, 40}, {1.4f, 0}});
        a.rotate("ear_r", {{0, 0}, {0.4f, -40}, {1.2f, -40}, {1.4f, 0}});
        a.move("head", {{0, 0, 0}, {0.4f, 0, -18}, {1.2f, 0, -18}, {1.4f, 0, 0}});
        a.rotate("head", {{0, 0}, {0.4f, -6}, {1.2f, -6}, {1.4f, 0}});
        a.rotate("tail", {{0, 0}, {0.5f, -40}, {1.2f, -40}, {1.4f, 0}});
        a.scale("hip", {{0, 1, 1}, {0.4f, 1.03f, 0.95f}, {1.2f, 1.03f, 0.95f}, {1.4f, 1, 1}});
        anims["sad_eye_blink"] = a.blink({0.8f}, 0.25f).build(1.4f);
    }
    {
        // Chewing: the mouth opens and shuts while the head bobs.
        AnimBuilder a = fresh();
        a.mouth({{0, "mouth_open"}, {0.15f, "mouth"}, {0.3f, "mouth_open"}, {0.45f, "mouth"},
                 {0.6f, "mouth_open"}, {0.75f, "mouth"}, {0.9f, "mouth_open"}, {1.05f, "mouth"}});
        a.move("head", {{0, 0, 0}, {0.15f, 0, -8}, {0.3f, 0, 0}, {0.45f, 0, -8}, {0.6f, 0, 0},
                        {0.75f, 0, -8}, {0.9f, 0, 0}, {1.05f, 0, -8}, {1.2f, 0, 0}});
        a.rotate("head", {{0, 0}, {0.3f, 4}, {0.6f, -4}, {0.9f, 4}, {1.2f, 0}});
        a.rotate("tail", {{0, 0}, {0.6f, 15}, {1.2f, 0}});
        anims["eating_eye_blink"] = a.blink({0.9f}).build(1.2f);
    }
    return anims;
}

Json region(const char* r, float x, float y, float w, float h, float u, float rotation = 0) {
    Json a{{"type", "region"}, {"x", tidy(x * u)}, {"y", tidy(y * u)}};
    if (rotation != 0) a["rotation"] = rotation;
    a["width"] = tidy(w * u);
    a["height"] = tidy(h * u);
    if (r) a["region"] = r;
    return a;
}

Json skeletonJson(const Kitty& k) {
    const float u = k.size, uh = k.headSize;
    Json bone = Json::array();
    auto addBone = [&](const char* name, const char* parent, float x, float y, float rot, float len,
                       float unit) {
        Json b{{"name", name}};
        if (parent) b["parent"] = parent;
        b["x"] = tidy(x * unit);
        b["y"] = tidy(y * unit);
        b["rotation"] = rot;
        b["scaleX"] = 1;
        b["scaleY"] = 1;
        b["length"] = tidy(len * unit);
        bone.push_back(b);
    };
    addBone("root", nullptr, 0, 0, 0, 0, u);
    addBone("hip", "root", 0, k.lift / u, 0, 215, u);
    addBone("tail", "hip", 70, 60, 0, 150, u);
    // The scene kitties sit with the head turned a little to the right: the
    // bath's dirt spots and the feeding scene's mouth area lie right of the
    // feet. The closing-screen kitties look straight at the player.
    const float headX = k.screen ? 0 : 35;
    addBone("head", "hip", headX, 215, 0, 150, u);
    addBone("ear_l", "head", -52, 118, 18, 70, uh);
    addBone("ear_r", "head", 52, 118, -18, 70, uh);
    if (k.screen) addBone("arm", "hip", 52, 175, 0, 90, u);

    Json slots = Json::array();
    auto addSlot = [&](const char* name, const char* b, const char* att) {
        slots.push_back({{"name", name}, {"bone", b}, {"attachment", att}, {"color", "ffffffff"}});
    };
    addSlot("tail", "tail", "tail");
    addSlot("body", "hip", "body");
    addSlot("ear_l", "ear_l", "ear");
    addSlot("ear_r", "ear_r", "ear");
    addSlot("head", "head", "head");
    addSlot("eye_l", "head", "eye");
    addSlot("eye_r", "head", "eye");
    addSlot("mouth", "head", "mouth");
    if (k.screen) addSlot("paw", "arm", "paw");

    Json skin = Json::object();
    skin["tail"]["tail"] = region(nullptr, 24, 66, 80, 160, u);  // base on the bone
    skin["body"]["body"] = region(nullptr, 0, 120, 200, 240, u);
    skin["ear_l"]["ear"] = region(nullptr, 0, 30, 64, 76, uh);
    skin["ear_r"]["ear"] = region(nullptr, 0, 30, 64, 76, uh);
    skin["head"]["head"] = region(nullptr, 0, 75, 190, 160, uh);
    for (const char* eye : {"eye_l", "eye_r"}) {
        float x = std::string(eye) == "eye_l" ? -36 : 36;
        skin[eye]["eye"] = region(nullptr, x, 85, 34, 42, uh);
        skin[eye]["eye_closed"] = region(nullptr, x, 85, 34, 42, uh);
    }
    const float mouthX = k.screen ? 0 : 20;
    skin["mouth"]["mouth"] = region(nullptr, mouthX, 38, 44, 30, uh);
    skin["mouth"]["mouth_open"] = region(nullptr, mouthX, 38, 44, 30, uh);
    if (k.screen) skin["paw"]["paw"] = region(nullptr, 0, -38, 40, 104, u);

    return {{"skeleton", {{"width", tidy(std::max(300 * u, 200 * uh))}, {"height", tidy(k.lift + 215 * u + 190 * uh)}}},
            {"bones", bone},
            {"slots", slots},
            {"skins", {{"default", skin}}},
            {"animations", catAnimations(k)}};
}

bool writeText(const std::filesystem::path& path, const std::string& text, std::string& error) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            error = "cannot write " + path.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        error = "cannot write " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool writeKitty(const std::filesystem::path& dir, const Kitty& k, std::string& error) {
    const int pageWidth = int(std::ceil(450 * std::max(k.size, k.headSize)));
    int pageHeight = 0;
    std::vector<Placed> placed = packParts(k.size, k.headSize, pageWidth, pageHeight, k.screen);

    eng::Image page;
    page.width = pageWidth;
    page.height = pageHeight;
    page.rgba.assign(size_t(pageWidth) * pageHeight * 4, 0);
    std::string atlas = "# " + k.name + ": the kitty's parts\npage: " + k.name + ".png\n";
    for (const Placed& pl : placed) {
        const Part& part = *std::find_if(kParts.begin(), kParts.end(),
                                         [&](const Part& p) { return pl.name == p.name; });
        PartCanvas canvas{page, pl.x, pl.y, pl.w, pl.h, part.onHead ? k.headSize : k.size};
        part.paint(canvas, k.palette);
        atlas += pl.name + ": " + std::to_string(pl.x) + " " + std::to_string(pl.y) + " " +
                 std::to_string(pl.w) + " " + std::to_string(pl.h) + "\n";
    }

    if (!eng::savePng(page, (dir / (k.name + ".png")).string())) {
        error = "cannot write " + (dir / (k.name + ".png")).string();
        return false;
    }
    return writeText(dir / (k.name + ".atlas"), atlas, error) &&
           writeText(dir / (k.name + ".json"), skeletonJson(k).dump(1) + "\n", error);
}

}  // namespace

bool writeKittySkeletons(const std::string& outDir, std::string& error) {
    std::filesystem::path dir(outDir.empty() ? "." : outDir);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir.string() + ": " + ec.message();
        return false;
    }
    // The closing screen stands its kitty at (509 or 607, -180) and shows it
    // at 0.6 of its data scale, with the kiss at about 190 points up: the feet
    // are lifted 310 data points (6 points above the screen's bottom edge),
    // and a big head (2.37) puts the mouth at the kiss, 615 data points up.
    const Kitty kitties[] = {
        {"Cat_1", kOrange, 1.45f, false, 1.45f, 0},
        {"Cat_11", kPurple, 1.45f, false, 1.45f, 0},
        {"cat1_screen", kOrange, 1.0f, true, 2.37f, 310},
        {"cat2_screen", kPurple, 1.0f, true, 2.37f, 310},
    };
    for (const Kitty& k : kitties)
        if (!writeKitty(dir, k, error)) return false;
    return true;
}
