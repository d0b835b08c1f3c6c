// The device's name or address text as the address the SNMP session is configured with.
#pragma once

#include <string>

#include "framework/HalIP.h"

namespace snmpwex {

// aHost (blanks around it ignored) as an IPv6 address when aIpv6, else as IPv4; the first
// address the resolver gives. Raises TResolveException when it does not resolve in that
// family.
THalIP ResolveHost(const std::string& aHost, bool aIpv6);

}  // namespace snmpwex
