#include "snmpclient/SnmpLibraryStartup.h"

#include <fcntl.h>
#include <net-snmp/net-snmp-config.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "framework/PlatformPaths.h"
#include "wrapper/HalvernSNMPWrapper.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLibraryFile = "halvernsnmp.so";
#ifndef SNMPWEX_INSTALLED_SNMP_LIBRARY
#define SNMPWEX_INSTALLED_SNMP_LIBRARY "../lib/snmpwex/halvernsnmp.so"
#endif
// Relative to the installed program's folder.
constexpr const char* kInstalledLibraryFile = SNMPWEX_INSTALLED_SNMP_LIBRARY;
constexpr const char* kTempName = "dlltemp";
// Held by the running program inside its temporary folder. On this platform a folder in
// use can still be deleted, so another copy of the program recognises a folder in use by
// this lock instead of by a failing delete.
constexpr const char* kLockFile = "snmpwex.lock";
constexpr int32_t kLimit = kSNMPLibraryCopiesPerSecurityId;
constexpr auto kRetryDelay = std::chrono::milliseconds(100);
constexpr auto kUnloadDelay = std::chrono::milliseconds(500);
// An unlocked temporary folder changed more recently than this may still be on its way to
// being locked by the program that created it.
constexpr auto kYoungFolderAge = std::chrono::seconds(10);
// Names tried for a temporary folder before the start gives up ("dlltemp" and 9999 numbers).
constexpr int kMaxTempNames = 10000;

struct StartupState {
    std::mutex lock;
    std::optional<TSNMPLibraryLocations> locations;
    fs::path tempFolder;
    int lockFd = -1;
    int32_t result = 0;
};

StartupState& state() {
    static StartupState s;
    return s;
}

bool isDecimalName(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (const char c : name) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool isDamagedIndex(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec || size == 0) {
        return false;
    }
    if (size < 4) {
        return true;
    }
    char head[4] = {};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(head, 4)) {
        return false;
    }
    return std::string(head, 4) != "DIR ";
}

bool nameTaken(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

void releaseLock(StartupState& s) {
    if (s.lockFd >= 0) {
        close(s.lockFd);
        s.lockFd = -1;
    }
}

bool startsWithTempName(const fs::path& entry) {
    return entry.filename().string().rfind(kTempName, 0) == 0;
}

// A folder changed this recently may be one that another program has just created and not
// yet locked: the clean-up leaves it alone.
bool isYoung(const fs::path& folder) {
    std::error_code ec;
    const auto changed = fs::last_write_time(folder, ec);
    return ec || fs::file_time_type::clock::now() - changed < kYoungFolderAge;
}

// Deletes one temporary folder of an earlier run unless a running program holds its lock.
// The lock is taken for the deletion, so that no program can take the folder meanwhile.
void removeUnheldFolder(const fs::path& folder) {
    const int fd = open((folder / kLockFile).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return;
    }
    std::error_code removeError;
    fs::remove_all(folder, removeError);
    if (fd >= 0) {
        close(fd);
    }
}

// Deletes the temporary folders of earlier runs; folders that are held, that were changed
// within the last few seconds, or that cannot be deleted stay.
void removeTempFolders(const fs::path& dataFolder) {
    std::error_code ec;
    for (fs::directory_iterator it(dataFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path entry = it->path();
        std::error_code typeError;
        if (!startsWithTempName(entry) ||
            fs::symlink_status(entry, typeError).type() != fs::file_type::directory ||
            isYoung(entry)) {
            continue;
        }
        removeUnheldFolder(entry);
    }
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Takes the lock of a folder this program has just created. The lock counts only when the
// folder at that path is still the one created and the locked file is the one in it: another
// program's clean-up may have deleted the folder, and another start may have made a new one
// under the same name, between the creation and the lock. -1 when the folder is not ours.
int lockCreatedFolder(const fs::path& folder, const struct stat& created) {
    const fs::path lockPath = folder / kLockFile;
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return -1;
    }
    struct stat folderNow {};
    struct stat lockNow {};
    struct stat lockHeld {};
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || lstat(folder.c_str(), &folderNow) != 0 ||
        !sameFile(folderNow, created) || fstat(fd, &lockHeld) != 0 ||
        lstat(lockPath.c_str(), &lockNow) != 0 || !sameFile(lockNow, lockHeld)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Creates the first free temporary folder "dlltemp", "dlltemp1", ... and locks it, as one
// step: a name that exists, or a folder that is not ours any more by the time it is locked,
// moves on to the next name. Creation errors other than an existing name are retried every
// 100 ms. 0 with the folder and the lock's descriptor, or a negated errno.
int32_t createLockedTempFolder(const fs::path& dataFolder, int attempts, fs::path& folder,
                               int& lockFd) {
    int error = ENOENT;
    for (int i = 0; i < attempts; ++i) {
        std::error_code ignored;
        fs::create_directories(dataFolder, ignored);
        int n = 0;
        for (; n < kMaxTempNames; ++n) {
            const fs::path candidate =
                dataFolder / (n == 0 ? std::string(kTempName) : kTempName + std::to_string(n));
            if (mkdir(candidate.c_str(), 0700) != 0) {
                if (errno == EEXIST) {
                    continue;
                }
                error = errno;
                break;
            }
            struct stat created {};
            if (lstat(candidate.c_str(), &created) != 0) {
                continue;
            }
            const int fd = lockCreatedFolder(candidate, created);
            if (fd >= 0) {
                folder = candidate;
                lockFd = fd;
                return 0;
            }
        }
        if (n == kMaxTempNames) {
            error = EEXIST;
        }
        if (i + 1 < attempts) {
            std::this_thread::sleep_for(kRetryDelay);
        }
    }
    return -error;
}

// Deletes the temporary folder this program holds, while it still holds it, then lets the
// lock go. A folder this program does not hold is never touched here.
void removeOwnFolder(StartupState& s) {
    if (s.lockFd >= 0 && !s.tempFolder.empty()) {
        const fs::path folder = s.tempFolder.parent_path();
        std::error_code ec;
        fs::remove_all(folder, ec);
        // Unloaded copies normally hold no files any more; the pause for copies still letting
        // go of theirs is taken only when the delete did not succeed.
        if (nameTaken(folder)) {
            std::this_thread::sleep_for(kUnloadDelay);
            fs::remove_all(folder, ec);
        }
    }
    releaseLock(s);
    s.tempFolder.clear();
}

std::u16string toUtf16(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char32_t c = 0xFFFD;
        size_t length = 1;
        if (byte < 0x80) {
            c = byte;
        } else if ((byte >> 5) == 0x6) {
            length = 2;
            c = byte & 0x1F;
        } else if ((byte >> 4) == 0xE) {
            length = 3;
            c = byte & 0x0F;
        } else if ((byte >> 3) == 0x1E) {
            length = 4;
            c = byte & 0x07;
        } else {
            length = 0;
        }
        if (length == 0 || i + length > text.size()) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        bool valid = true;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = valid && (next >> 6) == 0x2;
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        i += length;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

int32_t start(StartupState& s, const TSNMPLibraryLocations& locations) {
    removeOwnFolder(s);
    s.locations = locations;
    std::error_code ec;
    if (fs::is_directory(locations.persistFolder, ec)) {
        CheckMibIndexes(locations.persistFolder);
    }

    removeTempFolders(locations.dataFolder);
    fs::path folder;
    if (const int32_t created = createLockedTempFolder(
            locations.dataFolder, locations.tempFolderAttempts, folder, s.lockFd);
        created != 0) {
        s.result = created;
        return s.result;
    }
    s.tempFolder = folder / "";
    s.result = InitSNMP(toUtf16(locations.source.string()).c_str(),
                        toUtf16(s.tempFolder.string()).c_str(), kLimit);
    return s.result;
}

}  // namespace

TSNMPLibraryLocations DefaultSNMPLibraryLocations() {
    return DefaultSNMPLibraryLocations(DataFolder());
}

TSNMPLibraryLocations DefaultSNMPLibraryLocations(const fs::path& dataFolder) {
    TSNMPLibraryLocations locations;
    locations.dataFolder = dataFolder;
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    locations.source = SNMPLibrarySourceFor(ec ? fs::current_path() : program.parent_path());
    locations.persistFolder = NETSNMP_PERSISTENT_DIRECTORY;
    return locations;
}

fs::path SNMPLibrarySourceFor(const fs::path& programFolder) {
    const fs::path beside = programFolder / kLibraryFile;
    const fs::path installed = (programFolder / kInstalledLibraryFile).lexically_normal();
    std::error_code ec;
    if (!fs::exists(beside, ec) && fs::exists(installed, ec)) {
        return installed;
    }
    return beside;
}

void CheckMibIndexes(const fs::path& folder) {
    const fs::path indexes = folder / "mib_indexes";
    std::vector<fs::path> numbered;
    bool damaged = false;
    std::error_code ec;
    for (fs::directory_iterator it(indexes, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!isDecimalName(it->path().filename().string()) ||
            fs::symlink_status(it->path(), typeError).type() != fs::file_type::regular) {
            continue;
        }
        numbered.push_back(it->path());
        damaged = damaged || isDamagedIndex(it->path());
    }
    if (!damaged) {
        return;
    }
    for (const fs::path& file : numbered) {
        std::error_code removeError;
        if (!fs::remove(file, removeError) || removeError) {
            throw std::runtime_error("Could not delete index file " + file.string());
        }
    }
}

int32_t StartSNMPLibrary() {
    TSNMPLibraryLocations locations;
    try {
        locations = DefaultSNMPLibraryLocations();
    } catch (const fs::filesystem_error& e) {
        // Without a data folder there is no place for the copies: a failed start, not a crash.
        StartupState& s = state();
        const std::lock_guard lock(s.lock);
        s.result = e.code().value() != 0 ? -e.code().value() : -ENOENT;
        return s.result;
    } catch (const std::runtime_error&) {
        StartupState& s = state();
        const std::lock_guard lock(s.lock);
        s.result = -ENOENT;
        return s.result;
    }
    return StartSNMPLibrary(locations);
}

int32_t StartSNMPLibrary(const TSNMPLibraryLocations& locations) {
    StartupState& s = state();
    const std::lock_guard lock(s.lock);
    return start(s, locations);
}

void StopSNMPLibrary() {
    StartupState& s = state();
    const std::lock_guard lock(s.lock);
    FreeSNMP();
    // Folders of other programs, running or not, are left to the next start's clean-up.
    removeOwnFolder(s);
}

int32_t RestartSNMPLibrary() {
    StartupState& s = state();
    const std::lock_guard lock(s.lock);
    FreeSNMP();
    return start(s, s.locations ? *s.locations : DefaultSNMPLibraryLocations());
}

int32_t SNMPLibraryStartResult() {
    StartupState& s = state();
    const std::lock_guard lock(s.lock);
    return s.result;
}

fs::path SNMPLibraryTempFolder() {
    StartupState& s = state();
    const std::lock_guard lock(s.lock);
    return s.tempFolder;
}

namespace {

std::atomic<TSNMPLibraryLogSink> gSNMPLibraryLogSink{nullptr};

void ForwardSNMPLibraryLog(int /*aPriority*/, const char* aMessage) {
    const TSNMPLibraryLogSink sink = gSNMPLibraryLogSink.load();
    if (sink == nullptr) {
        return;
    }
    std::string text(aMessage);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    sink(text);
}

}  // namespace

void SetSNMPLibraryLogSink(TSNMPLibraryLogSink aSink) {
    gSNMPLibraryLogSink.store(aSink);
    SetLogSink(aSink != nullptr ? ForwardSNMPLibraryLog : nullptr);
}
