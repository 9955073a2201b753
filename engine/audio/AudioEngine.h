// Sound effects and one background music track.
//
// The game calls AudioEngine::instance(); a backend does the work: SDL_mixer
// in the window (audio/sdl/), the recording backend in headless runs and
// tests (it plays nothing). The engine itself records every call with the
// simulated time as a {"kind":"sound"} event, whatever the backend:
//   {"op":"playEffect","file","loop","id"}  {"op":"stopEffect","id"}
//   {"op":"stopAllEffects"}  {"op":"playMusic","file","loop"}  {"op":"stopMusic"}
//   {"op":"musicVolume","value"}  {"op":"effectsVolume","value"}
//   {"op":"preloadEffect","file"}  {"op":"pauseEffect","id"}  {"op":"resumeEffect","id"}
//   {"op":"pauseAll"}  {"op":"resumeAll"}
// A missing file plays nothing (logged once as "missing asset: NAME") and
// still returns a fresh id. Volumes are clamped to 0..1.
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
    // Optional: backends that load ahead, pause, or hear the application go
    // to the background (the Android host) override these; the others do
    // nothing. preloadEffect is not called for a missing file.
    virtual void preloadEffect(const std::string& path) {}
    virtual void pauseEffect(unsigned id) {}
    virtual void resumeEffect(unsigned id) {}
    virtual void pauseAll() {}   // the application went to the background
    virtual void resumeAll() {}  // ... and came back
    // Effects that have finished playing on their own (not looping), each
    // reported once; the engine forgets them. The recording backend ends a
    // one-shot effect after its length in simulated time.
    virtual std::vector<unsigned> finishedEffects() { return {}; }
};

class AudioEngine {
public:
    static AudioEngine& instance();
    // Default: recording. The old backend stops its sounds; the music goes on
    // in the new one.
    void setBackend(std::unique_ptr<AudioBackend> backend);

    unsigned playEffect(const std::string& file, bool loop = false);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void setBackgroundMusicVolume(float v);
    void setEffectsVolume(float v);
    // Loads an effect ahead of its first play (backends that can).
    void preloadEffect(const std::string& file);
    // A paused effect stays in the playing list until it is stopped or,
    // resumed, its length has passed.
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    // The application goes to and comes back from the background: every
    // sound is held and let go by the backend. The game's own background
    // rules (its volumes) are the delegate's, not these.
    void pauseAll();
    void resumeAll();
    float getBackgroundMusicVolume() const { return musicVolume_; }
    float getEffectsVolume() const { return effectsVolume_; }

    // State for the dump: the effects still playing (finished ones are
    // forgotten whenever the list is read).
    struct Playing { unsigned id; std::string file; bool loop; };
    const std::vector<Playing>& playingEffects() const {
        forgetFinished();
        return effects_;
    }
    const std::string& music() const { return music_; }  // "" when none
    // Tests: stop and forget every sound, volumes back to 1, ids from 1 again.
    // The backend stays.
    void reset();

private:
    std::unique_ptr<AudioBackend> backend_;
    mutable std::vector<Playing> effects_;  // mutable: reading it drops finished effects
    std::string music_;
    bool musicLoops_ = true;
    float musicVolume_ = 1, effectsVolume_ = 1;
    unsigned nextId_ = 1;
    void forgetFinished() const;
    AudioBackend& backend();
};

// Logs every call as a sound event; plays nothing.
std::unique_ptr<AudioBackend> makeRecordingAudioBackend();

}  // namespace eng
