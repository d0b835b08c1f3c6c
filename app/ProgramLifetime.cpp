#include "app/ProgramLifetime.h"

#include <string>

#include "checks/SnmpDebug.h"
#include "snmpclient/SnmpLibraryStartup.h"

namespace snmpwex {

namespace {

// Net-SNMP's own messages belong to the SNMP debug log: the failures they describe reach the
// user as log lines of the request anyway.
std::int32_t StartWithLibraryLogRouted() {
    if (SnmpInfoLogSwitchOn()) {
        SetSNMPLibraryLogSink([](const std::string& aMessage) { SnmpInfoLogLine(aMessage); });
    } else {
        SetSNMPLibraryLogSink(nullptr);
    }
    return StartSNMPLibrary();
}

}  // namespace

TProgramLifetime::TProgramLifetime() : FStartResult(StartWithLibraryLogRouted()) {}

TProgramLifetime::~TProgramLifetime() {
    StopSNMPLibrary();
}

}  // namespace snmpwex
