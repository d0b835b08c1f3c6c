/*
 * Works out the per-user data folder and the computer name. Environment variables come first; the
 * fallbacks are the user database and the host name.
 */
#include "framework/PlatformPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// An unset variable and one set to the empty text both give the empty text, so every caller treats
// them alike.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

fs::path homeFolder() {
    if (const std::string home = environment("HOME"); !home.empty()) {
        return home;
    }
    // The user database is consulted only when HOME is unset or empty.
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    throw std::runtime_error("No home folder for the data folder");
}

fs::path dataRoot() {
    if (const std::string appData = environment("APPDATA"); !appData.empty()) {
        return appData;
    }
    // A relative XDG_DATA_HOME is ignored, because the XDG base directory rules accept absolute
    // paths only.
    if (const std::string xdg = environment("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/') {
        return xdg;
    }
    return homeFolder() / ".local" / "share";
}

}  // namespace

fs::path DataFolder() {
    const fs::path root = dataRoot();
    const fs::path folder = root / "snmpwex";
    // The parents are created first with default permissions, so the mkdir below only has to make
    // the last folder. The process umask still reduces its 0700 mode.
    fs::create_directories(root);
    // EEXIST is tolerated so repeated calls succeed; the is_directory check then catches a plain
    // file of that name.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw fs::filesystem_error("Could not create the data folder", folder,
                                   std::error_code(errno, std::generic_category()));
    }
    if (!fs::is_directory(folder)) {
        throw fs::filesystem_error("The data folder is not a folder", folder,
                                   std::make_error_code(std::errc::not_a_directory));
    }
    return folder;
}

std::string ComputerName() {
    if (std::string name = environment("COMPUTERNAME"); !name.empty()) {
        return name;
    }
    char host[HOST_NAME_MAX + 1] = {};
    // Passing one byte less than the zero-filled buffer keeps a terminating zero even when the
    // name is cut short.
    if (gethostname(host, sizeof host - 1) != 0) {
        return "";
    }
    return host;
}
