#include "snmpclient/SNMPConfig.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace snmpwex {

namespace {

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::uint8_t AuthProtocolFromName(std::string_view aName) {
    static constexpr std::string_view kNames[] = {"authpZero", "authpHMACMD596", "authpHMACSHA96"};
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        if (SameTextIgnoringCase(aName, kNames[i])) {
            return static_cast<std::uint8_t>(i);
        }
    }
    return kUnknownEnumValue;
}

std::uint8_t EncodeProtocolFromName(std::string_view aName) {
    static constexpr std::string_view kNames[] = {"NoPrivProtocol", "DESPrivProtocol",
                                                  "AESPrivProtocol"};
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        if (SameTextIgnoringCase(aName, kNames[i])) {
            return static_cast<std::uint8_t>(i);
        }
    }
    return kUnknownEnumValue;
}

}  // namespace snmpwex
