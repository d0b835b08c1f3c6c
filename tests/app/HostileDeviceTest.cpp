// Single reads from a scripted device that answers what a sane agent never would: a value for
// another OID than the one asked for, an uptime that is no TimeTicks value.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Runner.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/support/ScriptedResponder.h"

namespace snmpwex {
namespace {

using test::RecordingHost;
using test::Reply;
using test::ScriptedResponder;
using test::SnmpRequest;
using test::VarBind;

[[maybe_unused]] auto* const gLibrary =
    ::testing::AddGlobalTestEnvironment(new test::RunnerLibraryEnvironment);

constexpr const char* kSysUpTime = "1.3.6.1.2.1.1.3.0";
constexpr const char* kCustom = "1.3.6.1.4.1.99999.1.0";

bool HasLine(const RecordingHost& aHost, const std::string& aLine) {
    for (const std::string& line : aHost.lines)
        if (line == aLine)
            return true;
    return false;
}

bool HasLineStartingWith(const RecordingHost& aHost, const std::string& aStart) {
    for (const std::string& line : aHost.lines)
        if (line.starts_with(aStart))
            return true;
    return false;
}

std::string Joined(const RecordingHost& aHost) {
    std::string all;
    for (const std::string& line : aHost.lines)
        all += line + "\n";
    return all;
}

class HostileDeviceTest : public ::testing::Test {
  protected:
    TRunnerSettings CustomRead() {
        TRunnerSettings s =
            test::LoopbackSettings(responder.port(), "public", TRequestKind::rkCustomOid);
        s.customOid = kCustom;
        return s;
    }

    ScriptedResponder responder;
    RecordingHost host;
};

// A device whose sysUpTime.0 is no 32-bit TimeTicks value: the value read beside it is still
// shown, and the log says why the restart check was skipped.
TEST_F(HostileDeviceTest, AnOddUptimeDoesNotSpoilTheReadBesideIt) {
    const struct {
        const char* name;
        VarBind uptime;
        const char* note;
    } cases[] = {
        {"Counter64 of 2^40", VarBind::counter64(kSysUpTime, 1ULL << 40),
         "T: Device uptime (1.3.6.1.2.1.1.3.0) is ASN_COUNTER64 1099511627776, not 32-bit "
         "TimeTicks: restart detection skipped"},
        {"Integer", VarBind::integer(kSysUpTime, 12345),
         "T: Device uptime (1.3.6.1.2.1.1.3.0) is ASN_INTEGER 12345, not 32-bit TimeTicks: "
         "restart detection skipped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = RecordingHost{};
        responder.setHandler([&](const SnmpRequest& r) {
            if (r.oids.at(0) == kSysUpTime)
                return Reply::values({c.uptime});
            return Reply::values({VarBind::octets(r.oids.at(0), "the value")});
        });
        TRunner runner(host);
        EXPECT_FALSE(runner.work(CustomRead())) << Joined(host);
        EXPECT_TRUE(HasLine(host, "T: Value: the value")) << Joined(host);
        EXPECT_TRUE(HasLine(host, c.note)) << Joined(host);
        EXPECT_FALSE(HasLineStartingWith(host, "E: ")) << Joined(host);
    }
}

// The answer to a GET names another OID: the read fails and says so; the forged value is not
// shown as the value asked for.
TEST_F(HostileDeviceTest, AnAnswerForAnotherOidIsAFailedRead) {
    responder.setHandler([](const SnmpRequest& r) {
        if (r.oids.at(0) == kSysUpTime)
            return Reply::values({VarBind::timeTicks(kSysUpTime, 100)});
        return Reply::values({VarBind::octets("1.3.6.1.4.1.99999.2.0", "forged")});
    });
    TRunner runner(host);
    EXPECT_FALSE(runner.work(CustomRead()));
    const std::string all = Joined(host);
    EXPECT_EQ(all.find("forged"), std::string::npos) << all;
    EXPECT_NE(all.find("The device answered for another OID than the one asked for"),
              std::string::npos)
        << all;
}

}  // namespace
}  // namespace snmpwex
