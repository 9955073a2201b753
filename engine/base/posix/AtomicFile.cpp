// Writing a file in place, through POSIX calls (a backend of FileUtils: the
// core has no open/fsync of its own).
//
// PATH.tmp is made afresh beside PATH: a stale one is removed first, then it
// is created with O_CREAT | O_EXCL | O_NOFOLLOW, so a link planted under that
// name is never followed and the bytes never land outside the folder. The
// bytes are written and synced, the temporary is renamed over PATH (a rename
// replaces a link at PATH itself, it does not follow it) and the folder is
// synced, so that a power cut after the rename cannot leave an empty file.
// On any failure the temporary is removed and PATH keeps its old contents.
//
// A write may be begun in one thread and ended in another (beginAtomicWrite,
// completeAtomicWrite): the paths being written are counted here, so a reader
// (FileUtils) or a second write of the same file waits until it has ended.

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/FileUtils.h"

namespace eng {
namespace {

WriteFault& writeFault() {
    static WriteFault* fault = new WriteFault();
    return *fault;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool fail(std::string* why, const std::string& what, int error) {
    if (why) *why = what + ": " + std::strerror(error);
    return false;
}

// Writes everything, retrying short writes; the fault seam may cut it short.
int writeAll(int fd, const std::string& path, const std::string& bytes) {
    size_t limit = bytes.size();
    int faultError = 0;
    if (writeFault()) faultError = writeFault()(path);
    if (faultError) limit /= 2;  // the disk fills half-way through
    size_t done = 0;
    while (done < limit) {
        const ssize_t n = ::write(fd, bytes.data() + done, limit - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += size_t(n);
    }
    return faultError;
}

}  // namespace

void setWriteFault(WriteFault fault) { writeFault() = std::move(fault); }

namespace {
std::atomic<long> completedWrites{0};

// The writes begun and not yet ended, by the file's normalised absolute path.
struct WritesGoingOn {
    std::mutex mutex;
    std::condition_variable ended;
    std::map<std::string, int> count;
    std::atomic<int> total{0};
};
WritesGoingOn& going() {
    static WritesGoingOn* w = new WritesGoingOn();  // lives for the process: a worker may end a write at exit
    return *w;
}

void started(const std::string& path) {
    WritesGoingOn& w = going();
    std::lock_guard<std::mutex> lock(w.mutex);
    ++w.count[absoluteFilePath(path)];
    ++w.total;
}

void ended(const std::string& path) {
    WritesGoingOn& w = going();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        auto found = w.count.find(absoluteFilePath(path));
        if (found == w.count.end()) return;
        if (--found->second == 0) w.count.erase(found);
        --w.total;
    }
    w.ended.notify_all();
}
}  // namespace

long filesWritten() { return completedWrites; }

std::string absoluteFilePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    return (ec ? std::filesystem::path(path) : full).lexically_normal().string();
}

namespace {
std::atomic<WriteWaitListener> waitListener{nullptr};
}  // namespace

void setWriteWaitListener(WriteWaitListener listener) { waitListener = listener; }

void waitForWritesOf(const std::string& path) {
    WritesGoingOn& w = going();
    if (w.total == 0 || path.empty()) return;  // the usual case costs one load
    const std::string key = absoluteFilePath(path);
    std::unique_lock<std::mutex> lock(w.mutex);
    auto ended = [&] { return w.count.find(key) == w.count.end(); };
    if (ended()) return;
    // Heard outside the lock: the writer ends the write, which takes it.
    const WriteWaitListener listener = waitListener;
    if (listener) {
        lock.unlock();
        listener(true);
        lock.lock();
    }
    w.ended.wait(lock, ended);
    lock.unlock();
    if (listener) listener(false);
}

bool beginAtomicWrite(const std::string& path, AtomicWrite& write, std::string* why) {
    write = AtomicWrite{};
    if (path.empty() || path.back() == '/') return fail(why, "no file name in '" + path + "'", EINVAL);
    // A write of the same file still going on ends first (it holds PATH.tmp),
    // so the writes of one file land in the order they were begun.
    waitForWritesOf(path);
    const std::string temp = path + ".tmp";
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return fail(why, "cannot remove " + temp, errno);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fail(why, "cannot create " + temp, errno);
    write = AtomicWrite{path, temp, fd};
    started(path);
    return true;
}

void abandonAtomicWrite(AtomicWrite& write) {
    if (write.fd < 0) return;
    ::close(write.fd);
    ::unlink(write.temp.c_str());
    const std::string path = write.path;
    write = AtomicWrite{};
    ended(path);
}

bool completeAtomicWrite(AtomicWrite& write, const std::string& bytes, std::string* why) {
    if (write.fd < 0) return fail(why, "no write begun", EINVAL);
    const std::string path = write.path, temp = write.temp;
    const int fd = write.fd;
    int error = writeAll(fd, path, bytes);
    std::string step = "cannot write " + temp;
    if (!error && ::fsync(fd) != 0) {
        error = errno;
        step = "cannot sync " + temp;
    }
    if (::close(fd) != 0 && !error) {
        error = errno;
        step = "cannot close " + temp;
    }
    write = AtomicWrite{};
    if (!error && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = errno;
        step = "cannot rename " + temp + " over " + path;
    }
    if (error) {
        ::unlink(temp.c_str());
        ended(path);
        return fail(why, step, error);
    }
    // The rename is done; syncing the folder makes it last. A folder that
    // cannot be opened or synced (some file systems) leaves the file written.
    const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    ++completedWrites;
    ended(path);
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* why) {
    AtomicWrite write;
    return beginAtomicWrite(path, write, why) && completeAtomicWrite(write, bytes, why);
}

}  // namespace eng
