// Connection settings of the SNMP client and the enumerations they use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace snmpwex {

// The enumerations have a fixed byte as underlying type: a setting that names no enumerator
// is stored as a value outside the enumeration (kUnknownEnumValue) and each use decides what
// such a value means.
enum TipnsnmpmgrSNMPVersions : std::uint8_t {
    snmpverZero,
    snmpverV1,
    snmpverV2c,
    snmpverV3,
};

// The SHA-2 members are named after their HMAC output and hash sizes (HMAC-192-SHA-256 is
// SHA-256 truncated to 192 bits), as the USM protocol objects name them.
enum TipnsnmpmgrAuthenticationProtocols : std::uint8_t {
    authpZero,
    authpHMACMD596,
    authpHMACSHA96,
    authpHMAC128SHA224,
    authpHMAC192SHA256,
    authpHMAC256SHA384,
    authpHMAC384SHA512,
};

// AES192PrivProtocol and AES256PrivProtocol localise a key that is too short for the cipher
// with one key extension, the two Cisco members with the other one that some vendors' agents
// use; the same pass phrase gives different keys under the two.
enum TipnsnmpmgrEncodeProtocols : std::uint8_t {
    NoPrivProtocol,
    DESPrivProtocol,
    AESPrivProtocol,
    AES192PrivProtocol,
    AES256PrivProtocol,
    AES192CiscoPrivProtocol,
    AES256CiscoPrivProtocol,
};

enum TSNMPAuthState : std::uint8_t {
    ssInactive,
    ssAuth,
    ssError,
};

inline constexpr std::uint8_t kUnknownEnumValue = 255;

// Enumerator name lookups, compared without regard to letter case; kUnknownEnumValue for a
// name that is none of the enumerators.
std::uint8_t AuthProtocolFromName(std::string_view aName);
std::uint8_t EncodeProtocolFromName(std::string_view aName);

// The enumerator's name, as the settings keys "snmpauthmode" and "snmpencmode" carry it; empty
// for a value outside the enumeration.
std::string_view AuthProtocolName(TipnsnmpmgrAuthenticationProtocols aProtocol);
std::string_view EncodeProtocolName(TipnsnmpmgrEncodeProtocols aProtocol);

// Copied by value. Timeout is in microseconds, as Net-SNMP takes it.
struct TSNMPConfig {
    std::string Community = "public";
    std::string Host = "127.0.0.1";
    std::int32_t Timeout = 5000;
    std::int32_t Port = 161;
    std::string User;
    std::string Context;
    std::string AuthPass;
    TipnsnmpmgrAuthenticationProtocols AuthMode = authpHMACMD596;
    TipnsnmpmgrEncodeProtocols EncMode = DESPrivProtocol;
    std::string EncPass;
    TipnsnmpmgrSNMPVersions Version = snmpverV1;
    std::string LocalIp;
    std::int32_t Sessionboot = 1;
    bool Reload = false;
    bool UseSingleGet = false;
    bool UseBulkGetNext = false;
    std::string Logfile;
    std::int32_t SecurityId = 0;
    bool SanityChecks = false;
};

}  // namespace snmpwex
