// SDL_mixer: effects are chunks played on mixer channels (one id per play),
// the background music is a Mix_Music. Decoded effects are cached by path.
// Finished effects are found by polling the channels, never from the audio
// thread's callback.
#include "audio/sdl/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>

#include "base/Log.h"

namespace eng {

namespace {

constexpr int kChannels = 32;

int mixerVolume(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// Whether the kernel lists no sound card (Linux; elsewhere: assume one).
bool kernelHasNoSoundCard() {
#ifdef __linux__
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    return !cards || !std::getline(cards, first) || first.find("no soundcards") != std::string::npos;
#else
    return false;
#endif
}

// ALSA prints its own lines ("ALSA lib confmisc.c: ...") on stderr when SDL
// tries it on a machine without a sound card, before we can say anything.
// (sndio and jack end in ALSA there too.) There, unless the player chose a
// driver (SDL_AUDIODRIVER), SDL is offered the sound servers only (one may
// still play over the network), so the one line printed is ours.
void leaveOutAlsaWithoutASoundCard() {
    if (SDL_getenv("SDL_AUDIODRIVER") || !kernelHasNoSoundCard()) return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string name = SDL_GetAudioDriver(i);
        if (name != "pipewire" && name != "pulseaudio") continue;
        drivers += (drivers.empty() ? "" : ",") + name;
    }
    // No driver left: an empty list makes SDL try them all, so name one that
    // cannot open instead.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.empty() ? "none" : drivers.c_str());
}

class MixerAudioBackend : public AudioBackend {
public:
    MixerAudioBackend() {
        leaveOutAlsaWithoutASoundCard();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            logOnce("audio device", "audio: no sound device (%s); playing nothing: the game plays silently", SDL_GetError());
            return;
        }
        subsystem_ = true;
        if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
            logOnce("mp3 decoder", "audio: no MP3 decoder (%s): MP3 sounds stay silent", Mix_GetError());
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            logOnce("audio device", "audio: the sound device did not open (%s); playing nothing: the game plays silently",
                    Mix_GetError());
            return;
        }
        open_ = true;
        Mix_AllocateChannels(kChannels);
    }

    ~MixerAudioBackend() override {
        if (open_) {
            Mix_HaltChannel(-1);
            Mix_HaltMusic();
            if (music_) Mix_FreeMusic(music_);
            for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
            Mix_CloseAudio();
        }
        if (subsystem_) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    void playEffect(unsigned id, const std::string& path, bool loop) override {
        if (!open_ || path.empty()) return;
        Mix_Chunk* chunk = chunkFor(path);
        if (!chunk) return;
        int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0) return;  // every channel busy: this effect is dropped
        Mix_Volume(channel, mixerVolume(effectsVolume_));
        // The channel may have served an effect that ended; that id is done.
        for (auto it = channelOf_.begin(); it != channelOf_.end();)
            it = it->second == channel ? channelOf_.erase(it) : std::next(it);
        channelOf_[id] = channel;
    }

    void stopEffect(unsigned id) override {
        auto it = channelOf_.find(id);
        if (it == channelOf_.end()) return;
        if (open_) Mix_HaltChannel(it->second);
        channelOf_.erase(it);
    }

    void stopAllEffects() override {
        if (open_) Mix_HaltChannel(-1);
        channelOf_.clear();
    }

    void playMusic(const std::string& path, bool loop) override {
        stopMusic();
        if (!open_ || path.empty()) return;
        music_ = Mix_LoadMUS(path.c_str());
        if (!music_) {
            logOnce("broken asset: " + path, "broken asset: %s (%s)", path.c_str(), Mix_GetError());
            return;
        }
        Mix_VolumeMusic(mixerVolume(musicVolume_));
        Mix_PlayMusic(music_, loop ? -1 : 1);
    }

    void stopMusic() override {
        if (!music_) return;
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }

    void setMusicVolume(float v) override {
        musicVolume_ = v;
        if (open_) Mix_VolumeMusic(mixerVolume(v));
    }

    void setEffectsVolume(float v) override {
        effectsVolume_ = v;
        if (open_) Mix_Volume(-1, mixerVolume(v));
    }

    std::vector<unsigned> finishedEffects() override {
        std::vector<unsigned> done;
        for (auto it = channelOf_.begin(); it != channelOf_.end();) {
            if (open_ && Mix_Playing(it->second)) {
                ++it;
                continue;
            }
            done.push_back(it->first);
            it = channelOf_.erase(it);
        }
        return done;
    }

private:
    bool subsystem_ = false, open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;  // by path; null for a file that did not decode
    std::map<unsigned, int> channelOf_;         // effect id -> channel
    Mix_Music* music_ = nullptr;
    float musicVolume_ = 1, effectsVolume_ = 1;

    Mix_Chunk* chunkFor(const std::string& path) {
        auto it = chunks_.find(path);
        if (it != chunks_.end()) return it->second;
        // The file is opened and closed here: SDL_mixer's own file variant leaks
        // its stream when the file does not decode.
        Mix_Chunk* chunk = nullptr;
        if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
            chunk = Mix_LoadWAV_RW(rw, 0);
            SDL_RWclose(rw);
        }
        if (!chunk) logOnce("broken asset: " + path, "broken asset: %s (%s)", path.c_str(), Mix_GetError());
        chunks_[path] = chunk;
        return chunk;
    }
};

}  // namespace

std::unique_ptr<AudioBackend> makeMixerAudioBackend() { return std::make_unique<MixerAudioBackend>(); }

}  // namespace eng
