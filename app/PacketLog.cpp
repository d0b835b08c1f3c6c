/*
 * Implements the raw packet log around single reads. BeforeRead creates an empty owner-only
 * per-read file and points the client's "logfile" key at it. AfterRead reads the dump through a
 * copy, rewrites each line with RewritePacketLine, appends the block under a "#Run" line to
 * packets.log, restarts the library and deletes both temporaries. ReadFailed drops the key and
 * removes a file the library left empty. FCurrent links these calls: it is set only by BeforeRead,
 * and AfterRead and ReadFailed do nothing while it is empty. Every outside effect goes through
 * TOperations.
 */
#include "app/PacketLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>
#include <thread>
#include <utility>

#include "framework/PlatformPaths.h"
#include "framework/QorTime.h"
#include "framework/TextLines.h"
#include "snmpclient/SnmpKeys.h"
#include "snmpclient/SnmpLibraryStartup.h"

namespace snmpwex {

namespace fs = std::filesystem;

namespace {

// One fixed name in the dump's folder, reused by every read, so AfterRead removes it before
// creating it again.
constexpr const char* kCopyName = "packets2.tmp";
constexpr const char* kLogName = "packets.log";

// Closes a descriptor when its scope ends.
class TFd {
  public:
    // A negative value is a failed open and is never passed to close.
    explicit TFd(int aFd) : FFd(aFd) {}
    ~TFd() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    // Not copyable, so each descriptor is closed exactly once.
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int get() const { return FFd; }

  private:
    int FFd;
};

// Must run right after the failing system call, while errno still holds that call's code.
[[noreturn]] void ThrowFileError(const std::string& aWhat, const fs::path& aFile) {
    throw std::system_error(errno, std::generic_category(), aWhat + " \"" + aFile.string() + "\"");
}

// Opens owner-only; a symbolic link in place of the file is refused rather than followed.
int OpenOwnerOnly(const fs::path& aFile, int aFlags) {
    // The 0600 mode only applies when O_CREAT actually creates the file; O_CLOEXEC keeps the
    // descriptor out of child processes.
    return ::open(aFile.c_str(), aFlags | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
}

void WriteAll(int aFd, const std::string& aBytes, const fs::path& aFile) {
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop resumes at done; an interrupted call is
    // retried.
    while (done < aBytes.size()) {
        const ssize_t n = ::write(aFd, aBytes.data() + done, aBytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowFileError("Cannot write file", aFile);
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string ReadAll(int aFd, const fs::path& aFile) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        // Reads in 64 KiB pieces until read returns 0 at end of file.
        const ssize_t n = ::read(aFd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowFileError("Cannot read file", aFile);
        }
        if (n == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// The client reads "logfile" as a name pattern in which "%s" and "%%" are replaced; doubling
// every "%" makes it name exactly this path.
std::string AsLogfilePattern(const std::string& aPath) {
    // Example: "/d/a%b" becomes "/d/a%%b".
    std::string pattern;
    for (const char c : aPath) {
        pattern += c;
        if (c == '%') {
            pattern += '%';
        }
    }
    return pattern;
}

}  // namespace

std::string RewritePacketLine(const std::string& aLine) {
    // Only the first ": " in the line is considered.
    const std::size_t colon = aLine.find(": ");
    // 0-based index 0..6 is the 1-based position 1..7.
    if (colon != std::string::npos && colon < 7) {
        const std::string offset = aLine.substr(0, colon);
        bool number = !offset.empty();
        unsigned long value = 0;
        for (const char c : offset) {
            if (c < '0' || c > '9') {
                number = false;
                break;
            }
            // colon < 7 allows at most six digits, so value stays at or below 999999 and fits six
            // hex digits without loss.
            value = value * 10 + static_cast<unsigned long>(c - '0');
        }
        // Lines that only look like an offset (a trace text with an early ": ") are comments
        // like every other line that is no byte line.
        if (number) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            std::string hex(6, '0');
            // Fills from the right, one nibble per digit: 16 gives "000010".
            for (int i = 5; i >= 0; --i) {
                hex[static_cast<std::size_t>(i)] = kHex[value & 0xF];
                value >>= 4;
            }
            return hex + " " + aLine.substr(colon + 2);
        }
    }
    // Example: "Sending request" becomes "#Sending request".
    return aLine.empty() ? aLine : "#" + aLine;
}

TPacketLog::TOperations TPacketLog::TOperations::System() {
    TOperations ops;
    ops.folder = [] { return DataFolder(); };
    ops.tickCount = [] {
        timespec uptime{};
        ::clock_gettime(CLOCK_MONOTONIC, &uptime);
        // The cast keeps only the low 32 bits of the monotonic milliseconds, so the tick count
        // wraps after 2^32 ms.
        const auto ms = static_cast<std::uint64_t>(uptime.tv_sec) * 1000u +
                        static_cast<std::uint64_t>(uptime.tv_nsec) / 1000000u;
        return static_cast<std::uint32_t>(ms);
    };
    ops.now = LocalDateTimeText;
    ops.restartLibrary = [] { RestartSNMPLibrary(); };
    // The error_code overload makes a failed delete silent instead of throwing.
    ops.removeFile = [](const fs::path& aFile) {
        std::error_code ignored;
        fs::remove(aFile, ignored);
    };
    ops.sleep = [](std::chrono::milliseconds aTime) { std::this_thread::sleep_for(aTime); };
    return ops;
}

TPacketLog::TPacketLog(TOperations aOperations) : FOps(std::move(aOperations)) {}

void TPacketLog::BeforeRead(THalPropertyMap& aData) {
    // Tick count 12345 gives "packets12345.tmp" in the data folder.
    const fs::path file = FOps.folder() / ("packets" + std::to_string(FOps.tickCount()) + ".tmp");
    std::error_code ec;
    // A missing file is no error here; only a name that exists and cannot be removed stops the
    // read.
    fs::remove(file, ec);
    if (ec) {
        throw std::system_error(ec, "Cannot delete file \"" + file.string() + "\"");
    }
    // Created here so that it is owner-only from the start; the library truncates and reuses it.
    const TFd fd(OpenOwnerOnly(file, O_WRONLY | O_CREAT | O_EXCL));
    // With O_EXCL and O_NOFOLLOW, creation fails if anything, a symbolic link included, holds the
    // name again.
    if (fd.get() < 0) {
        ThrowFileError("Cannot create file", file);
    }
    // Set only once the file exists, so the after and failed hooks act only for a read that got a
    // file.
    FCurrent = file;
    aData[kKeyLogfile].SetAsString(AsLogfilePattern(file.string()));
}

void TPacketLog::AfterRead(THalPropertyMap& aData) {
    // FCurrent is cleared first, so even a throw below leaves the log between reads.
    const fs::path file = std::exchange(FCurrent, fs::path());
    if (file.empty()) {
        return;
    }
    aData.Delete(kKeyLogfile);
    const fs::path folder = file.parent_path();
    const fs::path copy = folder / kCopyName;

    // The copy replaces an older one; without a dump there is no copy to read, so a stale copy
    // of an earlier read can never be logged in its place.
    std::error_code ignored;
    fs::remove(copy, ignored);
    std::string dump;
    {
        const TFd source(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (source.get() < 0) {
            ThrowFileError("Cannot open file", copy);
        }
        dump = ReadAll(source.get(), file);
        const TFd target(OpenOwnerOnly(copy, O_WRONLY | O_CREAT | O_EXCL));
        if (target.get() < 0) {
            ThrowFileError("Cannot create file", copy);
        }
        WriteAll(target.get(), dump, copy);
    }
    {
        const TFd source(::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (source.get() < 0) {
            ThrowFileError("Cannot open file", copy);
        }
        dump = ReadAll(source.get(), copy);
    }

    // Block layout: a blank line, "#Run <time>", a blank line, the rewritten lines, then a closing
    // blank line.
    std::string block = "\n#Run " + FOps.now() + "\n\n";
    for (const std::string& line : SplitLines(dump)) {
        block += RewritePacketLine(line);
        block += '\n';
    }
    block += '\n';

    // Appending keeps what the log holds even when writing fails half-way.
    const fs::path log = folder / kLogName;
    {
        // O_APPEND puts every write at the current end of the log.
        const TFd fd(OpenOwnerOnly(log, O_RDWR | O_CREAT | O_APPEND));
        if (fd.get() < 0) {
            ThrowFileError("Cannot open file", log);
        }
        struct stat info {};
        if (::fstat(fd.get(), &info) != 0) {
            ThrowFileError("Cannot read file", log);
        }
        if (info.st_size > 0) {
            char last = '\n';
            // pread looks at the last byte without moving the file position.
            if (::pread(fd.get(), &last, 1, info.st_size - 1) != 1) {
                ThrowFileError("Cannot read file", log);
            }
            // A last line without its line break is still a line of its own.
            if (last != '\n' && last != '\r') {
                block.insert(0, "\n");
            }
        }
        WriteAll(fd.get(), block, log);
    }

    // The library closes the dump only when restarted, so DeleteDump runs after this.
    FOps.restartLibrary();
    DeleteDump(file);
    fs::remove(copy, ignored);
}

void TPacketLog::ReadFailed(THalPropertyMap& aData) {
    const fs::path file = std::exchange(FCurrent, fs::path());
    if (file.empty()) {
        return;
    }
    aData.Delete(kKeyLogfile);
    std::error_code ec;
    // Removes the file only when it is a regular file of size 0; a file the library wrote to, or
    // one that cannot be inspected, stays.
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0 && !ec) {
        FOps.removeFile(file);
    }
}

void TPacketLog::DeleteDump(const fs::path& aFile) {
    std::error_code ec;
    // Up to 20 tries, 100 ms apart after the first, stopping once the file is gone or exists
    // fails; at most about 1.9 s of waiting.
    for (int attempt = 0; attempt < kDeleteAttempts && fs::exists(aFile, ec); ++attempt) {
        if (attempt > 0) {
            FOps.sleep(kDeleteWait);
        }
        FOps.removeFile(aFile);
    }
}

// Each hook holds its own shared_ptr copy, so the log lives as long as any hook does.
TReadHooks TPacketLog::Hooks(std::shared_ptr<TPacketLog> aLog) {
    TReadHooks hooks;
    hooks.before = [aLog](TRunner& aRunner) {
        // Only this hook looks at the setting; after and failed always run, and they do nothing
        // while FCurrent is empty.
        if (aRunner.Settings().logRawPackets) {
            aLog->BeforeRead(aRunner.Data());
        }
    };
    hooks.after = [aLog](TRunner& aRunner) { aLog->AfterRead(aRunner.Data()); };
    hooks.failed = [aLog](TRunner& aRunner) { aLog->ReadFailed(aRunner.Data()); };
    return hooks;
}

}  // namespace snmpwex
