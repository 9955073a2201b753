// Where files are: the asset search path (read) and the writable directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils& instance();

    // Folders searched in order for an asset name; each ends with '/'.
    void setSearchPaths(std::vector<std::string> paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    // Full path of an existing asset, or "" when no folder holds it. Names may
    // hold blanks and apostrophes; they are never given to a shell.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    // Whole contents of an asset, or nothing when missing or unreadable.
    std::optional<std::string> getFileData(const std::string& name) const;
    // The same, and nothing when the asset holds more than maxBytes (then
    // nothing of it is read).
    std::optional<std::string> getFileData(const std::string& name, uint64_t maxBytes) const;
    // At most the first count bytes of an asset and its whole size, without
    // reading the rest: a reader checks a header before it reads a large file.
    std::optional<std::string> getFileHead(const std::string& name, size_t count, uint64_t& fileSize) const;

    // The writable directory, ending with '/'; created when set.
    void setWritablePath(const std::string& dir);
    std::string getWritablePath() const { return writablePath_; }

private:
    std::vector<std::string> searchPaths_{"./"};
    std::string writablePath_ = "./";
};

}  // namespace eng
