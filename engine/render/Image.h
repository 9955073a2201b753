// A picture in memory: RGBA, 8 bits a channel, top row first. Loading and
// saving PNG lives in a backend (render/png/); a file that is missing,
// truncated or not a PNG loads as nothing, never half an image.
//
// Pictures come from outside (the studio's art, a parent's folder), so a
// header is believed only as far as it can be true: a picture is at most
// pictureSideLimit() on a side, and claims no more pixels than its
// compressed bytes can hold (PNG's deflate packs at best 1032 bytes into one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4

    bool empty() const { return width <= 0 || height <= 0; }
    uint32_t pixel(int x, int y) const;  // 0xRRGGBBAA, 0 outside
};

// The largest picture side the game draws. A backend whose GPU holds less
// lowers the limit (to its GL_MAX_TEXTURE_SIZE) with setPictureSideLimit; it
// is clamped to 1..kMaxPictureSide and never raised past this.
constexpr int kMaxPictureSide = 8192;
void setPictureSideLimit(int side);
int pictureSideLimit();
// A file larger than this is no picture of the game: refused without being read.
constexpr uint64_t kMaxPictureFileBytes = uint64_t(64) << 20;
// The first bytes of a PNG that hold its signature and its header.
constexpr size_t kPngHeaderBytes = 33;

// Why a file of fileSize bytes that begins with head cannot be a picture the
// game holds, or "" when it may be decoded: not a PNG, a broken header, more
// than pictureSideLimit() on a side, more pixels than fileSize can hold.
std::string pngHeaderProblem(const std::string& head, uint64_t fileSize);
// Width times height from a header pngHeaderProblem accepts; 0 for any other.
uint64_t pngPixelCount(const std::string& head);

// Decode PNG bytes; false (and img left empty) on any error, on any chunk whose
// checksum fails and on any header pngHeaderProblem refuses.
bool decodePng(const std::string& bytes, Image& img);

// A PNG decoded a few rows at a time, for pictures decoded ahead in the time
// frames leave (the texture cache's preparing): start() takes the file's
// bytes and checks them as decodePng does; each decodeRows(n) decodes at most
// n more rows (of the current pass, for an interlaced picture) and says
// whether more are left; take() hands the whole picture over. Pixels are the
// same as decodePng's, which is this decoder run to the end.
class PngDecoder {
public:
    PngDecoder();
    ~PngDecoder();
    PngDecoder(PngDecoder&&) noexcept;
    PngDecoder& operator=(PngDecoder&&) noexcept;

    bool start(std::string bytes);  // false: not a readable PNG (nothing is held then)
    enum class Progress { More, Done, Failed };
    Progress decodeRows(size_t rows);  // Failed for a broken stream, or before start()
    Image take();                      // the picture, once decodeRows said Done
    size_t width() const;
    size_t height() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};
// The PNG file at PATH (a screenshot, a saved picture: not an asset, which
// the texture cache finds and checks on its search path); an empty image when
// it is missing, larger than any picture or not a readable PNG.
Image loadPngFile(const std::string& path);
// Encode an RGBA PNG with its alpha channel into out; false on any error.
// It is PngEncoder run to the end: the same bytes.
bool encodePng(const Image& img, std::string& out);

// A PNG encoded a slice of rows at a time (a picture saved in the time frames
// lend: render/PictureWriter.h). start() takes a picture whose pixels it reads
// where they are, so they must stay put and unchanged until done() (only
// read: a premultiplied picture's rows are divided into rows of the
// encoder's own, so one picture may be shared while it is saved); each
// encodeRows(n) encodes at most n more rows (the last one ends the file);
// bytes() is the file so far, whole once done().
class PngEncoder {
public:
    PngEncoder();
    ~PngEncoder();
    PngEncoder(PngEncoder&&) noexcept;
    PngEncoder& operator=(PngEncoder&&) noexcept;

    // false: empty, too large, or pixels not its size (nothing held).
    // premultiplied: the file holds the straight colour (unpremultiplyPixels).
    bool start(const Image& img, bool premultiplied = false);
    bool encodeRows(int rows);     // false once the stream failed, or before start()
    bool done() const;
    int rowsDone() const;
    int height() const;
    const std::string& bytes() const;
    std::string take();  // the bytes, leaving the encoder empty

private:
    struct State;
    std::unique_ptr<State> s_;
};
// Write an RGBA PNG with its alpha channel in place (writeFileAtomically); false
// on any error, with the reason in *why (the old file under path stays whole).
bool savePng(const Image& img, const std::string& path, std::string* why = nullptr);

}  // namespace eng
