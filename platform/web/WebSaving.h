// What the web host keeps across visits of the page: the game's own files
// (the user-defaults store, the shared picture) in the writable folder
// /save/, an IndexedDB-backed folder. Every file the game writes goes
// through the engine's one safe writer, which counts its writes: after a
// frame in which the count moved, the host copies the folder into IndexedDB
// (web_host.js).
//
// Only what the game saves is kept: the sound switch lives for one session,
// as on every platform.
#pragma once

namespace web {

class WebSaving {
public:
    // Before the launch: the folder as read back from IndexedDB is not copied
    // again; whatever the launch writes is.
    void markLoaded();
    // After each frame: copy the folder to IndexedDB when a file was written.
    void afterFrame();

private:
    long writesSeen_ = 0;
};

}  // namespace web
