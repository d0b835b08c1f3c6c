// How the bytes of an octet-string value are shown. The ordinals are stable (0 to 10): they
// are stored with OID values and compared by number.
#pragma once

#include <cstdint>

namespace snmpwex {

enum class DisplayHintType : std::uint8_t {
    SNMPDHUnknown = 0,
    SNMPString = 1,
    SNMPStringNoNull = 2,
    SNMPHexString = 3,
    SNMPMac = 4,
    SNMPIPv4 = 5,
    SNMPIPv6 = 6,
    SNMPIPv4z = 7,
    SNMPIPv6z = 8,
    SNMPOID = 9,
    SNMPDecString = 10,
};

}  // namespace snmpwex
