// The thread priority of a background worker, through POSIX calls (a backend
// of the core, like the file writes beside it).
#include "base/BackgroundThread.h"

#if defined(__linux__)
#include <sched.h>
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
    // Not SCHED_IDLE: the game's thread sometimes waits for this one (a share
    // hands the file on), and an idle-class thread on a busy core would keep
    // it waiting for as long as anything else runs there.
    setpriority(PRIO_PROCESS, id_t(::gettid()), kBackgroundNice);
#endif
}

int usableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    return 1;
}

}  // namespace eng
