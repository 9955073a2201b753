// Skeletal animation: bones, slots with region attachments from an atlas, and
// named animations played on tracks. File formats: README.md in this folder.
//
// A missing or broken skeleton or atlas gives a node that draws nothing; an
// animation name the skeleton does not have leaves the track as it was (and
// is logged once).
#pragma once

#include <memory>
#include <string>

#include "scene/Node.h"

namespace eng {

struct SkeletonData;    // bones, slots, skins, animations (shared by name)
struct SkeletonState;   // this node's pose and tracks

class SkeletonAnimation : public Node {
public:
    // scale multiplies the data (bone positions and lengths, attachment sizes)
    // at load time; the node's own scale stays 1.
    static SkeletonAnimation* createWithFile(const std::string& skeletonFile,
                                             const std::string& atlasFile, float scale = 1);
    bool initWithFile(const std::string& skeletonFile, const std::string& atlasFile, float scale);
    SkeletonAnimation();
    ~SkeletonAnimation() override;

    // Replaces what plays on the track at once. A non-looping animation plays
    // once and then holds its last pose. Returns false for an unknown name.
    bool setAnimation(int track, const std::string& name, bool loop);
    // Queues after the track's current (or last queued) entry; it starts
    // `delay` seconds after the previous one ends (a looping one: at the end of
    // its loop pass in progress). On an empty track it starts after `delay`.
    bool addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    void clearTracks();  // the pose stays as it is
    void clearTrack(int track);
    void setToSetupPose();       // bones and slots
    void setBonesToSetupPose();
    void setSlotsToSetupPose();  // attachments and colours only
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

    // What plays on a track now ("" when nothing), and whether it loops.
    std::string currentAnimation(int track = 1) const;
    bool currentLoops(int track = 1) const;
    bool hasAnimation(const std::string& name) const;
    bool isLoaded() const;

    // Covers the current attachments, in the parent's space.
    Rect getBoundingBox() const override;

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;
    const char* typeName() const override { return "Skeleton"; }
    void describe(nlohmann::json& out) const override;
    const std::string& getFile() const { return file_; }

    // For tests: world (node space) position of a named bone, and the attachment
    // a slot shows ("" for none).
    Vec2 bonePosition(const std::string& bone) const;
    std::string slotAttachment(const std::string& slot) const;

private:
    std::shared_ptr<const SkeletonData> data_;
    std::unique_ptr<SkeletonState> state_;
    std::string file_;
    float timeScale_ = 1;
};

}  // namespace eng
