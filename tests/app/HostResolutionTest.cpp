// The device address as the session gets it: the family the "v6" box asks for, blanks around
// the text ignored. Numeric addresses only, so that no test waits on a name server.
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
