// The SNMP checks' diagnostics, switched by the framework's "snmp" debug switch
// (SNMPWEX_DEBUG_SNMP): bit 0 keeps an info log of every SNMP client step in "snmp.log" in
// the data folder, bit 1 makes the checks hand the client a trace file name.
#pragma once

#include <cstdint>
#include <string>

namespace snmpwex {

class TSyncLog;

inline constexpr std::int64_t kSnmpDebugInfoLog = 1;
inline constexpr std::int64_t kSnmpDebugTrace = 2;

bool SnmpInfoLogSwitchOn();
bool SnmpTraceSwitchOn();

// The shared writer of the SNMP info log, opened on first use when the switch is on; null
// when it is off or the data folder cannot be had. Lives until the program ends.
TSyncLog* SnmpInfoLog();

// Appends one client line to the SNMP info log, led by the writer's entry prefix; nothing
// when the log is off.
void SnmpInfoLogLine(const std::string& aLine);

// When the trace switch is on: creates the folder of the trace files (temporary folder of the
// probe options + "Logs/debug/") and answers that folder followed by aFilePattern; empty when
// the switch is off or the folder cannot be created.
std::string SnmpTraceFile(const std::string& aFilePattern);

}  // namespace snmpwex
