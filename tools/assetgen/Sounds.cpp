/*
 * Synthesises effects and tunes as float samples, packs them as WAV and has outside tools turn
 * them, or spoken words, into MP3 files. The generators at the top return samples at kRate,
 * mixInto layers them, and wavBytes levels the sum. makeSounds first turns the jobs into pipelines
 * of commands and then runs these side by side, one process per pipeline at a time. Encoded files
 * are built in a work folder and renamed into place; a job whose tool is missing or fails gets a
 * silent MP3 instead.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <unistd.h>

#include "Files.h"
#include "Process.h"

namespace assetgen {
namespace {

constexpr int kRate = 22050;
constexpr float kPi = 3.14159265f;

using Samples = std::vector<float>;

// A tiny deterministic noise source, so the same manifest gives the same files.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1) {}
    float next() {
        state = state * 1664525u + 1013904223u;
        // Drops the weaker low 8 bits; the remaining 24 fit a float exactly, so the result lies
        // from -1 up to just below 1.
        return (state >> 8) / float(1 << 24) * 2 - 1;
    }
};

Samples silence(float seconds) { return Samples(static_cast<size_t>(seconds * kRate), 0.f); }

// Adds src into dst starting at `at` seconds, growing dst as needed.
void mixInto(Samples& dst, const Samples& src, float at, float gain = 1) {
    size_t start = static_cast<size_t>(at * kRate);
    // Grows but never shortens dst, and a gap before src stays silent. In squeak the first tone
    // lasts 0.12 s and the second starts at 0.13 s, so 10 ms of silence lie between. Overlapping
    // sounds add up and may pass 1, which wavBytes evens out.
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.f);
    for (size_t i = 0; i < src.size(); ++i) dst[start + i] += src[i] * gain;
}

// A tone gliding from f0 to f1 Hz, fading out; `harmonic` adds an octave.
Samples tone(float f0, float f1, float seconds, float decay, float harmonic = 0) {
    Samples s(static_cast<size_t>(seconds * kRate));
    float phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / s.size();
        // Equal times give equal musical intervals: chirp, from 700 to 2000 Hz, is near 1183 Hz
        // halfway, not 1350. Both frequencies must be above zero. Adding up the phase below keeps
        // the wave unbroken while f changes.
        float f = f0 * std::pow(f1 / f0, t);
        phase += 2 * kPi * f / kRate;
        // Rises over the first 4 ms, about 88 samples, so the start does not click. The decay
        // counts over the whole length, not per second: decay 5 ends near 0.7 % of full level
        // however long the tone is.
        float attack = std::min(1.f, i / (0.004f * kRate));
        float env = attack * std::exp(-decay * t);
        s[i] = env * (std::sin(phase) + harmonic * std::sin(2 * phase));
    }
    return s;
}

// Noise smoothed by `smooth` (0 = raw hiss, near 1 = rumble), shaped by env(t).
Samples noise(float seconds, float smooth, uint32_t seed, const std::function<float(float)>& env) {
    Samples s(static_cast<size_t>(seconds * kRate));
    Noise n(seed);
    float last = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Each value keeps a share of the one before, which damps fast changes. It also makes the
        // noise quieter, which the factor 3 below offsets for smooth above 0.5.
        last = last * smooth + n.next() * (1 - smooth);
        s[i] = last * env(float(i) / s.size()) * (smooth > 0.5f ? 3.f : 1.f);
    }
    return s;
}

float fadeInOut(float t) { return std::min(1.f, t * 12) * std::min(1.f, (1 - t) * 4); }

Samples square(float freq, float seconds, float wobbleHz) {
    Samples s(static_cast<size_t>(seconds * kRate));
    float phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / kRate;
        float f = freq * (1 + 0.15f * std::sin(2 * kPi * wobbleHz * t));
        // Counted in cycles, not radians, so the fractional part is the place within one cycle.
        // For motor the pitch swings 15 % around 70 Hz, from 59.5 to 80.5, five times a second.
        phase += f / kRate;
        float v = (phase - std::floor(phase)) < 0.5f ? 0.5f : -0.5f;
        s[i] = v * fadeInOut(float(i) / s.size());
    }
    return s;
}

Samples sawtooth(float freq, float seconds) {
    Samples s(static_cast<size_t>(seconds * kRate));
    float phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / s.size();
        // Here t is a fraction of the length, so there are 18 wobbles however long the sound is;
        // over the 0.3 s of quack that is 60 a second.
        phase += freq * (1 + 0.1f * std::sin(2 * kPi * 18 * t)) / kRate;
        s[i] = (2 * (phase - std::floor(phase)) - 1) * 0.6f * std::exp(-3 * t) * std::min(1.f, t * 30);
    }
    return s;
}

// One row per effect: its name and how it is made.
const std::map<std::string, std::function<Samples()>>& effects() {
    // Rows hold functions, so nothing is synthesised until one is called. The map sorts by name,
    // which also orders knownEffectList.
    static const std::map<std::string, std::function<Samples()>> table = {
        {"click", [] { return tone(1800, 1500, 0.05f, 9); }},
        {"pop", [] { return tone(900, 250, 0.12f, 5, 0.3f); }},
        {"chirp", [] { return tone(700, 2000, 0.18f, 2, 0.2f); }},
        {"squeak", [] {
             Samples s = tone(1400, 2200, 0.12f, 1);
             mixInto(s, tone(2200, 1300, 0.15f, 2), 0.13f);
             return s;
         }},
        {"sparkle", [] {
             Samples s;
             const float notes[] = {2093, 2637, 3136, 2349, 2794, 3520};
             for (int i = 0; i < 6; ++i) mixInto(s, tone(notes[i], notes[i], 0.18f, 6), i * 0.07f, 0.6f);
             return s;
         }},
        {"ding", [] { return tone(1320, 1320, 0.6f, 5, 0.4f); }},
        {"splash", [] { return noise(0.8f, 0.3f, 7, [](float t) { return std::min(1.f, t * 20) * (1 - t); }); }},
        {"rub", [] {
             return noise(0.5f, 0.6f, 11, [](float t) { return 0.6f + 0.4f * std::sin(2 * kPi * 4 * t); });
         }},
        {"whoosh", [] { return noise(0.45f, 0.8f, 13, [](float t) { return std::sin(kPi * t); }); }},
        {"bounce", [] { return tone(420, 110, 0.25f, 4, 0.2f); }},
        {"motor", [] { return square(70, 1.5f, 5); }},
        {"tweet", [] {
             Samples s;
             for (int i = 0; i < 3; ++i) mixInto(s, tone(2500, 3600, 0.08f, 2), i * 0.12f, 0.7f);
             return s;
         }},
        {"quack", [] { return sawtooth(280, 0.3f); }},
        {"kiss", [] {
             Samples s = noise(0.03f, 0.2f, 17, [](float t) { return 1 - t; });
             mixInto(s, tone(1200, 600, 0.1f, 6), 0.02f);
             return s;
         }},
        {"munch", [] {
             Samples s;
             for (int i = 0; i < 3; ++i)
                 mixInto(s, noise(0.09f, 0.7f, 19 + i, [](float t) { return 1 - t; }), i * 0.16f);
             return s;
         }},
        {"gulp", [] {
             Samples s = tone(320, 140, 0.18f, 3);
             mixInto(s, tone(260, 120, 0.15f, 3), 0.2f);
             return s;
         }},
        {"shutter", [] {
             Samples s = noise(0.04f, 0.1f, 23, [](float t) { return 1 - t; });
             mixInto(s, noise(0.05f, 0.1f, 29, [](float t) { return 1 - t; }), 0.09f);
             return s;
         }},
    };
    return table;
}

// A short tune on a pentatonic scale with a soft bass, different per number.
Samples tune(int number) {
    const float scale[] = {261.63f, 293.66f, 329.63f, 392.00f, 440.00f,
                           523.25f, 587.33f, 659.25f, 783.99f, 880.00f};
    // Seeding from the number makes the same tune every time. Two values are drawn per note, step
    // then length; changing that order changes the tunes.
    Noise pick(static_cast<uint32_t>(number) * 7919u);
    // For numbers from 0 up this is 96 to 143 beats a minute: number 5 gives 96 + 65 % 48 = 113, a
    // beat of about 0.53 s.
    const float beat = 60.f / (96 + (number * 13) % 48);
    Samples s = silence(0.1f);
    float t = 0;
    int note = 4;
    for (int i = 0; i < 32; ++i) {
        int step = static_cast<int>((pick.next() + 1) * 2.5f) - 2;  // -2..2
        note = std::clamp(note + step, 0, 9);
        // next() is above 0.4 in about three of ten draws, so about seven of ten notes last half a
        // beat. The tone below is 1.6 times as long and rings into the next note.
        float len = (pick.next() > 0.4f) ? beat : beat / 2;
        mixInto(s, tone(scale[note], scale[note], len * 1.6f, 4, 0.25f), t, 0.35f);
        if (i % 4 == 0) mixInto(s, tone(scale[number % 5] / 2, scale[number % 5] / 2, beat * 2, 3), t, 0.25f);
        t += len;
    }
    return s;
}

void put16(std::string& out, uint16_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::string wavBytes(const Samples& samples) {
    float peak = 0;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    // Brings the loudest sample to 0.8 of full scale, about 26214, so mixed sums cannot overflow
    // 16 bits. All-zero input gets gain 0 instead of a division by zero.
    const float gain = peak > 0 ? 0.8f / peak : 0;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // The size leaves out the first 8 of the 44 header bytes. 0.1 s of silence is 2205 samples,
    // 4410 data bytes, and so 4446 here.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (float v : samples) put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * gain * 32767))));
    return out;
}

}  // namespace

bool isKnownEffect(const std::string& preset) { return effects().count(preset) > 0; }

std::string knownEffectList() {
    std::string list;
    for (const auto& [name, make] : effects()) list += (list.empty() ? "" : ", ") + name;
    return list;
}

std::string effectWav(const std::string& preset) {
    auto it = effects().find(preset);
    return wavBytes(it == effects().end() ? silence(0.1f) : it->second());
}

std::string musicWav(int number) { return wavBytes(tune(number)); }

std::string silentMp3(double seconds) {
    // Frame header: sync, MPEG-1, Layer III, no CRC; 128 kbit/s, 44.1 kHz, no
    // padding; mono. 144 * 128000 / 44100 = 417 bytes a frame, 1152 samples.
    // Zeroed side info and main data decode as silence.
    const unsigned char header[4] = {0xFF, 0xFB, 0x90, 0xC0};
    const int frameBytes = 417;
    // Rounds up to whole frames: 0.5 s needs 19.14 and gets 20, which is 8340 bytes.
    const int frames = std::max(2, static_cast<int>(std::ceil(seconds * 44100 / 1152)));
    std::string frame(frameBytes, '\0');
    std::copy(header, header + 4, frame.begin());
    std::string out;
    for (int i = 0; i < frames; ++i) out += frame;
    return out;
}

SoundTools findSoundTools() { return {findProgram("espeak-ng"), findProgram("lame")}; }

namespace {

// One sound being made: the commands to run in turn, then the rename.
struct Pipeline {
    std::string name, finalPath, tmpMp3, tmpWav;
    std::vector<std::vector<std::string>> steps;
    // Index of the step to start next; the one running is at next - 1.
    size_t next = 0;
};

// Tool arguments are never taken for options: paths are absolute or start
// with "./", and words starting with '-' get a blank in front.
std::string safeArgument(const std::string& s) { return !s.empty() && s[0] == '-' ? " " + s : s; }

std::string safePath(const std::string& p) { return !p.empty() && p[0] == '-' ? "./" + p : p; }

}  // namespace

SoundResults makeSounds(const std::vector<SoundJob>& jobs, const std::string& outDir,
                        const SoundTools& tools, int parallel) {
    SoundResults results;
    // Inside outDir, so that the final rename normally stays on one file system, which rename
    // needs.
    const std::string work = joinPath(outDir, ".assetgen-work");
    std::vector<Pipeline> pipelines;

    auto writeSilent = [&](const std::string& name, const std::string& path) {
        if (writeFileAtomically(path, silentMp3(0.5))) results.silent.push_back(name);
        else results.errors.push_back(name + ": cannot write " + path);
    };

    // Without lame each job ends as silence and needs no work folder.
    if (!jobs.empty() && tools.canEncode() && !makeFolders(work)) {
        results.errors.push_back("cannot make the work folder " + work);
        return results;
    }
    for (size_t i = 0; i < jobs.size(); ++i) {
        const SoundJob& job = jobs[i];
        const std::string path = safePath(joinPath(outDir, job.name));
        const bool voice = job.want.kind == SoundSpec::Kind::Voice;
        if (voice ? !tools.canSpeak() : !tools.canEncode()) {
            writeSilent(job.name, path);
            continue;
        }
        Pipeline p;
        p.name = job.name;
        p.finalPath = path;
        // Numbered by job, so job names cannot clash or bring odd characters into the work folder.
        p.tmpWav = safePath(joinPath(work, std::to_string(i) + ".wav"));
        p.tmpMp3 = safePath(joinPath(work, std::to_string(i) + ".mp3"));
        if (voice) {
            std::string words = job.want.param.empty() ? spokenText(job.name) : job.want.param;
            p.steps.push_back({tools.espeak, "-w", p.tmpWav, safeArgument(words)});
        } else {
            std::string wav = job.want.kind == SoundSpec::Kind::Music ? musicWav(std::stoi(job.want.param))
                                                                      : effectWav(job.want.param);
            if (!writeFileAtomically(p.tmpWav, wav)) {
                writeSilent(job.name, path);
                continue;
            }
        }
        p.steps.push_back({tools.lame, "--quiet", "-b", "64", p.tmpWav, p.tmpMp3});
        pipelines.push_back(std::move(p));
    }

    // Run the pipelines, a few at a time; each step starts when the one
    // before it has ended well.
    std::map<pid_t, size_t> running;
    size_t queued = 0;
    // The rename comes last, so the final name does not show a half-written MP3. On failure the
    // partial MP3 goes and silence takes its place.
    auto finish = [&](Pipeline& p, bool ok) {
        if (ok && std::rename(p.tmpMp3.c_str(), p.finalPath.c_str()) == 0) {
            results.made.push_back(p.name);
        } else {
            std::remove(p.tmpMp3.c_str());
            writeSilent(p.name, p.finalPath);
        }
        std::remove(p.tmpWav.c_str());
    };
    auto startNext = [&](size_t index) {
        Pipeline& p = pipelines[index];
        if (p.next < p.steps.size()) {
            pid_t pid = startProgram(p.steps[p.next++]);
            if (pid > 0) {
                running[pid] = index;
                return;
            }
        }
        finish(p, false);
    };
    // With 0 no pipeline would start and the loop below would never end.
    parallel = std::max(1, parallel);
    while (queued < pipelines.size() || !running.empty()) {
        while (queued < pipelines.size() && static_cast<int>(running.size()) < parallel) startNext(queued++);
        // startNext can fail at once and leave nothing running; waiting then would find no child.
        if (running.empty()) continue;
        bool ok = false;
        pid_t pid = waitAnyProgram(ok);
        if (pid < 0) break;
        auto it = running.find(pid);
        if (it == running.end()) continue;
        size_t index = it->second;
        running.erase(it);
        Pipeline& p = pipelines[index];
        // The pipeline goes on to its next step before a queued one can take the slot. With three
        // voice jobs and parallel 2, the third starts only after one of the first two has been
        // encoded or has failed.
        if (ok && p.next < p.steps.size()) startNext(index);
        else finish(p, ok);
    }
    for (auto& [pid, index] : running) finish(pipelines[index], false);  // only if waiting failed
    // Removes the folder only when it is empty.
    rmdir(work.c_str());
    return results;
}

}  // namespace assetgen
