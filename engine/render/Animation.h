// A frame animation: a list of pictures shown one after another, each for
// the same delay. Run it on a sprite with the Animate action (actions/).
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"

namespace eng {

class Texture2D;

class Animation : public Ref {
public:
    static Animation* create();
    bool init() { return true; }
    ~Animation() override;

    void addSpriteFrameWithFileName(const std::string& file);  // a missing picture is a blank frame
    void setDelayPerUnit(float seconds) { delay_ = seconds; }
    float getDelayPerUnit() const { return delay_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    // When true, the sprite gets its original picture back after the last frame;
    // when false (the default here) the last frame stays on the sprite.
    void setRestoreOriginalFrame(bool restore) { restore_ = restore; }
    bool getRestoreOriginalFrame() const { return restore_; }
    float getDuration() const { return delay_ * float(frames_.size()) * float(loops_); }

    struct Frame {
        std::string file;
        Texture2D* texture;  // retained, may be null
    };
    const std::vector<Frame>& frames() const { return frames_; }

private:
    std::vector<Frame> frames_;
    float delay_ = 0.1f;
    unsigned loops_ = 1;
    bool restore_ = false;
};

}  // namespace eng
