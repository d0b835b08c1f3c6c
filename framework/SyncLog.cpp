/*
 * Logs lines to a file without making callers wait for the disk. Callers of log() add lines to a
 * bounded queue under the mutex sync. One writer thread (Execute, then run) takes them off one at
 * a time and appends each, followed by CR LF, to the current file. When falternate is above 0,
 * writing rotates over fmaxid numbered files: it resumes in the one used most recently and moves
 * to the next once the file outgrows the limit. The condition variable fchanged carries every
 * signal: queue space, new lines, idle and end. Once fgone is set, no more lines are written; new
 * ones are counted in fdropped.
 */
#include "framework/SyncLog.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace snmpwex {

namespace {

// Millisecond tick count of the monotonic clock, wrapping like a 32-bit tick counter.
uint32_t tickCount() {
    using namespace std::chrono;
    // Truncating to 32 bits wraps about every 49.7 days. Readers compare ticks by unsigned
    // subtraction, which survives the wrap: last 4294967000 and now 200 give 496.
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The date and the milliseconds come from the same clock reading, so they always agree.
std::tm localNow(int* millis) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    if (millis != nullptr) {
        *millis = static_cast<int>(ms % 1000);
    }
    std::tm tm{};
    localtime_r(&secs, &tm);
    return tm;
}

// Writes all of data to fd, retrying short writes and interrupted calls.
void writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Any error except EINTR throws, and the bytes already written stay in the file, so a
            // line can end up partly written.
            throw std::system_error(errno, std::generic_category(), "write");
        }
        done += static_cast<size_t>(n);
    }
}

// Time the file was last used: the later of its access and modification times, because
// this platform does not update the access time on writes. A missing file counts as 0.
std::chrono::nanoseconds lastUseTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::chrono::nanoseconds{0};
    }
    auto ns = [](const timespec& ts) {
        return std::chrono::seconds{ts.tv_sec} + std::chrono::nanoseconds{ts.tv_nsec};
    };
    return std::max(ns(st.st_atim), ns(st.st_mtim));
}

// Counts the decimal digits of a value: 9 gives 1, 10 gives 2, 100 gives 3. Values below 10,
// negatives included, give 1.
int digitCount(int32_t value) {
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

TSyncLog::TSyncLog(std::string Filename) : TSyncLog(std::move(Filename), false) {}

// With CreateSuspended the writer thread waits for Start or Stop.
TSyncLog::TSyncLog(std::string Filename, bool CreateSuspended) : ffilename(std::move(Filename)) {
    if (!CreateSuspended) {
        Start();
    }
}

// Stop joins the writer, so destruction blocks until the queued lines are written or dropped.
TSyncLog::~TSyncLog() {
    Stop();
}

void TSyncLog::Start() {
    // flife makes Start and Stop run one at a time, and fstarted ensures only one thread is ever
    // created.
    std::lock_guard life(flife);
    if (fstarted) {
        return;
    }
    fstarted = true;
    fthread = std::thread([this] { Execute(); });
}

void TSyncLog::Stop() {
    // A writer that was never started still drains what was queued, as a suspended thread
    // that is destroyed is resumed to finish.
    Start();
    std::lock_guard life(flife);
    if (fstopped) {
        return;
    }
    // fstopped turns a second Stop, such as the one from the destructor, into a no-op.
    fstopped = true;
    {
        std::lock_guard lock(sync);
        // Setting fterminated under sync stops the writer from checking it and then missing the
        // notify.
        fterminated = true;
    }
    fchanged.notify_all();
    if (fthread.joinable()) {
        fthread.join();
    }
}

void TSyncLog::log(const std::string& s) {
    std::unique_lock lock(sync);
    // Blocks while the queue holds fmaxlines or more lines; a limit of 0 or less means no bound.
    // Example: with a limit of 1000 and 1000 lines queued, the caller waits until the writer takes
    // one.
    fchanged.wait(lock, [&] {
        const int32_t limit = fmaxlines.load();
        return fgone || limit <= 0 || flogcache.size() < static_cast<size_t>(limit);
    });
    // Once the writer is gone, through death or a finished run, the line is counted as dropped so
    // the caller doesn't wait forever.
    if (fgone) {
        ++fdropped;
        return;
    }
    flogcache.push_back(s);
    lock.unlock();
    fchanged.notify_all();
    // With fnocache the caller waits until the queue is empty. The last line may still be being
    // written at that point; flush() also waits for fbusy.
    if (fnocache.load()) {
        lock.lock();
        fchanged.wait(lock, [&] { return fgone || flogcache.empty(); });
    }
}

// Joins pieces in line and sends them as one line once the buffer reaches max characters. Example
// with max 80: pieces of 30, 30 and 30 reach 90 on the third, which logs one 90-character line. A
// max of 0 or less sends each non-empty piece at once.
void TSyncLog::log(const std::string& s, int max) {
    std::string full;
    {
        std::lock_guard lock(sync);
        line += s;
        if (line.size() >= static_cast<size_t>(std::max(max, 0))) {
            full.swap(line);
        }
    }
    if (!full.empty()) {
        log(full);
    }
}

void TSyncLog::flush() {
    // Setting lw to 0 makes the writer close the file on its next idle pass. The wait then lasts
    // until the queue is empty and no line is being written.
    lw = 0;
    std::unique_lock lock(sync);
    fchanged.wait(lock, [&] { return fgone || (flogcache.empty() && !fbusy); });
}

std::string TSyncLog::getLogentryPrefix() {
    int millis = 0;
    const std::tm tm = localNow(&millis);
    char buf[128];
    // Local date, time with milliseconds, and the kernel thread id padded to five digits, then a
    // space.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d (%05ld) ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis,
                  static_cast<long>(::syscall(SYS_gettid)));
    return buf;
}

std::string TSyncLog::baseName() const {
    std::string name;
    {
        std::lock_guard lock(fconfig);
        name = ffilename;
    }
    // Only the first "%s" is replaced, by the local date as eight digits. The date is read on
    // every call, so the name changes at midnight, and run() then closes the old file.
    if (fadddate.load()) {
        const std::tm tm = localNow(nullptr);
        char date[32];
        std::strftime(date, sizeof date, "%Y%m%d", &tm);
        const auto pos = name.find("%s");
        if (pos != std::string::npos) {
            name.replace(pos, 2, date);
        }
    }
    return name;
}

std::string TSyncLog::getfilenameid(int id) const {
    const std::string base = baseName();
    if (falternate.load() <= 0) {
        return base;
    }
    // The last dot counts as an extension only if it comes after the last slash. Example:
    // "logs/sync.log" with fmaxid 12 and id 3 gives "logs/sync (03).log", padded to the digit
    // count of fmaxid.
    const size_t slash = base.find_last_of('/');
    const size_t dot = base.find_last_of('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExt ? base.substr(0, dot) : base;
    const std::string ext = hasExt ? base.substr(dot) : std::string();
    std::string number = std::to_string(id);
    const int width = digitCount(std::max(fmaxid.load(), 1));
    if (static_cast<int>(number.size()) < width) {
        number.insert(0, static_cast<size_t>(width) - number.size(), '0');
    }
    return stem + " (" + number + ")" + ext;
}

std::string TSyncLog::currentFileName() const {
    return getfilenameid(falt.load());
}

std::string TSyncLog::filename() const {
    return currentFileName();
}

void TSyncLog::setFilename(const std::string& value) {
    std::lock_guard lock(fconfig);
    ffilename = value;
}

std::string TSyncLog::FirstLine() const {
    std::lock_guard lock(fconfig);
    return ffirstline;
}

void TSyncLog::setFirstLine(const std::string& value) {
    std::lock_guard lock(fconfig);
    ffirstline = value;
}

std::string TSyncLog::logname() const {
    std::lock_guard lock(fconfig);
    return flogname;
}

void TSyncLog::setLogname(const std::string& value) {
    std::lock_guard lock(fconfig);
    flogname = value;
}

std::string TSyncLog::FatalError() const {
    std::lock_guard lock(fconfig);
    return ffatal;
}

// Picks the numbered file used most recently. Missing files count as 0, so with none on disk falt
// stays 1; a tie keeps the lower id.
void TSyncLog::chooseCurrentFile() {
    falt = 1;
    std::chrono::nanoseconds latest{0};
    const int32_t count = fmaxid.load();
    for (int32_t id = 1; id <= count; ++id) {
        const auto t = lastUseTime(getfilenameid(id));
        if (t > latest) {
            latest = t;
            falt = id;
        }
    }
}

bool TSyncLog::openCurrent() {
    const std::string name = currentFileName();
    // An existing file is opened for appending. Only on ENOENT is it created with O_EXCL, so only
    // whoever creates it writes the first line and header; a competing creator's EEXIST leads to a
    // plain append-open.
    int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // A new file is for its owner only: the log can hold device names and replies.
        fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            try {
                const std::string first = FirstLine();
                if (!first.empty()) {
                    writeAll(fd, first + "\r\n");
                }
                const std::string header = GetHeader();
                if (!header.empty()) {
                    writeAll(fd, header + "\r\n");
                }
            } catch (...) {
                ::close(fd);
                throw;
            }
        } else if (errno == EEXIST) {
            fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        }
    }
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot open " + name);
    }
    ffd = fd;
    fopenedName = name;
    return true;
}

void TSyncLog::closeFile() {
    if (ffd >= 0) {
        ::close(ffd);
        ffd = -1;
    }
}

bool TSyncLog::sizeCheck() {
    const int32_t limit = falternate.load();
    if (limit <= 0 || ffd < 0) {
        return false;
    }
    struct stat st {};
    if (::fstat(ffd, &st) != 0) {
        throw std::system_error(errno, std::generic_category(), "fstat");
    }
    // The size is rounded down to a multiple of 128 before being compared with the limit. Example
    // with limit 1000: 1100 bytes gives 1024, so the file rotates; 1020 bytes gives 896, so it
    // stays.
    const long long blocks = static_cast<long long>(st.st_size) / 128 * 128;
    if (blocks <= limit) {
        return false;
    }
    closeFile();
    // Moves to the next id, wrapping from fmaxid back to 1. The file is already closed, so the
    // next write opens the new one.
    const int32_t next = falt.load() + 1;
    falt = next > fmaxid.load() ? 1 : next;
    return true;
}

// Stores the message for FatalError(). It then sets fgone and drops the queued lines, waking every
// caller blocked in log() or flush().
void TSyncLog::markDead(const std::string& message) {
    const std::string text = "Synclog Error: " + message + "\nFilename: " + currentFileName();
    {
        std::lock_guard lock(fconfig);
        ffatal = text;
    }
    {
        std::lock_guard lock(sync);
        fdead = true;
        fgone = true;
        fdropped += flogcache.size();
        flogcache.clear();
        fbusy = false;
    }
    fchanged.notify_all();
}

void TSyncLog::Execute() {
    ::pthread_setname_np(::pthread_self(), "Sysnclog");
    // Any failure while choosing the file, creating its folder or opening it is fatal: the logger
    // marks itself dead and writes nothing.
    try {
        if (falternate.load() > 0) {
            chooseCurrentFile();
        }
        const std::filesystem::path folder = std::filesystem::path(currentFileName()).parent_path();
        if (!folder.empty() && !std::filesystem::exists(folder)) {
            std::filesystem::create_directories(folder);
        }
        openCurrent();
        // A file already over the limit at start is closed and its id advanced, but not removed.
        sizeCheck();
    } catch (const std::exception& e) {
        closeFile();
        markDead(e.what());
        return;
    } catch (...) {
        closeFile();
        markDead("unknown error");
        return;
    }
    run();
    closeFile();
    {
        std::lock_guard lock(sync);
        // Setting fgone releases callers still waiting in log() or flush().
        fgone = true;
    }
    fchanged.notify_all();
}

void TSyncLog::run() {
    // Each line is taken off the queue under the lock but written outside it, so callers can keep
    // queueing meanwhile. The loop ends only with an empty queue and fterminated set, so Stop
    // drains everything already queued.
    for (;;) {
        std::string next;
        bool have = false;
        {
            std::unique_lock lock(sync);
            if (flogcache.empty()) {
                if (fterminated.load()) {
                    break;
                }
            } else {
                next = std::move(flogcache.front());
                flogcache.pop_front();
                // fbusy tells flush() that a line has left the queue but is not yet written.
                fbusy = true;
                have = true;
            }
        }
        if (have) {
            // Room in the queue: wake callers waiting in log().
            fchanged.notify_all();
        }
        try {
            if (have) {
                if (ffd < 0) {
                    openCurrent();
                }
                writeAll(ffd, next + "\r\n");
                uint32_t now = tickCount();
                // lw 0 is reserved for "close now", so a tick of 0 is stored as 1.
                lw = now == 0 ? 1 : now;
                if (sizeCheck()) {
                    std::error_code ignored;
                    // After a rotation the new current file is deleted, so it restarts with its
                    // first line and header on the next write.
                    std::filesystem::remove(currentFileName(), ignored);
                }
                {
                    std::lock_guard lock(sync);
                    fbusy = false;
                }
                fchanged.notify_all();
            } else {
                const uint32_t last = lw.load();
                // When idle, the file is closed after more than a second without writes, after
                // flush() has cleared lw, or once the dated name has changed; then the writer
                // waits up to 100 ms for new lines.
                if (ffd >= 0 &&
                    (last == 0 || tickCount() - last > 1000 || currentFileName() != fopenedName)) {
                    closeFile();
                }
                std::unique_lock lock(sync);
                fchanged.wait_for(lock, std::chrono::milliseconds(100),
                                  [&] { return !flogcache.empty() || fterminated.load(); });
            }
        } catch (const std::exception&) {
            // A write error drops the line and closes the file, so the next line reopens it. The
            // writer then pauses a second, and only termination cuts the pause short.
            closeFile();
            bool stopping = false;
            {
                std::lock_guard lock(sync);
                if (have) {
                    ++fdropped;
                }
                fbusy = false;
                stopping = fterminated.load();
                if (stopping) {
                    // Retrying each remaining line a second apart would hold up the owner's
                    // shutdown for as many seconds as lines are queued.
                    fdropped += flogcache.size();
                    flogcache.clear();
                }
            }
            fchanged.notify_all();
            if (!stopping) {
                std::unique_lock lock(sync);
                fchanged.wait_for(lock, std::chrono::milliseconds(1000),
                                  [&] { return fterminated.load(); });
            }
        }
    }
}

}  // namespace snmpwex
