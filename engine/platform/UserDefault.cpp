// The user-defaults store: UserDefault.xml in the writable directory,
//   <userDefaults><value key="isAdColonyAdAvailable">true</value></userDefaults>
// Keys live in an attribute, so any text is a key. A flush writes the file
// in place through writeFileAtomically: a crash or a full disk during the
// write leaves the old file whole, and a link at UserDefault.xml.tmp is not
// followed. A failed write is logged once; the values stay in memory.
// Only a regular file is read, and at most kMaxSettingsBytes of it: a FIFO
// or a link to a device reads as empty (logged once) and the next save puts
// a regular file in its place. An entry without a key is skipped, not the
// whole file.
#include "platform/UserDefault.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <pugixml.hpp>
#include <sstream>

#include "base/FileUtils.h"
#include "base/Log.h"

namespace eng {

namespace {

constexpr const char* kFileName = "UserDefault.xml";
// The game's settings are a few short keys: a larger file is none of ours.
constexpr uint64_t kMaxSettingsBytes = uint64_t(4) << 20;

// The shortest text that reads back as the same float. Written with printf
// and strtof rather than the float to_chars/from_chars, which not every
// standard library we build with has (emscripten's lacks them); the
// program never changes the C locale, so the decimal point is a point.
std::string formatFloat(float v) {
    char buf[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

// The whole text as a float (no blanks, nothing after the number).
bool parseFloat(const std::string& s, float& out) {
    if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (end != s.c_str() + s.size() || errno == ERANGE) return false;
    out = v;
    return true;
}

}  // namespace

UserDefault& UserDefault::instance() {
    static UserDefault* store = new UserDefault();
    return *store;
}

std::string UserDefault::filePath() const { return FileUtils::instance().getWritablePath() + kFileName; }

bool UserDefault::parse(const std::string& bytes, std::map<std::string, std::string>& out, int* skipped) {
    if (skipped) *skipped = 0;
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size())) return false;
    pugi::xml_node root = doc.child("userDefaults");
    if (!root) return false;
    std::map<std::string, std::string> values;
    for (pugi::xml_node v : root.children("value")) {
        pugi::xml_attribute key = v.attribute("key");
        if (!key) {  // one broken entry costs only itself
            if (skipped) ++*skipped;
            continue;
        }
        values[key.value()] = v.text().get();
    }
    out = std::move(values);
    return true;
}

void UserDefault::load() {
    if (loaded_) return;
    loaded_ = true;
    values_.clear();
    const std::string path = filePath();
    std::string bytes, why;
    switch (readRegularFile(path, kMaxSettingsBytes, bytes, &why)) {
        case ReadStatus::Ok: break;
        case ReadStatus::Missing: return;  // no store yet
        default:
            logOnce("broken asset: " + path, "broken asset: %s (%s: read as empty; the next save replaces it)",
                    path.c_str(), why.c_str());
            return;
    }
    int skipped = 0;
    if (!parse(bytes, values_, &skipped)) {
        logOnce("broken asset: " + path, "broken asset: %s (read as empty)", path.c_str());
        values_.clear();
    } else if (skipped > 0) {
        logOnce("broken asset: " + path, "broken asset: %s (%d %s without a key skipped, the rest read)",
                path.c_str(), skipped, skipped == 1 ? "entry" : "entries");
    }
}

void UserDefault::reload() {
    loaded_ = false;
    values_.clear();
}

const std::map<std::string, std::string>& UserDefault::values() {
    load();
    return values_;
}

bool UserDefault::getBoolForKey(const std::string& key, bool def) {
    load();
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (it->second == "true") return true;
    if (it->second == "false") return false;
    return def;
}

int UserDefault::getIntegerForKey(const std::string& key, int def) {
    load();
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    int v = 0;
    const std::string& s = it->second;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    return res.ec == std::errc() && res.ptr == s.data() + s.size() ? v : def;
}

float UserDefault::getFloatForKey(const std::string& key, float def) {
    load();
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    float v = 0;
    return parseFloat(it->second, v) ? v : def;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& def) {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

void UserDefault::setBoolForKey(const std::string& key, bool v) { setStringForKey(key, v ? "true" : "false"); }
void UserDefault::setIntegerForKey(const std::string& key, int v) { setStringForKey(key, std::to_string(v)); }
void UserDefault::setFloatForKey(const std::string& key, float v) { setStringForKey(key, formatFloat(v)); }

void UserDefault::setStringForKey(const std::string& key, const std::string& v) {
    load();
    values_[key] = v;
}

bool UserDefault::flush() {
    load();
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child("userDefaults");
    for (auto& [key, value] : values_) {
        pugi::xml_node v = root.append_child("value");
        v.append_attribute("key") = key.c_str();
        v.text() = value.c_str();
    }
    std::ostringstream out;
    doc.save(out, "  ");

    const std::string path = filePath();
    std::string why;
    if (!writeFileAtomically(path, out.str(), &why)) {
        logOnce("cannot write: " + path, "settings: cannot save %s (%s); the old settings stay", path.c_str(),
                why.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
