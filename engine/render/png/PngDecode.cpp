// Decoding a checked PNG straight into the picture's RGBA buffer.
//
// The pixel chunks are inflated as a stream, one row at a time: each row is
// unfiltered against the row before it and written at once as 8-bit RGBA
// into the one buffer the picture keeps (16-bit samples keep their high
// byte, lower depths are scaled up to 0..255). So a picture costs its RGBA
// size and a few rows, however it is stored: never the whole inflated file
// beside the pixels, nor a 16-bit copy, nor a copy handed on.
//
// zlib inflates the stream; anything out of place (a bad code, a distance
// before the start, too few bytes for the rows) fails the decode.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#define ZLIB_CONST  // zlib reads the file's bytes in place, never writes them
#include <zlib.h>

#include "render/Image.h"
#include "render/png/PngChunks.h"
#include "render/png/PngAllocations.h"

namespace eng {

namespace {

uint32_t be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The pixel chunks inflated as one stream (zlib), handed out a row at a time.
// The chunks' bytes are fed in place, one chunk after another, never joined.
class PixelStream {
public:
    PixelStream() {
        // zlib's few blocks (its state, a 32 KB window) come from the game's own heap.
        z_.zalloc = [](voidpf, uInt items, uInt size) -> voidpf {
            return ::operator new(size_t(items) * size, std::nothrow);
        };
        z_.zfree = [](voidpf, voidpf block) { ::operator delete(block); };
        ok_ = inflateInit(&z_) == Z_OK;
        // The chunks' checksums were checked before (PngChunks.cpp); the
        // stream's own Adler-32 is not: reading stops with the last row, and
        // whether the trailer came in the same bytes must not decide a picture.
        if (ok_ && inflateValidate(&z_, 0) != Z_OK) fail();
    }
    ~PixelStream() {
        if (ok_) inflateEnd(&z_);
    }
    PixelStream(const PixelStream&) = delete;
    PixelStream& operator=(const PixelStream&) = delete;

    void add(const unsigned char* data, size_t size) {
        if (size) chunks_.push_back({data, size});
    }

    // Exactly n more bytes of the stream into out; false when it is broken or ends first.
    bool read(unsigned char* out, size_t n) {
        if (!ok_) return false;
        z_.next_out = out;
        z_.avail_out = uInt(n);  // a row, filter byte included, is far below 4 GB
        while (z_.avail_out > 0) {
            if (z_.avail_in == 0) {
                if (chunk_ == chunks_.size()) return fail();  // the rows want more than the stream holds
                z_.next_in = chunks_[chunk_].data;
                z_.avail_in = uInt(chunks_[chunk_].size);  // a chunk is at most 2^31 - 1 bytes
                ++chunk_;
            }
            const int status = inflate(&z_, Z_NO_FLUSH);
            if (status == Z_STREAM_END && z_.avail_out > 0) return fail();
            if (status != Z_OK && status != Z_STREAM_END) return fail();
        }
        return true;
    }

private:
    struct Chunk {
        const unsigned char* data;
        size_t size;
    };
    z_stream z_{};
    bool ok_ = false;
    std::vector<Chunk> chunks_;
    size_t chunk_ = 0;

    bool fail() {
        if (ok_) inflateEnd(&z_);
        ok_ = false;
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

// Everything a decode in progress holds: the file's bytes (the stream reads
// them in place), the format, the stream, where the rows have got to and the
// picture being filled.
struct PngDecoder::State {
    std::string bytes;
    Format f;
    PixelStream pixels;
    size_t width = 0, height = 0, bitsPerPixel = 0, step = 0;
    std::vector<uint8_t> rgba;
    std::vector<unsigned char> rows[2];
    bool interlaced = false;
    int pass = -1;             // the pass being decoded (-1: none begun yet)
    size_t passWidth = 0, passHeight = 0, rowBytes = 0, row = 0;
};

namespace {
// Interlaced pictures come in seven passes over a grid (Adam7); plain ones in one.
struct Pass {
    size_t x0, y0, dx, dy;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass kWhole[1] = {{0, 0, 1, 1}};
}  // namespace

PngDecoder::PngDecoder() = default;
PngDecoder::~PngDecoder() = default;
PngDecoder::PngDecoder(PngDecoder&&) noexcept = default;
PngDecoder& PngDecoder::operator=(PngDecoder&&) noexcept = default;

bool PngDecoder::start(std::string bytes) {
    s_.reset();
    if (bytes.size() > size_t(std::numeric_limits<int>::max()) || !checkPngFile(bytes).empty()) return false;
    auto s = std::make_unique<State>();
    s->bytes = std::move(bytes);
    PngHeader header;
    readPngHeader(s->bytes, header);
    Format& f = s->f;
    f.colorType = header.colorType;
    f.depth = header.depth;
    f.channels = header.colorType == 2 ? 3 : header.colorType == 4 ? 2 : header.colorType == 6 ? 4 : 1;
    for (size_t i = 0; i < 256; ++i) f.palette[i * 4 + 3] = 255;

    // The chunks are whole and checked: the palette, the clear colour, the pixels.
    const auto* p = reinterpret_cast<const unsigned char*>(s->bytes.data());
    bool hasPalette = false;
    for (size_t at = 8; at + 12 <= s->bytes.size();) {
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
            s->pixels.add(data, length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += 12 + size_t(length);
    }
    if (f.colorType == 3 && !hasPalette) return false;

    s->width = header.width;
    s->height = header.height;
    s->bitsPerPixel = size_t(f.channels * f.depth);
    s->step = std::max<size_t>(1, s->bitsPerPixel / 8);  // the filters' byte distance
    const size_t widestRow = (s->width * s->bitsPerPixel + 7) / 8;
    pngNoteAllocation(s->width * s->height * 4);
    s->interlaced = header.interlace != 0;
    // Interlaced passes each write rows all down the picture, so it starts
    // whole; otherwise the rows are added as they are decoded, so starting a
    // large picture costs no clearing of megabytes nor the system's pages
    // for them (a decode a slice at a time pays that a slice at a time).
    if (s->interlaced)
        s->rgba.assign(s->width * s->height * 4, 0);
    else
        s->rgba.reserve(s->width * s->height * 4);
    for (auto& row : s->rows) row.assign(widestRow + 1, 0);
    s_ = std::move(s);
    return true;
}

namespace {
// The first pass from `from` on that has pixels in a width x height picture
// (a small picture leaves some of Adam7's passes empty), or count.
int passWithPixels(const Pass* passes, int count, int from, size_t width, size_t height) {
    while (from < count && (width <= passes[from].x0 || height <= passes[from].y0)) ++from;
    return std::min(from, count);
}
}  // namespace

PngDecoder::Progress PngDecoder::decodeRows(size_t rows) {
    if (!s_) return Progress::Failed;
    State& s = *s_;
    const Pass* passes = s.interlaced ? kAdam7 : kWhole;
    const int passCount = s.interlaced ? 7 : 1;
    auto nextPass = [&] { return passWithPixels(passes, passCount, s.pass + 1, s.width, s.height); };
    for (; rows > 0; --rows) {
        if (s.pass < 0 || s.row == s.passHeight) {
            s.pass = nextPass();
            if (s.pass == passCount) return Progress::Done;
            const Pass& ps = passes[s.pass];
            s.passWidth = (s.width - ps.x0 + ps.dx - 1) / ps.dx;
            s.passHeight = (s.height - ps.y0 + ps.dy - 1) / ps.dy;
            s.rowBytes = (s.passWidth * s.bitsPerPixel + 7) / 8;
            s.row = 0;
            std::fill(s.rows[1].begin(), s.rows[1].end(), 0);  // the row above the first
        }
        const Pass& ps = passes[s.pass];
        unsigned char* row = s.rows[s.row % 2].data();
        const unsigned char* above = s.rows[(s.row + 1) % 2].data() + 1;
        if (!s.pixels.read(row, s.rowBytes + 1) || !unfilter(row[0], row + 1, above, s.rowBytes, s.step)) {
            s_.reset();
            return Progress::Failed;
        }
        const size_t y = ps.y0 + s.row * ps.dy;
        if (!s.interlaced) s.rgba.resize((y + 1) * s.width * 4);  // within what was reserved
        writeRow(s.f, row + 1, s.passWidth, s.rgba.data() + (y * s.width + ps.x0) * 4, ps.dx * 4);
        ++s.row;
    }
    // The last row of the last pass read: nothing is left to decode.
    return s.row == s.passHeight && nextPass() == passCount ? Progress::Done : Progress::More;
}

Image PngDecoder::take() {
    Image img;
    if (!s_) return img;
    img.width = int(s_->width);
    img.height = int(s_->height);
    img.rgba = std::move(s_->rgba);
    s_.reset();
    return img;
}

size_t PngDecoder::height() const { return s_ ? s_->height : 0; }
size_t PngDecoder::width() const { return s_ ? s_->width : 0; }

bool decodePng(const std::string& bytes, Image& img) {
    img = Image{};
    PngDecoder decoder;
    if (!decoder.start(bytes)) return false;
    PngDecoder::Progress progress;
    while ((progress = decoder.decodeRows(std::numeric_limits<size_t>::max())) == PngDecoder::Progress::More) {
    }
    if (progress != PngDecoder::Progress::Done) return false;
    img = decoder.take();
    return true;
}

}  // namespace eng
