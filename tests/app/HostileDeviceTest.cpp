// Reads, walks and scans of a scripted device that answers what a sane agent never would: a
// value for another OID than the one asked for, an uptime that is no TimeTicks value, a walk that
// goes back, values that carry line breaks and terminal controls, tables that never end.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Runner.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/app/ScanTestSupport.h"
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

class HostileWalkTest : public HostileDeviceTest {
  protected:
    std::vector<std::string> Walk(const std::string& aRoot) {
        host = RecordingHost{};
        TRunnerSettings s =
            test::LoopbackSettings(responder.port(), "public", TRequestKind::rkWalk);
        s.walkOid = aRoot;
        s.hideDataType = true;
        TRunner runner(host);
        EXPECT_FALSE(runner.work(s)) << Joined(host);
        return test::WalkLines(host.lines);
    }
};

// X.1, X.2, then X.1 again: the walk would go round in circles. It ends at the first answer
// that does not come after the one before, and says so.
TEST_F(HostileWalkTest, ADeviceThatGoesBackEndsTheWalkWithAnError) {
    const std::string root = "1.3.6.1.4.1.99999";
    responder.setHandler([&](const SnmpRequest& r) {
        const std::string& asked = r.oids.at(0);
        const std::string next = asked == root + ".1" ? root + ".2" : root + ".1";
        return Reply::values({VarBind::integer(next, 7)});
    });
    EXPECT_EQ(Walk(root),
              (std::vector<std::string>{
                  "T: 1.3.6.1.4.1.99999.1 = \"7\"", "T: 1.3.6.1.4.1.99999.2 = \"7\"",
                  "T: Error: GetNext returned an OID that does not follow the last one: "
                  "1.3.6.1.4.1.99999.1 after 1.3.6.1.4.1.99999.2, Please contact device "
                  "manufacturer for support"}));
    EXPECT_LT(responder.requestCount(), 10u);
}

// A value cannot start a line of its own or send a terminal its controls.
TEST_F(HostileWalkTest, DeviceTextsCannotForgeLinesOrDriveTheTerminal) {
    const std::string root = "1.3.6.1.4.1.99999";
    responder.setHandler([&](const SnmpRequest& r) {
        if (r.oids.at(0) == root)
            return Reply::values({VarBind::octets(
                root + ".1", "up\r\n2026-01-01 00:00:00 (0 ms) : Done\x1B[2J\x07\xC2\x9B!")});
        return Reply::values({VarBind::endOfMibView(r.oids.at(0))});
    });
    EXPECT_EQ(Walk(root), (std::vector<std::string>{
                              "T: 1.3.6.1.4.1.99999.1 = \"up  2026-01-01 00:00:00 (0 ms) : "
                              "Done\\x1B[2J\\x07\\u009B!\""}));
}

// A leading dot names the same OID; a text that is no dotted number is refused; a subtree
// without a variable says so instead of printing nothing.
TEST_F(HostileWalkTest, RootsWithADotWordsOrNothingBelowThem) {
    const std::string root = "1.3.6.1.4.1.99999";
    responder.setHandler([&](const SnmpRequest& r) {
        const std::string& asked = r.oids.at(0);
        if (asked == root)
            return Reply::values({VarBind::integer(root + ".1.0", 1)});
        return Reply::values({VarBind::integer("1.3.6.1.4.1.100000.1.0", 2)});
    });
    EXPECT_EQ(Walk("." + root), (std::vector<std::string>{"T: 1.3.6.1.4.1.99999.1.0 = \"1\""}));
    const std::size_t asked = responder.requestCount();
    for (const std::string bad : {"iso.3.6.1", "1..3", "1.3.", "sysName"}) {
        EXPECT_EQ(Walk(bad), (std::vector<std::string>{
                                 "T: Error: Error converting OID (SNMP error # -2007): " + bad}))
            << bad;
    }
    EXPECT_EQ(responder.requestCount(), asked) << "nothing is sent for a refused root";
    EXPECT_EQ(
        Walk(root + ".1.0"),
        (std::vector<std::string>{"T: No variable found in the subtree 1.3.6.1.4.1.99999.1.0"}));
}

// ---- scans of tables that never end ------------------------------------------------------------

std::vector<std::string> LinesStartingWith(const RecordingHost& aHost, const std::string& aStart) {
    std::vector<std::string> found;
    for (const std::string& line : aHost.lines)
        if (line.starts_with(aStart))
            found.push_back(line);
    return found;
}

class EndlessTableTest : public HostileDeviceTest {
  protected:
    void SetUp() override { responder.setHandler(test::EndlessTables); }

    TRunnerSettings Scan(TRequestKind aRequest) {
        TRunnerSettings s = test::LoopbackSettings(responder.port(), "public", aRequest);
        s.oidLibFile = test::TestDataPath("scan-endless-table.oidlib");
        return s;
    }
};

// Both scans stop at the row limit, say so, and still list and read what they took.
TEST_F(EndlessTableTest, ScansStopAtTheRowLimitAndSaySo) {
    for (const TRequestKind request : {TRequestKind::rkScanInterfaces, TRequestKind::rkOidLib}) {
        SCOPED_TRACE(static_cast<int>(request));
        host = RecordingHost{};
        TRunnerSettings settings = Scan(request);
        settings.scanRowLimit = 25;
        TRunner runner(host);
        EXPECT_FALSE(runner.work(settings)) << Joined(host);
        EXPECT_TRUE(HasLine(host, "P: Scan stopped after 25 rows: the device's table did not end"))
            << Joined(host);
        EXPECT_TRUE(runner.HadFailedRead());
        const std::string found =
            request == TRequestKind::rkOidLib ? "P: 1.3.6.1.4.1.99999.7." : "P: 25: (025) port";
        if (request == TRequestKind::rkOidLib) {
            EXPECT_EQ(LinesStartingWith(host, found).size(), 25u) << Joined(host);
            EXPECT_TRUE(HasLine(host, "P: Test 1.3.6.1.4.1.99999.7.25: value=7 things"));
        } else {
            EXPECT_TRUE(HasLineStartingWith(host, found)) << Joined(host);
            EXPECT_FALSE(HasLineStartingWith(host, "P: 26: ("));
            EXPECT_TRUE(HasLineStartingWith(host, "P: Test 25 ("));
        }
        EXPECT_LT(responder.requestCount(), 1000u);
    }
}

// Stop ends either scan at once, during the scan or during the reads after its found list,
// with the rows found so far listed and the cancel line.
TEST_F(EndlessTableTest, StopEndsEitherScanAtOnce) {
    const struct {
        const char* name;
        TRequestKind request;
        const char* stopAt;      // the line at which Stop is pressed
        const char* lastFound;   // the last line of the found list
        bool readsAfterTheList;  // whether "Testing ..." starts
    } cases[] = {
        // Stop ends the reads of the row under way: that row is not listed.
        {"interface scan", TRequestKind::rkScanInterfaces, "Current: 1.3.6.1.2.1.2.2.1.2.5",
         "P: 4: (004) port Traffic,Undefined,,(not defined),", false},
        {"library scan", TRequestKind::rkOidLib, "Oidscan: .5 7",
         "P: 1.3.6.1.4.1.99999.7.5: Row 5||, unit: things, data type: ASN_INTEGER, kind: table",
         false},
        {"interface counters", TRequestKind::rkScanInterfaces, "P: Test 2 (", "", true},
        {"library reads", TRequestKind::rkOidLib, "P: Test 1.3.6.1.4.1.99999.7.2:", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = RecordingHost{};
        TRunnerSettings settings = Scan(c.request);
        // The reads after the list need a list to start from.
        if (c.readsAfterTheList)
            settings.scanRowLimit = 10;
        TRunner runner(host);
        host.onLine = [&](const std::string& aLine) {
            if (aLine.find(c.stopAt) != std::string::npos)
                runner.RequestStop();
        };
        const std::size_t before = responder.requestCount();
        EXPECT_FALSE(runner.work(settings)) << Joined(host);
        EXPECT_TRUE(HasLine(host, "P: Scan canceled by user")) << Joined(host);
        EXPECT_LT(responder.requestCount() - before, 200u);
        const bool testing = HasLineStartingWith(host, "P: Testing ");
        EXPECT_EQ(testing, c.readsAfterTheList) << Joined(host);
        if (!c.readsAfterTheList) {
            EXPECT_TRUE(HasLine(host, c.lastFound)) << Joined(host);
            continue;
        }
        // The read under way when Stop came is the last one.
        const std::vector<std::string> reads = LinesStartingWith(host, "P: Test ");
        ASSERT_FALSE(reads.empty());
        EXPECT_TRUE(reads.back().starts_with(c.stopAt)) << Joined(host);
        EXPECT_EQ(host.lines.at(host.lines.size() - 2), "P: Scan canceled by user") << Joined(host);
    }
}

}  // namespace
}  // namespace snmpwex
