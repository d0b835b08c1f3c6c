// The counter readings the monitoring-plugin mode keeps between runs, one line per device and
// interface, in a small text file of the data folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/PluginCheck.h"

namespace snmpwex {

class TCounterStateFile {
  public:
    explicit TCounterStateFile(std::filesystem::path aPath) : FPath(std::move(aPath)) {}

    // The reading kept under aKey; nothing when there is none or the line is damaged.
    std::optional<TCounterSample> Read(const std::string& aKey) const;
    // Keeps aSample under aKey in place of the one before; the other keys stay. The file is
    // replaced whole (written beside it, then renamed), so a reader never sees half of it.
    // False when it could not be written.
    bool Write(const std::string& aKey, const TCounterSample& aSample) const;

    // "host|port|request|index" with every character that would break a line replaced.
    static std::string Key(const std::string& aHost, int aPort, const std::string& aRequest,
                           long long aIndex);

  private:
    std::filesystem::path FPath;
};

}  // namespace snmpwex
