/*
 * Keeps a list of effects with the engine time at which each one ends, worked out from the file's
 * length at the start. Nothing fires by itself: the owner polls for finished effects, and an entry
 * is dropped as it is reported.
 */
#include "audio/EffectClock.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "audio/SoundLength.h"
#include "base/Log.h"

namespace eng {

void EffectClock::start(unsigned id, const std::string& path, bool loop) {
    // Starting an id again replaces its entry, so an id is never listed twice.
    stop(id);
    effects_.push_back({id, loop, events::time() + lengthOf(path), 0, false});
}

EffectClock::Effect* EffectClock::find(unsigned id) {
    auto it = std::find_if(effects_.begin(), effects_.end(), [id](const Effect& e) { return e.id == id; });
    return it == effects_.end() ? nullptr : &*it;
}

void EffectClock::pause(unsigned id) {
    Effect* e = find(id);
    if (!e || e->paused) return;
    // An effect ending at 12 and paused at 10.5 keeps 1.5 seconds; resumed at 20, it ends at 21.5.
    e->remaining = std::max(0.0, e->endsAt - events::time());
    e->paused = true;
}

void EffectClock::resume(unsigned id) {
    Effect* e = find(id);
    if (!e || !e->paused) return;
    e->endsAt = events::time() + e->remaining;
    e->paused = false;
}

void EffectClock::stop(unsigned id) {
    std::erase_if(effects_, [id](const Effect& e) { return e.id == id; });
}

std::vector<unsigned> EffectClock::finished() {
    const double now = events::time();
    std::vector<unsigned> done;
    std::erase_if(effects_, [&](const Effect& e) {
        const bool over = !e.loop && !e.paused && now >= e.endsAt;
        if (over) done.push_back(e.id);
        return over;
    });
    return done;
}

double EffectClock::lengthOf(const std::string& path) {
    auto it = lengths_.find(path);
    if (it != lengths_.end()) return it->second;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    double seconds = soundSeconds(bytes);
    // A file that cannot be opened gives no bytes and lands here too. The fallback is cached like
    // a real length.
    if (seconds < 0) seconds = kUnknownSoundSeconds;
    lengths_.emplace(path, seconds);
    return seconds;
}

}  // namespace eng
