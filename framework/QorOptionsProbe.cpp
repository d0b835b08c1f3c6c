/*
 * Builds the probe options and serves the single process-wide instance. The temporary folder is
 * worked out once, at construction, from the environment and the running program's file name. The
 * settable values are guarded by a shared mutex, so many readers can proceed together while a
 * setter holds it alone. The instance is created on first use, and any exception during
 * construction comes back as a runtime_error with a prefix.
 */
#include "framework/QorOptionsProbe.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace snmpwex {

namespace {

std::string HomeFolder() {
    // HOME wins when it is set and non-empty. Otherwise the user's entry in the password database
    // is used. If neither gives a folder, the throw escapes the constructor and reaches the caller
    // as "Init QorOptionsProbe: ...".
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    throw std::runtime_error("no home folder for the cache folder");
}

std::string ProgramFileName() {
    std::error_code ec;
    // /proc/self/exe is the Linux link to the running executable. If it can't be read, the name is
    // empty, so no suffix folder is added.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.filename().string();
}

}  // namespace

TQorOptionsProbe::TQorOptionsProbe() : FTemppath(DefaultTemppath()) {}

std::string TQorOptionsProbe::TemppathFor(const std::string& aCacheHome,
                                          const std::string& aProgramName) {
    std::string path = aCacheHome;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += "halvern-zyqo/";
    // The search starts at index 1, so a leading "_" does not count. Example: "probe_east.bin"
    // gives underscore 5 and dot 10, so the suffix is "east" and the path gets "east/" appended.
    // In "a.b_c" the dot comes before the underscore, so the suffix runs to the end: "c".
    const size_t underscore = aProgramName.find('_', 1);
    if (underscore != std::string::npos) {
        const size_t dot = aProgramName.find_last_of('.');
        const size_t end =
            (dot != std::string::npos && dot > underscore) ? dot : aProgramName.size();
        const std::string suffix = aProgramName.substr(underscore + 1, end - underscore - 1);
        // ".." would leave the cache folder.
        if (!suffix.empty() && suffix != "." && suffix != "..") {
            path += suffix + "/";
        }
    }
    return path;
}

std::string TQorOptionsProbe::DefaultTemppath() {
    std::string cache;
    // Only an absolute XDG_CACHE_HOME is taken; a relative or empty value falls back to HOME plus
    // "/.cache".
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
        cache = xdg;
    } else {
        cache = HomeFolder() + "/.cache";
    }
    return TemppathFor(cache, ProgramFileName());
}

std::string TQorOptionsProbe::Temppath() const {
    std::shared_lock lock(FLock);
    return FTemppath;
}

void TQorOptionsProbe::SetTemppath(const std::string& aValue) {
    std::unique_lock lock(FLock);
    FTemppath = aValue;
    // An empty value stays empty rather than becoming "/".
    if (!FTemppath.empty() && FTemppath.back() != '/') {
        FTemppath += '/';
    }
}

std::string TQorOptionsProbe::LocalIPv6() const {
    std::shared_lock lock(FLock);
    return FLocalIPv6;
}

void TQorOptionsProbe::SetLocalIPv6(const std::string& aValue) {
    std::unique_lock lock(FLock);
    FLocalIPv6 = aValue;
}

bool TQorOptionsProbe::Failover() const {
    std::shared_lock lock(FLock);
    return FFailover;
}

void TQorOptionsProbe::SetFailover(bool aValue) {
    std::unique_lock lock(FLock);
    FFailover = aValue;
}

namespace {
TQorOptionsProbe* CreateOptions() {
    try {
        return new TQorOptionsProbe();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Init QorOptionsProbe: ") + e.what());
    }
}
}  // namespace

TQorOptionsProbe& QorOptionsProbe() {
    // Never freed: consulted by checks on any thread until the process ends.
    static TQorOptionsProbe* instance = CreateOptions();
    return *instance;
}

}  // namespace snmpwex
