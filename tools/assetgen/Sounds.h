// Placeholder sounds: voice lines spoken from their file names (espeak-ng),
// effects and tunes synthesised here, all encoded as MP3 by lame. Without
// those tools every sound is a short silent MP3, so the game still finds it.
#pragma once

#include <string>
#include <vector>

#include "Manifest.h"

namespace assetgen {

constexpr int kSoundVersion = 1;

bool isKnownEffect(const std::string& preset);
std::string knownEffectList();

// 16-bit mono PCM WAV files, 22050 samples a second.
std::string effectWav(const std::string& preset);
std::string musicWav(int tune);

// A valid MPEG-1 Layer III stream of silent frames (44.1 kHz, 128 kbit/s,
// mono) lasting about `seconds`.
std::string silentMp3(double seconds);

struct SoundTools {
    std::string espeak, lame;  // full paths, "" when missing
    bool canSpeak() const { return !espeak.empty() && !lame.empty(); }
    bool canEncode() const { return !lame.empty(); }
};
SoundTools findSoundTools();

struct SoundJob {
    std::string name;
    SoundSpec want;
};

struct SoundResults {
    std::vector<std::string> made;     // encoded from real sound
    std::vector<std::string> silent;   // written as silence (tool missing or failed)
    std::vector<std::string> errors;   // could not be written at all
};

// Makes every job's file in outDir (which exists), running at most `parallel`
// tool processes at a time. Files appear under their final names only once
// complete.
SoundResults makeSounds(const std::vector<SoundJob>& jobs, const std::string& outDir,
                        const SoundTools& tools, int parallel);

}  // namespace assetgen
