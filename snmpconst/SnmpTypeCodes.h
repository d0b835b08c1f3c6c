// Type bytes of SNMP variables, as a decoded variable and each value read carry them: the
// ASN.1 universal types, the SNMP application types, the types that travel inside an Opaque,
// and the exception values that stand in a response instead of a value. Several names share a
// byte (the application class byte is IpAddress's, the context class byte noSuchObject's); the
// type-name table of TQorSNMPUtils registers all of them.
#pragma once

#include <cstdint>

namespace snmpwex {

// --- Universal types -----------------------------------------------------------------------

inline constexpr std::uint8_t kAsnBoolean = 0x01;
// INTEGER and Integer32.
inline constexpr std::uint8_t kAsnInteger = 0x02;
// BIT STRING, also the BITS construct of a MIB.
inline constexpr std::uint8_t kAsnBitString = 0x03;
inline constexpr std::uint8_t kAsnOctetString = 0x04;
inline constexpr std::uint8_t kAsnNull = 0x05;
inline constexpr std::uint8_t kAsnObjectId = 0x06;
inline constexpr std::uint8_t kAsnSequence = 0x10;
inline constexpr std::uint8_t kAsnSet = 0x11;

// --- Application types -----------------------------------------------------------------------

inline constexpr std::uint8_t kAsnIpAddress = 0x40;
inline constexpr std::uint8_t kAsnCounter32 = 0x41;
// Gauge32; Unsigned32 is the same type under another name.
inline constexpr std::uint8_t kAsnGauge32 = 0x42;
inline constexpr std::uint8_t kAsnUnsigned32 = kAsnGauge32;
inline constexpr std::uint8_t kAsnTimeTicks = 0x43;
inline constexpr std::uint8_t kAsnOpaque = 0x44;
inline constexpr std::uint8_t kAsnNsap = 0x45;
inline constexpr std::uint8_t kAsnCounter64 = 0x46;
// UInteger32 of the first SNMPv2 drafts.
inline constexpr std::uint8_t kAsnUInteger32 = 0x47;
inline constexpr std::uint8_t kAsnFloat = 0x48;
inline constexpr std::uint8_t kAsnDouble = 0x49;
inline constexpr std::uint8_t kAsnInteger64 = 0x4A;
inline constexpr std::uint8_t kAsnUnsigned64 = 0x4B;

// --- Types inside an Opaque --------------------------------------------------------------------
// The decoded type of an Opaque that wraps one of the 64-bit or floating point types: the
// wrapped application type plus kAsnOpaqueTag2.

inline constexpr std::uint8_t kAsnOpaqueCounter64 = 0x76;
inline constexpr std::uint8_t kAsnOpaqueFloat = 0x78;
inline constexpr std::uint8_t kAsnOpaqueDouble = 0x79;
inline constexpr std::uint8_t kAsnOpaqueInteger64 = 0x7A;
inline constexpr std::uint8_t kAsnOpaqueUnsigned64 = 0x7B;

// --- Exception values of a response variable --------------------------------------------------

inline constexpr std::uint8_t kAsnNoSuchObject = 0x80;
inline constexpr std::uint8_t kAsnNoSuchInstance = 0x81;
inline constexpr std::uint8_t kAsnEndOfMibView = 0x82;

// --- Parts of a BER identifier or length byte ---------------------------------------------------
// No variable has these as its type; the type-name table knows them by name all the same.

inline constexpr std::uint8_t kAsnUniversal = 0x00;
inline constexpr std::uint8_t kAsnPrimitive = 0x00;
inline constexpr std::uint8_t kAsnConstructor = 0x20;
inline constexpr std::uint8_t kAsnApplication = 0x40;
inline constexpr std::uint8_t kAsnContext = 0x80;
inline constexpr std::uint8_t kAsnPrivate = 0xC0;
// The tag number that says "the number follows in further bytes".
inline constexpr std::uint8_t kAsnExtensionId = 0x1F;
// The length byte's "long form" bit, and the top bit of a byte in general.
inline constexpr std::uint8_t kAsnLongLength = 0x80;
inline constexpr std::uint8_t kAsnBit8 = 0x80;
// The identifier bytes that open the value wrapped in an Opaque.
inline constexpr std::uint8_t kAsnOpaqueTag1 = kAsnContext | kAsnExtensionId;
inline constexpr std::uint8_t kAsnOpaqueTag2 = 0x30;
inline constexpr std::uint8_t kAsnOpaqueTag2U = 0x2F;

}  // namespace snmpwex
