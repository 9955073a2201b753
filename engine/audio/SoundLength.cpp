#include "audio/SoundLength.h"

#include <cstdint>
#include <cstring>

namespace eng {

namespace {

uint8_t at(const std::string& b, size_t i) { return uint8_t(b[i]); }

uint32_t le32(const std::string& b, size_t i) {
    return uint32_t(at(b, i)) | uint32_t(at(b, i + 1)) << 8 | uint32_t(at(b, i + 2)) << 16 |
           uint32_t(at(b, i + 3)) << 24;
}

// --- MP3 --------------------------------------------------------------------------

// Bit rates in kbit/s by index 1..14: MPEG-1 layers I, II, III, then MPEG-2
// and 2.5 layer I, and MPEG-2 and 2.5 layers II and III.
constexpr int kBitRates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
// Sample rates by version code (0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1) and index.
constexpr int kSampleRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

struct Frame {
    size_t bytes;
    int samples, sampleRate;
    size_t sideInfoEnd;  // where a frame's audio data (or an encoder's tag) starts
};

// The frame whose header starts at i; false when no valid header is there.
bool readFrame(const std::string& b, size_t i, Frame& f) {
    if (i + 4 > b.size()) return false;
    const uint8_t b1 = at(b, i + 1), b2 = at(b, i + 2);
    if (at(b, i) != 0xFF || (b1 & 0xE0) != 0xE0) return false;
    const int version = (b1 >> 3) & 3, layerCode = (b1 >> 1) & 3;
    const int rateIndex = b2 >> 4, srIndex = (b2 >> 2) & 3, padding = (b2 >> 1) & 1;
    const bool mono = (at(b, i + 3) >> 6) == 3;
    if (version == 1 || layerCode == 0 || rateIndex == 0 || rateIndex == 15 || srIndex == 3) return false;
    const int layer = 4 - layerCode;  // 1, 2 or 3
    const bool mpeg1 = version == 3;
    const int table = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
    const long bitRate = long(kBitRates[table][rateIndex]) * 1000;
    f.sampleRate = kSampleRates[version][srIndex];
    f.samples = layer == 1 ? 384 : (layer == 3 && !mpeg1 ? 576 : 1152);
    if (layer == 1)
        f.bytes = size_t((12 * bitRate / f.sampleRate + padding) * 4);
    else
        f.bytes = size_t(long(f.samples) / 8 * bitRate / f.sampleRate + padding);
    f.sideInfoEnd = i + 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    return f.bytes >= 4;
}

uint32_t be32(const std::string& b, size_t i) {
    return uint32_t(at(b, i)) << 24 | uint32_t(at(b, i + 1)) << 16 | uint32_t(at(b, i + 2)) << 8 | at(b, i + 3);
}

// An encoder's first frame may hold no sound but a "Xing" or "Info" tag, and
// after it LAME's tag with the silence it added in front (delay) and at the
// end (padding), which decoders leave out. True when frame f is such a tag;
// trimmed is then the number of samples to leave out.
bool readEncoderTag(const std::string& b, const Frame& f, long& trimmed) {
    size_t i = f.sideInfoEnd;
    if (i + 8 > b.size() || (b.compare(i, 4, "Xing") != 0 && b.compare(i, 4, "Info") != 0)) return false;
    const uint32_t flags = be32(b, i + 4);
    i += 8;
    if (flags & 1) i += 4;    // frame count
    if (flags & 2) i += 4;    // byte count
    if (flags & 4) i += 100;  // seek table
    if (flags & 8) i += 4;    // quality
    trimmed = 0;
    if (i + 24 <= b.size() && b.compare(i, 4, "LAME") == 0) {
        const long delay = long(at(b, i + 21)) << 4 | at(b, i + 22) >> 4;
        const long padding = long(at(b, i + 22) & 0x0F) << 8 | at(b, i + 23);
        trimmed = delay + padding;
    }
    return true;
}

}  // namespace

Mp3Frames readMp3Frames(const std::string& b) {
    Mp3Frames out;
    size_t i = 0;
    if (b.size() >= 10 && b.compare(0, 3, "ID3") == 0) {
        // ID3v2: a 10-byte header, then a size in four 7-bit bytes (and a footer when flagged).
        size_t size = 0;
        for (int k = 6; k < 10; ++k) size = size << 7 | (at(b, size_t(k)) & 0x7F);
        i = 10 + size + ((at(b, 5) & 0x10) ? 10 : 0);
    }
    // Where one frame ends, another frame, an ID3v1 tag or the end of the file begins.
    auto followed = [&b](size_t end) {
        Frame next;
        return end == b.size() || (end + 3 <= b.size() && b.compare(end, 3, "TAG") == 0) || readFrame(b, end, next);
    };
    double seconds = 0;
    bool first = true;
    while (i + 4 <= b.size()) {
        Frame f;
        if (readFrame(b, i, f)) {
            long trimmed = 0;
            if (first && readEncoderTag(b, f, trimmed)) {
                seconds -= double(trimmed) / f.sampleRate;  // the tag frame itself is silent
            } else {
                seconds += double(f.samples) / f.sampleRate;
                ++out.frames;
            }
            out.linked += followed(i + f.bytes);
            first = false;
            i += f.bytes;
        } else {
            ++i;  // damaged or not a frame: look for the next header
            ++out.skipped;
        }
    }
    if (i < b.size()) out.skipped += b.size() - i;  // a tail too short for a header
    out.seconds = out.frames > 0 && seconds > 0 ? seconds : 0;
    return out;
}

namespace {

double mp3Seconds(const std::string& b) {
    const Mp3Frames frames = readMp3Frames(b);
    return frames.frames == 0 ? -1 : frames.seconds;
}

// --- WAV ----------------------------------------------------------------------------

double wavSeconds(const std::string& b) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return -1;
    uint32_t byteRate = 0;
    size_t i = 12;
    while (i + 8 <= b.size()) {
        const uint32_t size = le32(b, i + 4);
        if (b.compare(i, 4, "fmt ") == 0 && size >= 12 && i + 8 + 12 <= b.size()) byteRate = le32(b, i + 16);
        if (b.compare(i, 4, "data") == 0) {
            if (byteRate == 0) return -1;
            // A data chunk cut short plays only what is there.
            const size_t have = b.size() - (i + 8);
            return double(size < have ? size : have) / byteRate;
        }
        i += 8 + size_t(size) + (size & 1);
    }
    return -1;
}

}  // namespace

double soundSeconds(const std::string& bytes) {
    const double wav = wavSeconds(bytes);
    return wav >= 0 ? wav : mp3Seconds(bytes);
}

}  // namespace eng
