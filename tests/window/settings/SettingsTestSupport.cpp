#include "SettingsTestSupport.h"

#include <unistd.h>
#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace snmpwex::window::test {

namespace fs = std::filesystem;

TTempFolder::TTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/snmpwex-settings-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    FPath = pattern;
}

TTempFolder::~TTempFolder() {
    std::error_code ignored;
    fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(FPath, ignored);
}

std::vector<std::string> TTempFolder::FileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FPath)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TWithoutRootRights::TWithoutRootRights() {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0) {
        FDropped = ::seteuid(kNobody) == 0;
        if (!FDropped) {
            throw std::runtime_error("cannot take the user nobody");
        }
    }
}

TWithoutRootRights::~TWithoutRootRights() {
    if (FDropped) {
        (void)::seteuid(0);
    }
}

std::string ReadBytes(const fs::path& aFile) {
    std::ifstream in(aFile, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + aFile.string());
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& aFile, std::string_view aBytes) {
    std::ofstream out(aFile, std::ios::binary | std::ios::trunc);
    out.write(aBytes.data(), static_cast<std::streamsize>(aBytes.size()));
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
    static int argc = 1;
    static char name[] = "snmpwex-settings-tests";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: QtKeychain keeps jobs that outlived their wait.
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    (void)application;
}

fs::path PrivateRoot() {
    const char* root = std::getenv("SNMPWEX_TEST_PRIVATE_ROOT");
    return root != nullptr ? fs::path(root) : fs::path();
}

}  // namespace snmpwex::window::test
