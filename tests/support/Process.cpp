/*
 * Runs external programs for tests. ExecImage builds argv, the merged environment and the list of
 * paths to try before fork(), so that after fork() the child only makes system calls. runProcess
 * links the child's stdout and stderr to pipes and drains them in a poll loop until both reach EOF
 * or the deadline passes; on a timeout it kills the child, and it always reaps it. spawnProcess
 * starts a background child whose output is appended to a file, and the caller later reaps it with
 * stopProcess, which sends SIGTERM, waits out a grace period, then sends SIGKILL. Each child arms
 * a parent-death SIGKILL and closes every descriptor above 2 before exec.
 */
#include "tests/support/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

// The process environment, copied into each child's environment.
extern char** environ;

namespace snmpwex::test {

namespace {

using Clock = std::chrono::steady_clock;

// Everything the child needs, built before fork() so that the child only makes system calls.
struct ExecImage {
    // Own the strings that argv and envp point into, so these vectors must not change once the
    // pointers are taken.
    std::vector<std::string> argvStore;
    std::vector<std::string> envStore;
    std::vector<char*> argv;
    std::vector<char*> envp;
    // Full paths to try with execve, in order.
    std::vector<std::string> pathCandidates;

    // Throws std::runtime_error on an empty argument list, before any pipe or fork exists.
    ExecImage(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv)
        : argvStore(args) {
        if (args.empty()) {
            throw std::runtime_error("no program to run");
        }
        // Keyed by variable name, so an extraEnv entry replaces an inherited one of the same name.
        // An entry without '=' uses its whole text as the key, because find returns npos and
        // substr then takes everything.
        std::map<std::string, std::string> merged;
        for (char** e = environ; e && *e; ++e) {
            std::string entry(*e);
            merged[entry.substr(0, entry.find('='))] = entry;
        }
        for (const auto& entry : extraEnv) {
            merged[entry.substr(0, entry.find('='))] = entry;
        }
        for (auto& [name, entry] : merged) {
            envStore.push_back(entry);
        }
        // The pointers are taken only after argvStore is complete, so no reallocation can leave
        // them dangling.
        for (auto& a : argvStore) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        for (auto& e : envStore) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        const std::string& program = args.front();
        if (program.find('/') != std::string::npos) {
            pathCandidates.push_back(program);
        } else {
            const char* path = std::getenv("PATH");
            // Used only when PATH is unset.
            std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";
            std::size_t start = 0;
            // Using <= keeps a trailing empty field. With PATH "/bin:" the candidates are
            // "/bin/prog" and "./prog", because an empty directory means the current one.
            while (start <= dirs.size()) {
                std::size_t colon = dirs.find(':', start);
                std::string dir = dirs.substr(start, colon - start);
                pathCandidates.push_back((dir.empty() ? "." : dir) + "/" + program);
                if (colon == std::string::npos) {
                    break;
                }
                start = colon + 1;
            }
        }
    }

    // Runs in the child after fork(): async-signal-safe calls only.
    [[noreturn]] void exec(pid_t parent, int stdinFd, int stdoutFd, int stderrFd) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent pid is captured before fork(). A different parent means the original one
        // exited before prctl ran, so no death signal would ever arrive.
        if (::getppid() != parent) {
            ::_exit(127);  // the parent died before the death signal was armed
        }
        ::dup2(stdinFd, 0);
        ::dup2(stdoutFd, 1);
        ::dup2(stderrFd, 2);
        ::syscall(SYS_close_range, 3U, ~0U, 0U);
        // execve returns only on failure, so the loop moves on to the next candidate. Falling out
        // of the loop means every candidate failed.
        for (auto& candidate : pathCandidates) {
            ::execve(candidate.c_str(), argv.data(), envp.data());
        }
        // sizeof includes the terminating NUL, hence the - 1. stderr is by now the pipe or the
        // output file, so the caller sees this message.
        static constexpr char kMessage[] = "exec failed\n";
        [[maybe_unused]] auto ignored = ::write(2, kMessage, sizeof kMessage - 1);
        ::_exit(127);
    }
};

// Death by a signal, such as the SIGKILL sent on a timeout, gives -1.
int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Returns a result with err set when a pipe cannot be made or fork fails. It throws only from the
// ExecImage constructor.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         std::chrono::milliseconds timeout) {
    ProcessResult result;
    ExecImage image(argv, env);
    int outPipe[2];
    int errPipe[2];
    // O_CLOEXEC keeps these ends out of any other child. The dup2 copies made in the child do not
    // carry the flag, so they survive exec.
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        result.err = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        result.err = std::string("pipe: ") + std::strerror(errno);
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return result;
    }
    int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Read before fork() so the child can compare it with getppid().
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    // exec never returns, so only the parent goes on past here.
    if (pid == 0) {
        image.exec(parent, devNull, outPipe[1], errPipe[1]);
    }
    ::close(devNull);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // The parent's write ends are closed by now, so read reports EOF once the child and its
    // descendants close theirs.
    if (pid < 0) {
        result.err = std::string("fork: ") + std::strerror(errno);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return result;
    }

    const auto deadline = Clock::now() + timeout;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    // Indexed like fds: entry 0 collects stdout and entry 1 collects stderr.
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Stops draining at the deadline even if the pipes are still open. The kill ensures the
        // waitpid below returns.
        if (left.count() <= 0) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        // Each wait is capped at 100 ms so the deadline is checked again. With 250 ms left, poll
        // waits at most 100 ms.
        int ready = ::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 100)));
        // An interrupted poll just starts the next round. Any other poll error ends the loop.
        if (ready < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // poll skips negative descriptors, and a closed pipe is marked -1 here so it is never
            // read again.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            // A hang-up also sets revents, and read then returns 0, which closes that pipe.
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Pipes still open after a timeout or a poll error are closed here.
    for (auto& fd : fds) {
        if (fd.fd >= 0) {
            ::close(fd.fd);
        }
    }
    // The pipes are closed; a child still running past the deadline has just been killed, so
    // this wait ends promptly.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A timed-out run reports -1 whatever status the killed child left.
    result.exitCode = result.timedOut ? -1 : exitCodeOf(status);
    return result;
}

// The child inherits no pipe, so this function returns at once with the pid, and the caller must
// reap it.
pid_t spawnProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& outputFile) {
    ExecImage image(argv, env);
    // O_APPEND lets several children share one log file. A new file gets mode 0600.
    int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out < 0) {
        throw std::runtime_error("cannot open " + outputFile + ": " + std::strerror(errno));
    }
    int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // The same descriptor serves as both stdout and stderr, so the two streams interleave in
        // the file.
        image.exec(parent, devNull, out, out);
    }
    // Saved before close() can overwrite errno.
    int e = errno;
    ::close(devNull);
    ::close(out);
    if (pid < 0) {
        throw std::runtime_error(std::string("fork: ") + std::strerror(e));
    }
    return pid;
}

// Returns 0 without signalling when pid is 0 or negative, where kill would reach a whole process
// group or every process.
int stopProcess(pid_t pid, std::chrono::milliseconds grace) {
    int status = 0;
    if (pid <= 0) {
        return status;
    }
    ::kill(pid, SIGTERM);
    const auto deadline = Clock::now() + grace;
    while (Clock::now() < deadline) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        // ECHILD means the pid is no longer a child that can be waited for, so there is nothing
        // left to reap.
        if (r == pid || (r < 0 && errno == ECHILD)) {
            return status;
        }
        // Polls every 10 ms until the grace period ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    // After SIGKILL, waits without a limit, retrying only on EINTR.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace snmpwex::test
