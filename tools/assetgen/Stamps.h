// Up-to-date records: for each file made, a hash of the manifest lines (and
// generator version) it was made from, and the file's size and modification
// time. A file whose record matches is kept; one changed by hand is made again.
#pragma once

#include <map>
#include <string>

namespace assetgen {

std::string hashText(const std::string& text);  // 16 hex digits

class Stamps {
public:
    explicit Stamps(std::string path) : path_(std::move(path)) {}
    void load();         // a missing or unreadable record file means nothing is up to date
    bool save() const;   // written whole, then renamed into place
    // Whether the file at `file` was made from `hash` and has not changed since.
    bool matches(const std::string& name, const std::string& hash, const std::string& file) const;
    // Records the file as it is now.
    void set(const std::string& name, const std::string& hash, const std::string& file);
    void forget(const std::string& name) { stamps_.erase(name); }

private:
    std::string path_;
    std::map<std::string, std::string> stamps_;  // name -> "hash size mtime"
};

}  // namespace assetgen
