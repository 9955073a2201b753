// The browser's part of the host-less bridge (platform/desktop/
// DemoClassHostless.cpp): sharing offers "Image_Save.png" from the writable
// folder to the player (the share sheet, or a download) and then answers as
// the phone's host does once the sheet is closed (in the page's test mode the
// script answers for the host, with `host saveShareCallback`, as in the
// headless driver); every host call (ads,
// promotion, banners: nothing to reach on a web page) is echoed on the
// browser's console.
#include <string>

#include "HostCallbacks.h"
#include "HostlessBridge.h"
#include "WebHost.h"

extern "C" {
void wb_share_file(const char* path);  // web_host.js
void wb_host_log(const char* text);    // web_host.js
}

namespace hostless {

void echoHostCall(const std::string& line) { wb_host_log(line.c_str()); }

void shareSavedPicture(const std::string& path) {
    wb_share_file(path.c_str());
    if (!web::inTestMode()) hostSaveShareCallback();
}

}  // namespace hostless
