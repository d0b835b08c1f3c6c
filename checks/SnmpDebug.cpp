/*
 * Tests the bits of the SNMP debug switch and derives two diagnostics from them: a process-wide
 * info log opened once, on first use, and a trace file path whose folder is created on each call.
 */
#include "checks/SnmpDebug.h"

#include <filesystem>
#include <memory>

#include "framework/PlatformPaths.h"
#include "framework/QorDebugSwitches.h"
#include "framework/QorOptionsProbe.h"
#include "framework/SyncLog.h"

namespace snmpwex {

bool SnmpInfoLogSwitchOn() {
    return (DebugSnmpSwitch() & kSnmpDebugInfoLog) != 0;
}

bool SnmpTraceSwitchOn() {
    return (DebugSnmpSwitch() & kSnmpDebugTrace) != 0;
}

namespace {

std::unique_ptr<TSyncLog> OpenInfoLog() {
    if (!SnmpInfoLogSwitchOn()) {
        return nullptr;
    }
    try {
        return std::make_unique<TSyncLog>((DataFolder() / "snmp.log").string());
    } catch (const std::exception&) {
        // Diagnostics never stop a check: without a data folder there is no info log.
        return nullptr;
    }
}

}  // namespace

TSyncLog* SnmpInfoLog() {
    // Function-local static: the switch is read and the file opened on the first call only, so
    // turning the switch on later leaves the log off.
    static const std::unique_ptr<TSyncLog> log = OpenInfoLog();
    return log.get();
}

void SnmpInfoLogLine(const std::string& aLine) {
    if (TSyncLog* log = SnmpInfoLog()) {
        log->log(TSyncLog::getLogentryPrefix() + aLine);
    }
}

std::string SnmpTraceFile(const std::string& aFilePattern) {
    if (!SnmpTraceSwitchOn()) {
        return {};
    }
    try {
        const std::string folder = QorOptionsProbe().Temppath() + "Logs/debug/";
        std::error_code error;
        // The error_code form reports failure instead of throwing; a folder that already exists is
        // no error.
        std::filesystem::create_directories(folder, error);
        if (error) {
            return {};
        }
        return folder + aFilePattern;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace snmpwex
