#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Runs arguments[0] (looked up in PATH) with exactly `arguments` and `environment`
// ("NAME=value" entries), never through a shell. Standard input is /dev/null; standard
// output goes to outFd when it is not -1, otherwise it is appended to logFile, as standard
// error always is. extraFd, when not -1, becomes the child's descriptor 3. newGroup puts the
// child in a process group of its own, so a terminal's signals meant for the test leave it
// alone. Returns the child's pid, or -1.
pid_t SpawnProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   int outFd, const std::string& logFile, int extraFd = -1, bool newGroup = false);
