/*
 * Finds outside programs on PATH, starts them and collects their exit status. Each process id from
 * startProgram is to be waited for once, either by waitProgram or by waitAnyProgram, since a wait
 * that succeeds also removes the child. Success means a normal exit with status 0; death by a
 * signal counts as failure.
 */
#include "Process.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace assetgen {

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return "";
    std::string dirs = path;
    size_t start = 0;
    for (;;) {
        size_t colon = dirs.find(':', start);
        const std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        const std::string full = (dir.empty() ? std::string(".") : dir) + "/" + name;  // "" means here
        struct stat st {};
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0)
            return full;
        if (colon == std::string::npos) return "";
        start = colon + 1;
    }
}

pid_t startProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the spawn call; the list must end in a null
    // pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

bool waitProgram(pid_t pid) {
    if (pid <= 0) return false;
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR means try again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

pid_t waitAnyProgram(bool& ok) {
    int status = 0;
    pid_t pid;
    // -1 takes any child of this process, also one not started by startProgram.
    while ((pid = waitpid(-1, &status, 0)) < 0) {
        if (errno != EINTR) {
            ok = false;
            return -1;
        }
    }
    ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return pid;
}

}  // namespace assetgen
