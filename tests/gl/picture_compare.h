// Running the game's executable, and comparing two pictures of one scene drawn
// by two backends: how far apart they are on average and how many pixels are
// far off, with a difference picture to look at when they do not agree.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace gltest {

// Starts the game with these arguments; its process id (-1 when it could not start).
inline pid_t startGame(const std::vector<std::string>& args) {
    std::string exe = WB_WHISKERBLOOM;
    std::vector<std::string> copies = args;
    std::vector<char*> argv{exe.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// The exit status of a started game (-1 when it did not run to its end).
inline int waitGame(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

inline int runGame(const std::vector<std::string>& args) { return waitGame(startGame(args)); }

inline eng::Image loadPng(const std::string& path) { return eng::loadPngFile(path); }

struct PictureDifference {
    double meanPerChannel[4] = {0, 0, 0, 0};  // mean absolute difference of R, G, B, A (0..255)
    double farShare = 0;  // the share of pixels with a channel more than farThan apart
    int worst = 0;        // the largest difference of any channel
    double worstMean() const { return *std::max_element(meanPerChannel, meanPerChannel + 4); }
};

// a and b must be of one size. diff, when given, becomes a picture of the
// difference: each channel's difference x 8, opaque, so that a 1 stays black
// and an edge shows.
inline PictureDifference compare(const eng::Image& a, const eng::Image& b, int farThan,
                                 eng::Image* diff = nullptr) {
    PictureDifference d;
    const size_t pixels = size_t(a.width) * size_t(a.height);
    if (pixels == 0 || a.rgba.size() != b.rgba.size() || a.width != b.width) {
        d.farShare = 1;
        d.worst = 255;
        for (double& m : d.meanPerChannel) m = 255;
        return d;
    }
    if (diff) {
        diff->width = a.width;
        diff->height = a.height;
        diff->rgba.assign(a.rgba.size(), 255);
    }
    long sums[4] = {0, 0, 0, 0};
    size_t far = 0;
    for (size_t p = 0; p < pixels; ++p) {
        int pixelWorst = 0;
        for (size_t c = 0; c < 4; ++c) {
            const int delta = std::abs(int(a.rgba[p * 4 + c]) - int(b.rgba[p * 4 + c]));
            sums[c] += delta;
            pixelWorst = std::max(pixelWorst, delta);
            if (diff && c < 3) diff->rgba[p * 4 + c] = uint8_t(std::min(255, delta * 8));
        }
        d.worst = std::max(d.worst, pixelWorst);
        if (pixelWorst > farThan) ++far;
    }
    for (size_t c = 0; c < 4; ++c) d.meanPerChannel[c] = double(sums[c]) / double(pixels);
    d.farShare = double(far) / double(pixels);
    return d;
}

}  // namespace gltest
