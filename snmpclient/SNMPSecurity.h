// Process-wide state of the SNMP client: the lock that serialises opening Net-SNMP sessions
// and the registry that gives every SNMPv3 credential set its security id.
#pragma once

#include <cstdint>
#include <mutex>

#include "snmpclient/SNMPConfig.h"

namespace snmpwex {

// Held around every snmp_sess_open and every use of the security id registry. Recursive so
// that a log handler called while it is held may configure another client.
std::recursive_mutex& SessionOpenLock();

// 0 for any version but SNMPv3. For SNMPv3, the position of the configuration's credential
// key (user, pass phrases, protocols, context) among the keys this process has seen, the key
// being registered first if it is new. The host is no part of it: devices polled with the
// same credentials share the library instances of one id, and two credential sets never share
// one, even towards two devices (which may well have cloned engine IDs, where Net-SNMP's
// library-wide user table would mix their keys). Keys are compared exactly: a pass phrase that
// differs only in letter case is another credential set and gets its own id.
std::int32_t GetSecurityId(const TSNMPConfig& aConfig);

}  // namespace snmpwex
