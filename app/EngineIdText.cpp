/*
 * Describes an SNMP engine ID for people. EngineIdHex writes its bytes as hexadecimal.
 * EngineIdDescription reads the enterprise number from the first four bytes, then either shows the
 * rest as raw bytes or passes the format byte and the bytes after it to FormattedPart. The helpers
 * render hex runs, addresses and enterprise names for those texts.
 */
#include "app/EngineIdText.h"

#include <arpa/inet.h>

#include <array>
#include <cstdio>
#include <string_view>

#include "app/RunnerText.h"

namespace snmpwex {

namespace {

struct TEnterprise {
    std::uint32_t Number;
    std::string_view Name;
};
// Enterprise numbers as the IANA registry names them, for the vendors most often met.
constexpr std::array<TEnterprise, 16> kEnterprises{{
    {9, "ciscoSystems"},
    {11, "Hewlett-Packard"},
    {43, "3Com"},
    {311, "Microsoft"},
    {674, "Dell"},
    {1991, "Brocade (Foundry)"},
    {2011, "Huawei"},
    {2636, "Juniper Networks"},
    {4526, "Netgear"},
    {6527, "Nokia (Alcatel-Lucent)"},
    {8072, "net-snmp"},
    {12356, "Fortinet"},
    {14988, "MikroTik"},
    {25461, "Palo Alto Networks"},
    {30065, "Arista Networks"},
    {41112, "Ubiquiti Networks"},
}};

std::string EnterpriseText(std::uint32_t aNumber) {
    // The number always appears; a known name is only appended, so an unknown enterprise still
    // reads as "enterprise 12345".
    std::string text = "enterprise " + std::to_string(aNumber);
    for (const TEnterprise& enterprise : kEnterprises) {
        if (enterprise.Number == aNumber) {
            text += " (" + std::string(enterprise.Name) + ")";
        }
    }
    return text;
}

std::string JoinedHex(const std::uint8_t* aBytes, std::size_t aCount, const char* aSeparator) {
    std::string text;
    for (std::size_t i = 0; i < aCount; ++i) {
        char digits[3];
        // "%02X" gives exactly two upper-case digits per byte, so three chars hold them with the
        // terminating null.
        std::snprintf(digits, sizeof digits, "%02X", aBytes[i]);
        if (i > 0) {
            text += aSeparator;
        }
        text += digits;
    }
    return text;
}

std::string AddressText(int aFamily, const std::uint8_t* aBytes) {
    char text[INET6_ADDRSTRLEN] = {};
    // The text is empty when inet_ntop cannot convert the bytes.
    return inet_ntop(aFamily, aBytes, text, sizeof text) != nullptr ? std::string(text)
                                                                    : std::string();
}

// The part after the format byte of an RFC 3411 engine ID.
std::string FormattedPart(std::uint8_t aFormat, const std::uint8_t* aBytes, std::size_t aCount) {
    switch (aFormat) {
        case 1:
            // Formats 1 to 3 need their exact length (4, 16 or 6 bytes). Any other length breaks
            // out to the closing text, which says the bytes do not fit.
            if (aCount == 4) {
                return "IPv4 address " + AddressText(AF_INET, aBytes);
            }
            break;
        case 2:
            if (aCount == 16) {
                return "IPv6 address " + AddressText(AF_INET6, aBytes);
            }
            break;
        case 3:
            if (aCount == 6) {
                return "MAC address " + JoinedHex(aBytes, aCount, ":");
            }
            break;
        case 4:
            // The text bytes go through PrintableLogText so that control characters cannot break
            // the line.
            return "text \"" +
                   PrintableLogText(
                       std::string_view(reinterpret_cast<const char*>(aBytes), aCount)) +
                   "\"";
        case 5:
            return "octets " + JoinedHex(aBytes, aCount, " ");
        default:
            // Format values from 128 up are enterprise-specific; 0 and 6 to 127 are reported as
            // reserved.
            if (aFormat >= 128) {
                return "enterprise-specific format " + std::to_string(aFormat) + ": " +
                       JoinedHex(aBytes, aCount, " ");
            }
            return "reserved format " + std::to_string(aFormat) + ": " +
                   JoinedHex(aBytes, aCount, " ");
    }
    return "format " + std::to_string(aFormat) + " with " + std::to_string(aCount) +
           " bytes that do not fit it: " + JoinedHex(aBytes, aCount, " ");
}

}  // namespace

std::string EngineIdHex(const std::vector<std::uint8_t>& aEngineId) {
    return JoinedHex(aEngineId.data(), aEngineId.size(), "");
}

std::string EngineIdDescription(const std::vector<std::uint8_t>& aEngineId) {
    // Four enterprise bytes and one format byte are the least a description needs.
    if (aEngineId.size() < 5) {
        return "too short for an engine ID (" + std::to_string(aEngineId.size()) + " bytes)";
    }
    // The top bit of the first byte is a flag and is not part of the number. For example, 80 00 1F
    // 88 gives 0x00001F88, which is enterprise 8072.
    const std::uint32_t enterprise = (static_cast<std::uint32_t>(aEngineId[0] & 0x7F) << 24) |
                                     (static_cast<std::uint32_t>(aEngineId[1]) << 16) |
                                     (static_cast<std::uint32_t>(aEngineId[2]) << 8) | aEngineId[3];
    // With the flag clear, every byte after the enterprise is shown as raw hex.
    if ((aEngineId[0] & 0x80) == 0) {
        // The SNMPv1-era form: the enterprise, then eight bytes of its choosing.
        return EnterpriseText(enterprise) + ", enterprise-specific " +
               JoinedHex(aEngineId.data() + 4, aEngineId.size() - 4, " ");
    }
    // With the flag set, byte 4 is the format and the bytes after it are its content.
    return EnterpriseText(enterprise) + ", " +
           FormattedPart(aEngineId[4], aEngineId.data() + 5, aEngineId.size() - 5);
}

}  // namespace snmpwex
