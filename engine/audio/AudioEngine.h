// Sound effects and one background music track.
//
// The game calls AudioEngine::instance(); a backend does the work: SDL_mixer
// in the window, the recording backend in headless runs and tests (it logs
// every call with the simulated time as a {"kind":"sound"} event). A missing
// file plays nothing and still returns an id.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playEffect(unsigned id, const std::string& path, bool loop) = 0;  // path "" when missing
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual void setEffectsVolume(float v) = 0;
    // Effects that have finished playing on their own (not looping); the
    // engine forgets them. The recording backend never finishes one.
    virtual std::vector<unsigned> finishedEffects() { return {}; }
};

class AudioEngine {
public:
    static AudioEngine& instance();
    void setBackend(std::unique_ptr<AudioBackend> backend);  // default: recording

    unsigned playEffect(const std::string& file, bool loop = false);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void setBackgroundMusicVolume(float v);
    void setEffectsVolume(float v);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    float getEffectsVolume() const { return effectsVolume_; }

    // State for the dump.
    struct Playing { unsigned id; std::string file; bool loop; };
    const std::vector<Playing>& playingEffects() const { return effects_; }
    const std::string& music() const { return music_; }  // "" when none
    void reset();  // tests: forget everything, volumes back to 1

private:
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Playing> effects_;
    std::string music_;
    float musicVolume_ = 1, effectsVolume_ = 1;
    unsigned nextId_ = 1;
    void forgetFinished();
};

// Logs every call as a sound event; plays nothing.
std::unique_ptr<AudioBackend> makeRecordingAudioBackend();

}  // namespace eng
