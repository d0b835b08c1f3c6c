// Keys of the property map that configure an SNMP session (TSNMPNet::DoConfig reads them),
// and the values of the version key. Checks and the runner write them under these names.
#pragma once

namespace snmpwex {

inline constexpr const char* kKeySnmpPort = "snmpport";
// Seconds to wait for an answer.
inline constexpr const char* kKeyTimeout = "timeout";
// SNMPv3 credentials changed: the session is opened anew instead of taken from the cache.
inline constexpr const char* kKeyReload = "reload";
inline constexpr const char* kKeySnmpContext = "snmpcontext";
inline constexpr const char* kKeySnmpVersion = "snmpversion";
inline constexpr const char* kKeySnmpCommunityV1 = "snmpcommv1";
inline constexpr const char* kKeySnmpCommunityV2 = "snmpcommv2";
inline constexpr const char* kKeySnmpV3Boot = "snmpv3boot";
inline constexpr const char* kKeySnmpUser = "snmpuser";
inline constexpr const char* kKeySnmpAuthPass = "snmpauthpass";
inline constexpr const char* kKeySnmpAuthMode = "snmpauthmode";
inline constexpr const char* kKeySnmpEncMode = "snmpencmode";
inline constexpr const char* kKeySnmpEncPass = "snmpencpass";
// The session's security index; DoConfig stores it when it is absent.
inline constexpr const char* kKeySecurityId = "securityid";
// Milliseconds to pause before each request.
inline constexpr const char* kKeySnmpDelay = "snmpdelay";
inline constexpr const char* kKeyRetrySnmp = "retrysnmp";
inline constexpr const char* kKeyUseSingleGet = "usesingleget";
inline constexpr const char* kKeyUseBulkGetNext = "usebulkgetnext";
// Name pattern of the packet log; empty or absent for none.
inline constexpr const char* kKeyLogfile = "logfile";

// Values of kKeySnmpVersion.
inline constexpr const char* kSnmpVersionV1 = "V1";
inline constexpr const char* kSnmpVersionV2 = "V2";
inline constexpr const char* kSnmpVersionV3 = "V3";

}  // namespace snmpwex
