// What the web host keeps across visits of the page: the game's own files
// (the user-defaults store, the shared picture) in the writable folder
// /save/, an IndexedDB-backed folder. After every frame the host looks
// whether a file there changed (the store's flush writes a new file and
// renames it over the old one, so its inode changes) and then copies the
// folder into IndexedDB (web_host.js).
//
// Only what the game saves is kept: the sound switch lives for one session,
// as on every platform.
#pragma once

#include <string>

namespace web {

class WebSaving {
public:
    explicit WebSaving(std::string writableDir) : dir_(std::move(writableDir)) {}

    // Before the launch: the folder as read back from IndexedDB is not copied
    // again; whatever the launch writes is.
    void markLoaded();
    // After each frame: copy the folder to IndexedDB when a file in it changed.
    void afterFrame();

private:
    std::string dir_;
    std::string lastSignature_;

    std::string folderSignature() const;
};

}  // namespace web
