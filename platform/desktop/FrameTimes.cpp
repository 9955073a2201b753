/*
 * Appends a CSV row for each observed frame: open() starts the file, attach() gives the host a
 * callback to record(), and close() tells whether the writing held.
 */
#include "FrameTimes.h"

#include <cstdio>

#include "HeadlessHost.h"
#include "engine/engine.h"

namespace host {

const char* FrameTimes::header() { return "frame,scene,update_ms,draw_ms,drawn"; }

bool FrameTimes::open(const std::string& path, std::string& error) {
    path_ = path;
    file_.open(path, std::ios::binary | std::ios::trunc);
    if (!file_) {
        error = "cannot write the frame times '" + path + "'";
        return false;
    }
    file_ << header() << "\n";
    return true;
}

void FrameTimes::attach(HeadlessHost& host) {
    // The callback keeps the addresses of this object and the host, so clear the observer before
    // either goes.
    host.setFrameObserver([this, &host] { record(host); });
}

void FrameTimes::record(const HeadlessHost& host) {
    const eng::Director* director = eng::Director::getInstance();
    const eng::Director::FrameReport& f = director->getLastFrame();
    char times[64];
    // An update of 1.5 ms, 0.25 ms of preparing and a drawn 2 ms give "1.7500,2.0000,1".
    std::snprintf(times, sizeof times, "%.4f,%.4f,%d", f.updateMs + f.prepareMs, f.drawMs, f.drawn ? 1 : 0);
    const std::string scene = host.sceneClass();
    file_ << director->getTotalFrames() << ',' << (scene.empty() ? "-" : scene) << ',' << times << '\n';
}

bool FrameTimes::close(std::string& error) {
    file_.flush();
    // A failed write leaves the stream failed, so this one check covers the earlier rows too.
    const bool ok = bool(file_);
    file_.close();
    if (!ok) error = "cannot write the frame times '" + path_ + "'";
    return ok;
}

}  // namespace host
