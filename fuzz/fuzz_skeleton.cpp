// Fuzz target: the skeleton atlas and skeleton file readers, then a pose of
// every animation the file holds. The input is an atlas and a skeleton file
// separated by a NUL byte (without one, the whole input is tried as both).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string atlasText = nul == std::string::npos ? input : input.substr(0, nul);
    const std::string skeletonText = nul == std::string::npos ? input : input.substr(nul + 1);

    eng::Atlas atlas;
    std::string error;
    eng::parseAtlas(atlasText, atlas, error);  // a broken atlas leaves an empty one
    eng::SkeletonData skeleton;
    if (!eng::parseSkeletonJson(skeletonText, atlas, 0.5f, skeleton, error)) return 0;

    // Pose every animation at a few times, as a playing node would.
    eng::SkeletonPose pose;
    pose.setToSetup(skeleton);
    pose.updateWorld(skeleton);
    for (const eng::AnimationData& animation : skeleton.animations) {
        eng::AnimationTracks tracks;
        tracks.set(0, &animation, true);
        tracks.add(1, &animation, false, 0.25f);
        for (int step = 0; step < 4; ++step) {
            tracks.update(0.4);
            tracks.apply(skeleton, pose);
            pose.updateWorld(skeleton);
        }
    }
    return 0;
}
