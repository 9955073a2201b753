/*
 * Records for each name a hash together with the size and modification time of its file, to tell
 * later whether the file is still as it was. load and save keep the records as text, one line
 * each: hash, size and time, a tab, the name. set reads the file's state at the moment of the
 * call, so it belongs after the file is written.
 */
#include "Stamps.h"

#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

#include "Files.h"

namespace assetgen {
namespace {

// "size mtime" of a file, or "" when it is not there.
std::string fileState(const std::string& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lld %lld.%09ld", static_cast<long long>(st.st_size),
                  static_cast<long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec));
    return buf;
}

}  // namespace

std::string hashText(const std::string& text) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

void Stamps::load() {
    stamps_.clear();
    auto text = readFile(path_);
    if (!text) return;
    size_t start = 0;
    while (start < text->size()) {
        size_t nl = text->find('\n', start);
        std::string line = text->substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        size_t tab = line.find('\t');
        // Splits at the first tab, so a name may contain tabs of its own.
        if (tab != std::string::npos) stamps_[line.substr(tab + 1)] = line.substr(0, tab);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

bool Stamps::save() const {
    std::string out;
    for (const auto& [name, record] : stamps_) out += record + "\t" + name + "\n";
    return writeFileAtomically(path_, out);
}

bool Stamps::matches(const std::string& name, const std::string& hash, const std::string& file) const {
    auto it = stamps_.find(name);
    if (it == stamps_.end()) return false;
    const std::string state = fileState(file);
    // A missing file has an empty state and never matches, even if set recorded it while missing.
    return !state.empty() && it->second == hash + " " + state;
}

void Stamps::set(const std::string& name, const std::string& hash, const std::string& file) {
    stamps_[name] = hash + " " + fileState(file);
}

}  // namespace assetgen
