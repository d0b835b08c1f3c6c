// The USM protocol objects of the client's authentication and privacy modes, and the security
// part of a Net-SNMP session record that follows from them.
#pragma once

#include <cstddef>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/types.h>

#include "snmpclient/SNMPConfig.h"

namespace snmpwex {

// A protocol object as the session record takes it. The objects live for the whole program
// (the record points at them and takes them as modifiable).
struct TProtocolOid {
    oid* Oid;
    std::size_t Length;
};

// HMAC-MD5-96 for any mode that names no other protocol.
TProtocolOid AuthProtocolOid(TipnsnmpmgrAuthenticationProtocols aMode);
// AES (128 bit) for any mode that names no other cipher, "no privacy" included: a privacy
// pass phrase asks for privacy.
TProtocolOid PrivProtocolOid(TipnsnmpmgrEncodeProtocols aMode);

// noAuthNoPriv with the "no authentication" and "no privacy" objects.
void UseNoAuthentication(netsnmp_session& aSession);
// authPriv with aEncMode's cipher, else authNoPriv with "no privacy".
void UsePrivacy(netsnmp_session& aSession, bool aWithPrivacy, TipnsnmpmgrEncodeProtocols aEncMode);

}  // namespace snmpwex
