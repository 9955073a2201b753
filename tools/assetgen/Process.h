// Running outside tools (espeak-ng, lame) with an argument vector, never
// through a shell: file names and spoken words hold blanks and apostrophes.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace assetgen {

// Full path of an executable found on PATH, or "".
std::string findProgram(const std::string& name);

// Starts argv[0] (searched on PATH) with its standard output sent to
// /dev/null; returns the process id, or -1 when it could not start.
pid_t startProgram(const std::vector<std::string>& argv);

// Waits for one started program to end; true when it exited with status 0.
bool waitProgram(pid_t pid);

// Waits for whichever started program ends first; returns its process id (-1
// when none is left) and sets ok when it exited with status 0.
pid_t waitAnyProgram(bool& ok);

}  // namespace assetgen
