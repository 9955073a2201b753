// PNG out: the game's own writer over zlib's deflate. A screenshot or the
// photo is saved inside a frame, so it is written for speed: every row takes
// the "up" filter (one subtraction a byte, which the compiler vectorises) and
// deflate runs at its fastest level, row by row, so no filtered copy of the
// picture is ever held. PngEncoder goes a slice of rows at a time (the
// picture writer's worker, which on one core works only in time the frames
// lend it); encodePng is it run to the end. Decoding is our own too
// (PngDecode.cpp).

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "render/Image.h"
#include "render/Premultiply.h"

namespace eng {
namespace {

// zlib's fastest level: for the game's screenshots smaller files than stb's
// own deflate gave at its level 8, in a fraction of the time.
constexpr int kDeflateLevel = 1;
// zlib's largest match table (some 256 KB while a picture is written): faster than its default.
constexpr int kMemLevel = 9;
// Pixel bytes gathered before they are written as one IDAT chunk.
constexpr size_t kChunkBytes = size_t(1) << 16;
constexpr uint8_t kFilterUp = 2;

void put32(std::string& out, uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

void putChunk(std::string& out, const char* type, const unsigned char* data, size_t size) {
    put32(out, uint32_t(size));
    size_t start = out.size();
    out.append(type, 4);
    if (size) out.append(reinterpret_cast<const char*>(data), size);
    put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(out.data() + start), uInt(size + 4))));
}

// Deflates each filtered row as it comes, writing an IDAT chunk whenever
// kChunkBytes of output are ready.
class IdatWriter {
public:
    explicit IdatWriter(std::string& out) : out_(out), buffer_(kChunkBytes) {
        ok_ = deflateInit2(&zs_, kDeflateLevel, Z_DEFLATED, 15, kMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
        zs_.next_out = buffer_.data();
        zs_.avail_out = uInt(buffer_.size());
    }
    ~IdatWriter() {
        if (ok_) deflateEnd(&zs_);
    }
    IdatWriter(const IdatWriter&) = delete;
    IdatWriter& operator=(const IdatWriter&) = delete;
    bool feed(const unsigned char* data, size_t size, bool last) {
        if (!ok_) return false;
        zs_.next_in = const_cast<unsigned char*>(data);
        zs_.avail_in = uInt(size);
        const int flush = last ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            int status = deflate(&zs_, flush);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return false;
            if (zs_.avail_out == 0 || (status == Z_STREAM_END && zs_.avail_out < buffer_.size())) {
                putChunk(out_, "IDAT", buffer_.data(), buffer_.size() - zs_.avail_out);
                zs_.next_out = buffer_.data();
                zs_.avail_out = uInt(buffer_.size());
            }
            if (status == Z_STREAM_END) return true;
            if (!last && zs_.avail_in == 0) return true;
        }
    }

private:
    std::string& out_;
    std::vector<unsigned char> buffer_;
    z_stream zs_{};
    bool ok_ = false;
};

}  // namespace

// The file so far, the deflate stream its rows go through, and the one
// filtered row: the picture's pixels are read where they are (a
// premultiplied picture's rows divided into two rows of their own, this one
// and the one above, which the filter reads).
struct PngEncoder::State {
    State(const Image& img, bool premultiplied)
        : pixels(img.rgba.data()), width(img.width), height(img.height), stride(size_t(img.width) * 4),
          idat(bytes), row(stride + 1), premultiplied(premultiplied) {
        if (premultiplied) {
            straight.resize(stride);
            straightAbove.resize(stride);
        }
    }
    const uint8_t* pixels;
    int width, height;
    size_t stride;
    std::string bytes;
    IdatWriter idat;  // writes into bytes: made after it
    std::vector<unsigned char> row;
    bool premultiplied;
    std::vector<uint8_t> straight, straightAbove;
    int next = 0;      // the next row to encode
    bool failed = false;
};

PngEncoder::PngEncoder() = default;
PngEncoder::~PngEncoder() = default;
PngEncoder::PngEncoder(PngEncoder&&) noexcept = default;
PngEncoder& PngEncoder::operator=(PngEncoder&&) noexcept = default;

bool PngEncoder::start(const Image& img, bool premultiplied) {
    s_.reset();
    if (img.empty() || img.width > kMaxPictureSide || img.height > kMaxPictureSide ||
        img.rgba.size() != size_t(img.width) * size_t(img.height) * 4)
        return false;
    s_ = std::make_unique<State>(img, premultiplied);
    std::string& bytes = s_->bytes;
    bytes.assign("\x89PNG\r\n\x1a\n", 8);
    const uint32_t w = uint32_t(img.width), h = uint32_t(img.height);
    const unsigned char header[13] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                                    uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h),
                                    8,  // bits a sample
                                    6,  // colour type: RGBA
                                    0, 0, 0};  // deflate, adaptive filters, not interlaced
    putChunk(bytes, "IHDR", header, sizeof header);
    return true;
}

bool PngEncoder::encodeRows(int rows) {
    if (!s_ || s_->failed) return false;
    State& s = *s_;
    const size_t stride = s.stride;
    for (int end = s.next + std::max(0, std::min(rows, s.height - s.next)); s.next < end; ++s.next) {
        const int y = s.next;
        const uint8_t* line = s.pixels + size_t(y) * stride;
        const uint8_t* above = y > 0 ? line - stride : nullptr;
        if (s.premultiplied) {
            s.straight.swap(s.straightAbove);  // the row before, divided, is the one above now
            std::memcpy(s.straight.data(), line, stride);
            unpremultiplyPixels(s.straight.data(), size_t(s.width));
            line = s.straight.data();
            above = s.straightAbove.data();
        }
        if (y == 0) {
            s.row[0] = 0;  // the first row has nothing above it
            std::memcpy(s.row.data() + 1, line, stride);
        } else {
            s.row[0] = kFilterUp;
            unsigned char* to = s.row.data() + 1;
            for (size_t i = 0; i < stride; ++i) to[i] = uint8_t(line[i] - above[i]);
        }
        const bool last = y + 1 == s.height;
        if (!s.idat.feed(s.row.data(), s.row.size(), last)) {
            s.failed = true;
            s.bytes.clear();
            return false;
        }
        if (last) putChunk(s.bytes, "IEND", nullptr, 0);
    }
    return true;
}

bool PngEncoder::done() const { return s_ && !s_->failed && s_->next == s_->height; }
int PngEncoder::rowsDone() const { return s_ ? s_->next : 0; }
int PngEncoder::height() const { return s_ ? s_->height : 0; }
const std::string& PngEncoder::bytes() const {
    static const std::string kNone;
    return s_ ? s_->bytes : kNone;
}
std::string PngEncoder::take() {
    std::string out = s_ ? std::move(s_->bytes) : std::string();
    s_.reset();
    return out;
}

bool encodePng(const Image& img, std::string& bytes) {
    bytes.clear();
    PngEncoder encoder;
    if (!encoder.start(img) || !encoder.encodeRows(img.height)) return false;
    bytes = encoder.take();
    return true;
}

}  // namespace eng
