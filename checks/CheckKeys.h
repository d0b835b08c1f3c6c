// Keys of the property map that the SNMP checks read or write, beyond those of the SNMP
// session (snmpclient/SnmpKeys.h) and of the check base (framework/FrameworkKeys.h).
#pragma once

#include <cstdint>

namespace snmpwex {

// A device whose table never ends would keep a scan going, and growing, without end: the
// interface and OID library scans take at most this many rows from the device.
inline constexpr std::int64_t kScanRowLimit = 100000;

// The single-value check: what to read and how to take the value.
// "oid" is the OID to read; for the OID library scan it is the library's table.
inline constexpr const char* kKeyOid = "oid";
inline constexpr const char* kKeySnmpType = "snmptype";
inline constexpr const char* kKeyUnsigned = "unsigned";
inline constexpr const char* kKeyUseGetNext = "usegetnext";
inline constexpr const char* kKeyMonitorChange = "monitorchange";
// What the single-value check leaves behind for the next run.
inline constexpr const char* kKeyDataType = "datatype";
inline constexpr const char* kKeyLastValue = "lastvalue";
inline constexpr const char* kKeyUptimeCount = "uptimecount";
inline constexpr const char* kKeyLastUptime = "lastuptime";
// Why the last read could not compare the device's uptime (empty when it could).
inline constexpr const char* kKeyUptimeNote = "uptimenote";
// The row index found for a searched table value.
inline constexpr const char* kKeyIndex = "index";

// Values of kKeySnmpType; any other value reads the value as an integer.
inline constexpr const char* kSnmpTypeFloat = "float";
inline constexpr const char* kSnmpTypeDiff = "diff";
inline constexpr const char* kSnmpTypeString = "string";
inline constexpr const char* kSnmpTypeInteger = "integer";

// The interface scan.
inline constexpr const char* kKeyForce32Bit = "force32bit";
inline constexpr const char* kKeyUsedPortsOnly = "usedportsonly";
inline constexpr const char* kKeyTrafficPortName = "trafficportname";
inline constexpr const char* kKeyPortUpdateOid = "portupdateoid";
inline constexpr const char* kKeyPortStart = "portstart";
inline constexpr const char* kKeyPortEnd = "portend";
// Read the interface tables ahead with GETBULK requests of this many variables each.
inline constexpr const char* kKeyScanBulk = "scanbulk";
inline constexpr const char* kKeyScanBulkRepetitions = "scanbulkrepetitions";

// The OID library scan: the library's name to show, and under which the result names it.
inline constexpr const char* kKeyLibraryDisplay = "librarydisplay";
inline constexpr const char* kKeyLibrary = "library";

// Options of the SNMP object that tune bulk walks.
inline constexpr const char* kOptBulkReturnSize = "bulkwalkreturnsize";
inline constexpr const char* kOptBulkMaxFetch = "bulkwalkmaxfetch";

}  // namespace snmpwex
