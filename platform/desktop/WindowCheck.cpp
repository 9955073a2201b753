/*
 * Turns the environment variables of a scripted window run into a WindowCheck. The frame count
 * comes first: without it the other variables are not read and the result stays empty. On false,
 * check may be partly filled and should not be used.
 */
#include "WindowCheck.h"

#include <cstdio>

#include "engine/base/Log.h"

namespace host {

namespace {

// The whole of TEXT must match FORMAT, which ends in %n.
template <typename... Args>
bool scanAll(const char* text, const char* format, Args*... values) {
    // The %n stores how many characters were read but does not add to sscanf's count. It stays -1
    // if scanning stops early; "12x" leaves it at 2, where the text has not ended, so the value is
    // refused.
    int used = -1;
    return std::sscanf(text, format, values..., &used) == int(sizeof...(Args)) && used >= 0 && text[used] == '\0';
}

}  // namespace

bool readWindowCheck(const char* (*getenv)(const char*), WindowCheck& check, std::string& error) {
    check = {};
    const char* frames = getenv("WHISKERBLOOM_WINDOW_FRAMES");
    if (!frames || !*frames) return true;
    if (!scanAll(frames, "%ld%n", &check.frames) || check.frames <= 0) {
        error = "WHISKERBLOOM_WINDOW_FRAMES wants a number of frames above 0, not '" + eng::printable(frames) + "'";
        return false;
    }
    if (const char* click = getenv("WHISKERBLOOM_WINDOW_CLICK"); click && *click) {
        WindowCheck::Click c{};
        // Frames count from 1, so "10,20@0" is refused.
        if (!scanAll(click, "%d,%d@%ld%n", &c.x, &c.y, &c.frame) || c.frame < 1) {
            error = "WHISKERBLOOM_WINDOW_CLICK wants X,Y@FRAME, not '" + eng::printable(click) + "'";
            return false;
        }
        check.click = c;
    }
    if (const char* size = getenv("WHISKERBLOOM_WINDOW_SIZE"); size && *size) {
        WindowCheck::Resize r{};
        if (!scanAll(size, "%dx%d@%ld%n", &r.width, &r.height, &r.frame) || r.width <= 0 || r.height <= 0 ||
            r.frame < 1) {
            error = "WHISKERBLOOM_WINDOW_SIZE wants WxH@FRAME, not '" + eng::printable(size) + "'";
            return false;
        }
        check.resize = r;
    }
    if (const char* out = getenv("WHISKERBLOOM_WINDOW_OUT")) check.out = out;
    return true;
}

}  // namespace host
