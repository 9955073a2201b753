// The backend of headless runs and tests: silence. What was asked is in the
// event record already (AudioEngine records every call itself).
//
// It still keeps time like a real mixer would: a one-shot effect ends once
// its length has passed on the simulated clock (the length read from the
// file, or kUnknownSoundSeconds when it cannot be told), so the list of
// playing effects holds what is audible, not every sound since launch.
// Looping effects play until stopped; a paused effect's time stands still.
#include "audio/AudioEngine.h"
#include "audio/EffectClock.h"

namespace eng {

namespace {

class RecordingAudioBackend : public AudioBackend {
public:
    void playEffect(unsigned id, const std::string& path, bool loop) override {
        if (path.empty()) return;  // a missing file plays nothing
        clock_.start(id, path, loop);
    }
    void pauseEffect(unsigned id) override { clock_.pause(id); }
    void resumeEffect(unsigned id) override { clock_.resume(id); }
    void stopEffect(unsigned id) override { clock_.stop(id); }
    void stopAllEffects() override { clock_.stopAll(); }
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void setMusicVolume(float) override {}
    void setEffectsVolume(float) override {}
    std::vector<unsigned> finishedEffects() override { return clock_.finished(); }

private:
    EffectClock clock_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeRecordingAudioBackend() { return std::make_unique<RecordingAudioBackend>(); }

}  // namespace eng
