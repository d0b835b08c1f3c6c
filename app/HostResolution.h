// The device's name or address text as the address the SNMP session is configured with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/HalIP.h"

namespace snmpwex {

// aHost (blanks around it ignored) as an IPv6 address when aIpv6, else as IPv4; the first
// address the resolver gives. Raises TResolveException when it does not resolve in that
// family.
THalIP ResolveHost(const std::string& aHost, bool aIpv6);

// Whether aText (blanks around it ignored) is a numeric IPv6 address, with or without a
// "%zone": such an address is reached over IPv6 whatever the IPv6 switch says.
bool IsIpv6Literal(std::string_view aText);

// A device address as users write it, with the port split off: "host:port", "[IPv6]:port"
// and "[IPv6]"; a bare IPv6 address ("::1", "fe80::1%eth0") and a name stay whole.
struct TAddressAndPort {
    std::string host;
    std::optional<std::uint16_t> port;
};
// Nothing when a bracket is not closed or the port is no number from 1 to 65535.
std::optional<TAddressAndPort> SplitAddressAndPort(std::string_view aText);

}  // namespace snmpwex
