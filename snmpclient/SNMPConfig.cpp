/*
 * Maps the authentication and privacy enumerators to their names and back, comparing names without
 * regard to letter case. Each name table lists its names in enumeration order, so a name's
 * position is the enumerator's value.
 */
#include "snmpclient/SNMPConfig.h"

#include <algorithm>
#include <iterator>

#include "values/TextCase.h"

namespace snmpwex {

namespace {

// In enumeration order.
constexpr std::string_view kAuthNames[] = {
    "authpZero",          "authpHMACMD596",     "authpHMACSHA96",     "authpHMAC128SHA224",
    "authpHMAC192SHA256", "authpHMAC256SHA384", "authpHMAC384SHA512",
};
constexpr std::string_view kEncodeNames[] = {
    "NoPrivProtocol",          "DESPrivProtocol",    "AESPrivProtocol",
    "AES192PrivProtocol",      "AES256PrivProtocol", "AES192CiscoPrivProtocol",
    "AES256CiscoPrivProtocol",
};
// Adding an enumerator without its name, or a name without its enumerator, stops the build here.
static_assert(std::size(kAuthNames) == authpHMAC384SHA512 + 1);
static_assert(std::size(kEncodeNames) == AES256CiscoPrivProtocol + 1);

template <std::size_t N>
std::uint8_t PositionOf(std::string_view aName, const std::string_view (&aNames)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (EqualsNoCase(aName, aNames[i])) {
            return static_cast<std::uint8_t>(i);
        }
    }
    return kUnknownEnumValue;
}

template <std::size_t N>
std::string_view NameAt(std::uint8_t aValue, const std::string_view (&aNames)[N]) {
    // Any value past the table, kUnknownEnumValue included, gives an empty view.
    return aValue < N ? aNames[aValue] : std::string_view();
}

}  // namespace

std::uint8_t AuthProtocolFromName(std::string_view aName) {
    return PositionOf(aName, kAuthNames);
}

std::uint8_t EncodeProtocolFromName(std::string_view aName) {
    return PositionOf(aName, kEncodeNames);
}

std::string_view AuthProtocolName(TipnsnmpmgrAuthenticationProtocols aProtocol) {
    return NameAt(aProtocol, kAuthNames);
}

std::string_view EncodeProtocolName(TipnsnmpmgrEncodeProtocols aProtocol) {
    return NameAt(aProtocol, kEncodeNames);
}

}  // namespace snmpwex
