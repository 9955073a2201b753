// The thread priority of a background worker, through POSIX calls (a backend
// of the core, like the file writes beside it).
#include "base/BackgroundThread.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace eng {

namespace {
constexpr int kBackgroundNice = 10;  // Android's THREAD_PRIORITY_BACKGROUND
}  // namespace

void becomeBackgroundThread() {
#if defined(__linux__)
    // On Linux a thread's nice value is its own: the game's thread keeps its own.
    setpriority(PRIO_PROCESS, id_t(::gettid()), kBackgroundNice);
#endif
}

}  // namespace eng
