#include "app/ProgramLifetime.h"

#include <string>

#include "checks/SnmpDebug.h"
#include "snmpclient/SnmpLibraryStartup.h"

namespace snmpwex {

namespace {

// Net-SNMP's own messages belong to the SNMP debug log: the failures they describe reach the
// user as log lines of the request anyway.
void RouteLibraryLog() {
    if (SnmpInfoLogSwitchOn()) {
        SetSNMPLibraryLogSink([](const std::string& aMessage) { SnmpInfoLogLine(aMessage); });
    } else {
        SetSNMPLibraryLogSink(nullptr);
    }
}

std::int32_t StartWithLibraryLogRouted() {
    RouteLibraryLog();
    return StartSNMPLibrary();
}

std::int32_t StartWithLibraryLogRouted(const std::filesystem::path& aDataFolder) {
    RouteLibraryLog();
    return StartSNMPLibrary(DefaultSNMPLibraryLocations(aDataFolder));
}

}  // namespace

TProgramLifetime::TProgramLifetime() : FStartResult(StartWithLibraryLogRouted()) {}

TProgramLifetime::TProgramLifetime(const std::filesystem::path& aDataFolder)
    : FStartResult(StartWithLibraryLogRouted(aDataFolder)) {}

TProgramLifetime::~TProgramLifetime() {
    StopSNMPLibrary();
}

}  // namespace snmpwex
