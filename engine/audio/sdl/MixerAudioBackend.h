// The window's audio backend on SDL_mixer. When the audio device cannot be
// opened (no sound card, no driver) it stays silent instead of failing.
#pragma once

#include <memory>

#include "audio/AudioEngine.h"

namespace eng {

std::unique_ptr<AudioBackend> makeMixerAudioBackend();

}  // namespace eng
