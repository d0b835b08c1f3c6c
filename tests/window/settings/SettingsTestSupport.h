// Folders, files and the Qt application for the settings and keyring tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace snmpwex::window::test {

// A new folder under $TMPDIR (else /tmp), removed with its content at the end.
class TTempFolder {
  public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    // The names of the files in the folder, sorted.
    std::vector<std::string> FileNames() const;

  private:
    std::filesystem::path FPath;
};

// Root ignores file and folder permissions; while this lives, a test run as root has the
// effective user of nobody (and no effect otherwise).
class TWithoutRootRights {
  public:
    TWithoutRootRights();
    ~TWithoutRootRights();
    TWithoutRootRights(const TWithoutRootRights&) = delete;
    TWithoutRootRights& operator=(const TWithoutRootRights&) = delete;

  private:
    bool FDropped = false;
};

std::string ReadBytes(const std::filesystem::path& aFile);
void WriteBytes(const std::filesystem::path& aFile, std::string_view aBytes);

// The files under aFolder (searched in depth) whose bytes contain aNeedle.
std::vector<std::filesystem::path> FilesContaining(const std::filesystem::path& aFolder,
                                                   std::string_view aNeedle);

// The QCoreApplication that QtKeychain needs; created once per test process.
void EnsureApplication();

// The private folder that tests/window/settings/secret_service.sh made for this process
// (home, data, configuration, temporary files). Empty when the test was not started by it.
std::filesystem::path PrivateRoot();

// Calls to the secret service logged so far on the private bus of secret_service.sh
// "unlocked" (every call, or only those that store or remove an entry).
int SecretServiceCalls();
int SecretServiceWrites();

}  // namespace snmpwex::window::test
