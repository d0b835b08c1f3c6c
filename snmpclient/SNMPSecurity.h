// Process-wide state of the SNMP client: the lock that serialises opening Net-SNMP sessions
// and the registry that gives every SNMPv3 credential set towards a host its security id.
#pragma once

#include <cstdint>
#include <mutex>

#include "snmpclient/SNMPConfig.h"

namespace snmpwex {

// Held around every snmp_sess_open and every use of the security id registry. Recursive so
// that a log handler called while it is held may configure another client.
std::recursive_mutex& SessionOpenLock();

// 0 for any version but SNMPv3. For SNMPv3, the position of the configuration's credential
// key (user, pass phrases, protocols, context) among the keys seen so far for its Host,
// the key being registered first if it is new. Keys are compared exactly: a pass phrase that
// differs only in letter case is another credential set and gets its own id, so it never
// shares a library instance (and the keys cached in it) with the right one.
std::int32_t GetSecurityId(const TSNMPConfig& aConfig);

}  // namespace snmpwex
