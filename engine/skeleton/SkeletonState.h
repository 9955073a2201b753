// One skeleton node's changing state: the current pose of its bones and
// slots, and the tracks of animations that drive that pose.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "skeleton/SkeletonData.h"

namespace eng {

struct SlotPose {
    int attachment = -1;
    Color4B color;
};

struct SkeletonPose {
    std::vector<BoneTransform> bones;     // local, in the parent bone's space
    std::vector<SlotPose> slots;
    std::vector<AffineTransform> world;  // bone to skeleton (node) space, after updateWorld()

    void setToSetup(const SkeletonData& d) { setBonesToSetup(d); setSlotsToSetup(d); }
    void setBonesToSetup(const SkeletonData& d);
    void setSlotsToSetup(const SkeletonData& d);
    // Poses the keyed bones and slots at time t of the animation; what the
    // animation does not key keeps its current pose.
    void apply(const SkeletonData& d, const AnimationData& a, float t);
    void updateWorld(const SkeletonData& d);
};

// Local placement (translate, rotate counter-clockwise, scale) as a transform.
AffineTransform placementTransform(const BoneTransform& t);

// An animation on a track. time < 0 means it waits for a delay to run out.
struct TrackEntry {
    const AnimationData* animation = nullptr;
    bool loop = false;
    float delay = 0;
    double time = 0;
    double startAt = -1;  // queued: the current entry's time at which this one takes over
};

struct Track {
    bool playing = false;
    TrackEntry current;
    std::deque<TrackEntry> queue;
};

// The tracks. Entries queued with add() follow the last entry of their
// track: an entry starts `delay` seconds after the one before it ends (a
// looping one ends at the end of the loop pass in progress; one that has
// already ended counts from now).
class AnimationTracks {
public:
    void set(int track, const AnimationData* a, bool loop);
    void add(int track, const AnimationData* a, bool loop, float delay);
    void clear() { tracks_.clear(); }
    void clear(int track) { tracks_.erase(track); }
    void update(double dt);
    // Poses the skeleton with every playing track, lowest track first.
    void apply(const SkeletonData& d, SkeletonPose& pose) const;
    const TrackEntry* current(int track) const;

private:
    std::map<int, Track> tracks_;
};

// Where the animation is at track time `time` (looping wraps, a one-shot
// holds its last key).
float animationTime(const TrackEntry& e);

}  // namespace eng
