// Keys of the property map that the check base, the meta check and the result messages read
// or write. Keys of the SNMP session are in snmpclient/SnmpKeys.h, those of the SNMP checks
// in checks/CheckKeys.h.
#pragma once

namespace snmpwex {

// The device: "ipversion" 1 selects "hostv6", anything else "host".
inline constexpr const char* kKeyIpVersion = "ipversion";
inline constexpr const char* kKeyHost = "host";
inline constexpr const char* kKeyHostV6 = "hostv6";
inline constexpr const char* kKeyName = "name";
inline constexpr const char* kKeySensorId = "sensorid";
inline constexpr const char* kKeyLastMsg = "lastmsg";
inline constexpr const char* kKeyCheckFailed = "checkfailed";
inline constexpr const char* kKeyChannelNames = "channelnames";
inline constexpr const char* kKeyChannelInfos = "channelinfos";
inline constexpr const char* kKeyUseDnsTime = "usednstime";

// Any of these asks for the settings dump of a check.
inline constexpr const char* kKeyWriteResult = "writeresult";
inline constexpr const char* kKeyPtfWriteResult = "ptfwriteresult";
inline constexpr const char* kKeyResultFile = "resultfile";
inline constexpr const char* kKeyVmwareWriteResult = "vmwarewriteresult";
// Left out of the settings dump.
inline constexpr const char* kKeyExeParamsCache = "exeparamscache";

// Each of these keeps a check from running and answers with an error instead.
inline constexpr const char* kKeySimulate = "simulate";
inline constexpr const char* kKeyIpVer = "ipver";
inline constexpr const char* kKeyBlockedSens = "blockedsens";
inline constexpr const char* kKeyNotOnPod = "notonpod";

// The table of what a scan found, in the result message of a meta check.
inline constexpr const char* kKeyMetaResult = "metaresult";

}  // namespace snmpwex
