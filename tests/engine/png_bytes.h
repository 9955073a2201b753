// PNG files written byte by byte for the decoder's tests: any colour type,
// depth or interlace, and headers that lie. Pixels go in stored (uncompressed)
// deflate blocks, so a test states every byte the decoder sees, and nothing
// here shares code with the codec under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pngbytes {

inline std::string be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

inline uint32_t crc(const std::string& bytes) {
    uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

inline std::string chunk(const std::string& type, const std::string& data) {
    return be32(uint32_t(data.size())) + type + data + be32(crc(type + data));
}

inline std::string header(uint32_t width, uint32_t height, int depth, int colorType, int interlace = 0) {
    return chunk("IHDR", be32(width) + be32(height) + char(depth) + char(colorType) + '\0' + '\0' + char(interlace));
}

inline const std::string& signature() {
    static const std::string sig("\x89PNG\r\n\x1a\n", 8);
    return sig;
}

// A zlib stream holding raw in stored blocks, with its Adler-32 checksum.
inline std::string zlibStored(const std::string& raw) {
    std::string out("\x78\x01", 2);
    size_t at = 0;
    do {
        size_t n = std::min<size_t>(raw.size() - at, 65535);
        bool last = at + n == raw.size();
        out += char(last ? 1 : 0);
        out += char(n & 0xff);
        out += char(n >> 8);
        out += char(~n & 0xff);
        out += char((~n >> 8) & 0xff);
        out.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
    return out + be32(b << 16 | a);
}

// A zlib stream of n zero bytes, packed as a real encoder would (one fixed
// Huffman block: a zero, then copies of 258 bytes from one byte back), so
// that a picture of millions of pixels fits in a small file.
inline std::string zlibZeros(uint64_t n) {
    std::string out("\x78\x01", 2);
    uint64_t bits = 0;
    int count = 0;
    auto put = [&](uint32_t code, int length, bool reversed) {  // Huffman codes go high bit first
        for (int i = 0; i < length; ++i) {
            const uint32_t bit = reversed ? (code >> (length - 1 - i)) & 1 : (code >> i) & 1;
            bits |= uint64_t(bit) << count;
            if (++count == 64) {
                for (int k = 0; k < 8; ++k) out += char(bits >> (8 * k));
                bits = 0;
                count = 0;
            }
        }
    };
    put(1, 1, false);  // the last block
    put(1, 2, false);  // fixed codes
    uint64_t left = n;
    if (left > 0) put(0x30, 8, true), --left;  // a literal zero
    for (; left >= 258; left -= 258) {
        put(0xc5, 8, true);  // length 258
        put(0, 5, true);     // distance 1
    }
    for (; left > 0; --left) put(0x30, 8, true);
    put(0, 7, true);  // end of block
    while (count % 8) put(0, 1, false);
    for (int k = 0; k < count / 8; ++k) out += char(bits >> (8 * k));
    const uint32_t a = 1, b = uint32_t(n % 65521);
    return out + be32(b << 16 | a);
}

// A whole file: the header chunk, any chunks before the pixels (PLTE, tRNS),
// the filtered pixel rows raw as one IDAT, and the end.
inline std::string file(const std::string& headerChunk, const std::string& raw,
                        const std::vector<std::string>& before = {}) {
    std::string out = signature() + headerChunk;
    for (const auto& c : before) out += c;
    return out + chunk("IDAT", zlibStored(raw)) + chunk("IEND", "");
}

}  // namespace pngbytes
