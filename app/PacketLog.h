// The raw packet log: each single read of a test with "Log Raw Packets" has the SNMP library
// dump its packets into a fresh per-read file in the data folder; after the read the dump is
// appended, reformatted, to "packets.log" there. The files are owner-only: packets of v1 and
// v2c carry the community in the clear.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "framework/HalProperty.h"

namespace snmpwex {

// One dump line as the packet log keeps it: a line whose first ": " starts at position 1 to 7
// and whose text before it is a decimal offset becomes the offset as six upper-case hexadecimal
// digits, a blank and the rest ("0016: 30 2C" -> "000010 30 2C"); every other line that is not
// empty gets "#" in front, empty lines stay empty.
std::string RewritePacketLine(const std::string& aLine);

class TPacketLog {
  public:
    // What the log does to the outside world; tests replace single operations.
    struct TOperations {
        // The data folder (created when missing).
        std::function<std::filesystem::path()> folder;
        // Milliseconds since system start, as a 32-bit tick count.
        std::function<std::uint32_t()> tickCount;
        // Local date and time of the "#Run" line.
        std::function<std::string()> now;
        // Stops and starts the SNMP library so that it closes the dump file.
        std::function<void()> restartLibrary;
        // One attempt to delete a file; failures are not reported.
        std::function<void(const std::filesystem::path&)> removeFile;
        std::function<void(std::chrono::milliseconds)> sleep;

        static TOperations System();
    };

    static constexpr int kDeleteAttempts = 20;
    static constexpr std::chrono::milliseconds kDeleteWait{100};

    explicit TPacketLog(TOperations aOperations = TOperations::System());

    // Before the read: a fresh, empty per-read file "packets" + tick count + ".tmp" (0600) and
    // "logfile" := its path in aData.
    void BeforeRead(THalPropertyMap& aData);
    // After the read: copies the dump to "packets2.tmp", appends its block to "packets.log",
    // restarts the library, deletes both temporary files and removes "logfile" from aData, so
    // later requests of the same test leave no dump behind.
    void AfterRead(THalPropertyMap& aData);
    // The read raised: a per-read file that the library never wrote to is removed.
    void ReadFailed(THalPropertyMap& aData);

    // The per-read file of the running read (empty between reads).
    const std::filesystem::path& CurrentFile() const { return FCurrent; }

    // Hooks for the runner that log every single read while the settings ask for it.
    static TReadHooks Hooks(std::shared_ptr<TPacketLog> aLog);

  private:
    void DeleteDump(const std::filesystem::path& aFile);

    TOperations FOps;
    std::filesystem::path FCurrent;
};

}  // namespace snmpwex
