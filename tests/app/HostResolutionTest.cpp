// The device address as the session gets it: the family the "v6" box asks for, blanks around
// the text ignored. Numeric addresses only, so that no test waits on a name server.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/HostResolution.h"
#include "framework/QorExceptions.h"

namespace snmpwex {
namespace {

struct ResolveCase {
    const char* name;
    std::string host;
    bool ipv6;
    bool resolves;
    // The numeric address it resolves to; else the host the error names.
    std::string expected;
};

class ResolveHostTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveHostTest, GivesTheAddressInTheChosenFamilyOrRaises) {
    const ResolveCase& c = GetParam();
    if (!c.resolves) {
        try {
            (void)ResolveHost(c.host, c.ipv6);
            FAIL() << "resolved " << c.host;
        } catch (const TResolveException& e) {
            const std::string text = e.what();
            EXPECT_TRUE(text.ends_with(": " + c.expected)) << text;
        }
        return;
    }
    const THalIP ip = ResolveHost(c.host, c.ipv6);
    EXPECT_EQ(ip.IsIPv6, c.ipv6);
    EXPECT_EQ(ip.ToString(), THalIP::Parse(c.expected)->ToString());
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ResolveHostTest,
    ::testing::Values(ResolveCase{"V4", "192.0.2.7", false, true, "192.0.2.7"},
                      ResolveCase{"V4BlanksAround", " \t192.0.2.7  ", false, true, "192.0.2.7"},
                      ResolveCase{"V6", "2001:db8::7", true, true, "2001:db8::7"},
                      ResolveCase{"V6BlanksAround", "  2001:db8::7\t", true, true, "2001:db8::7"},
                      // The error names the host as it was looked up, without the blanks.
                      ResolveCase{"V6TextWithoutV6", " 2001:db8::7 ", false, false, "2001:db8::7"},
                      ResolveCase{"V4TextWithV6", "192.0.2.7 ", true, false, "192.0.2.7"},
                      ResolveCase{"OnlyBlanks", "   ", false, false, ""}),
    [](const ::testing::TestParamInfo<ResolveCase>& aInfo) {
        return std::string(aInfo.param.name);
    });

}  // namespace
}  // namespace snmpwex

namespace snmpwex {
namespace {

TEST(DeviceAddress, PortsAndIpv6AddressesAsUsersWriteThem) {
    const struct {
        std::string text;
        std::optional<std::string> host;  // none: refused
        std::optional<std::uint16_t> port;
        bool ipv6Literal;
    } cases[] = {
        {"192.0.2.1", "192.0.2.1", std::nullopt, false},
        {" 192.0.2.1:1161 ", "192.0.2.1", 1161, false},
        {"router.example:161", "router.example", 161, false},
        {"::1", "::1", std::nullopt, true},
        {"fe80::1%eth0", "fe80::1%eth0", std::nullopt, true},
        {"[2001:db8::1]:1161", "2001:db8::1", 1161, true},
        {"[::1]", "::1", std::nullopt, true},
        {"192.0.2.1:0", std::nullopt, std::nullopt, false},
        {"192.0.2.1:65536", std::nullopt, std::nullopt, false},
        {"192.0.2.1:port", std::nullopt, std::nullopt, false},
        {"[::1", std::nullopt, std::nullopt, false},
        {"[::1]1161", std::nullopt, std::nullopt, false},
        {"fe80::1%", "fe80::1%", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<TAddressAndPort> split = SplitAddressAndPort(c.text);
        ASSERT_EQ(split.has_value(), c.host.has_value());
        if (split) {
            EXPECT_EQ(split->host, *c.host);
            EXPECT_EQ(split->port, c.port);
            EXPECT_EQ(IsIpv6Literal(split->host), c.ipv6Literal);
        }
    }
    // A zone goes with the address to the session.
    const std::optional<THalIP> zoned = THalIP::Parse("fe80::1%eth0");
    ASSERT_TRUE(zoned);
    EXPECT_EQ(zoned->ToString(), "fe80::1%eth0");
}

}  // namespace
}  // namespace snmpwex
