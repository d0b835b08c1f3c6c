/*
 * Helpers for the settings and keyring tests, built on std::filesystem, POSIX calls and Qt.
 * TTempFolder makes a unique folder and removes it even after a test has changed its permissions,
 * and TWithoutRootRights lets a root run feel file permissions. The byte readers and writers keep
 * files exactly as stored, and FilesContaining builds on ReadBytes to search a whole tree for a
 * phrase. EnsureApplication creates at most one QCoreApplication for the process. The call
 * counters read the bus log named by SNMPWEX_TEST_BUS_LOG, and PrivateRoot reads
 * SNMPWEX_TEST_PRIVATE_ROOT; the starting script sets both.
 */
#include "SettingsTestSupport.h"

#include <unistd.h>
#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace snmpwex::window::test {

namespace fs = std::filesystem;

TTempFolder::TTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the trailing XXXXXX in place, so after the call pattern holds the created
    // folder's name; an empty TMPDIR counts as unset.
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/snmpwex-settings-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    FPath = pattern;
}

TTempFolder::~TTempFolder() {
    std::error_code ignored;
    // A test may have changed the folder's permissions; adding the owner's rights back lets
    // remove_all list and empty it. Errors go to ignored, so the destructor never throws.
    fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(FPath, ignored);
}

std::vector<std::string> TTempFolder::FileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FPath)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no fixed order, so the names are sorted to make comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

TWithoutRootRights::TWithoutRootRights() {
    constexpr uid_t kNobody = 65534;
    // Only a root effective user is switched; for anyone else FDropped stays false and the
    // destructor does nothing.
    if (::geteuid() == 0) {
        FDropped = ::seteuid(kNobody) == 0;
        if (!FDropped) {
            throw std::runtime_error("cannot take the user nobody");
        }
    }
}

TWithoutRootRights::~TWithoutRootRights() {
    // Goes back to root only when the constructor actually changed the effective user.
    if (FDropped) {
        (void)::seteuid(0);
    }
}

std::string ReadBytes(const fs::path& aFile) {
    std::ifstream in(aFile, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + aFile.string());
    }
    // The file is read in binary mode, so CR LF line ends come back exactly as stored.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& aFile, std::string_view aBytes) {
    std::ofstream out(aFile, std::ios::binary | std::ios::trunc);
    out.write(aBytes.data(), static_cast<std::streamsize>(aBytes.size()));
    // The check comes after the write, so both a failed open and a failed write throw.
    if (!out) {
        throw std::runtime_error("cannot write " + aFile.string());
    }
}

std::vector<fs::path> FilesContaining(const fs::path& aFolder, std::string_view aNeedle) {
    std::vector<fs::path> found;
    for (const auto& entry :
         fs::recursive_directory_iterator(aFolder, fs::directory_options::skip_permission_denied)) {
        if (entry.is_regular_file() && ReadBytes(entry.path()).find(aNeedle) != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

void EnsureApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    // QCoreApplication keeps references to argc and argv, so they are static and outlive this
    // call.
    static int argc = 1;
    static char name[] = "snmpwex-settings-tests";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: QtKeychain keeps jobs that outlived their wait.
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    (void)application;
}

namespace {

// dbus-monitor writes one header line per message: "method call time=... member=Name".
int countBusCalls(const std::function<bool(const std::string&)>& aWanted) {
    const char* log = std::getenv("SNMPWEX_TEST_BUS_LOG");
    if (log == nullptr) {
        throw std::runtime_error("no bus log: start through secret_service.sh unlocked");
    }
    // What was sent a moment ago has reached the log.
    ::usleep(300000);
    std::ifstream in(log);
    int calls = 0;
    for (std::string line; std::getline(in, line);) {
        // Only method calls on an org.freedesktop.Secret. interface count; signals, replies and
        // other interfaces in the log are passed over.
        if (line.starts_with("method call") &&
            line.find("interface=org.freedesktop.Secret.") != std::string::npos && aWanted(line)) {
            ++calls;
        }
    }
    return calls;
}

}  // namespace

int SecretServiceCalls() {
    return countBusCalls([](const std::string&) { return true; });
}

int SecretServiceWrites() {
    return countBusCalls([](const std::string& aLine) {
        // Counts only the calls that create or delete an item, matched on the end of the header
        // line.
        return aLine.ends_with("member=CreateItem") || aLine.ends_with("member=Delete");
    });
}

fs::path PrivateRoot() {
    const char* root = std::getenv("SNMPWEX_TEST_PRIVATE_ROOT");
    // The path is empty when the variable is unset; NoKeyringTest's SetUp checks this and refuses
    // to run.
    return root != nullptr ? fs::path(root) : fs::path();
}

}  // namespace snmpwex::window::test
