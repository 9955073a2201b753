/*
 * Judges a PNG by its header and chunk framing, without inflating any pixels. One path needs just
 * the first bytes and the file's size, the other walks every chunk up to IEND; both parse the
 * header first and finish by weighing the claimed dimensions against the compressed bytes.
 * Problems come back as text, an empty string meaning none was found.
 */
#include "render/png/PngChunks.h"

#include <array>
#include <cstring>

#include "render/Image.h"

namespace eng {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Deflate codes a match of 258 bytes in no fewer than 2 bits: no stream
// unpacks to more than 1032 bytes for each of its own.
constexpr uint64_t kDeflateBestRatio = 1032;
// A chunk is its length, type, data and checksum.
constexpr size_t kChunkFrame = 12;
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// A fuzzer's mutations almost never keep a checksum right: its build skips
// them, so that it explores the decoder behind them.
constexpr bool kCheckChecksums = false;
#else
constexpr bool kCheckChecksums = true;
#endif

// Runs each byte value through eight shifts, low bit first, which is why the polynomial stands in
// its bit-reversed form.
constexpr std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

// The running value starts as all ones and is inverted at the end, as PNG's checksum requires;
// empty input gives 0.
uint32_t crc32(const unsigned char* data, size_t size) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) c = kCrcTable[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// Each byte is widened before its shift: as a plain int, one of 0x80 or more shifted by 24 would
// reach the sign bit.
uint32_t be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Bits per pixel of a valid depth and colour type, 0 for an invalid pair.
int bitsPerPixel(int depth, int colorType) {
    auto oneOf = [depth](std::initializer_list<int> allowed) {
        for (int d : allowed)
            if (d == depth) return true;
        return false;
    };
    switch (colorType) {
        case 0: return oneOf({1, 2, 4, 8, 16}) ? depth : 0;       // grey
        case 2: return oneOf({8, 16}) ? depth * 3 : 0;            // RGB
        case 3: return oneOf({1, 2, 4, 8}) ? depth : 0;           // palette
        case 4: return oneOf({8, 16}) ? depth * 2 : 0;            // grey and alpha
        case 6: return oneOf({8, 16}) ? depth * 4 : 0;            // RGBA
        default: return 0;
    }
}

std::string sizeText(const PngHeader& h) {
    return std::to_string(h.width) + " x " + std::to_string(h.height);
}

}  // namespace

// The header stays at its defaults until signature, length, framing and checksum pass; a later
// refusal leaves the claimed values in it.
std::string readPngHeader(const std::string& data, PngHeader& header) {
    header = PngHeader{};
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    if (data.size() < sizeof kSignature || std::memcmp(p, kSignature, sizeof kSignature) != 0)
        return "not a PNG";
    if (data.size() < kPngHeaderBytes) return "cut short in its header";
    if (be32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) return "no header first";
    // The checksum covers the type and the data, 4 + 13 = 17 bytes from offset 12, so it sits at
    // 29.
    if (kCheckChecksums && crc32(p + 12, 17) != be32(p + 29)) return "header checksum fails";
    header.width = be32(p + 16);
    header.height = be32(p + 20);
    header.depth = p[24];
    header.colorType = p[25];
    header.interlace = p[28];
    if (header.width == 0 || header.height == 0) return "header claims no pixels";
    if (bitsPerPixel(header.depth, header.colorType) == 0) return "unknown pixel format";
    if (p[26] != 0 || p[27] != 0 || header.interlace > 1) return "unknown compression, filter or interlace";
    return "";
}

std::string pngClaimProblem(const PngHeader& header, uint64_t compressedBytes) {
    const uint64_t side = uint64_t(pictureSideLimit());
    if (header.width > side || header.height > side)
        return "claims " + sizeText(header) + " pixels, more than " + std::to_string(side) + " on a side";
    // Each row is a filter byte and its packed pixels; interlacing only adds bytes.
    const uint64_t rowBytes = 1 + (uint64_t(header.width) * bitsPerPixel(header.depth, header.colorType) + 7) / 8;
    // 100 x 100 in RGBA8 needs 401 * 100 = 40100 bytes, so 39 compressed bytes pass (40248) and 38
    // do not (39216). The side check comes first to bound this product.
    if (rowBytes * header.height > kDeflateBestRatio * compressedBytes)
        return "claims " + sizeText(header) + " pixels, more than " + std::to_string(compressedBytes) +
               " compressed bytes can hold";
    return "";
}

std::string pngHeaderProblem(const std::string& head, uint64_t fileSize) {
    PngHeader header;
    std::string problem = readPngHeader(head, header);
    if (problem.empty() && fileSize > kMaxPictureFileBytes) problem = "far larger than any picture";
    // Everything behind the header counts as compressed here, a looser bound than checkPngFile's
    // sum of IDAT data. The size test keeps the unsigned subtraction from wrapping.
    if (problem.empty()) problem = pngClaimProblem(header, fileSize > kPngHeaderBytes ? fileSize - kPngHeaderBytes : 0);
    return problem;
}

// 0 means an unreadable header, since a valid one has no zero side. The product is taken in 64
// bits: 70000 x 70000 would overflow 32.
uint64_t pngPixelCount(const std::string& head) {
    PngHeader header;
    if (!readPngHeader(head, header).empty()) return 0;
    return uint64_t(header.width) * header.height;
}

std::string checkPngFile(const std::string& bytes) {
    PngHeader header;
    if (std::string problem = readPngHeader(bytes, header); !problem.empty()) return problem;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    uint64_t compressed = 0;
    size_t at = sizeof kSignature;
    for (;;) {
        if (bytes.size() - at < kChunkFrame) return "cut short before its end";
        const uint32_t length = be32(p + at);
        // Compared by subtraction, because adding a hostile length to the offset could wrap where
        // size_t has 32 bits. Passing it also keeps the offset within the file for the next round.
        if (length > bytes.size() - at - kChunkFrame) return "cut short in a chunk";
        if (kCheckChecksums && crc32(p + at + 4, size_t(length) + 4) != be32(p + at + 8 + length))
            return "a chunk's checksum fails";
        const unsigned char* type = p + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0) compressed += length;
        // Even an empty chunk advances by 12 bytes, so the walk ends.
        at += kChunkFrame + length;
        if (std::memcmp(type, "IEND", 4) == 0) break;
    }
    if (compressed == 0) return "no pixel data";
    return pngClaimProblem(header, compressed);
}

}  // namespace eng
