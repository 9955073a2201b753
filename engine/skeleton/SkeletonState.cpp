// Posing a skeleton from its timelines, and the tracks that say which
// animation plays when.
#include "skeleton/SkeletonState.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Advances the animation tracks and turns them into a pose. AnimationTracks::update moves the
// clocks and hands over to queued entries; AnimationTracks::apply then samples the playing
// animations into a SkeletonPose and rebuilds its world transforms. Keyed values are worked out
// from the setup pose in SkeletonData, so they do not build up over frames. The pose must have
// been sized by setBonesToSetup and setSlotsToSetup for the same SkeletonData before anything is
// applied to it.
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// The last key at or before t; null before the first key (the timeline then
// leaves the pose alone).
template <class V>
const Key<V>* keyAtOrBefore(const std::vector<Key<V>>& keys, float t, const Key<V>** next) {
    // upper_bound picks the first key later than t, so of several keys at the same time the last
    // one wins, and next is strictly later than the returned key. The divisions in sampleLinear
    // rely on that.
    auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                  [](float time, const Key<V>& k) { return time < k.time; });
    if (after == keys.begin()) return nullptr;
    *next = after == keys.end() ? nullptr : &*after;
    return &*(after - 1);
}

bool sampleLinear(const std::vector<Key<float>>& keys, float t, float& out) {
    const Key<float>* next = nullptr;
    const Key<float>* k = keyAtOrBefore(keys, t, &next);
    if (!k) return false;
    out = k->value;
    // Keys of 0 at time 0 and 90 at time 2 give 22.5 at t = 0.5; past the last key its value
    // holds.
    if (next) out += (next->value - k->value) * (t - k->time) / (next->time - k->time);
    return true;
}

bool sampleLinear(const std::vector<Key<Vec2>>& keys, float t, Vec2& out) {
    const Key<Vec2>* next = nullptr;
    const Key<Vec2>* k = keyAtOrBefore(keys, t, &next);
    if (!k) return false;
    out = k->value;
    if (next) out += (next->value - k->value) * ((t - k->time) / (next->time - k->time));
    return true;
}

template <class V>
bool sampleStepped(const std::vector<Key<V>>& keys, float t, V& out) {
    const Key<V>* next = nullptr;
    const Key<V>* k = keyAtOrBefore(keys, t, &next);
    if (!k) return false;
    out = k->value;
    return true;
}

// When the entry before a queued one ends, in that entry's track time.
double endOfPass(const TrackEntry& e) {
    double dur = e.animation->duration;
    double t = std::max(e.time, 0.0);
    // A loop of 2 seconds at time 5 ends its pass at 2 * (1 + 2) = 6.
    if (e.loop) return dur > 0 ? dur * (1 + std::floor(t / dur)) : t;
    return std::max(dur, t);
}

float cleanDelay(float delay) { return std::isfinite(delay) && delay > 0 ? delay : 0; }

}  // namespace

AffineTransform placementTransform(const BoneTransform& t) {
    float c = std::cos(t.rotation * kDegToRad), s = std::sin(t.rotation * kDegToRad);
    return {c * t.scaleX, s * t.scaleX, -s * t.scaleY, c * t.scaleY, t.x, t.y};
}

void SkeletonPose::setBonesToSetup(const SkeletonData& d) {
    bones.resize(d.bones.size());
    for (size_t i = 0; i < d.bones.size(); ++i) bones[i] = d.bones[i].setup;
    updateWorld(d);
}

void SkeletonPose::setSlotsToSetup(const SkeletonData& d) {
    slots.resize(d.slots.size());
    for (size_t i = 0; i < d.slots.size(); ++i) slots[i] = {d.slots[i].setupAttachment, d.slots[i].setupColor};
}

void SkeletonPose::apply(const SkeletonData& d, const AnimationData& a, float t) {
    for (const BoneTimeline& tl : a.bones) {
        BoneTransform& pose = bones[tl.bone];
        const BoneTransform& setup = d.bones[tl.bone].setup;
        float angle;
        // Setup plus key, not pose plus key: setup 30 and key 45 give 75 however often this runs.
        if (sampleLinear(tl.rotate, t, angle)) pose.rotation = setup.rotation + angle;
        Vec2 v;
        if (sampleLinear(tl.translate, t, v)) { pose.x = setup.x + v.x; pose.y = setup.y + v.y; }
        if (sampleLinear(tl.scale, t, v)) { pose.scaleX = setup.scaleX * v.x; pose.scaleY = setup.scaleY * v.y; }
    }
    for (const SlotTimeline& tl : a.slots) {
        SlotPose& pose = slots[tl.slot];
        sampleStepped(tl.attachment, t, pose.attachment);
        sampleStepped(tl.color, t, pose.color);
    }
}

void SkeletonPose::updateWorld(const SkeletonData& d) {
    world.resize(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        AffineTransform local = placementTransform(bones[i]);
        int parent = d.bones[i].parent;
        world[i] = parent >= 0 ? world[parent] * local : local;
    }
}

float animationTime(const TrackEntry& e) {
    double dur = e.animation->duration;
    double t = std::max(e.time, 0.0);
    // Time 5 in a 2 second loop gives 1. The double clock is wrapped before it is narrowed, so
    // long loops keep their precision.
    if (e.loop) return dur > 0 ? float(std::fmod(t, dur)) : 0.0f;
    return float(std::min(t, dur));
}

void AnimationTracks::set(int track, const AnimationData* a, bool loop) {
    Track& t = tracks_[track];
    t.queue.clear();
    t.playing = true;
    t.current = TrackEntry{a, loop, 0, 0, -1};
}

void AnimationTracks::add(int track, const AnimationData* a, bool loop, float delay) {
    delay = cleanDelay(delay);
    Track& t = tracks_[track];
    if (!t.playing) {  // an empty track: it starts after the delay
        t.playing = true;
        // A delay of 0.5 starts the clock at -0.5, and apply skips the entry until it reaches 0.
        t.current = TrackEntry{a, loop, delay, -double(delay), -1};
        return;
    }
    TrackEntry e{a, loop, delay, 0, -1};
    // Only the front entry gets its startAt here. The later ones wait, as their start depends on
    // how the entry before them plays, and update() fills it in when they reach the front.
    if (t.queue.empty()) e.startAt = endOfPass(t.current) + delay;
    t.queue.push_back(e);
}

void AnimationTracks::update(double dt) {
    for (auto& [index, t] : tracks_) {
        if (!t.playing) continue;
        t.current.time += dt;
        // Several short entries may end within one long step: hand over until
        // the current one is still playing.
        while (!t.queue.empty() && t.current.time >= t.queue.front().startAt) {
            double overflow = t.current.time - t.queue.front().startAt;
            t.current = t.queue.front();
            t.current.time = overflow;
            t.queue.pop_front();
            if (!t.queue.empty()) t.queue.front().startAt = endOfPass(t.current) + t.queue.front().delay;
        }
    }
}

void AnimationTracks::apply(const SkeletonData& d, SkeletonPose& pose) const {
    // The map iterates in ascending track number, so where two tracks key the same value, the
    // higher one wins.
    for (auto& [index, t] : tracks_)
        if (t.playing && t.current.time >= 0) pose.apply(d, *t.current.animation, animationTime(t.current));
    pose.updateWorld(d);
}

const TrackEntry* AnimationTracks::current(int track) const {
    auto it = tracks_.find(track);
    return it != tracks_.end() && it->second.playing ? &it->second.current : nullptr;
}

}  // namespace eng
