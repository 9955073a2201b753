// Up-to-date records: for each file made, a hash of the manifest lines (and
// generator version) it was made from. A file whose record matches is kept.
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
    bool matches(const std::string& name, const std::string& hash) const;
    void set(const std::string& name, const std::string& hash) { stamps_[name] = hash; }
    void forget(const std::string& name) { stamps_.erase(name); }

private:
    std::string path_;
    std::map<std::string, std::string> stamps_;
};

}  // namespace assetgen
