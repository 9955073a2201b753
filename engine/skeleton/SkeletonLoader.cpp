// Reading skeleton files and atlases (formats in README.md).
//
// Everything is parsed into a local SkeletonData first; only a file that
// parsed completely is published to the cache, so a broken file never leaves
// half a skeleton behind.
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "skeleton/SkeletonData.h"

namespace eng {

using nlohmann::json;

// Turns the text of an atlas and a skeleton file into one SkeletonData whose cross references are
// indices, resolved by name while reading. loadSkeletonData drives the work: it looks in the
// cache, reads both files, runs parseAtlas, then hands the regions to parseSkeletonJson. The read
// functions called there depend on their order, as later ones look up names that earlier ones
// stored: bones, slots, skin, setup attachments, animations. A bad value throws ParseError, which
// parseSkeletonJson turns into an error text. Parsed results and broken file pairs are remembered
// in two maps under the same kind of key.
int SlotData::findAttachment(const std::string& n) const {
    for (size_t i = 0; i < attachments.size(); ++i)
        if (attachments[i].name == n) return int(i);
    return -1;
}

int SkeletonData::findBone(const std::string& n) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return int(i);
    return -1;
}

int SkeletonData::findSlot(const std::string& n) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == n) return int(i);
    return -1;
}

const AnimationData* SkeletonData::findAnimation(const std::string& n) const {
    for (auto& a : animations)
        if (a.name == n) return &a;
    return nullptr;
}

namespace {

std::string trim(const std::string& s) {
    // Newline is absent from the set because parseAtlas splits on it; \r is there for files with
    // CRLF line ends.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// --- atlas ---------------------------------------------------------------------

bool parseRegionNumbers(const std::string& text, AtlasRegion& r) {
    // Succeeds only for exactly four whole numbers, so "0 0 64 32" passes, while "0 0 64" and "0 0
    // 64 32 9" fail. r is written only after every check, and its page is left to the caller.
    std::istringstream in(text);
    long v[4];
    for (long& x : v)
        if (!(in >> x)) return false;
    std::string rest;
    if (in >> rest) return false;
    for (long x : v)
        if (x < 0 || x > 1 << 16) return false;
    if (v[2] == 0 || v[3] == 0) return false;
    r.x = int(v[0]); r.y = int(v[1]); r.width = int(v[2]); r.height = int(v[3]);
    return true;
}

// --- skeleton JSON -------------------------------------------------------------

struct ParseError {
    std::string what;
};

[[noreturn]] void fail(const std::string& what) { throw ParseError{what}; }

// An absent key gives def, but a key that is present must hold a number: even null fails here,
// whereas text() takes null as absent.
float number(const json& obj, const char* key, float def) {
    auto it = obj.find(key);
    if (it == obj.end()) return def;
    if (!it->is_number()) fail(std::string("\"") + key + "\" is not a number");
    double v = it->get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 1e7) fail(std::string("\"") + key + "\" is out of range");
    return float(v);
}

std::string text(const json& obj, const char* key, const std::string& def = "") {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return def;
    if (!it->is_string()) fail(std::string("\"") + key + "\" is not a string");
    return it->get<std::string>();
}

// An absent key yields a shared null value, which iterates as empty, so callers can loop over
// optional sections without a check. A key of the wrong type fails, explicit null included. The
// reference points into obj or at the static, so obj must outlive it.
const json& member(const json& obj, const char* key, json::value_t type, const char* typeName) {
    static const json none;
    auto it = obj.find(key);
    if (it == obj.end()) return none;
    if (it->type() != type) fail(std::string("\"") + key + "\" is not " + typeName);
    return *it;
}
const json& objectMember(const json& obj, const char* key) {
    return member(obj, key, json::value_t::object, "an object");
}
const json& arrayMember(const json& obj, const char* key) {
    return member(obj, key, json::value_t::array, "a list");
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "rrggbbaa" or "rrggbb" (opaque).
Color4B parseColor(const std::string& s) {
    if (s.size() != 8 && s.size() != 6) fail("colour \"" + s + "\" is not rrggbbaa");
    // Alpha starts at 255 and is overwritten only by a fourth pair. For "ff8000" three passes run
    // and give 255, 128 (8 * 16 + 0) and 0, with alpha left at 255.
    unsigned char c[4] = {255, 255, 255, 255};
    for (size_t i = 0; i < s.size() / 2; ++i) {
        int hi = hexDigit(s[2 * i]), lo = hexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) fail("colour \"" + s + "\" is not rrggbbaa");
        c[i] = (unsigned char)(hi * 16 + lo);
    }
    return {c[0], c[1], c[2], c[3]};
}

// Only the offsets take the data scale. scaleX and scaleY are ratios that multiply lengths already
// scaled, so scaling them too would count it twice: at 0.5 an x of 100 becomes 50 and a scaleX of
// 1 stays 1.
BoneTransform readPlacement(const json& o, float scale) {
    BoneTransform t;
    t.x = number(o, "x", 0) * scale;
    t.y = number(o, "y", 0) * scale;
    t.rotation = number(o, "rotation", 0);
    t.scaleX = number(o, "scaleX", 1);
    t.scaleY = number(o, "scaleY", 1);
    return t;
}

// Keeps the rule that a parent's index is lower than its child's, which SkeletonPose::updateWorld
// needs to finish in one forward pass.
void readBones(const json& root, float scale, SkeletonData& d) {
    const json& bones = arrayMember(root, "bones");
    if (bones.empty()) fail("no bones");
    for (const json& b : bones) {
        if (!b.is_object()) fail("a bone is not an object");
        BoneData bone;
        bone.name = text(b, "name");
        if (bone.name.empty()) fail("a bone has no name");
        if (d.findBone(bone.name) >= 0) fail("bone \"" + bone.name + "\" is defined twice");
        std::string parent = text(b, "parent");
        if (!parent.empty()) {
            // The search sees only bones already pushed, so a parent listed later, or the bone
            // itself, counts as unknown. That also rules out cycles.
            bone.parent = d.findBone(parent);
            if (bone.parent < 0) fail("bone \"" + bone.name + "\" has an unknown parent \"" + parent + "\"");
        } else if (!d.bones.empty()) {
            fail("bone \"" + bone.name + "\" has no parent (only the first bone is the root)");
        }
        bone.setup = readPlacement(b, scale);
        bone.length = number(b, "length", 0) * scale;
        d.bones.push_back(bone);
    }
}

// Adds exactly one slot for each list entry or fails, so slot i stays entry i of the JSON list;
// readSetupAttachments relies on that.
void readSlots(const json& root, SkeletonData& d) {
    for (const json& s : arrayMember(root, "slots")) {
        if (!s.is_object()) fail("a slot is not an object");
        SlotData slot;
        slot.name = text(s, "name");
        if (slot.name.empty()) fail("a slot has no name");
        if (d.findSlot(slot.name) >= 0) fail("slot \"" + slot.name + "\" is defined twice");
        std::string bone = text(s, "bone");
        slot.bone = d.findBone(bone);
        if (slot.bone < 0) fail("slot \"" + slot.name + "\" has an unknown bone \"" + bone + "\"");
        slot.setupColor = parseColor(text(s, "color", "ffffffff"));
        d.slots.push_back(slot);
    }
}

// The default skin: slot name -> attachment name -> region attachment.
void readSkin(const json& root, const Atlas& atlas, float scale, SkeletonData& d) {
    const json& skins = objectMember(root, "skins");
    if (skins.is_null()) return;
    const json& skin = objectMember(skins, "default");
    if (skin.is_null()) return;
    for (auto& [slotName, entries] : skin.items()) {
        int si = d.findSlot(slotName);
        if (si < 0) fail("the skin names an unknown slot \"" + slotName + "\"");
        if (!entries.is_object()) fail("skin entry \"" + slotName + "\" is not an object");
        for (auto& [attName, a] : entries.items()) {
            if (!a.is_object()) fail("attachment \"" + attName + "\" is not an object");
            std::string type = text(a, "type", "region");
            if (type != "region") fail("attachment \"" + attName + "\" has unknown type \"" + type + "\"");
            RegionAttachment att;
            att.name = attName;
            att.place = readPlacement(a, scale);
            std::string regionName = text(a, "region", attName);
            auto it = atlas.regions.find(regionName);
            if (it == atlas.regions.end()) fail("the atlas has no region \"" + regionName + "\"");
            att.region = it->second;
            // The region's pixel size is the fallback. A 64 pixel wide region at scale 0.5 gives
            // 32, and an explicit width of 100 gives 50.
            att.width = number(a, "width", float(att.region.width)) * scale;
            att.height = number(a, "height", float(att.region.height)) * scale;
            d.slots[si].attachments.push_back(att);
        }
    }
}

// A separate pass after readSkin, because a name can become an index only once the slot's
// attachment list is filled.
void readSetupAttachments(const json& root, SkeletonData& d) {
    const json& slots = arrayMember(root, "slots");
    for (size_t i = 0; i < d.slots.size(); ++i) {
        std::string name = text(slots[i], "attachment");
        if (name.empty()) continue;
        d.slots[i].setupAttachment = d.slots[i].findAttachment(name);
        if (d.slots[i].setupAttachment < 0)
            fail("slot \"" + d.slots[i].name + "\" shows \"" + name + "\", which the skin lacks");
    }
}

// Reads a list of keys in ascending time, each with the value `read` returns.
template <class V, class F>
std::vector<Key<V>> readKeys(const json& owner, const char* kind, F read, float& duration) {
    // The duration is shared by all lists of one animation and is only ever raised, so it ends as
    // the latest key time of them all: a rotate list ending at 1.0 and a color list ending at 1.5
    // give 1.5.
    std::vector<Key<V>> keys;
    const json& list = arrayMember(owner, kind);
    for (const json& k : list) {
        if (!k.is_object()) fail(std::string("a \"") + kind + "\" key is not an object");
        Key<V> key;
        key.time = number(k, "time", 0);
        if (key.time < 0) fail(std::string("a \"") + kind + "\" key has a negative time");
        // Equal times are accepted. The order matters because keyAtOrBefore runs a binary search
        // on the list.
        if (!keys.empty() && key.time < keys.back().time)
            fail(std::string("\"") + kind + "\" keys are not in time order");
        key.value = read(k);
        keys.push_back(key);
        duration = std::max(duration, key.time);
    }
    return keys;
}

// Must run after bones, slots and skin are read, as it turns their names into the indices that the
// timelines store. SkeletonPose::apply indexes with them unchecked, so an unknown name has to fail
// here.
AnimationData readAnimation(const std::string& name, const json& a, float scale, const SkeletonData& d) {
    if (!a.is_object()) fail("animation \"" + name + "\" is not an object");
    AnimationData anim;
    anim.name = name;
    for (auto& [boneName, tl] : objectMember(a, "bones").items()) {
        BoneTimeline t;
        t.bone = d.findBone(boneName);
        if (t.bone < 0) fail("animation \"" + name + "\" moves an unknown bone \"" + boneName + "\"");
        if (!tl.is_object()) fail("animation \"" + name + "\": bone entry is not an object");
        // Missing fields default to the neutral value: 0 for what is added to the setup pose, 1
        // for what multiplies it.
        t.rotate = readKeys<float>(tl, "rotate", [](const json& k) { return number(k, "angle", 0); },
                                   anim.duration);
        t.translate = readKeys<Vec2>(tl, "translate", [scale](const json& k) {
            return Vec2{number(k, "x", 0) * scale, number(k, "y", 0) * scale};
        }, anim.duration);
        t.scale = readKeys<Vec2>(tl, "scale", [](const json& k) {
            return Vec2{number(k, "x", 1), number(k, "y", 1)};
        }, anim.duration);
        anim.bones.push_back(std::move(t));
    }
    for (auto& [slotName, tl] : objectMember(a, "slots").items()) {
        SlotTimeline t;
        t.slot = d.findSlot(slotName);
        if (t.slot < 0) fail("animation \"" + name + "\" keys an unknown slot \"" + slotName + "\"");
        if (!tl.is_object()) fail("animation \"" + name + "\": slot entry is not an object");
        const SlotData& slot = d.slots[t.slot];
        t.attachment = readKeys<int>(tl, "attachment", [&](const json& k) {
            std::string n = text(k, "name");
            // An empty, null or absent name is a key that hides the attachment.
            if (n.empty()) return -1;
            int i = slot.findAttachment(n);
            if (i < 0) fail("animation \"" + name + "\" shows \"" + n + "\", which the skin lacks");
            return i;
        }, anim.duration);
        t.color = readKeys<Color4B>(tl, "color", [](const json& k) {
            return parseColor(text(k, "color", "ffffffff"));
        }, anim.duration);
        anim.slots.push_back(std::move(t));
    }
    return anim;
}

// Keeps the slash, so the result can be put straight in front of a file name: "a/b.atlas" gives
// "a/", and a bare "b.atlas" gives "".
std::string folderOf(const std::string& name) {
    size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

using CacheKey = std::tuple<std::string, std::string, float>;
// Pairs of files that did not parse, with the stamps they had then: used
// again, they are not read and parsed again until one of them changes.
std::map<CacheKey, std::string>& brokenFiles() {
    static std::map<CacheKey, std::string> b;
    return b;
}

std::map<CacheKey, std::shared_ptr<const SkeletonData>>& cache() {
    static std::map<CacheKey, std::shared_ptr<const SkeletonData>> c;
    return c;
}

}  // namespace

// Works line by line, with each region belonging to the latest page line above it. out is touched
// only at the end, so a failed parse leaves it as it was.
bool parseAtlas(const std::string& textIn, Atlas& out, std::string& error) {
    Atlas atlas;
    std::istringstream in(textIn);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::string where = "line " + std::to_string(lineNo) + ": ";
        if (line.rfind("page:", 0) == 0) {
            std::string page = trim(line.substr(5));
            if (page.empty()) { error = where + "a page with no picture"; return false; }
            atlas.pages.push_back(page);
            continue;
        }
        // The last colon splits the name from the numbers, so a name may contain colons: "a:b: 0 0
        // 8 8" is region "a:b".
        size_t colon = line.find_last_of(':');
        if (colon == std::string::npos) { error = where + "expected \"name: x y w h\""; return false; }
        if (atlas.pages.empty()) { error = where + "a region before any page"; return false; }
        std::string name = trim(line.substr(0, colon));
        AtlasRegion r;
        r.page = int(atlas.pages.size()) - 1;
        if (name.empty() || !parseRegionNumbers(line.substr(colon + 1), r)) {
            error = where + "expected \"name: x y w h\" with a positive size";
            return false;
        }
        if (!atlas.regions.emplace(name, r).second) {
            error = where + "region \"" + name + "\" is listed twice";
            return false;
        }
    }
    if (atlas.pages.empty()) { error = "no page"; return false; }
    out = std::move(atlas);
    return true;
}

bool parseSkeletonJson(const std::string& textIn, const Atlas& atlas, float scale, SkeletonData& out,
                       std::string& error) {
    json root = json::parse(textIn, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) { error = "not valid JSON"; return false; }
    if (!root.is_object()) { error = "not a JSON object"; return false; }
    SkeletonData d;
    try {
        const json& size = objectMember(root, "skeleton");
        if (!size.is_null()) {
            d.width = number(size, "width", 0) * scale;
            d.height = number(size, "height", 0) * scale;
        }
        readBones(root, scale, d);
        readSlots(root, d);
        readSkin(root, atlas, scale, d);
        readSetupAttachments(root, d);
        for (auto& [name, a] : objectMember(root, "animations").items())
            d.animations.push_back(readAnimation(name, a, scale, d));
    } catch (const ParseError& e) {
        error = e.what;
        return false;
    } catch (const json::exception& e) {
        error = e.what();
        return false;
    }
    d.pages = atlas.pages;
    out = std::move(d);
    return true;
}

std::shared_ptr<const SkeletonData> loadSkeletonData(const std::string& skeletonFile,
                                                     const std::string& atlasFile, float scale) {
    FileUtils& files = FileUtils::instance();
    // Full paths form the key, so two names that resolve to the same files share one entry. An
    // empty path is treated as a missing file.
    std::string skeletonPath = files.fullPathForFilename(skeletonFile);
    std::string atlasPath = files.fullPathForFilename(atlasFile);
    CacheKey key{skeletonPath, atlasPath, scale};
    // Taken before the files are read, so if one changes during the parse, the older stamp goes on
    // record and the next call tries again.
    const std::string stamp = FileUtils::fileStamp(skeletonPath) + "|" + FileUtils::fileStamp(atlasPath);
    if (!skeletonPath.empty() && !atlasPath.empty()) {
        auto it = cache().find(key);
        // A parsed skeleton is returned without looking at the stamp; the stamp matters only for
        // pairs that failed.
        if (it != cache().end()) return it->second;
        auto broken = brokenFiles().find(key);
        if (broken != brokenFiles().end() && broken->second == stamp) return nullptr;  // logged when it broke
    }

    auto missing = [](const std::string& name) {
        // Nothing is stored for a missing file, so a later call looks for it again, while logOnce
        // keeps the log quiet.
        logOnce("missing asset: " + name, "missing asset: %s", name.c_str());
        return nullptr;
    };
    auto broken = [&](const std::string& name, const std::string& why) {
        logOnce("broken asset: " + name, "broken asset: %s (%s)", name.c_str(), why.c_str());
        // Records the failure for the two files as a pair, so a change to either one allows a new
        // attempt.
        brokenFiles()[key] = stamp;
        return nullptr;
    };

    std::optional<std::string> atlasText = atlasPath.empty() ? std::nullopt : files.getFileData(atlasFile);
    if (!atlasText) return missing(atlasFile);
    std::optional<std::string> skeletonText =
        skeletonPath.empty() ? std::nullopt : files.getFileData(skeletonFile);
    if (!skeletonText) return missing(skeletonFile);

    Atlas atlas;
    std::string error;
    if (!parseAtlas(*atlasText, atlas, error)) return broken(atlasFile, error);
    // Page names are relative to the atlas file; this must happen before parseSkeletonJson copies
    // them into the skeleton.
    for (auto& page : atlas.pages) page = folderOf(atlasFile) + page;

    auto data = std::make_shared<SkeletonData>();
    if (!parseSkeletonJson(*skeletonText, atlas, scale, *data, error)) return broken(skeletonFile, error);
    data->file = skeletonFile;
    data->atlasFile = atlasFile;
    cache()[key] = data;
    return data;
}

void clearSkeletonDataCache() {
    // Both maps go, so broken files get a fresh attempt as well, even with unchanged stamps.
    cache().clear();
    brokenFiles().clear();
}

}  // namespace eng
