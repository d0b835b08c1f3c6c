// The SNMPv3 authentication and privacy choices of the window's "Authentication:" and
// "Encryption:" lists and of the command line's --auth and --priv, in list order. A choice's
// position is the number the settings file keeps under "auth" / "enc"; MD5 and DES, the first
// entries, are the defaults.
#pragma once

#include <array>
#include <string_view>

#include "snmpclient/SNMPConfig.h"

namespace snmpwex {

enum class TAuthChoice { acMD5, acSHA, acSHA224, acSHA256, acSHA384, acSHA512 };
enum class TPrivChoice { pcDES, pcAES, pcAES192, pcAES256, pcAES192C, pcAES256C };

template <typename TChoice, typename TProtocol>
struct TSecurityChoice {
    TChoice choice;
    std::string_view label;    // the list entry, e.g. "SHA-256"
    std::string_view cliWord;  // the command line's word, e.g. "sha256"
    TProtocol protocol;        // what the settings of a test carry
};
using TAuthChoiceEntry = TSecurityChoice<TAuthChoice, TipnsnmpmgrAuthenticationProtocols>;
using TPrivChoiceEntry = TSecurityChoice<TPrivChoice, TipnsnmpmgrEncodeProtocols>;

inline constexpr std::array<TAuthChoiceEntry, 6> kAuthChoices{{
    {TAuthChoice::acMD5, "MD5", "md5", authpHMACMD596},
    {TAuthChoice::acSHA, "SHA", "sha", authpHMACSHA96},
    {TAuthChoice::acSHA224, "SHA-224", "sha224", authpHMAC128SHA224},
    {TAuthChoice::acSHA256, "SHA-256", "sha256", authpHMAC192SHA256},
    {TAuthChoice::acSHA384, "SHA-384", "sha384", authpHMAC256SHA384},
    {TAuthChoice::acSHA512, "SHA-512", "sha512", authpHMAC384SHA512},
}};
inline constexpr std::array<TPrivChoiceEntry, 6> kPrivChoices{{
    {TPrivChoice::pcDES, "DES", "des", DESPrivProtocol},
    {TPrivChoice::pcAES, "AES", "aes", AESPrivProtocol},
    {TPrivChoice::pcAES192, "AES-192", "aes192", AES192PrivProtocol},
    {TPrivChoice::pcAES256, "AES-256", "aes256", AES256PrivProtocol},
    {TPrivChoice::pcAES192C, "AES-192-C", "aes192c", AES192CiscoPrivProtocol},
    {TPrivChoice::pcAES256C, "AES-256-C", "aes256c", AES256CiscoPrivProtocol},
}};

const TAuthChoiceEntry& AuthChoiceEntry(TAuthChoice aChoice);
const TPrivChoiceEntry& PrivChoiceEntry(TPrivChoice aChoice);

// The choice at a list position or stored number; the default for one no entry has.
TAuthChoice AuthChoiceAt(long long aPosition);
TPrivChoice PrivChoiceAt(long long aPosition);

}  // namespace snmpwex
