// The backend of headless runs and tests: silence. What was asked is in the
// event record already (AudioEngine records every call itself).
//
// It still keeps time like a real mixer would: a one-shot effect ends once
// its length has passed on the simulated clock (the length read from the
// file, or kUnknownSoundSeconds when it cannot be told), so the list of
// playing effects holds what is audible, not every sound since launch.
// Looping effects play until stopped.
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "audio/AudioEngine.h"
#include "audio/SoundLength.h"
#include "base/Log.h"

namespace eng {

namespace {

class RecordingAudioBackend : public AudioBackend {
public:
    void playEffect(unsigned id, const std::string& path, bool loop) override {
        if (path.empty()) return;  // a missing file plays nothing
        playing_.push_back({id, loop, events::time() + lengthOf(path)});
    }
    void stopEffect(unsigned id) override {
        std::erase_if(playing_, [id](const Effect& e) { return e.id == id; });
    }
    void stopAllEffects() override { playing_.clear(); }
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void setMusicVolume(float) override {}
    void setEffectsVolume(float) override {}

    std::vector<unsigned> finishedEffects() override {
        const double now = events::time();
        std::vector<unsigned> done;
        std::erase_if(playing_, [&](const Effect& e) {
            const bool over = !e.loop && now >= e.endsAt;
            if (over) done.push_back(e.id);
            return over;
        });
        return done;
    }

private:
    struct Effect {
        unsigned id;
        bool loop;
        double endsAt;  // simulated seconds
    };
    std::vector<Effect> playing_;
    std::map<std::string, double> lengths_;  // by path: each file is read once

    double lengthOf(const std::string& path) {
        auto it = lengths_.find(path);
        if (it != lengths_.end()) return it->second;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        double seconds = soundSeconds(bytes);
        if (seconds < 0) seconds = kUnknownSoundSeconds;
        lengths_.emplace(path, seconds);
        return seconds;
    }
};

}  // namespace

std::unique_ptr<AudioBackend> makeRecordingAudioBackend() { return std::make_unique<RecordingAudioBackend>(); }

}  // namespace eng
