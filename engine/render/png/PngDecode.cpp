// Decoding a checked PNG straight into the picture's RGBA buffer.
//
// The pixel chunks are inflated as a stream, one row at a time: each row is
// unfiltered against the row before it and written at once as 8-bit RGBA
// into the one buffer the picture keeps (16-bit samples keep their high
// byte, lower depths are scaled up to 0..255). So a picture costs its RGBA
// size and a few rows, however it is stored: never the whole inflated file
// beside the pixels, nor a 16-bit copy, nor a copy handed on.
//
// Inflate follows the deflate format (RFC 1951) inside a zlib wrapper (RFC
// 1950); the chunks' checksums were checked before (PngChunks.cpp), so the
// stream's own Adler-32 is not. Anything out of place (a bad code, a
// distance before the start, too few bytes for the rows) fails the decode.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "render/Image.h"
#include "render/png/PngChunks.h"
#include "render/png/StbCodec.h"

namespace eng {

namespace {

uint32_t be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The bytes of the pixel chunks, read one after another without joining them.
class ChunkBytes {
public:
    void add(const unsigned char* data, size_t size) {
        if (size) spans_.push_back({data, size});
    }
    bool next(unsigned char& byte) {
        while (span_ < spans_.size() && at_ == spans_[span_].size) ++span_, at_ = 0;
        if (span_ == spans_.size()) return false;
        byte = spans_[span_].data[at_++];
        return true;
    }

private:
    struct Span {
        const unsigned char* data;
        size_t size;
    };
    std::vector<Span> spans_;
    size_t span_ = 0, at_ = 0;
};

// A canonical Huffman code: codes of up to kFastBits bits are found with one
// look-up, longer ones bit by bit.
struct HuffmanCode {
    static constexpr int kFastBits = 9;
    std::array<uint16_t, 16> count{};
    std::array<uint16_t, 288> symbol{};
    std::array<uint16_t, 1 << kFastBits> fast{};  // symbol << 4 | length; 0: not a short code

    bool build(const uint8_t* lengths, int n) {
        count.fill(0);
        fast.fill(0);
        for (int s = 0; s < n; ++s) ++count[lengths[s]];
        count[0] = 0;
        int left = 1;
        for (int len = 1; len < 16; ++len) {
            left = left * 2 - count[len];
            if (left < 0) return false;  // more codes than the lengths allow
        }
        std::array<uint16_t, 16> offset{};
        for (int len = 1; len < 15; ++len) offset[len + 1] = uint16_t(offset[len] + count[len]);
        for (int s = 0; s < n; ++s)
            if (lengths[s]) symbol[offset[lengths[s]]++] = uint16_t(s);
        int code = 0, k = 0;
        for (int len = 1; len < 16; ++len, code <<= 1)
            for (int i = 0; i < count[len]; ++i, ++k, ++code) {
                if (len > kFastBits) continue;
                int reversed = 0;
                for (int b = 0; b < len; ++b) reversed |= ((code >> b) & 1) << (len - 1 - b);
                for (int j = reversed; j < (1 << kFastBits); j += 1 << len)
                    fast[size_t(j)] = uint16_t(symbol[size_t(k)] << 4 | len);
            }
        return true;
    }
};

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

class Inflater {
public:
    explicit Inflater(ChunkBytes& in) : in_(in), window_(kWindow) {}

    // The zlib wrapper's two bytes: deflate, a window of at most 32 KB, no preset dictionary.
    bool readHeader() {
        const uint32_t cmf = take(8), flg = take(8);
        return !broken_ && (cmf & 15) == 8 && (cmf >> 4) <= 7 && (cmf << 8 | flg) % 31 == 0 && !(flg & 32);
    }

    // Exactly n more bytes of the stream into out; false when it is broken or ends first.
    bool read(unsigned char* out, size_t n) {
        while (n > 0 && !broken_) {
            if (copyLeft_ > 0) {
                const size_t run = std::min(n, copyLeft_);
                for (size_t i = 0; i < run; ++i) emit(window_[(produced_ - copyDistance_) & kMask], out);
                n -= run;
                copyLeft_ -= run;
                continue;
            }
            switch (state_) {
                case State::Block:
                    if (!startBlock()) return false;
                    break;
                case State::Stored:
                    if (storedLeft_ == 0) {
                        state_ = final_ ? State::Done : State::Block;
                        break;
                    }
                    emit(uint8_t(take(8)), out);
                    --storedLeft_;
                    --n;
                    break;
                case State::Coded: {
                    const int sym = decode(literals_);
                    if (sym < 0) return false;
                    if (sym < 256) {
                        emit(uint8_t(sym), out);
                        --n;
                    } else if (sym == 256) {
                        state_ = final_ ? State::Done : State::Block;
                    } else if (sym > 285) {
                        return false;
                    } else {
                        const size_t length = kLengthBase[sym - 257] + take(kLengthExtra[sym - 257]);
                        const int d = decode(distances_);
                        if (d < 0 || d > 29) return false;
                        const size_t distance = kDistanceBase[d] + take(kDistanceExtra[d]);
                        if (distance > produced_) return false;  // before the stream's start
                        copyLeft_ = length;
                        copyDistance_ = distance;
                    }
                    break;
                }
                case State::Done:
                    return false;  // the rows want more than the stream holds
            }
        }
        return !broken_;
    }

private:
    static constexpr size_t kWindow = 32768, kMask = kWindow - 1;
    enum class State { Block, Stored, Coded, Done };

    ChunkBytes& in_;
    std::vector<uint8_t> window_;
    uint64_t produced_ = 0;
    uint64_t bits_ = 0;
    int bitCount_ = 0;
    bool broken_ = false;
    State state_ = State::Block;
    bool final_ = false;
    size_t storedLeft_ = 0, copyLeft_ = 0, copyDistance_ = 0;
    HuffmanCode literals_, distances_;

    void emit(uint8_t byte, unsigned char*& out) {
        window_[produced_ & kMask] = byte;
        ++produced_;
        *out++ = byte;
    }

    // Makes at least n bits ready when the stream has them.
    void fill(int n) {
        unsigned char byte = 0;
        while (bitCount_ < n && in_.next(byte)) {
            bits_ |= uint64_t(byte) << bitCount_;
            bitCount_ += 8;
        }
    }

    uint32_t take(int n) {
        if (n == 0) return 0;
        fill(n);
        if (bitCount_ < n) {
            broken_ = true;
            return 0;
        }
        const uint32_t v = uint32_t(bits_ & ((uint64_t(1) << n) - 1));
        bits_ >>= n;
        bitCount_ -= n;
        return v;
    }

    int decode(const HuffmanCode& code) {
        fill(HuffmanCode::kFastBits);
        const uint16_t entry = code.fast[size_t(bits_ & ((1u << HuffmanCode::kFastBits) - 1))];
        if (entry && (entry & 15) <= bitCount_) {
            bits_ >>= (entry & 15);
            bitCount_ -= (entry & 15);
            return entry >> 4;
        }
        int first = 0, index = 0, c = 0;
        for (int len = 1; len < 16; ++len) {
            c |= int(take(1));
            if (broken_) return -1;
            const int count = code.count[size_t(len)];
            if (c - count < first) return code.symbol[size_t(index + (c - first))];
            index += count;
            first = (first + count) << 1;
            c <<= 1;
        }
        broken_ = true;  // no such code
        return -1;
    }

    bool startBlock() {
        final_ = take(1) != 0;
        const uint32_t type = take(2);
        if (broken_) return false;
        if (type == 0) {
            // Stored: to the byte boundary, then the length and its complement.
            const int skip = bitCount_ % 8;
            bits_ >>= skip;
            bitCount_ -= skip;
            const uint32_t len = take(16), nlen = take(16);
            if (broken_ || (len ^ 0xffff) != nlen) return fail();
            storedLeft_ = len;
            state_ = State::Stored;
            return true;
        }
        if (type == 1) {
            uint8_t lengths[288 + 30];
            std::fill(lengths, lengths + 144, 8);
            std::fill(lengths + 144, lengths + 256, 9);
            std::fill(lengths + 256, lengths + 280, 7);
            std::fill(lengths + 280, lengths + 288, 8);
            std::fill(lengths + 288, lengths + 318, 5);
            literals_.build(lengths, 288);
            distances_.build(lengths + 288, 30);
            state_ = State::Coded;
            return true;
        }
        if (type == 2 && readCodes()) {
            state_ = State::Coded;
            return true;
        }
        return fail();
    }

    bool readCodes() {
        const int literalCount = int(take(5)) + 257, distanceCount = int(take(5)) + 1, lengthCount = int(take(4)) + 4;
        if (broken_ || literalCount > 286 || distanceCount > 30) return false;
        uint8_t codeLengths[19] = {};
        for (int i = 0; i < lengthCount; ++i) codeLengths[kCodeLengthOrder[i]] = uint8_t(take(3));
        HuffmanCode lengthCode;
        if (broken_ || !lengthCode.build(codeLengths, 19)) return false;
        uint8_t lengths[286 + 30] = {};
        const int total = literalCount + distanceCount;
        for (int i = 0; i < total;) {
            const int sym = decode(lengthCode);
            if (sym < 0) return false;
            if (sym < 16) {
                lengths[i++] = uint8_t(sym);
                continue;
            }
            int repeat = 0;
            uint8_t value = 0;
            if (sym == 16) {
                if (i == 0) return false;
                value = lengths[i - 1];
                repeat = 3 + int(take(2));
            } else if (sym == 17) {
                repeat = 3 + int(take(3));
            } else {
                repeat = 11 + int(take(7));
            }
            if (broken_ || i + repeat > total) return false;
            std::fill(lengths + i, lengths + i + repeat, value);
            i += repeat;
        }
        if (lengths[256] == 0) return false;  // no end of block
        return literals_.build(lengths, literalCount) && distances_.build(lengths + literalCount, distanceCount);
    }

    bool fail() {
        broken_ = true;
        return false;
    }
};

// Undoes a row's filter in place, against the row above (zeros for the first).
bool unfilter(int filter, unsigned char* row, const unsigned char* above, size_t size, size_t step) {
    switch (filter) {
        case 0: return true;
        case 1:
            for (size_t i = step; i < size; ++i) row[i] = uint8_t(row[i] + row[i - step]);
            return true;
        case 2:
            for (size_t i = 0; i < size; ++i) row[i] = uint8_t(row[i] + above[i]);
            return true;
        case 3:
            for (size_t i = 0; i < size; ++i)
                row[i] = uint8_t(row[i] + ((i >= step ? row[i - step] : 0) + above[i]) / 2);
            return true;
        case 4:
            for (size_t i = 0; i < size; ++i) {
                const int a = i >= step ? row[i - step] : 0, b = above[i], c = i >= step ? above[i - step] : 0;
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                row[i] = uint8_t(row[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
            }
            return true;
    }
    return false;
}

struct Format {
    int colorType = 0, depth = 0, channels = 0;
    std::array<uint8_t, 256 * 4> palette{};  // RGBA; entries past PLTE stay black and opaque
    bool hasKey = false;
    uint16_t key[3] = {};  // tRNS for grey and RGB: the one colour that is clear
};

// Sample i of a row of samples of the format's depth, at its full depth.
uint32_t sampleAt(const unsigned char* row, size_t i, int depth) {
    if (depth == 8) return row[i];
    if (depth == 16) return uint32_t(row[2 * i]) << 8 | row[2 * i + 1];
    const size_t bit = i * size_t(depth);
    return (row[bit / 8] >> (8 - depth - int(bit % 8))) & ((1u << depth) - 1);
}

// A sample of any depth as 0..255: the high byte of 16 bits, lower depths scaled up.
uint8_t toByte(uint32_t sample, int depth) {
    if (depth == 16) return uint8_t(sample >> 8);
    if (depth == 8) return uint8_t(sample);
    return uint8_t(sample * 255 / ((1u << depth) - 1));
}

void writeRow(const Format& f, const unsigned char* row, size_t width, unsigned char* out, size_t outStep) {
    for (size_t x = 0; x < width; ++x, out += outStep) {
        const size_t s = x * size_t(f.channels);
        switch (f.colorType) {
            case 0: {
                const uint32_t g = sampleAt(row, s, f.depth);
                out[0] = out[1] = out[2] = toByte(g, f.depth);
                out[3] = f.hasKey && g == f.key[0] ? 0 : 255;
                break;
            }
            case 2: {
                const uint32_t r = sampleAt(row, s, f.depth), g = sampleAt(row, s + 1, f.depth),
                               b = sampleAt(row, s + 2, f.depth);
                out[0] = toByte(r, f.depth);
                out[1] = toByte(g, f.depth);
                out[2] = toByte(b, f.depth);
                out[3] = f.hasKey && r == f.key[0] && g == f.key[1] && b == f.key[2] ? 0 : 255;
                break;
            }
            case 3: std::memcpy(out, &f.palette[sampleAt(row, s, f.depth) * 4], 4); break;
            case 4:
                out[0] = out[1] = out[2] = toByte(sampleAt(row, s, f.depth), f.depth);
                out[3] = toByte(sampleAt(row, s + 1, f.depth), f.depth);
                break;
            default:
                for (int c = 0; c < 4; ++c) out[c] = toByte(sampleAt(row, s + size_t(c), f.depth), f.depth);
                break;
        }
    }
}

}  // namespace

bool decodePng(const std::string& bytes, Image& img) {
    img = Image{};
    if (bytes.size() > size_t(std::numeric_limits<int>::max()) || !checkPngFile(bytes).empty()) return false;
    PngHeader header;
    readPngHeader(bytes, header);
    Format f;
    f.colorType = header.colorType;
    f.depth = header.depth;
    f.channels = header.colorType == 2 ? 3 : header.colorType == 4 ? 2 : header.colorType == 6 ? 4 : 1;
    for (size_t i = 0; i < 256; ++i) f.palette[i * 4 + 3] = 255;

    // The chunks are whole and checked: the palette, the clear colour, the pixels.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    ChunkBytes pixels;
    bool hasPalette = false;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = be32(p + at);
        const unsigned char* type = p + at + 4;
        const unsigned char* data = p + at + 8;
        if (std::memcmp(type, "PLTE", 4) == 0) {
            if (length % 3 != 0 || length > 256 * 3) return false;
            for (size_t i = 0; i < length / 3; ++i) std::memcpy(&f.palette[i * 4], data + i * 3, 3);
            hasPalette = true;
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            if (f.colorType == 3) {
                for (size_t i = 0; i < std::min<size_t>(length, 256); ++i) f.palette[i * 4 + 3] = data[i];
            } else if ((f.colorType == 0 && length >= 2) || (f.colorType == 2 && length >= 6)) {
                f.hasKey = true;
                // Below 16 bits only the key's low bits count.
                const uint32_t mask = f.depth == 16 ? 0xffff : (1u << f.depth) - 1;
                for (int c = 0; c < (f.colorType == 2 ? 3 : 1); ++c)
                    f.key[c] = uint16_t((uint32_t(data[2 * c]) << 8 | data[2 * c + 1]) & mask);
            }
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            pixels.add(data, length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += 12 + size_t(length);
    }
    if (f.colorType == 3 && !hasPalette) return false;

    const size_t width = header.width, height = header.height;
    const size_t bitsPerPixel = size_t(f.channels * f.depth);
    const size_t step = std::max<size_t>(1, bitsPerPixel / 8);  // the filters' byte distance
    const size_t widestRow = (width * bitsPerPixel + 7) / 8;
    pngNoteAllocation(width * height * 4);
    std::vector<uint8_t> rgba(width * height * 4);
    std::vector<unsigned char> rows[2] = {std::vector<unsigned char>(widestRow + 1),
                                          std::vector<unsigned char>(widestRow + 1)};
    Inflater inflate(pixels);
    if (!inflate.readHeader()) return false;

    // Interlaced pictures come in seven passes over a grid (Adam7); plain ones in one.
    struct Pass {
        size_t x0, y0, dx, dy;
    };
    static constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static constexpr Pass kWhole[1] = {{0, 0, 1, 1}};
    const Pass* passes = header.interlace ? kAdam7 : kWhole;
    const int passCount = header.interlace ? 7 : 1;
    for (int pass = 0; pass < passCount; ++pass) {
        const Pass& ps = passes[pass];
        if (width <= ps.x0 || height <= ps.y0) continue;
        const size_t passWidth = (width - ps.x0 + ps.dx - 1) / ps.dx, passHeight = (height - ps.y0 + ps.dy - 1) / ps.dy;
        const size_t rowBytes = (passWidth * bitsPerPixel + 7) / 8;
        std::fill(rows[1].begin(), rows[1].end(), 0);  // the row above the first
        for (size_t r = 0; r < passHeight; ++r) {
            unsigned char* row = rows[r % 2].data();
            const unsigned char* above = rows[(r + 1) % 2].data() + 1;
            if (!inflate.read(row, rowBytes + 1) || !unfilter(row[0], row + 1, above, rowBytes, step)) return false;
            const size_t y = ps.y0 + r * ps.dy;
            writeRow(f, row + 1, passWidth, rgba.data() + (y * width + ps.x0) * 4, ps.dx * 4);
        }
    }
    img.width = int(width);
    img.height = int(height);
    img.rgba = std::move(rgba);
    return true;
}

}  // namespace eng
