/*
 * Finds files by name in an ordered list of folders and reads them whole or from the front. Folder
 * and name are joined as plain strings, which is why setSearchPaths stores each folder with a
 * trailing slash. Both kinds of read pass through getFileHead, which calls waitForWritesOf before
 * it resolves the path.
 */
#include "base/FileUtils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/Log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {
std::string withSlash(std::string dir) {
    if (dir.empty()) return "./";
    if (dir.back() != '/') dir += '/';
    return dir;
}

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    // With an error code the check does not throw on a file system error; such a path counts as no
    // file.
    return fs::is_regular_file(fs::path(path), ec);
}
}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils* utils = new FileUtils();
    return *utils;
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    searchPaths_.clear();
    for (auto& p : paths) searchPaths_.push_back(withSlash(std::move(p)));
    if (searchPaths_.empty()) searchPaths_.push_back("./");
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (name.front() == '/') return isRegularFile(name) ? name : "";
    // The first folder holding the name wins, so the order of the search paths decides between
    // files of the same name.
    for (const auto& dir : searchPaths_) {
        std::string candidate = dir + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

std::optional<std::string> FileUtils::getFileData(const std::string& name) const {
    return getFileData(name, UINT64_MAX);
}

std::optional<std::string> FileUtils::getFileData(const std::string& name, uint64_t maxBytes) const {
    uint64_t size = 0;
    // A count of 0 fetches only the size, so a file over the limit is refused before its content
    // is loaded.
    std::optional<std::string> bytes = getFileHead(name, 0, size);
    if (!bytes || size > maxBytes) return std::nullopt;
    std::ifstream in(fs::path(fullPathForFilename(name)), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad() || uint64_t(all.tellp()) > maxBytes) return std::nullopt;  // it grew meanwhile
    return all.str();
}

void FileUtils::waitForWritesOf(const std::string& name) const {
    if (name.empty()) return;
    if (name.front() == '/') return eng::waitForWritesOf(name);
    // The search would miss a file that does not exist yet, so the candidate in every folder is
    // waited for.
    for (const auto& dir : searchPaths_) eng::waitForWritesOf(dir + name);
}

std::optional<std::string> FileUtils::getFileHead(const std::string& name, size_t count, uint64_t& fileSize) const {
    fileSize = 0;
    waitForWritesOf(name);
    std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    ++reads_;
    std::ifstream in(fs::path(path), std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff end = in.tellg();
    if (end < 0) return std::nullopt;
    fileSize = uint64_t(end);
    // Asking for 100 bytes of a 40-byte file returns 40, while fileSize tells the full size.
    std::string head(std::min<uint64_t>(count, fileSize), '\0');
    in.seekg(0);
    if (!in.read(head.data(), std::streamsize(head.size()))) return std::nullopt;
    return head;
}

void FileUtils::setWritablePath(const std::string& dir) {
    writablePath_ = withSlash(dir);
    std::error_code ec;
    fs::create_directories(fs::path(writablePath_), ec);
    // A failure is only logged; writablePath_ keeps the new folder.
    if (ec) logOnce("cannot write: " + writablePath_, "cannot create the writable directory %s: %s", writablePath_.c_str(), ec.message().c_str());
}

}  // namespace eng
