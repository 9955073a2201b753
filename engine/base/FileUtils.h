// Where files are: the asset search path (read) and the writable directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
    // How many times getFileData read a file (caches are checked against it).
    long fileReads() const { return reads_; }
    // The size and modification time of a file as text, "" when it is not
    // there: a cache that remembers a broken file reads it again only once
    // this changes (the file was mended or replaced).
    static std::string fileStamp(const std::string& fullPath);
    // Waits for any write going on of the asset NAME (as an absolute path or
    // in any search folder): nothing reads a file that is still being written.
    void waitForWritesOf(const std::string& name) const;

    // The writable directory, ending with '/'; created when set.
    void setWritablePath(const std::string& dir);
    std::string getWritablePath() const { return writablePath_; }

private:
    std::vector<std::string> searchPaths_{"./"};
    std::string writablePath_ = "./";
    mutable long reads_ = 0;
};

// Writes bytes to path in place, safely: a reader, a crash or a power cut sees
// the old file or the new one, never half of one, and a link planted at the
// temporary name PATH.tmp is not followed (see base/posix/AtomicFile.cpp).
// False on any failure, with the reason in *why; the old file is then whole.
// Every file the game and its tools write goes through here.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* why = nullptr);
// The two halves of writeFileAtomically, for a writer that makes its bytes
// elsewhere (render/PictureWriter.h encodes a picture on its own thread).
// beginAtomicWrite makes PATH.tmp afresh now, so what can fail at once (an
// unwritable or missing folder) fails in the caller; the path counts as being
// written from then on. completeAtomicWrite writes the bytes, syncs and
// renames the temporary over PATH; abandonAtomicWrite removes it. Either one
// ends the write (any thread may end it) and wakes whoever waits for it.
struct AtomicWrite {
    std::string path, temp;
    int fd = -1;
};
bool beginAtomicWrite(const std::string& path, AtomicWrite& write, std::string* why = nullptr);
bool completeAtomicWrite(AtomicWrite& write, const std::string& bytes, std::string* why = nullptr);
void abandonAtomicWrite(AtomicWrite& write);
// PATH made absolute (against the working folder) and without "." or "..":
// one spelling for one file, as the writes below and the texture cache key it.
std::string absoluteFilePath(const std::string& path);
// Waits until no write begun of path (the same file, however the path is
// spelled) is still going on: then the file is whole, new or old. Readers of
// FileUtils wait so; whoever hands a file to another program waits first.
void waitForWritesOf(const std::string& path);
// Whoever waits so lends its time to the write: a writer that works only in
// time lent to it (render/PictureWriter.h, where the game has one core) hears
// waiting(true) before a wait that must block and waiting(false) after it.
using WriteWaitListener = void (*)(bool waiting);
void setWriteWaitListener(WriteWaitListener listener);
// Reads the whole file at path into bytes when it is a regular file of at
// most maxBytes (a link is followed to what it names). A FIFO, a device such
// as /dev/zero, a socket or a folder is never read (not even opened in a way
// that waits), nor is a larger file; why says what was wrong.
enum class ReadStatus { Ok, Missing, NotRegular, TooLarge, Failed };
ReadStatus readRegularFile(const std::string& path, uint64_t maxBytes, std::string& bytes, std::string* why = nullptr);
// How many writes have completed since the process started: a host that must
// copy the written files elsewhere (the browser's IndexedDB) checks this
// rather than looking at the folder every frame.
long filesWritten();

// A seam for tests: when set, it is asked before each write with the final
// path; a non-zero errno (ENOSPC, EROFS...) makes that write fail half-way.
using WriteFault = std::function<int(const std::string& path)>;
void setWriteFault(WriteFault fault);  // an empty function: writes succeed again

}  // namespace eng
