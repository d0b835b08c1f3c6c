// The probe options: process-wide settings that checks consult. Of these the checks use the
// temporary folder, the local IPv6 address and the failover switch; the others describe the
// monitoring probe's connection to its core and keep their defaults here.
#pragma once

#include <cstdint>
#include <shared_mutex>
#include <string>

namespace snmpwex {

class TQorOptionsProbe {
  public:
    // Defaults; Temppath from the environment (see DefaultTemppath).
    TQorOptionsProbe();

    // Folder for diagnostic files, ending with "/".
    std::string Temppath() const;
    void SetTemppath(const std::string& aValue);
    std::string LocalIPv6() const;
    void SetLocalIPv6(const std::string& aValue);
    bool Failover() const;
    void SetFailover(bool aValue);

    std::int32_t ProbeID() const { return FProbeID; }
    std::string ProbeName() const { return FProbeName; }
    std::string CoreServer() const { return FCoreServer; }
    std::string CorePort() const { return FCorePort; }
    std::string LocalIPv4() const { return FLocalIPv4; }
    std::int32_t ReconnectTime() const { return FReconnectTime; }
    std::int32_t MaxParallelExternalSensors() const { return FMaxParallelExternalSensors; }

    // $XDG_CACHE_HOME (else ~/.cache) + "/halvern-zyqo/"; when the program's file name holds
    // "_" after its first character, the text between that "_" and the extension and "/"
    // are appended, so that differently named installations keep apart.
    static std::string DefaultTemppath();
    // The same for a given program file name (without folder); aCacheHome is the cache base.
    static std::string TemppathFor(const std::string& aCacheHome, const std::string& aProgramName);

  private:
    mutable std::shared_mutex FLock;
    std::string FTemppath;
    std::string FLocalIPv6 = "::";
    bool FFailover = false;
    std::int32_t FProbeID = 0;
    std::string FProbeName;
    std::string FCoreServer = "127.0.0.1";
    std::string FCorePort = "23560";
    std::string FLocalIPv4 = "0.0.0.0";
    std::int32_t FReconnectTime = 300;
    std::int32_t FMaxParallelExternalSensors = 100;
};

// The process-wide probe options, created on first use. A failure to create them is raised
// with the text "Init QorOptionsProbe: " in front.
TQorOptionsProbe& QorOptionsProbe();

}  // namespace snmpwex
