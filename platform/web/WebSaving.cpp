#include "WebSaving.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

extern "C" void wb_storage_sync();  // web_host.js

namespace web {

void WebSaving::markLoaded() { lastSignature_ = folderSignature(); }

void WebSaving::afterFrame() {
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
