/*
 * Maps the client's authentication and privacy modes to USM protocol objects and writes the
 * security level and protocol objects into a Net-SNMP session record. The object arrays are
 * file-scope and non-const because the record's fields take a modifiable oid pointer; the record
 * keeps pointing at them, so they outlive any session. ProtocolOid pairs an array with its element
 * count. UseNoAuthentication sets both the level and the two "no" objects, while UsePrivacy sets
 * the level and the privacy object only, leaving the authentication object and keys to its caller
 * (SetSecurity sets them right after it).
 */
#include "snmpclient/UsmProtocols.h"

#include <iterator>

#include <net-snmp/library/snmp_api.h>

namespace snmpwex {

namespace {

oid kUsmNoAuthProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 1};
oid kUsmHMACMD5AuthProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 2};
oid kUsmHMACSHA1AuthProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 3};
oid kUsmHMAC128SHA224AuthProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 4};
oid kUsmHMAC192SHA256AuthProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 5};
oid kUsmHMAC256SHA384AuthProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 6};
oid kUsmHMAC384SHA512AuthProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 7};
oid kUsmNoPrivProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 2, 1};
oid kUsmDESPrivProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 2, 2};
oid kUsmAESPrivProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 2, 4};
// AES-192 and AES-256 have no standard USM object; the library names them with these, and
// picks the key extension from which of the two families the object belongs to.
oid kUsmAES192PrivProtocol[] = {1, 3, 6, 1, 4, 1, 14832, 1, 3};
oid kUsmAES256PrivProtocol[] = {1, 3, 6, 1, 4, 1, 14832, 1, 4};
oid kUsmAES192CiscoPrivProtocol[] = {1, 3, 6, 1, 4, 1, 9, 12, 6, 1, 1};
oid kUsmAES256CiscoPrivProtocol[] = {1, 3, 6, 1, 4, 1, 9, 12, 6, 1, 2};

// N is deduced from the array's own type, so the length always matches the array; a plain pointer
// does not compile here.
template <std::size_t N>
constexpr TProtocolOid ProtocolOid(oid (&aOid)[N]) {
    return {aOid, N};
}

}  // namespace

TProtocolOid AuthProtocolOid(TipnsnmpmgrAuthenticationProtocols aMode) {
    switch (aMode) {
        case authpHMACSHA96:
            return ProtocolOid(kUsmHMACSHA1AuthProtocol);
        case authpHMAC128SHA224:
            return ProtocolOid(kUsmHMAC128SHA224AuthProtocol);
        case authpHMAC192SHA256:
            return ProtocolOid(kUsmHMAC192SHA256AuthProtocol);
        case authpHMAC256SHA384:
            return ProtocolOid(kUsmHMAC256SHA384AuthProtocol);
        case authpHMAC384SHA512:
            return ProtocolOid(kUsmHMAC384SHA512AuthProtocol);
        // Every mode not listed above, authpHMACSHA96 excepted, falls to HMAC-MD5, so a new enum
        // value silently becomes MD5 until a case is added.
        default:
            return ProtocolOid(kUsmHMACMD5AuthProtocol);
    }
}

TProtocolOid PrivProtocolOid(TipnsnmpmgrEncodeProtocols aMode) {
    switch (aMode) {
        case DESPrivProtocol:
            return ProtocolOid(kUsmDESPrivProtocol);
        case AES192PrivProtocol:
            return ProtocolOid(kUsmAES192PrivProtocol);
        case AES256PrivProtocol:
            return ProtocolOid(kUsmAES256PrivProtocol);
        case AES192CiscoPrivProtocol:
            return ProtocolOid(kUsmAES192CiscoPrivProtocol);
        case AES256CiscoPrivProtocol:
            return ProtocolOid(kUsmAES256CiscoPrivProtocol);
        // Only reached with privacy wanted: UsePrivacy calls this only when aWithPrivacy is true,
        // so a "no privacy" mode here means AES.
        default:
            return ProtocolOid(kUsmAESPrivProtocol);
    }
}

void UseNoAuthentication(netsnmp_session& aSession) {
    aSession.securityLevel = SNMP_SEC_LEVEL_NOAUTH;
    aSession.securityAuthProto = kUsmNoAuthProtocol;
    // std::size counts sub-identifiers, which is what the length fields take, not bytes.
    aSession.securityAuthProtoLen = std::size(kUsmNoAuthProtocol);
    aSession.securityPrivProto = kUsmNoPrivProtocol;
    aSession.securityPrivProtoLen = std::size(kUsmNoPrivProtocol);
}

void UsePrivacy(netsnmp_session& aSession, bool aWithPrivacy, TipnsnmpmgrEncodeProtocols aEncMode) {
    // Only the level and privacy object change here; securityAuthProto and the keys stay as they
    // were until the caller sets them.
    aSession.securityLevel = aWithPrivacy ? SNMP_SEC_LEVEL_AUTHPRIV : SNMP_SEC_LEVEL_AUTHNOPRIV;
    const TProtocolOid priv =
        aWithPrivacy ? PrivProtocolOid(aEncMode) : ProtocolOid(kUsmNoPrivProtocol);
    aSession.securityPrivProto = priv.Oid;
    aSession.securityPrivProtoLen = priv.Length;
}

}  // namespace snmpwex
