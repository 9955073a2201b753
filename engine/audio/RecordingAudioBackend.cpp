// The backend of headless runs and tests: silence. What was asked is in the
// event record already (AudioEngine records every call itself).
#include "audio/AudioEngine.h"

namespace eng {

namespace {

class RecordingAudioBackend : public AudioBackend {
public:
    void playEffect(unsigned, const std::string&, bool) override {}
    void stopEffect(unsigned) override {}
    void stopAllEffects() override {}
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void setMusicVolume(float) override {}
    void setEffectsVolume(float) override {}
};

}  // namespace

std::unique_ptr<AudioBackend> makeRecordingAudioBackend() { return std::make_unique<RecordingAudioBackend>(); }

}  // namespace eng
