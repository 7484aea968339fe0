// Running the real executable under adverse conditions: a file-size limit
// (a disk that fills up), a deadline (a hang is a failure, not a slow pass),
// and a kill at a chosen moment.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

#include "support/TestSupport.h"

struct Limits {
    long long fileSizeBytes = -1;  // RLIMIT_FSIZE, -1 for none
    double deadlineSeconds = 120;  // killed and reported as hung after this
    // Another user to run as (the test must be root): user and group id, -1
    // for the test's own, and the supplementary groups.
    long long userId = -1;
    long long groupId = -1;
    std::vector<gid_t> groups;
};

struct LimitedResult : ProcessResult {
    bool hung = false;
};

LimitedResult RunLimited(const std::vector<std::string>& args, const Limits& limits);

// Starts the executable with its output discarded; the caller waits for it.
pid_t StartTool(const std::vector<std::string>& args);
// Waits for a started process; the signal that ended it, or 0 when it exited.
int WaitForTool(pid_t pid, int* exitCode = nullptr);

// Files in a folder (not below it) whose names start with a dot and hold
// ".tmp": what an interrupted safe replacement could leave behind.
std::vector<std::string> LeftoverTempFiles(const std::string& folder);
