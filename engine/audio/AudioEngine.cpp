// The audio engine: ids, the state the dump shows, and the event record.
//
// Every call is recorded here as a {"kind":"sound"} event before the backend
// sees it, so a run's record is the same whichever backend plays (or does
// not play) the sound.
#include "audio/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "base/FileUtils.h"
#include "base/Log.h"

namespace eng {

namespace {

// Volumes are kept in 0..1; an undefined value counts as silence.
float clampVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// The float as a short decimal (0.2f is written 0.2, not 0.200000003).
double tidy(float v) { return std::round(double(v) * 1e6) / 1e6; }

void recordSound(const char* op, nlohmann::json fields) {
    fields["op"] = op;
    events::record("sound", std::move(fields));
}

// Full path of a sound, or "" (logged once) when no asset folder holds it.
std::string resolve(const std::string& file) {
    std::string path = FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) logOnce("missing asset: " + file, "missing asset: %s", file.c_str());
    return path;
}

}  // namespace

AudioEngine& AudioEngine::instance() {
    static AudioEngine* engine = new AudioEngine();  // lives for the process
    return *engine;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend_) {
        backend_->stopAllEffects();
        backend_->stopMusic();
    }
    backend_ = backend ? std::move(backend) : makeRecordingAudioBackend();
    effects_.clear();
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
    if (!music_.empty()) {  // the new backend takes over the music
        std::string path = resolve(music_);
        backend_->playMusic(path, musicLoops_);
    }
}

AudioBackend& AudioEngine::backend() {
    if (!backend_) backend_ = makeRecordingAudioBackend();
    return *backend_;
}

void AudioEngine::forgetFinished() const {
    if (!backend_) return;
    std::vector<unsigned> done = backend_->finishedEffects();
    if (done.empty()) return;
    std::erase_if(effects_, [&](const Playing& p) {
        return std::find(done.begin(), done.end(), p.id) != done.end();
    });
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop) {
    forgetFinished();
    unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;  // 0 is never an id
    recordSound("playEffect", {{"file", file}, {"loop", loop}, {"id", id}});
    std::string path = resolve(file);
    if (!path.empty()) effects_.push_back({id, file, loop});
    backend().playEffect(id, path, loop);
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    recordSound("stopEffect", {{"id", id}});
    std::erase_if(effects_, [id](const Playing& p) { return p.id == id; });
    backend().stopEffect(id);
}

void AudioEngine::stopAllEffects() {
    recordSound("stopAllEffects", nlohmann::json::object());
    effects_.clear();
    backend().stopAllEffects();
}

// A new track replaces the one playing; a missing one leaves silence.
void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    recordSound("playMusic", {{"file", file}, {"loop", loop}});
    std::string path = resolve(file);
    music_ = path.empty() ? "" : file;
    musicLoops_ = loop;
    backend().playMusic(path, loop);
}

void AudioEngine::stopBackgroundMusic() {
    recordSound("stopMusic", nlohmann::json::object());
    music_.clear();
    backend().stopMusic();
}

void AudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = clampVolume(v);
    recordSound("musicVolume", {{"value", tidy(musicVolume_)}});
    backend().setMusicVolume(musicVolume_);
}

void AudioEngine::setEffectsVolume(float v) {
    effectsVolume_ = clampVolume(v);
    recordSound("effectsVolume", {{"value", tidy(effectsVolume_)}});
    backend().setEffectsVolume(effectsVolume_);
}

void AudioEngine::preloadEffect(const std::string& file) {
    recordSound("preloadEffect", {{"file", file}});
    std::string path = resolve(file);
    if (!path.empty()) backend().preloadEffect(path);
}

void AudioEngine::pauseEffect(unsigned id) {
    recordSound("pauseEffect", {{"id", id}});
    backend().pauseEffect(id);
}

void AudioEngine::resumeEffect(unsigned id) {
    recordSound("resumeEffect", {{"id", id}});
    backend().resumeEffect(id);
}

void AudioEngine::pauseAll() {
    recordSound("pauseAll", nlohmann::json::object());
    backend().pauseAll();
}

void AudioEngine::resumeAll() {
    recordSound("resumeAll", nlohmann::json::object());
    backend().resumeAll();
}

void AudioEngine::reset() {
    AudioBackend& b = backend();
    b.stopAllEffects();
    b.stopMusic();
    effects_.clear();
    music_.clear();
    musicLoops_ = true;
    musicVolume_ = effectsVolume_ = 1;
    nextId_ = 1;
    b.setMusicVolume(1);
    b.setEffectsVolume(1);
}

}  // namespace eng
