// When one-shot effects end, for backends whose player does not say: an
// effect started at the engine's clock (events::time) ends after its length,
// read once per file from its MP3 frames or WAV chunks (kUnknownSoundSeconds
// when it cannot be told). Looping effects run until stopped; a paused
// effect's clock stands still until it is resumed.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace eng {

class EffectClock {
public:
    void start(unsigned id, const std::string& path, bool loop);
    void pause(unsigned id);
    void resume(unsigned id);
    void stop(unsigned id);
    void stopAll() { effects_.clear(); }
    // The effects whose length has passed, each reported once, then forgotten.
    std::vector<unsigned> finished();

private:
    struct Effect {
        unsigned id;
        bool loop;
        double endsAt;     // engine seconds (while playing)
        double remaining;  // seconds left (while paused)
        bool paused;
    };
    std::vector<Effect> effects_;
    std::map<std::string, double> lengths_;  // by path: each file is read once
    double lengthOf(const std::string& path);
    Effect* find(unsigned id);
};

}  // namespace eng
