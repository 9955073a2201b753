// What the web host keeps across visits of the page.
//
// The game's own files (the user-defaults store, the shared picture) are
// written into the writable folder /save/, an IndexedDB-backed folder; after
// every frame the host looks whether a file there changed (the store's flush
// writes a new file and renames it over the old one, so its inode changes)
// and then copies the folder into IndexedDB (web_host.js).
//
// A page is reloaded far more often than an app is started again, so the
// web host also keeps the player's sound switch: it is saved in the
// user-defaults store under "sound_flag" when the player switches it, and
// put back before the launch (with the volumes the switch sets after it).
// The game itself still keeps nothing between launches.
#pragma once

#include <string>

namespace web {

class WebSaving {
public:
    explicit WebSaving(std::string writableDir) : dir_(std::move(writableDir)) {}

    // Before the launch: the saved sound switch becomes the game's.
    void restoreBeforeLaunch();
    // After the launch: the volumes that go with a switched-off sound.
    void applyAfterLaunch();
    // After each frame: save a switch that changed, copy changed files to IndexedDB.
    void afterFrame();

private:
    std::string dir_;
    std::string lastSignature_;
    int lastSoundFlag_ = 1;

    std::string folderSignature() const;
};

}  // namespace web
