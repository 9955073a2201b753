#include "WebSaving.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "GameGlobals.h"
#include "engine/engine.h"

extern "C" void wb_storage_sync();  // web_host.js

namespace web {

namespace {
constexpr const char* kSoundKey = "sound_flag";
}

void WebSaving::restoreBeforeLaunch() {
    const int saved = eng::UserDefault::instance().getIntegerForKey(kSoundKey, 1);
    sound_flag = saved == 0 ? 0 : 1;
    lastSoundFlag_ = sound_flag;
    lastSignature_ = folderSignature();
}

void WebSaving::applyAfterLaunch() {
    if (sound_flag != 0) return;
    // What switching the sound off does (the title screen's and the settings panel's switch).
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    audio.setBackgroundMusicVolume(0);
    audio.setEffectsVolume(0);
}

void WebSaving::afterFrame() {
    if (sound_flag != lastSoundFlag_) {
        lastSoundFlag_ = sound_flag;
        eng::UserDefault& store = eng::UserDefault::instance();
        store.setIntegerForKey(kSoundKey, sound_flag);
        store.flush();
    }
    std::string signature = folderSignature();
    if (signature != lastSignature_) {
        lastSignature_ = std::move(signature);
        wb_storage_sync();
    }
}

// Name, inode, size and change time of every file in the folder, sorted.
std::string WebSaving::folderSignature() const {
    std::vector<std::string> rows;
    if (DIR* d = opendir(dir_.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            struct stat st {};
            if (stat((dir_ + name).c_str(), &st) != 0) continue;
            rows.push_back(name + ':' + std::to_string(st.st_ino) + ':' + std::to_string(st.st_size) + ':' +
                           std::to_string(st.st_mtime));
        }
        closedir(d);
    }
    std::sort(rows.begin(), rows.end());
    std::string out;
    for (const std::string& r : rows) out += r + '\n';
    return out;
}

}  // namespace web
