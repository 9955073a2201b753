// The desktop's part of the host-less bridge (DemoClassHostless.cpp): the
// desktop has no share sheet, so it says where the picture is, and what the
// phone would have been asked.
#include <cstdio>
#include <string>

#include "HostlessBridge.h"

namespace hostless {

void echoHostCall(const std::string&) {}  // the event record holds every call

void shareSavedPicture(const std::string& path) {
    std::printf("share: the picture is saved at %s (a phone would open its share sheet: SaveImageAndroidJNI)\n",
                path.c_str());
    std::fflush(stdout);
}

}  // namespace hostless
