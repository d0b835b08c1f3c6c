#pragma once
// Running outside programs from tests: bounded in time, output captured, never inheriting the
// test process's descriptors, killed when the test process dies.

#include <sys/types.h>
#include <chrono>
#include <string>
#include <vector>

namespace snmpwex::test {

struct ProcessResult {
    int exitCode = -1;      // exit status, or -1 when killed by a signal or not started
    bool timedOut = false;  // killed because the time limit passed
    std::string out;        // standard output
    std::string err;        // standard error (or why the program could not be started)
    bool ok() const { return exitCode == 0 && !timedOut; }
};

// Runs argv[0] (a path or a name looked up in PATH) with the process environment plus `env`
// entries ("NAME=value", replacing variables of the same name). Kills it with SIGKILL after
// `timeout`.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         std::chrono::milliseconds timeout);

// Starts argv[0] in the background with stdin from /dev/null and stdout/stderr appended to
// `outputFile`. Returns the process id; throws std::runtime_error when it cannot be started. The
// child gets SIGKILL when the thread that started it ends.
pid_t spawnProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& outputFile);

// SIGTERM, up to `grace` for the process to end, then SIGKILL; always reaps it. Returns the
// raw wait status.
int stopProcess(pid_t pid, std::chrono::milliseconds grace);

}  // namespace snmpwex::test
