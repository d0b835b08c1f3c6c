// The window's controls as plain values: what a test reads from the window, filled by the
// window from its widgets or by the command-line front end from its options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ReadAsChoices.h"
#include "app/RequestKindTable.h"
#include "app/SecurityChoices.h"
#include "app/VersionChoices.h"
#include "checks/CheckKeys.h"
#include "snmpclient/LocalIpChoice.h"

namespace snmpwex {

// Variables a GETBULK walk asks for per request (max-repetitions) unless told otherwise.
inline constexpr std::int32_t kWalkBulkRepetitions = 25;

struct TRunnerSettings {
    // "Local IP:": the selected entry ("Any" or an address) and the addresses listed after
    // "Any".
    std::string localIp = kLocalIpAny;
    std::vector<std::string> localIps;

    std::string address;  // "Device IP/Port:" as typed
    double port = 161;
    bool ipv6 = false;

    TSnmpVersionChoice version = TSnmpVersionChoice::svV1;
    std::string community = "public";       // also the SNMPv3 user
    TAuthChoice auth = TAuthChoice::acMD5;  // "Authentication:"
    std::string authPass;
    TPrivChoice priv = TPrivChoice::pcDES;  // "Encryption:"
    std::string privPass;
    std::string context;
    double timeout = 2;

    bool force32bit = false;
    bool slow = false;
    bool isSigned = false;
    bool singleGet = false;
    bool useGetNext = false;
    // "Walk with GetBulk": walks read GETBULK answers of walkBulkRepetitions variables each.
    bool walkBulk = false;
    std::int32_t walkBulkRepetitions = kWalkBulkRepetitions;
    bool hideDataType = false;
    TReadAs readAs = TReadAs::raString;
    bool logRawPackets = false;

    TRequestKind request = TRequestKind::rkUptime;
    double counter32Index = 1;
    double counter64Index = 1;
    double multigetIndex = 1;
    // An interface by name (ifName, ifDescr or ifAlias) in place of the index of the counter
    // reads and the multiget test; empty: the index.
    std::string interfaceName;
    std::string customOid;
    std::string walkOid;
    std::string oidLibFile;
    std::string scriptFile;

    bool repeat = false;
    double repeatSeconds = 5;

    // Rows after which the interface and OID library scans stop; no field of the window or
    // option of the command line sets it, tests lower it.
    std::int64_t scanRowLimit = kScanRowLimit;

    // Whether the requests bind to the selected local address ("Any" binds none).
    bool BindsLocalIp() const { return snmpwex::BindsLocalIp(localIp); }
};

// The text of the selected "SNMP Version:" entry ("SNMP v1", "SNMP v2c", "SNMP v3"; empty
// for none).
const char* SnmpVersionText(TSnmpVersionChoice aVersion);

// A spin field's value as the window uses it: truncated toward zero, clamped to 64 bits.
std::int64_t SpinValue(double aValue);

}  // namespace snmpwex
