/*
 * Turns a device's address text into what an SNMP session is set up with: a resolved address,
 * whether the text is an IPv6 literal, and the host and port parted from an "address[:port]" word.
 * SplitAddressAndPort relies on PortOf to check the port.
 */
#include "app/HostResolution.h"

#include <charconv>
#include <system_error>

#include "framework/HalIP.h"
#include "values/TextTrim.h"

namespace snmpwex {

THalIP ResolveHost(const std::string& aHost, bool aIpv6) {
    return ResolveHostAddress(Trimmed(aHost), aIpv6);
}

bool IsIpv6Literal(std::string_view aText) {
    const std::optional<THalIP> ip = THalIP::Parse(Trimmed(aText));
    return ip && ip->IsIPv6;
}

namespace {

std::optional<std::uint16_t> PortOf(std::string_view aText) {
    std::uint32_t port = 0;
    const auto [end, error] = std::from_chars(aText.data(), aText.data() + aText.size(), port);
    // The whole text must be the digits of a value from 1 to 65535. "161" gives 161, while "",
    // "0", "70000" and "161x" give nothing.
    if (aText.empty() || error != std::errc() || end != aText.data() + aText.size() || port < 1 ||
        port > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(port);
}

}  // namespace

std::optional<TAddressAndPort> SplitAddressAndPort(std::string_view aText) {
    const std::string text = Trimmed(aText);
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) {
            return std::nullopt;
        }
        // Example: "[2001:db8::1]:161" gives host "2001:db8::1" and port 161, and "[::1]" gives no
        // port. "[::1]x" gives nothing, while "[]" passes with an empty host.
        TAddressAndPort split{text.substr(1, close - 1), std::nullopt};
        const std::string_view rest = std::string_view(text).substr(close + 1);
        if (rest.empty()) {
            return split;
        }
        if (!rest.starts_with(':') || !(split.port = PortOf(rest.substr(1)))) {
            return std::nullopt;
        }
        return split;
    }
    const std::size_t colon = text.find(':');
    // Two colons or more: an IPv6 address without brackets, which has no port.
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) {
        return TAddressAndPort{text, std::nullopt};
    }
    // "host:" gives nothing, since PortOf refuses the empty text; ":161" gives an empty host with
    // port 161.
    const std::optional<std::uint16_t> port = PortOf(std::string_view(text).substr(colon + 1));
    if (!port) {
        return std::nullopt;
    }
    return TAddressAndPort{text.substr(0, colon), port};
}

}  // namespace snmpwex
