// The asset manifest: one asset a line, tab-separated fields (names hold
// blanks, so blanks never separate). The format is described in README.md.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A box inside a picture, in pixels, top-left origin.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// One shape painted on a picture.
struct Shape {
    std::string kind;  // rect, rounded, ellipse, triangle, ..., see Paint.h
    Colour colour;
    Box box;
};

struct PictureSpec {
    int width = 0, height = 0;
    Shape main;                 // its box is the whole picture unless box= is given
    std::vector<Shape> extras;  // '+' lines under the picture, painted in order
    std::string label;          // "" for none
    bool mirrorLabel = false;   // the game shows this picture mirrored
    bool hasLabelAt = false;
    int labelX = 0, labelY = 0;  // centre of the label
    bool hasInk = false;
    Colour ink;                  // label colour (default: black or white by contrast)
    bool hasTo = false;
    Colour to;                   // second colour of a gradient
    int border = -1;             // -1: chosen from the size; 0: none
    int labelSize = 0;           // largest font scale for the label; 0: chosen from the size
};

struct ParticleSpec {
    std::string texture;
    std::string preset;
    std::vector<std::pair<std::string, std::string>> overrides;  // key=value, in order
};

struct SoundSpec {
    enum class Kind { Voice, Effect, Music } kind = Kind::Effect;
    std::string param;  // voice: the words ("" = from the file name); effect: preset; music: tune
};

struct Entry {
    enum class Kind { Picture, Particles, Sound, Skeletons } kind = Kind::Picture;
    int line = 0;               // where it starts in the manifest
    std::string name;           // output file name (Skeletons: "" )
    std::string source;         // the manifest text of the entry, for up-to-date stamps
    PictureSpec picture;
    ParticleSpec particles;
    SoundSpec sound;
    std::vector<std::string> skeletonFiles;  // files the kitty skeleton writer must produce
};

struct Manifest {
    std::vector<Entry> entries;
};

// Parses manifest text. On any bad line, appends "FILE:LINE: message" to errors
// (every bad line, not only the first) and the result must not be used.
Manifest parseManifest(const std::string& text, const std::string& fileName,
                       std::vector<std::string>& errors);

// A file name the generator may write into its output folder: not empty, no
// folder separators, not "." or "..", no control characters, not one of the
// generator's own bookkeeping names (starting ".assetgen", or ending
// ".assetgen-part").
bool isSafeFileName(const std::string& name);

// Words spoken for a voice line named like "bath2_apply some soap.mp3": the
// part after the last '_', without the extension, blanks trimmed.
std::string spokenText(const std::string& fileName);

// "#rrggbb" or "#rrggbbaa".
bool parseColour(const std::string& text, Colour& out);

}  // namespace assetgen
