// --frame-times FILE: one CSV line per frame the headless run plays,
//
//   frame,scene,update_ms,draw_ms,drawn
//
// frame: frames since launch; scene: the running scene's class; update_ms:
// input, actions, timers and the scene swap, and the pictures prepared ahead
// after the drawing in the time the frame had left; draw_ms: drawing the whole
// surface as a window would; drawn: 1, or 0 for a frame that showed nothing
// new and so was not drawn. Times are wall clock, in milliseconds.
#pragma once

#include <fstream>
#include <string>

namespace host {

class HeadlessHost;

class FrameTimes {
public:
    // Opens PATH for writing and writes the header; false with a message.
    bool open(const std::string& path, std::string& error);
    // Hooks the writer to every frame HOST runs from now on.
    void attach(HeadlessHost& host);
    // Flushes and closes; false with a message when a line could not be written.
    bool close(std::string& error);

    // The CSV header line (without the line end).
    static const char* header();

private:
    std::ofstream file_;
    std::string path_;
    void record(const HeadlessHost& host);
};

}  // namespace host
