// How long a sound file plays, read from its bytes without decoding it: an
// MP3's frame headers (an ID3v2 tag in front is skipped, a damaged stretch is
// skipped byte by byte until the next frame), or a WAV's format and data
// chunks. Used by the recording backend to end a one-shot effect after its
// length in simulated time.
#pragma once

#include <string>

namespace eng {

// Seconds of sound, or a negative number when the bytes hold no MP3 frame
// and no WAV data.
double soundSeconds(const std::string& bytes);

// What the frame reader found in an MP3's bytes.
struct Mp3Frames {
    long frames = 0;     // frames of sound (an encoder's tag frame is not counted)
    long linked = 0;     // frames that end just where the next frame or an ID3v1 tag begins, or where the
                         // file ends: a stray pair of bytes in other data that looks like a header seldom does
    size_t skipped = 0;  // bytes that were no frame (damage, or no MP3 at all)
    double seconds = 0;  // the length soundSeconds gives (0 when no frame was found)
};
Mp3Frames readMp3Frames(const std::string& bytes);

// What a one-shot effect of unknown length is taken to last.
constexpr double kUnknownSoundSeconds = 2.0;

}  // namespace eng
