// Particle definition files: a few looks (presets) written as our plist
// format (keys in engine/particles/), with per-file settings on top.
#pragma once

#include <string>

#include "Manifest.h"

namespace assetgen {

constexpr int kParticleVersion = 1;

bool isKnownParticlePreset(const std::string& preset);
std::string knownParticlePresetList();

// A setting written on the manifest line: a known key with a value of the
// right form (a number, "r g b a" with 0..1 parts for colours, true/false for
// additive). False with the reason in why.
bool checkParticleOverride(const std::string& key, const std::string& value, std::string& why);

// The whole plist text.
std::string particleDefinition(const ParticleSpec& want);

}  // namespace assetgen
