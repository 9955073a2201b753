#include "WebAudioBackend.h"

#include <vector>

#include "audio/EffectClock.h"

// Implemented in web_audio.js (linked with --js-library).
extern "C" {
void wb_audio_play_effect(unsigned id, const char* path, int loop);
void wb_audio_stop_effect(unsigned id);
void wb_audio_stop_all_effects();
void wb_audio_play_music(const char* path, int loop);
void wb_audio_stop_music();
void wb_audio_music_volume(float v);
void wb_audio_effects_volume(float v);
// Copies at most max ids of effects that ended on their own into out; returns how many.
int wb_audio_take_finished(unsigned* out, int max);
}

namespace web {

namespace {

class WebAudioBackend : public eng::AudioBackend {
public:
    explicit WebAudioBackend(bool gameClock) : gameClock_(gameClock) {}

    void playEffect(unsigned id, const std::string& path, bool loop) override {
        wb_audio_play_effect(id, path.c_str(), loop ? 1 : 0);
        if (gameClock_ && !path.empty()) clock_.start(id, path, loop);
    }
    void pauseEffect(unsigned id) override {
        if (gameClock_) clock_.pause(id);
    }
    void resumeEffect(unsigned id) override {
        if (gameClock_) clock_.resume(id);
    }
    void stopEffect(unsigned id) override {
        wb_audio_stop_effect(id);
        if (gameClock_) clock_.stop(id);
    }
    void stopAllEffects() override {
        wb_audio_stop_all_effects();
        if (gameClock_) clock_.stopAll();
    }
    void playMusic(const std::string& path, bool loop) override { wb_audio_play_music(path.c_str(), loop ? 1 : 0); }
    void stopMusic() override { wb_audio_stop_music(); }
    void setMusicVolume(float v) override { wb_audio_music_volume(v); }
    void setEffectsVolume(float v) override { wb_audio_effects_volume(v); }
    std::vector<unsigned> finishedEffects() override {
        std::vector<unsigned> done;
        unsigned buf[64];
        int n;
        while ((n = wb_audio_take_finished(buf, 64)) > 0) done.insert(done.end(), buf, buf + n);
        // On the game's clock Web Audio's own ends are only drained.
        return gameClock_ ? clock_.finished() : done;
    }

private:
    bool gameClock_;
    eng::EffectClock clock_;  // when one-shot effects end on the game's clock
};

}  // namespace

std::unique_ptr<eng::AudioBackend> makeWebAudioBackend(bool effectsOnGameClock) {
    return std::make_unique<WebAudioBackend>(effectsOnGameClock);
}

}  // namespace web
