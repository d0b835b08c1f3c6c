// Start and stop of the SNMP library around the life of a program: started once before the
// first test, stopped when the program ends.
#pragma once

#include <cstdint>
#include <filesystem>

namespace snmpwex {

class TProgramLifetime {
  public:
    // Starts the SNMP library from halvernsnmp.so beside the program. Throws
    // std::runtime_error when a damaged index file cannot be deleted (the program cannot
    // start then).
    TProgramLifetime();
    // The same with the library's temporary folders in aDataFolder instead of the data folder.
    explicit TProgramLifetime(const std::filesystem::path& aDataFolder);
    ~TProgramLifetime();
    TProgramLifetime(const TProgramLifetime&) = delete;
    TProgramLifetime& operator=(const TProgramLifetime&) = delete;

    // 0, or the negative code of the failed start.
    std::int32_t StartResult() const { return FStartResult; }

  private:
    std::int32_t FStartResult = 0;
};

}  // namespace snmpwex
