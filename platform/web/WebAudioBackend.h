// The audio backend of the browser: Web Audio, driven from web_audio.js.
//
// The browser decodes the MP3s itself (decodeAudioData) from the packed art.
// An AudioContext starts suspended until the player's first touch, click or
// key; every call made before then is kept (the music and the loops start
// at that moment, a one-shot effect starts from where it would be by then if
// it is not over yet), so nothing the game asked for is lost.
//
// With effectsOnGameClock (the page's test mode, where frames run only when
// stepped) a one-shot effect ends once its length has passed on the game's
// clock, exactly as in the headless driver's recording backend, so a script
// gives the same playing effects on both; normal play follows Web Audio's
// own end of each sound.
#pragma once

#include <memory>

#include "engine/audio/AudioEngine.h"

namespace web {

std::unique_ptr<eng::AudioBackend> makeWebAudioBackend(bool effectsOnGameClock);

}  // namespace web
