#pragma once
// The office processes that a process started, found by the mark that their pipe
// names carry ("tolvaro_" and the starter's process id).
#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

// The ids of the running processes (office and helpers) that `starter` started.
std::vector<pid_t> offices_of(pid_t starter);

// The process group of `pid`; 0 when it is gone.
pid_t group_of(pid_t pid);

}  // namespace testsupport
