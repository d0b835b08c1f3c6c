// An IP address value: IPv4 or IPv6 with its 4 or 16 address bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sockaddr;

namespace snmpwex {

struct THalIP {
    bool IsIPv6 = false;
    // IPv4 uses the first 4 bytes; the rest stay 0.
    std::array<std::uint8_t, 16> Bytes{};
    // False for the empty value (nothing set).
    bool Assigned = false;
    // The interface of a link-local IPv6 address ("eth0" of "fe80::1%eth0"); empty otherwise.
    std::string Zone;

    // Parses a numeric IPv4 or IPv6 address, an IPv6 one with its "%zone"; nothing for
    // anything else.
    static std::optional<THalIP> Parse(std::string_view aText);
    // From a socket address of family AF_INET or AF_INET6; nothing for other families.
    static std::optional<THalIP> FromSockaddr(const sockaddr* aAddr);
    // Numeric text, an IPv6 zone as "%zone"; empty for the empty value.
    std::string ToString() const;

    bool operator==(const THalIP&) const = default;
};

// The first address of aHost (a name or a numeric address) in the IPv6 or the IPv4 family.
// Raises TResolveException when it does not resolve.
THalIP ResolveHostAddress(const std::string& aHost, bool aIpv6);

}  // namespace snmpwex
