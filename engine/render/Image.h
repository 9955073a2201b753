// A picture in memory: RGBA, 8 bits a channel, top row first. Loading and
// saving PNG lives in a backend (render/png/); a file that is missing,
// truncated or not a PNG loads as nothing, never half an image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4

    bool empty() const { return width <= 0 || height <= 0; }
    uint32_t pixel(int x, int y) const;  // 0xRRGGBBAA, 0 outside
};

// Decode PNG bytes; false (and img left empty) on any error.
bool decodePng(const std::string& bytes, Image& img);
// Encode an RGBA PNG with its alpha channel into out; false on any error.
bool encodePng(const Image& img, std::string& out);
// Write an RGBA PNG with its alpha channel in place (writeFileAtomically); false
// on any error, with the reason in *why (the old file under path stays whole).
bool savePng(const Image& img, const std::string& path, std::string* why = nullptr);

}  // namespace eng
