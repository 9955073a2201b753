/*
 * Syncs the page's storage at most once after a frame, when the engine's write count has changed.
 */
#include "WebSaving.h"

#include "engine/base/FileUtils.h"

extern "C" void wb_storage_sync();  // web_host.js

namespace web {

void WebSaving::markLoaded() { writesSeen_ = eng::filesWritten(); }

void WebSaving::afterFrame() {
    const long writes = eng::filesWritten();
    if (writes == writesSeen_) return;
    writesSeen_ = writes;
    wb_storage_sync();
}

}  // namespace web
