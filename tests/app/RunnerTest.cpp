// The test run without a device: validation, header lines, timed lines, the settings map,
// dispatch, closing steps and Stop.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Runner.h"
#include "framework/HalProperty.h"
#include "tests/app/RunnerTestSupport.h"

namespace snmpwex {
namespace {

using test::ExpectTranscript;
using test::FixedClock;
using test::HeaderPattern;
using test::Literal;
using test::RecordingHost;

// Builds settings with a fixed IPv4 address, SNMP v2c and the given request kind, leaving every
// other field at its default; the map cases below rely on those defaults, for example v3_md5_des
// sets no auth or priv choice and still expects MD5 and DES.
TRunnerSettings DeviceSettings(TRequestKind aRequest) {
    TRunnerSettings s;
    s.address = "192.0.2.1";
    s.version = TSnmpVersionChoice::svV2c;
    s.request = aRequest;
    return s;
}

// Empty, spaces-only and tab-and-space addresses all count as blank. work still returns true
// because an error was shown, and the transcript holds only the dialog line and the closing "P: ".
TEST(RunnerWork, BlankAddressShowsTheDialogAndOneEmptyLine) {
    for (const std::string address : {"", "   ", "\t "}) {
        RecordingHost host;
        TRunner runner(host);
        TRunnerSettings s = DeviceSettings(TRequestKind::rkUptime);
        s.address = address;
        EXPECT_TRUE(runner.work(s));
        EXPECT_EQ(
            host.lines,
            (std::vector<std::string>{
                "E: Empty device address|Please enter a valid address in 'Device IP'.", "P: "}));
        EXPECT_TRUE(host.running.empty()) << "the runner never went to running";
    }
}

// Both OIDs are whitespace only, so whichever kind runs finds its own OID blank. Unlike the
// address check, this check happens after the test has started: the header and version lines are
// written, and running goes true then false.
TEST(RunnerWork, BlankOidsStopAfterTheVersionLine) {
    struct Case {
        TRequestKind kind;
        std::vector<std::string> tail;
    };
    const std::vector<Case> cases{
        {TRequestKind::rkCustomOid,
         {"T: Custom OID   ", "E: Empty OID|Please enter a valid OID in 'Custom OID'.", "P: "}},
        {TRequestKind::rkWalk, {"E: Empty OID|Please enter a valid OID in 'Walk'.", "P: "}},
    };
    // Custom OID writes its own "T: Custom OID" line before the error, while Walk reports the
    // error straight after the version line; each case's tail holds exactly the lines that follow
    // the shared header.
    for (const Case& c : cases) {
        RecordingHost host;
        TRunner runner(host);
        TRunnerSettings s = DeviceSettings(c.kind);
        s.customOid = "  ";
        s.walkOid = " \t";
        EXPECT_TRUE(runner.work(s));
        // HeaderPattern stands in for the second line, which carries the computer name and so
        // differs between machines; every other line must match exactly.
        std::vector<std::string> expected{
            Literal("P: ----------------------- New Test -----------------------"), HeaderPattern(),
            Literal("T: Device: 192.0.2.1"), Literal("T: SNMP v2c")};
        for (const std::string& line : c.tail) {
            expected.push_back(Literal(line));
        }
        ExpectTranscript(host.lines, expected);
        EXPECT_EQ(host.running, (std::vector<bool>{true, false}));
    }
}

// An empty rkScript request is registered so that work writes the header and returns without
// contacting any device.
TEST(RunnerWork, HeaderListsLocalAddressesOrTheSelectedOne) {
    RecordingHost host;
    TRunner runner(host);
    runner.SetCaption("Cap - 1.2.3");
    runner.RegisterRequest(TRequestKind::rkScript, [](TRunner&) {});
    TRunnerSettings s = DeviceSettings(TRequestKind::rkScript);
    // With no single local IP chosen, the header lists all local addresses in parentheses,
    // separated by a comma and a space.
    s.localIps = {"10.0.0.2", "10.0.0.3"};
    runner.work(s);
    ASSERT_GE(host.lines.size(), 2u);
    EXPECT_TRUE(host.lines[1].starts_with("P: Cap - 1.2.3 Computername: ")) << host.lines[1];
    EXPECT_TRUE(host.lines[1].ends_with(" Interface: (10.0.0.2, 10.0.0.3)")) << host.lines[1];

    // The lines are cleared so that index 1 refers to the second run's header.
    host.lines.clear();
    // localIps is still set here, so the chosen single address takes precedence over the list.
    s.localIp = "10.0.0.3";
    runner.work(s);
    ASSERT_GE(host.lines.size(), 2u);
    EXPECT_TRUE(host.lines[1].ends_with(" Interface: 10.0.0.3")) << host.lines[1];
}

// Trace: the start read is the test's zero; the Device and SNMP header lines read 10 and 20 ms,
// and the request's two info calls read 30 and 40 ms. An empty info text still produces a timed
// line ending in ": ".
TEST(RunnerInfo, PrefixesDateTimeAndMillisecondsSinceTheTestStarted) {
    RecordingHost host;
    FixedClock clock;
    clock.stepMs = 10;
    TRunner runner(host, &clock);
    runner.RegisterRequest(TRequestKind::rkScript, [](TRunner& r) {
        r.info("");
        r.info("second");
    });
    runner.work(DeviceSettings(TRequestKind::rkScript));
    // The second run yields the same four lines with the same offsets, which shows that the
    // elapsed time restarts from each test's own start read.
    runner.work(DeviceSettings(TRequestKind::rkScript));
    // Each read of the clock advances it 10 ms; the start of a test reads it once.
    const std::vector<std::string> once{
        "2026-01-02 03:04:05 (10 ms) : Device: 192.0.2.1", "2026-01-02 03:04:05 (20 ms) : SNMP v2c",
        "2026-01-02 03:04:05 (30 ms) : ", "2026-01-02 03:04:05 (40 ms) : second"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(host.rawTimed, twice);
}

// With 0.6 ms per read, the Device line is at 0.6 ms and the SNMP line at 1.2 ms, and both print
// as 1 ms. Truncation would have printed 0 for the first, so this shows rounding to the nearest
// millisecond.
TEST(RunnerInfo, RoundsToTheNearestMillisecond) {
    RecordingHost host;
    FixedClock clock;
    clock.stepMs = 0.6;
    TRunner runner(host, &clock);
    runner.RegisterRequest(TRequestKind::rkScript, [](TRunner&) {});
    runner.work(DeviceSettings(TRequestKind::rkScript));
    ASSERT_EQ(host.rawTimed.size(), 2u);
    EXPECT_EQ(host.rawTimed[0], "2026-01-02 03:04:05 (1 ms) : Device: 192.0.2.1");
    EXPECT_EQ(host.rawTimed[1], "2026-01-02 03:04:05 (1 ms) : SNMP v2c");
}

// What fillSettings left in the map, read by a request kind registered for the test.
struct MapCase {
    // name becomes the test-name suffix, change edits the default settings, present lists keys
    // with their expected string values, and absent lists keys that must not be in the map.
    const char* name;
    std::function<void(TRunnerSettings&)> change;
    std::vector<std::pair<std::string, std::string>> present;
    std::vector<std::string> absent;
};

class FillSettingsTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(FillSettingsTest, MapsTheControls) {
    RecordingHost host;
    TRunner runner(host);
    std::vector<std::string> keys;
    THalPropertyMap seen;
    // The request kind copies the whole map while the test runs, so the checks see exactly what
    // fillSettings produced for this test.
    runner.RegisterRequest(TRequestKind::rkScript, [&](TRunner& r) { seen.Assign(r.Data()); });
    TRunnerSettings s = DeviceSettings(TRequestKind::rkScript);
    GetParam().change(s);
    runner.work(s);
    for (const auto& [key, value] : GetParam().present) {
        ASSERT_TRUE(seen.Exists(key)) << key;
        EXPECT_EQ(seen[key].AsString(), value) << key;
    }
    for (const std::string& key : GetParam().absent) {
        EXPECT_FALSE(seen.Exists(key)) << key;
    }
}

// The instantiation binds the four MapCase entries below to MapsTheControls, one test per case.
INSTANTIATE_TEST_SUITE_P(Controls, FillSettingsTest,
                         ::testing::Values(MapCase{"v1",
                                                   [](TRunnerSettings& s) {
                                                       s.version = TSnmpVersionChoice::svV1;
                                                       s.community = "c1";
                                                       // The fractional port 1161.9 and timeout 3.7 are
                                                       // stored as "1161" and "3", so both values are
                                                       // truncated, not rounded.
                                                       s.port = 1161.9;
                                                       s.timeout = 3.7;
                                                   },
                                                   {{"snmpversion", "V1"},
                                                    {"snmpcommv1", "c1"},
                                                    {"host", "192.0.2.1"},
                                                    {"snmpport", "1161"},
                                                    {"timeout", "3"},
                                                    {"uptimecount", "0"},
                                                    {"lastuptime", "0"},
                                                    {"snmpv3boot", "1"},
                                                    {"reload", "0"},
                                                    {"force32bit", "0"},
                                                    {"unsigned", "1"},
                                                    {"usesingleget", "0"},
                                                    {"usegetnext", "0"}},
                                                   {"snmpcommv2", "snmpuser", "hostv6", "snmpdelay",
                                                    "snmpcontext", "snmpauthpass"}},
                                           MapCase{"v2c_with_options",
                                                   [](TRunnerSettings& s) {
                                                       s.community = "c2";
                                                       // With ipv6 set, the address goes under "hostv6" and
                                                       // "host" is absent. slow maps to an "snmpdelay" of
                                                       // 100, and the community lands only under
                                                       // "snmpcommv2".
                                                       s.ipv6 = true;
                                                       s.address = "::1";
                                                       s.slow = true;
                                                       s.isSigned = true;
                                                       s.force32bit = true;
                                                       s.singleGet = true;
                                                       s.useGetNext = true;
                                                       s.context = "ctx";
                                                   },
                                                   {{"snmpversion", "V2"},
                                                    {"snmpcommv2", "c2"},
                                                    {"hostv6", "::1"},
                                                    {"snmpdelay", "100"},
                                                    {"unsigned", "0"},
                                                    {"force32bit", "1"},
                                                    {"usesingleget", "1"},
                                                    {"usegetnext", "1"},
                                                    {"snmpcontext", "ctx"}},
                                                   {"host", "snmpcommv1"}},
                                           MapCase{"v3_md5_des",
                                                   [](TRunnerSettings& s) {
                                                       s.version = TSnmpVersionChoice::svV3;
                                                       // For SNMPv3 the community field carries the user
                                                       // name into "snmpuser", and neither community key is
                                                       // written.
                                                       s.community = "user1";
                                                       s.authPass = "authpass1";
                                                       s.privPass = "privpass1";
                                                   },
                                                   {{"snmpversion", "V3"},
                                                    {"snmpuser", "user1"},
                                                    {"snmpauthpass", "authpass1"},
                                                    {"snmpencpass", "privpass1"},
                                                    {"snmpauthmode", "authpHMACMD596"},
                                                    {"snmpencmode", "DESPrivProtocol"}},
                                                   {"snmpcommv1", "snmpcommv2"}},
                                           MapCase{"v3_sha_aes",
                                                   [](TRunnerSettings& s) {
                                                       // Only the auth and priv choices change from the
                                                       // previous case, so this case checks just the two
                                                       // mode strings.
                                                       s.version = TSnmpVersionChoice::svV3;
                                                       s.auth = TAuthChoice::acSHA;
                                                       s.priv = TPrivChoice::pcAES;
                                                   },
                                                   {{"snmpauthmode", "authpHMACSHA96"},
                                                    {"snmpencmode", "AESPrivProtocol"}},
                                                   {}}),
                         [](const ::testing::TestParamInfo<MapCase>& aInfo) {
                             // The case name becomes the test's name suffix, so each name contains
                             // only letters, digits and underscores.
                             return std::string(aInfo.param.name);
                         });

// The request kind records the "reload" value it sees in each test.
TEST(FillSettings, ReloadCarriesAChangedCredentialIntoOneTest) {
    RecordingHost host;
    TRunner runner(host);
    std::vector<std::string> reloads;
    runner.RegisterRequest(TRequestKind::rkScript, [&](TRunner& r) {
        reloads.push_back(r.Data()["reload"].AsString());
        // Entries a request adds stay only until the next test starts.
        r.Data()["ipversion"].SetAsInteger(1);
    });
    // The flag affects only the next test: the first run sees "1" and the second "0", so starting
    // a test consumes it.
    runner.SetSnmpv3Changed();
    runner.work(DeviceSettings(TRequestKind::rkScript));
    // The entry the request added is still in the map after work returns.
    EXPECT_TRUE(runner.Data().Exists("ipversion"));
    runner.work(DeviceSettings(TRequestKind::rkScript));
    EXPECT_EQ(reloads, (std::vector<std::string>{"1", "0"}));
}

// A request kind's override replaces the entry for the rest of its test; the next test starts
// from the controls again.
TEST(OverrideSetting, HoldsForTheRestOfTheRunningTestOnly) {
    // Each run records "usesingleget" before and after the override, and whether "oid" existed
    // when the request started.
    RecordingHost host;
    TRunner runner(host);
    std::vector<std::string> singleGet;
    std::vector<bool> hadTable;
    runner.RegisterRequest(TRequestKind::rkScript, [&](TRunner& r) {
        singleGet.push_back(r.Data()["usesingleget"].AsString());
        hadTable.push_back(r.Data().Exists("oid"));
        r.Data()["oid"].SetAsString("1.3.6.1");
        // Overriding "usesingleget" turns the "1" that came from s.singleGet into "0" for the rest
        // of this test.
        r.OverrideSetting("usesingleget", false);
        // The table replaces the string entry set just before. It starts with one column, so
        // adding 2 gives the ColCount of 3 checked below, and the new row's first cell is empty.
        THalProperty& entries = r.OverrideTable("oid");
        entries.AddColumns(2);
        entries.AddRow();
        entries.SetData(0, 2, "entry");
        singleGet.push_back(r.Data()["usesingleget"].AsString());
    });
    TRunnerSettings s = DeviceSettings(TRequestKind::rkScript);
    s.singleGet = true;
    runner.work(s);
    THalProperty& table = runner.Data()["oid"];
    EXPECT_EQ(table.ColCount(), 3);
    ASSERT_EQ(table.RowCount(), 1);
    EXPECT_EQ(table.Data(0, 0), "") << "the table replaces what the entry held";
    EXPECT_EQ(table.Data(0, 2), "entry");
    // The second run sees "1" again before its override, and "oid" absent at its start, so neither
    // the override nor the table carries over to the next test.
    runner.work(s);
    EXPECT_EQ(singleGet, (std::vector<std::string>{"1", "0", "1", "0"}));
    EXPECT_EQ(hadTable, (std::vector<bool>{false, false}));
}

// This test checks that an exception from a request still runs the closing steps, and that the
// error message is shown after them.
TEST(RunnerWork, RaisedErrorRunsTheClosingStepsThenShowsTheMessage) {
    RecordingHost host;
    TRunner runner(host);
    bool stopSeen = false;
    runner.RegisterRequest(TRequestKind::rkScript, [&](TRunner& r) {
        stopSeen = r.StopRequested();
        throw std::runtime_error("cannot read the file");
    });
    // A Stop requested before work is not cleared when the test starts: the request still sees it
    // as set.
    runner.RequestStop();
    EXPECT_TRUE(runner.work(DeviceSettings(TRequestKind::rkScript)));
    EXPECT_TRUE(stopSeen);
    // After work, the stop request has been cleared along with the rest of the test.
    EXPECT_FALSE(runner.StopRequested()) << "Stop lives until the end of the test";
    ASSERT_GE(host.lines.size(), 2u);
    // The closing "P: " line comes first, then the error as "E: " plus the "snmpwex|" prefix and
    // the exception's text; work returns true, and running still goes back to false.
    EXPECT_EQ(host.lines[host.lines.size() - 2], "P: ");
    EXPECT_EQ(host.lines.back(), "E: snmpwex|cannot read the file");
    EXPECT_EQ(host.running, (std::vector<bool>{true, false}));
}

TEST(RunnerWork, AnythingRaisedEndsTheTestWithAMessage) {
    RecordingHost host;
    TRunner runner(host);
    // Throwing a non-exception value such as an int is still caught, and it is reported as
    // "Unknown error".
    runner.RegisterRequest(TRequestKind::rkScript, [](TRunner&) { throw 42; });
    EXPECT_TRUE(runner.work(DeviceSettings(TRequestKind::rkScript)));
    EXPECT_EQ(host.errors, (std::vector<std::string>{"snmpwex|Unknown error"}));
    EXPECT_EQ(host.running, (std::vector<bool>{true, false}));
}

TEST(RunnerWork, EveryRequestKindHasABranch) {
    RecordingHost host;
    TRunner runner(host);
    // The runner registers all nine request kinds itself; the test registers none of them.
    for (const TRequestKind kind :
         {TRequestKind::rkUptime, TRequestKind::rkCounter32, TRequestKind::rkCounter64,
          TRequestKind::rkScanInterfaces, TRequestKind::rkCustomOid, TRequestKind::rkWalk,
          TRequestKind::rkOidLib, TRequestKind::rkScript, TRequestKind::rkMultigetTest}) {
        EXPECT_TRUE(runner.HasRequest(kind)) << static_cast<int>(kind);
    }
}

TEST(RunnerWork, RequestKindTakenAwayEndsWithAnError) {
    RecordingHost host;
    TRunner runner(host);
    runner.RemoveRequest(TRequestKind::rkWalk);
    EXPECT_FALSE(runner.HasRequest(TRequestKind::rkWalk));
    TRunnerSettings s = DeviceSettings(TRequestKind::rkWalk);
    // A non-blank walk OID lets the test pass OID validation and reach dispatch, where the missing
    // branch is reported as an error.
    s.walkOid = "1.3";
    EXPECT_TRUE(runner.work(s));
    EXPECT_EQ(
        host.errors,
        (std::vector<std::string>{"snmpwex|This request kind is not available in this program."}));
}

TEST(RunnerWork, CleanRunReportsNoError) {
    RecordingHost host;
    TRunner runner(host);
    runner.RegisterRequest(TRequestKind::rkScript, [](TRunner& r) { r.info("x"); });
    // work returns false only when no error was shown, and the transcript still ends with the
    // closing "P: ".
    EXPECT_FALSE(runner.work(DeviceSettings(TRequestKind::rkScript)));
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.lines.back(), "P: ");
}

TEST(RunnerStartup, FailedStartIsReportedWithTheNegatedCode) {
    RecordingHost host;
    TRunner runner(host);
    // A result of 0 produces no message, while -2 is reported with its sign flipped, as code 2.
    runner.ReportStartupResult(0);
    EXPECT_TRUE(host.errors.empty());
    runner.ReportStartupResult(-2);
    EXPECT_EQ(host.errors,
              (std::vector<std::string>{"snmpwex|Could not start SNMP, system error code: 2"}));
}

}  // namespace
}  // namespace snmpwex
