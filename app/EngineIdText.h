// An SNMP engine ID shown for people: its bytes in hexadecimal and what its format says (the
// enterprise that assigned it, with the enterprise's name where known, and the MAC address,
// IPv4 or IPv6 address or text it carries).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace snmpwex {

// "80001F8804..." (upper-case hexadecimal, no separators); empty for no bytes.
std::string EngineIdHex(const std::vector<std::uint8_t>& aEngineId);
// "enterprise 8072 (net-snmp), text \"host-1\"", "enterprise 9 (ciscoSystems), MAC address
// 00:11:22:33:44:55", ...; a form the ID does not follow is said so.
std::string EngineIdDescription(const std::vector<std::uint8_t>& aEngineId);

}  // namespace snmpwex
