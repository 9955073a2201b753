// A small key-value store saved in the writable directory
// (UserDefault.xml, read on first use). Setters change the store in memory;
// flush() saves it by writing a new file and renaming it over the old one,
// so a crash never leaves half a file. A broken file reads as empty; a
// broken entry in a sound file is skipped, the others are read.
#pragma once

#include <map>
#include <string>

namespace eng {

class UserDefault {
public:
    static UserDefault& instance();

    bool getBoolForKey(const std::string& key, bool def = false);
    int getIntegerForKey(const std::string& key, int def = 0);
    float getFloatForKey(const std::string& key, float def = 0);
    std::string getStringForKey(const std::string& key, const std::string& def = "");
    void setBoolForKey(const std::string& key, bool v);
    void setIntegerForKey(const std::string& key, int v);
    void setFloatForKey(const std::string& key, float v);
    void setStringForKey(const std::string& key, const std::string& v);
    bool flush();  // false when the file could not be written (the old file stays)

    // All keys with their stored text values (for the dump).
    const std::map<std::string, std::string>& values();
    std::string filePath() const;
    // Forget unsaved values; the file is read again on the next use (from the
    // writable directory of that moment).
    void reload();
    // Parses the store's file format; false on a broken file. Entries
    // without a key are skipped and counted in *skipped.
    static bool parse(const std::string& bytes, std::map<std::string, std::string>& out, int* skipped = nullptr);

private:
    std::map<std::string, std::string> values_;
    bool loaded_ = false;
    void load();
};

}  // namespace eng
