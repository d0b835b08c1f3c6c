#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "wrapper/HalvernSNMPWrapper.h"

namespace wrappertest {

inline std::u16string u16(const std::string& text) {
    return {text.begin(), text.end()};
}

inline std::filesystem::path exeFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// The SNMP library file the build places beside every test binary.
inline std::string snmpLibrary() {
    return (exeFolder() / "halvernsnmp.so").string();
}

// A private folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hswtest-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        }
        fpath = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(fpath, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return fpath; }
    // The folder as a prefix for InitSNMP: with its trailing separator.
    std::string prefix() const { return fpath.string() + "/"; }

  private:
    std::filesystem::path fpath;
};

// A look into one loaded copy by its file name, without loading it a second time. The
// reference is dropped again on destruction so that the copy can still be unloaded.
class LoadedCopy {
  public:
    explicit LoadedCopy(const std::filesystem::path& file)
        : fhandle(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {}
    ~LoadedCopy() {
        if (fhandle != nullptr) {
            dlclose(fhandle);
        }
    }
    LoadedCopy(const LoadedCopy&) = delete;
    LoadedCopy& operator=(const LoadedCopy&) = delete;
    bool loaded() const { return fhandle != nullptr; }
    template <typename F>
    F function(const char* name) const {
        return fhandle != nullptr ? reinterpret_cast<F>(dlsym(fhandle, name)) : nullptr;
    }
    // A string of Net-SNMP's library default store in this copy, "" when unset.
    std::string libraryString(int which) const {
        auto get = function<char* (*)(int, int)>("netsnmp_ds_get_string");
        if (get == nullptr) {
            throw std::runtime_error("copy not loaded");
        }
        const char* value = get(0, which);
        return value != nullptr ? value : "";
    }

  private:
    void* fhandle;
};

}  // namespace wrappertest
