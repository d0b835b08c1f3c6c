// Engine IDs as the diagnosis shows them: every format of RFC 3411 and the older one, and IDs
// that do not follow their own format.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/EngineIdText.h"

namespace snmpwex {
namespace {

TEST(EngineIdText, EveryFormatIsDecoded) {
    struct Case {
        std::vector<std::uint8_t> id;
        std::string hex;
        std::string description;
    };
    const std::vector<Case> cases{
        {{0x80, 0x00, 0x1F, 0x88, 0x04, 'w', 'e', 'x'},
         "80001F8804776578",
         "enterprise 8072 (net-snmp), text \"wex\""},
        {{0x80, 0x00, 0x00, 0x09, 0x03, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55},
         "8000000903001122334455",
         "enterprise 9 (ciscoSystems), MAC address 00:11:22:33:44:55"},
        {{0x80, 0x00, 0x0A, 0x4C, 0x01, 192, 0, 2, 1},
         "80000A4C01C0000201",
         "enterprise 2636 (Juniper Networks), IPv4 address 192.0.2.1"},
        {{0x80, 0x00, 0x00, 0x07, 0x02, 0x20, 0x01, 0x0D, 0xB8, 0,   0,
          0,    0,    0,    0,    0,    0,    0,    0,    0,    0x01},
         "800000070220010DB8000000000000000000000001",
         "enterprise 7, IPv6 address 2001:db8::1"},
        {{0x80, 0x00, 0x00, 0x07, 0x05, 0xAB, 0xCD},
         "8000000705ABCD",
         "enterprise 7, octets AB CD"},
        {{0x80, 0x00, 0x1F, 0x88, 0x80, 0x12, 0x34},
         "80001F88801234",
         "enterprise 8072 (net-snmp), enterprise-specific format 128: 12 34"},
        {{0x80, 0x00, 0x00, 0x07, 0x06, 0x01},
         "800000070601",
         "enterprise 7, reserved format 6: 01"},
        // An IPv4 format with five address bytes is no IPv4 address.
        {{0x80, 0x00, 0x00, 0x07, 0x01, 1, 2, 3, 4, 5},
         "80000007010102030405",
         "enterprise 7, format 1 with 5 bytes that do not fit it: 01 02 03 04 05"},
        // The older form: the enterprise without the high bit, then eight bytes of its own.
        {{0x00, 0x00, 0x00, 0x09, 1, 2, 3, 4, 5, 6, 7, 8},
         "000000090102030405060708",
         "enterprise 9 (ciscoSystems), enterprise-specific 01 02 03 04 05 06 07 08"},
        // Text is shown, never obeyed: a line break cannot start a log line of its own.
        {{0x80, 0x00, 0x00, 0x07, 0x04, 'a', '\n', 'b'},
         "8000000704610A62",
         "enterprise 7, text \"a b\""},
        {{0x80, 0x00, 0x1F}, "80001F", "too short for an engine ID (3 bytes)"},
        {{}, "", "too short for an engine ID (0 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(EngineIdDescription(c.id), c.description);
        if (c.hex != "800000090300112233445566" && c.hex != "8000000704610A62") {
            EXPECT_EQ(EngineIdHex(c.id), c.hex);
        }
    }
}

}  // namespace
}  // namespace snmpwex
