// What a skeleton file and its atlas hold once parsed: the setup pose (bones,
// slots, region attachments) and the animations as keyed timelines. Shared,
// read-only, by every node made from the same files at the same data scale.
// The file formats are described in README.md in this folder.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Geometry.h"

namespace eng {

// A rectangle of pixels on one page of an atlas.
struct AtlasRegion {
    int page = 0;
    int x = 0, y = 0, width = 0, height = 0;  // pixels, y down from the page's top row
};

struct Atlas {
    std::vector<std::string> pages;  // picture names, in the order of the file
    std::map<std::string, AtlasRegion> regions;
};

// The numbers that place a bone (or a pose of it) in its parent's space.
struct BoneTransform {
    float x = 0, y = 0;
    float rotation = 0;  // degrees, counter-clockwise (y up)
    float scaleX = 1, scaleY = 1;
};

struct BoneData {
    std::string name;
    int parent = -1;  // index of an earlier bone; -1 for the root
    BoneTransform setup;
    float length = 0;
};

// A picture from the atlas placed in its slot's bone space, centred on (x, y).
struct RegionAttachment {
    std::string name;
    BoneTransform place;
    float width = 0, height = 0;
    AtlasRegion region;
};

struct SlotData {
    std::string name;
    int bone = 0;
    int setupAttachment = -1;  // index into attachments; -1 shows nothing
    Color4B setupColor;
    std::vector<RegionAttachment> attachments;  // the default skin's entries for this slot
    int findAttachment(const std::string& name) const;
};

template <class V>
struct Key {
    float time = 0;
    V value{};
};

struct BoneTimeline {
    int bone = 0;
    std::vector<Key<float>> rotate;    // degrees added to the setup rotation
    std::vector<Key<Vec2>> translate;  // added to the setup position
    std::vector<Key<Vec2>> scale;      // multiplies the setup scale
};

struct SlotTimeline {
    int slot = 0;
    std::vector<Key<int>> attachment;  // attachment index, -1 for none (stepped)
    std::vector<Key<Color4B>> color;   // stepped
};

struct AnimationData {
    std::string name;
    float duration = 0;  // the time of the last key
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
};

struct SkeletonData {
    std::string file, atlasFile;
    float width = 0, height = 0;
    std::vector<std::string> pages;  // atlas page pictures, by page index
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;  // in drawing order
    std::vector<AnimationData> animations;

    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    const AnimationData* findAnimation(const std::string& name) const;
};

// Parsers. Both fill `out` only on success and explain a failure in `error`.
// Page names are taken as written; loadSkeletonData puts the atlas's folder in
// front of them.
bool parseAtlas(const std::string& text, Atlas& out, std::string& error);
// scale multiplies bone positions and lengths, attachment offsets and sizes,
// and translate keys.
bool parseSkeletonJson(const std::string& text, const Atlas& atlas, float scale, SkeletonData& out,
                       std::string& error);

// Reads both files through FileUtils, parses them and caches the result by
// (skeleton path, atlas path, scale). Null when either file is missing
// ("missing asset: NAME") or broken ("broken asset: NAME ..."), logged once.
std::shared_ptr<const SkeletonData> loadSkeletonData(const std::string& skeletonFile,
                                                     const std::string& atlasFile, float scale);
// Forgets every cached skeleton (nodes keep the data they hold).
void clearSkeletonDataCache();

}  // namespace eng
