// The engine's sound on Android: every call of the audio interface goes to
// the host's EngineAudio class over JNI (JavaNames.h lists its methods).
// A host without the class or one of its methods hears nothing of that
// call; it is logged once and leaves no Java exception behind.
//
// The host's players do not say when a one-shot effect has ended, so the
// backend ends it after its length on the engine's clock, as the recording
// backend does: the engine's list of playing effects stays bounded.
#pragma once

#include <memory>

#include "engine/audio/AudioEngine.h"

std::unique_ptr<eng::AudioBackend> makeHostAudioBackend();
