// Reading a whole file that must be a regular file, and a file's stamp (its
// size and modification time), through POSIX calls (a backend of FileUtils,
// beside AtomicFile.cpp).
//
// The file is opened without blocking (a FIFO would otherwise hold the open
// until a writer comes, for ever), checked to be a regular file on the open
// descriptor (a link to /dev/zero or a folder is refused, never read), and
// read with a cap: a file that grows past it while it is read is refused too.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/FileUtils.h"

namespace eng {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

ReadStatus failed(ReadStatus status, std::string* why, const std::string& what) {
    if (why) *why = what;
    return status;
}

}  // namespace

ReadStatus readRegularFile(const std::string& path, uint64_t maxBytes, std::string& bytes, std::string* why) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        return failed(error == ENOENT ? ReadStatus::Missing : ReadStatus::Failed, why, std::strerror(error));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(ReadStatus::Failed, why, std::strerror(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(ReadStatus::NotRegular, why, kindOf(st.st_mode));
    }
    if (uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return failed(ReadStatus::TooLarge, why, "larger than " + std::to_string(maxBytes) + " bytes");
    }
    bytes.resize(size_t(st.st_size));
    size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            // One byte past the size it had: a file that grew since is read to its end, within the cap.
            if (bytes.size() > maxBytes) break;
            bytes.resize(bytes.size() + 1 + std::min<size_t>(bytes.size(), size_t(1) << 20));
        }
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            bytes.clear();
            return failed(ReadStatus::Failed, why, std::strerror(error));
        }
        if (n == 0) break;
        done += size_t(n);
    }
    ::close(fd);
    bytes.resize(done);
    if (done > maxBytes) {
        bytes.clear();
        return failed(ReadStatus::TooLarge, why, "larger than " + std::to_string(maxBytes) + " bytes");
    }
    return ReadStatus::Ok;
}

std::string FileUtils::fileStamp(const std::string& fullPath) {
    // One stat for both (a scene asks for a hundred pictures in its first
    // frame, each stamped): size and modification time to the nanosecond.
    struct stat st {};
    if (::stat(fullPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
    return std::to_string(static_cast<long long>(st.st_size)) + ":" +
           std::to_string(static_cast<long long>(st.st_mtim.tv_sec)) + "." +
           std::to_string(static_cast<long long>(st.st_mtim.tv_nsec));
}

}  // namespace eng
