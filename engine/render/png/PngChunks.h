// Walks a PNG's chunks before any pixel is decoded: the signature, the
// header (IHDR, first and whole), every chunk's checksum, the end chunk, and
// how many compressed pixel bytes (IDAT) the file holds. What a header claims
// is weighed against the side limit and the compressed size here, so the
// decoder is only ever handed a picture whose size can be true.
#pragma once

#include <cstdint>
#include <string>

namespace eng {

struct PngHeader {
    uint32_t width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
};

// Reads the signature and header from the first kPngHeaderBytes of data;
// "" or why they are not a PNG header.
std::string readPngHeader(const std::string& data, PngHeader& header);

// Why a header cannot be a picture the game holds when its pixels come in
// compressedBytes bytes: too large a side, or more filtered bytes than
// deflate's best ratio lets compressedBytes hold. "" when it may be true.
std::string pngClaimProblem(const PngHeader& header, uint64_t compressedBytes);

// The whole file: header, every chunk whole with its checksum, an IDAT, the
// end chunk, and a claim that fits the IDAT bytes. "" or the first problem.
std::string checkPngFile(const std::string& bytes);

}  // namespace eng
