#include "Stamps.h"

#include <cstdint>
#include <cstdio>

#include "Files.h"

namespace assetgen {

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
        if (tab == 16) stamps_[line.substr(tab + 1)] = line.substr(0, tab);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

bool Stamps::save() const {
    std::string out;
    for (const auto& [name, hash] : stamps_) out += hash + "\t" + name + "\n";
    return writeFileAtomically(path_, out);
}

bool Stamps::matches(const std::string& name, const std::string& hash) const {
    auto it = stamps_.find(name);
    return it != stamps_.end() && it->second == hash;
}

}  // namespace assetgen
