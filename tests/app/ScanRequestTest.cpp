// The interface scan, the multiget test and the OID library scan as the runner shows them,
// against simulated devices whose answers are fixed: golden transcripts, name tables, request
// layouts, missing and broken library files.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/InterfaceScan.h"
#include "app/MultigetTest.h"
#include "app/OidLibScan.h"
#include "app/Runner.h"
#include "oidlib/OidData.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/app/ScanTestSupport.h"
#include "tests/support/SimulatedDevice.h"

namespace snmpwex {
namespace {

using test::ExpectGolden;
using test::kSecretCommunity;
using test::MaskedTranscript;
using test::RecordingHost;
using test::RunTest;
using test::ScanTestRun;
using test::SimInterface;
using test::SimulatedDevice;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Every test here needs the library started with a private APPDATA, once per program.
[[maybe_unused]] auto* const gLibrary =
    ::testing::AddGlobalTestEnvironment(new test::RunnerLibraryEnvironment);

// Puts a newline after every line, including the last, for substring checks and failure messages.
std::string Joined(const std::vector<std::string>& aLines) {
    std::string text;
    for (const std::string& line : aLines) {
        text += line + "\n";
    }
    return text;
}

// The lines after the first line equal to aFrom, up to (not including) the first empty plain
// line after it.
std::vector<std::string> Section(const std::vector<std::string>& aLines, const std::string& aFrom) {
    // The start line is not included, because inside is set only after the push. If aFrom never
    // appears, the result is empty; without a later "P: ", the section runs to the end.
    std::vector<std::string> section;
    bool inside = false;
    for (const std::string& line : aLines) {
        // Checked before the push, so the closing empty line is not part of the section.
        if (inside && line == "P: ") {
            break;
        }
        if (inside) {
            section.push_back(line);
        }
        if (line == aFrom) {
            inside = true;
        }
    }
    return section;
}

// ---- name tables ------------------------------------------------------------------------------

TEST(InterfaceNames, OperatingStatusNamesAndNumbersOutsideTheTable) {
    // 8 is past the table's last status; it, -1 and 1000 come back as their decimal text.
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "Undefined"}, {1, "Connected"}, {2, "Not Connected"}, {3, "Testing"},
        {4, "Unknown"},   {5, "Dormant"},   {6, "Not Present"},   {7, "No Response"},
        {8, "8"},         {-1, "-1"},       {1000, "1000"}};
    for (const auto& [status, name] : cases) {
        EXPECT_EQ(ifOperStatusName(status), name) << status;
    }
}

TEST(InterfaceNames, TypeNamesKeepTheirExactTextAndNumbersOutsideAreDecimal) {
    // The table's texts are compared exactly as written, odd spellings and blanks included. 197,
    // 999 and -3 lie outside the table and give decimal text.
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "(not defined)"},
        {1, "Other"},
        {6, "Ethernet"},
        {24, "Software Loopback"},
        {40, "X.25 pcket level"},
        {87, "Enhanced  Pos Loc Report Sys"},          // two blanks
        {95, "Rate-Adapt. Digital Subscriber Loop "},  // trailing blank
        {100, "Voice recEive and transMit (E&M)"},
        {117, "Gigabit Ethernet"},
        {131, "Tunnel"},
        {133, "Circiut Emulation Service"},
        {168, "High Bit-Rate DSL, 2nd gen."},
        {195, "Optical Channel"},
        {196, "Optical Transport"},
        {197, "197"},
        {999, "999"},
        {-3, "-3"}};
    for (const auto& [type, name] : cases) {
        EXPECT_EQ(ifTypeName(type), name) << type;
    }
    // Every number of the table has a text and no two neighbours were shifted into each other.
    for (int type = 0; type < kIfTypeNameCount; ++type) {
        EXPECT_FALSE(ifTypeName(type).empty()) << type;
        if (type > 0) {
            EXPECT_NE(ifTypeName(type), ifTypeName(type - 1)) << type;
        }
    }
}

// ---- multiget layouts -------------------------------------------------------------------------

TEST(MultigetRounds, FixedOidSetsInRequestOrder) {
    // Index 7 is appended to every OID, which makes each column's place in a round visible.
    const std::vector<TMultigetRound> rounds = MultigetRounds(7);
    // Rounds 0 to 4 add one column each, rounds 5 to 9 add them from the alias end, and three
    // fixed sets follow.
    ASSERT_EQ(rounds.size(), 13u);
    const std::string in = "1.3.6.1.2.1.2.2.1.10.7", type = "1.3.6.1.2.1.2.2.1.3.7",
                      status = "1.3.6.1.2.1.2.2.1.8.7", speed = "1.3.6.1.2.1.2.2.1.5.7",
                      alias = "1.3.6.1.2.1.31.1.1.1.18.7";
    EXPECT_EQ(rounds[0].oids, (std::vector<std::string>{in}));
    EXPECT_EQ(rounds[4].oids, (std::vector<std::string>{in, type, status, speed, alias}));
    EXPECT_EQ(rounds[5].heading, "Reverse order *****************");
    EXPECT_EQ(rounds[5].oids, (std::vector<std::string>{alias}));
    EXPECT_EQ(rounds[9].oids, (std::vector<std::string>{alias, speed, status, type, in}));
    for (int k = 1; k <= 5; ++k) {
        // Round k-1 and round k+4 have the same title; for k=3 that checks rounds 2 and 7.
        EXPECT_EQ(rounds[static_cast<std::size_t>(k - 1)].title, std::to_string(k) + " OIDs");
        EXPECT_EQ(rounds[static_cast<std::size_t>(k + 4)].title, std::to_string(k) + " OIDs");
        EXPECT_EQ(rounds[static_cast<std::size_t>(k + 4)].oids.size(), static_cast<std::size_t>(k));
    }
    EXPECT_EQ(rounds[10].title, "OIDs 0+4");
    EXPECT_EQ(rounds[10].oids, (std::vector<std::string>{in, alias}));
    EXPECT_EQ(rounds[11].title, "OIDs 3*0..2");
    // The repeated OIDs stay in the request as three copies of in, type and status.
    EXPECT_EQ(rounds[11].oids,
              (std::vector<std::string>{in, type, status, in, type, status, in, type, status}));
    EXPECT_EQ(rounds[12].title, "All counter data");
    // The ifTable counter columns in in/out pairs, then the unpaired column 15, then sysUpTime.0.
    EXPECT_EQ(rounds[12].oids,
              (std::vector<std::string>{
                  "1.3.6.1.2.1.2.2.1.10.7", "1.3.6.1.2.1.2.2.1.16.7", "1.3.6.1.2.1.2.2.1.11.7",
                  "1.3.6.1.2.1.2.2.1.17.7", "1.3.6.1.2.1.2.2.1.12.7", "1.3.6.1.2.1.2.2.1.18.7",
                  "1.3.6.1.2.1.2.2.1.14.7", "1.3.6.1.2.1.2.2.1.20.7", "1.3.6.1.2.1.2.2.1.13.7",
                  "1.3.6.1.2.1.2.2.1.19.7", "1.3.6.1.2.1.2.2.1.15.7", "1.3.6.1.2.1.1.3.0"}));
    // With index 0, every OID, the table columns included, ends in ".0".
    for (const TMultigetRound& round : MultigetRounds(0)) {
        for (const std::string& oid : round.oids) {
            EXPECT_TRUE(oid.ends_with(".0")) << oid;
        }
    }
}

TEST(MultigetRounds, SpinValueIsTruncatedTowardZero) {
    // Truncation toward zero, as a C++ integer cast does, so -2.5 gives -2 and not -3.
    EXPECT_EQ(MultigetIndexOf(3.9), 3);
    EXPECT_EQ(MultigetIndexOf(-2.5), -2);
    EXPECT_EQ(MultigetIndexOf(0.0), 0);
}

// ---- found line of the OID library scan -------------------------------------------------------

TEST(OidLibFoundLine, UnitDataTypeAndKind) {
    // Only the columns used by the found line are set: 0 OID, 1 name, 4 unit, 11 scalar or table,
    // 22 data type.
    std::vector<std::string> row(66);
    row[0] = "1.3.6.1.4.1.99999.1.1.0";
    row[1] = "Fixed integer";
    row[4] = "things";
    row[11] = "0";
    row[22] = "ASN_INTEGER";
    EXPECT_EQ(OidLibFoundDetails(row), ", unit: things, data type: ASN_INTEGER, kind: scalar");
    row[4] = "";
    row[11] = "1";
    row[22] = "";
    // An empty unit and an empty data type show as "-", and "1" in column 11 gives "table".
    EXPECT_EQ(OidLibFoundDetails(row), ", unit: -, data type: -, kind: table");
    // A short row (basic group only) has no data type column.
    EXPECT_EQ(OidLibFoundDetails(std::vector<std::string>(18)), ", unit: -, data type: -, kind: -");
}

// ---- request kinds against simulated devices --------------------------------------------------

class ScanDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Fixed system values; "simdevice" comes back later as the value a library entry reads.
        device.setSystem(360000, "simdevice");
        test::DeviceOptions options;
        options.community = kSecretCommunity;
        device.setOptions(options);
    }

    TRunnerSettings Settings(TRequestKind aRequest) const {
        // Every test here uses v2c on loopback, with the community the device expects.
        return test::LoopbackSettings(device.port(), kSecretCommunity, aRequest);
    }

    std::string Masked(const ScanTestRun& aRun, const std::string& aPath = "") const {
        // The device's port and the library path differ between runs, so they are masked before a
        // golden comparison.
        return MaskedTranscript(aRun.lines, device.port(), aPath);
    }

    static void ExpectNoCommunity(const ScanTestRun& aRun) {
        // Both the lines and the error dialogs are checked.
        EXPECT_THAT(Joined(aRun.lines), Not(HasSubstr("scan-secret")));
        EXPECT_THAT(Joined(aRun.errors), Not(HasSubstr("scan-secret")));
    }

    SimulatedDevice device;
};

TEST_F(ScanDeviceTest, InterfaceScanWith64And32BitRows) {
    std::vector<SimInterface> interfaces = SimulatedDevice::makeInterfaces(3);
    interfaces[0].alias = "uplink";
    // Values above 32 bits show that the first row is read from its 64-bit counters.
    interfaces[0].hcInOctets = 123456789012ull;
    interfaces[0].hcOutOctets = 987654321098ull;
    // The second has only the 32-bit counters, is a tunnel and has no response.
    interfaces[1].without64Bit();
    interfaces[1].type = 131;
    interfaces[1].operStatus = 7;
    // 4000000000 fits into 32 bits only as an unsigned number, so this checks that the counter is
    // not read as signed.
    interfaces[1].inOctets = 4000000000u;
    interfaces[1].outOctets = 17;
    // The third is a loopback with 32-bit counters only.
    interfaces[2].without64Bit();
    interfaces[2].type = 24;
    interfaces[2].operStatus = 2;
    // 10000000 bit/s shows as "10 MBit/s".
    interfaces[2].speed = 10000000;
    device.addInterfaces(interfaces);

    const ScanTestRun run = RunTest(Settings(TRequestKind::rkScanInterfaces));
    EXPECT_FALSE(run.failed) << Joined(run.errors);
    ExpectNoCommunity(run);
    // The settings line writes the community as "***".
    EXPECT_THAT(run.lines, Contains("P: 2026-01-02 03:04:05 Community: ***"));
    // Only the row with 64-bit counters carries the " 64 Bit" suffix.
    EXPECT_THAT(Section(run.lines, "P: Found standard interfaces:"),
                ElementsAre("P: 1:uplink: (001) uplink Traffic,Connected,1 GBit/s,Ethernet,"
                            "uplink, 64 Bit",
                            "P: 2:eth2: (002) e2 Traffic,No Response,1 GBit/s,Tunnel,eth2",
                            "P: 3:eth3: (003) e3 Traffic,Not Connected,10 MBit/s,Software "
                            "Loopback,eth3"));
    EXPECT_THAT(run.lines,
                Contains("P: Test 1:uplink (1.3.6.1.2.1.31.1.1.1.6.1,1.3.6.1.2.1.31.1.1.1.10.1): "
                         "in=123456789012  out=987654321098"));
    // Rows without 64-bit counters are tested through ifTable columns 10 and 16, not through
    // ifXTable columns 6 and 10.
    EXPECT_THAT(run.lines,
                Contains("P: Test 2:eth2 (1.3.6.1.2.1.2.2.1.10.2,1.3.6.1.2.1.2.2.1.16.2): "
                         "in=4000000000  out=17"));
    EXPECT_THAT(run.lines,
                Contains("P: Test 3:eth3 (1.3.6.1.2.1.2.2.1.10.3,1.3.6.1.2.1.2.2.1.16.3): "
                         "in=3000  out=6000"));
    ExpectGolden(Masked(run), "interfaces_mixed_v2c.txt");
}

// ifSpeed at 4294967295 says "read ifHighSpeed"; a binary name shows as its bytes.
TEST_F(ScanDeviceTest, SaturatedSpeedAndBinaryNames) {
    std::vector<SimInterface> interfaces = SimulatedDevice::makeInterfaces(2);
    for (SimInterface& i : interfaces) {
        i.without64Bit();
        // The largest 32-bit value, which makes the scan look for ifHighSpeed.
        i.speed = 4294967295u;
    }
    // ifHighSpeed counts Mbit/s, so 25000 shows as "25 GBit/s".
    interfaces[0].highSpeed = 25000;
    interfaces[1].descr = std::string("\xC0\xFFport", 6);
    // Without a name and without ifHighSpeed, the row shows the description's bytes and the
    // saturated speed.
    interfaces[1].name = std::nullopt;
    interfaces[1].highSpeed = std::nullopt;
    device.addInterfaces(interfaces);

    const ScanTestRun run = RunTest(Settings(TRequestKind::rkScanInterfaces));
    EXPECT_FALSE(run.failed) << Joined(run.errors);
    const std::vector<std::string> found = Section(run.lines, "P: Found standard interfaces:");
    ASSERT_EQ(found.size(), 2u) << Joined(run.lines);
    EXPECT_THAT(found[0], HasSubstr(",25 GBit/s,"));
    // Without ifHighSpeed the device's own figure stays.
    EXPECT_THAT(found[1], HasSubstr(",4 GBit/s,"));
    EXPECT_THAT(found[1], HasSubstr("C0:FF:70:6F:72:74"));
}

TEST_F(ScanDeviceTest, InterfaceScanOfADeviceWithoutInterfaces) {
    // No interfaces, so the scan finds no rows.
    device.addInterfaces({});
    const ScanTestRun run = RunTest(Settings(TRequestKind::rkScanInterfaces));
    EXPECT_FALSE(run.failed) << Joined(run.errors);
    ExpectNoCommunity(run);
    EXPECT_THAT(Section(run.lines, "P: Found standard interfaces:"),
                ElementsAre("P: No standard interfaces found"));
    // With nothing found, the testing step is skipped entirely.
    EXPECT_THAT(Joined(run.lines), Not(HasSubstr("Testing standard interfaces")));
    ExpectGolden(Masked(run), "interfaces_none_v2c.txt");
}

TEST_F(ScanDeviceTest, InterfaceScanOfADeviceThatDoesNotAnswer) {
    device.addInterfaces(SimulatedDevice::makeInterfaces(2));
    test::DeviceOptions options = device.options();
    // A silent device drops every request. The scan reports that it got no answer and an empty
    // result, but the run does not fail.
    options.silent = true;
    device.setOptions(options);
    const ScanTestRun run = RunTest(Settings(TRequestKind::rkScanInterfaces));
    EXPECT_FALSE(run.failed) << Joined(run.errors);
    ExpectNoCommunity(run);
    EXPECT_THAT(run.lines, Contains("P: Result: The device does not answer (message # 244)"));
    EXPECT_THAT(Section(run.lines, "P: Found standard interfaces:"),
                ElementsAre("P: No standard interfaces found"));
    ExpectGolden(Masked(run), "interfaces_silent_v2c.txt");
}

TEST_F(ScanDeviceTest, ProgressLinesKeepTheWindowResponsive) {
    device.addInterfaces(SimulatedDevice::makeInterfaces(1));
    RecordingHost host;
    test::FixedClock clock;
    // The runner is built directly with the fixed clock, so the host's counters can be inspected
    // after work returns.
    TRunner runner(host, &clock);
    runner.work(Settings(TRequestKind::rkScanInterfaces));
    int progressLines = 0;
    for (const std::string& line : host.lines) {
        // Progress lines are the plain lines that start with the fixed clock's date and time.
        if (line.starts_with("P: 2026-01-02 03:04:05 ")) {
            ++progressLines;
        }
    }
    EXPECT_GT(progressLines, 5);
    // At least one event pump per progress line keeps a window responsive while the scan runs.
    EXPECT_GE(host.pumps, progressLines);
    // The host sees every progress line with the scan's step beside it.
    ASSERT_GE(host.progress.size(), static_cast<std::size_t>(progressLines));
    // Every percent reported has to lie in 0..100, and at least one has to be above zero.
    int highest = -1;
    for (const TRunnerProgress& p : host.progress) {
        EXPECT_GE(p.percent, 0);
        EXPECT_LE(p.percent, 100);
        highest = std::max(highest, p.percent);
    }
    EXPECT_GT(highest, 0);
}

TEST_F(ScanDeviceTest, MultigetTestAllRoundsWithPerOidCodes) {
    std::vector<SimInterface> interfaces = SimulatedDevice::makeInterfaces(2);
    // Interface 2 has an alias, so the alias column exists but has no row for interface 1.
    interfaces[1].alias = "backup";
    device.addInterfaces(interfaces);
    TRunnerSettings settings = Settings(TRequestKind::rkMultigetTest);
    // 1.7 selects interface 1, as the title "Multiget Test 1" below confirms.
    settings.multigetIndex = 1.7;
    const ScanTestRun run = RunTest(settings);
    EXPECT_FALSE(run.failed) << Joined(run.errors);
    ExpectNoCommunity(run);
    EXPECT_THAT(run.lines, Contains("T: Multiget Test 1"));
    EXPECT_THAT(run.lines, Contains("T: Single Get counter 1"));
    EXPECT_THAT(run.lines, Contains("T: Result: 0:1000"));
    // Nine lines in request order for the round with repeated OIDs.
    std::vector<std::string> repeated;
    bool inside = false;
    // The round ends at the first empty timed line; only its OID result lines are collected.
    for (const std::string& line : run.lines) {
        if (line == "T: OIDs 3*0..2") {
            inside = true;
        } else if (inside && line == "T: ") {
            break;
        } else if (inside && line.starts_with("T: 1.3.6.1.2.1.2.2.1.")) {
            repeated.push_back(line);
        }
    }
    // Each repeated OID gets a line of its own, in request order, with code and value.
    EXPECT_THAT(
        repeated,
        ElementsAre("T: 1.3.6.1.2.1.2.2.1.10.1: 0 / 1000", "T: 1.3.6.1.2.1.2.2.1.3.1: 0 / 6",
                    "T: 1.3.6.1.2.1.2.2.1.8.1: 0 / 1", "T: 1.3.6.1.2.1.2.2.1.10.1: 0 / 1000",
                    "T: 1.3.6.1.2.1.2.2.1.3.1: 0 / 6", "T: 1.3.6.1.2.1.2.2.1.8.1: 0 / 1",
                    "T: 1.3.6.1.2.1.2.2.1.10.1: 0 / 1000", "T: 1.3.6.1.2.1.2.2.1.3.1: 0 / 6",
                    "T: 1.3.6.1.2.1.2.2.1.8.1: 0 / 1"));
    ExpectGolden(Masked(run), "multiget_v2c.txt");
}

TEST_F(ScanDeviceTest, MultigetTestOnADeviceThatRefusesLargeRequests) {
    device.addInterfaces(SimulatedDevice::makeInterfaces(1));
    test::DeviceOptions options = device.options();
    // With maxVarbinds at 2, the device refuses larger requests; the golden file fixes how the
    // runner reports each round then.
    options.maxVarbinds = 2;
    device.setOptions(options);
    TRunnerSettings settings = Settings(TRequestKind::rkMultigetTest);
    settings.multigetIndex = 1;
    const ScanTestRun run = RunTest(settings);
    EXPECT_FALSE(run.failed) << Joined(run.errors);
    ExpectNoCommunity(run);
    ExpectGolden(Masked(run), "multiget_refusing_v2c.txt");
}

TEST_F(ScanDeviceTest, OidLibraryScanWithScalarAndTableEntries) {
    std::vector<SimInterface> interfaces = SimulatedDevice::makeInterfaces(2);
    device.addInterfaces(interfaces);
    // Values under the enterprise OIDs that the library's entries ask for.
    device.set(test::VarBind::integer("1.3.6.1.4.1.99999.1.1.0", -42));
    device.set(test::VarBind::octets("1.3.6.1.4.1.99999.1.2.0", "fixed string value"));
    device.set(test::VarBind::gauge32("1.3.6.1.4.1.99999.1.5.0", 42));
    const std::string path = test::TestDataPath("scan-small.oidlib");
    TRunnerSettings settings = Settings(TRequestKind::rkOidLib);
    settings.oidLibFile = path;
    const ScanTestRun run = RunTest(settings);
    EXPECT_FALSE(run.failed) << Joined(run.errors);
    ExpectNoCommunity(run);
    // The device line names the IPv4 address the scan is sent to.
    EXPECT_THAT(run.lines, Contains("P: on device: 127.0.0.1"));
    ExpectGolden(Masked(run, path), "oidlib_simulated_v2c.txt");
}

// The entry's display hint reaches the scan: the hardware addresses show in MAC form.
TEST_F(ScanDeviceTest, OidLibraryScanShowsValuesUnderTheirEntrysHint) {
    device.addInterfaces(SimulatedDevice::makeInterfaces(2));
    TRunnerSettings settings = Settings(TRequestKind::rkOidLib);
    settings.oidLibFile = test::TestDataPath("scan-hint.oidlib");
    const ScanTestRun run = RunTest(settings);
    EXPECT_FALSE(run.failed) << Joined(run.errors);
    // The hint shows each interface's physical address as colon-separated hex.
    EXPECT_THAT(run.lines, Contains("P: 2026-01-02 03:04:05 Oidscan: .1 00:11:22:33:44:01"))
        << Joined(run.lines);
}

TEST_F(ScanDeviceTest, OidLibraryScanOfAMissingFileSendsNothing) {
    // A file under a folder that does not exist.
    const std::string path = "/nonexistent/snmpwex/missing.oidlib";
    TRunnerSettings settings = Settings(TRequestKind::rkOidLib);
    settings.oidLibFile = path;
    const ScanTestRun run = RunTest(settings);
    EXPECT_TRUE(run.failed);
    EXPECT_THAT(run.lines, Contains("P: OIDLIB not found: \"" + path + "\""));
    // The dialog adds "\n\r" and a hint to check the path; the log line carries only the first
    // sentence.
    EXPECT_THAT(run.errors, ElementsAre("snmpwex|OIDLIB not found: \"" + path +
                                        "\"\n\rPlease check file name/path"));
    EXPECT_THAT(Joined(run.lines), Not(HasSubstr("Scanning OIDs")));
    // No request reached the device, so the file is checked before anything is sent.
    EXPECT_EQ(device.requestCount(), 0u);

    // A folder is no library either.
    settings.oidLibFile = std::filesystem::temp_directory_path().string();
    // The temporary folder exists, so this checks that a folder is rejected and not just a missing
    // path.
    const ScanTestRun folder = RunTest(settings);
    EXPECT_THAT(folder.lines, Contains("P: OIDLIB not found: \"" + settings.oidLibFile + "\""));
    // Still zero, because neither run sent anything.
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST_F(ScanDeviceTest, OidLibraryScanOfBrokenFiles) {
    device.set(test::VarBind::integer("1.3.6.1.4.1.99999.1.1.0", -42));
    {
        // A file that cannot be parsed at all ends the test with its error, like an unreadable
        // script; nothing is asked of the device.
        RecordingHost host;
        test::FixedClock clock;
        TRunner runner(host, &clock);
        TRunnerSettings settings = Settings(TRequestKind::rkOidLib);
        settings.oidLibFile = test::TestDataPath("scan-malformed.oidlib");
        // work returns true for a failed test; exactly one error dialog is expected.
        EXPECT_TRUE(runner.work(settings));
        ASSERT_EQ(host.errors.size(), 1u) << Joined(host.lines);
        EXPECT_THAT(host.errors.front(), HasSubstr("Error in OID library"));
        // No found section: the scan ended before any entry was looked up.
        EXPECT_TRUE(Section(host.lines, "P: Found OIDs:").empty()) << Joined(host.lines);
    }
    {
        // A fault in one entry keeps the entries read before it, and the scan goes on.
        RecordingHost host;
        test::FixedClock clock;
        TRunner runner(host, &clock);
        TRunnerSettings settings = Settings(TRequestKind::rkOidLib);
        settings.oidLibFile = test::TestDataPath("scan-bad-entry.oidlib");
        // false: a library that was only partly read still runs to its end.
        EXPECT_FALSE(runner.work(settings)) << Joined(host.errors);
        const std::string text = Joined(host.lines);
        EXPECT_THAT(text, HasSubstr("P: Library not fully read: "));
        const std::vector<std::string> found = Section(host.lines, "P: Found OIDs:");
        ASSERT_FALSE(found.empty()) << text;
        // The entry read before the fault is scanned and found on the device.
        EXPECT_EQ(found.front(),
                  "P: 1.3.6.1.4.1.99999.1.1.0: Fixed integer||, unit: Bytes, data type: "
                  "ASN_INTEGER, kind: scalar")
            << text;
    }
}

TEST_F(ScanDeviceTest, OidLibraryScanKeepsWhatItFoundBeforeALaterEntryFails) {
    device.setSystem();
    device.addInterfaces(SimulatedDevice::makeInterfaces(2));
    TRunnerSettings settings = Settings(TRequestKind::rkOidLib);
    settings.oidLibFile = test::TestDataPath("scan-later-entry-fails.oidlib");
    const ScanTestRun run = RunTest(settings);
    // The device answered: the test ends normally with the error as a line of its own.
    EXPECT_FALSE(run.failed) << Joined(run.errors);
    // The failing entry's scale error is written as a line of its own, naming the entry.
    EXPECT_THAT(run.lines, Contains("P: Scan error: Invalid scale '/0' of Port 1||: division by "
                                    "zero"));
    // Only the entry before the failing one is listed as found.
    EXPECT_THAT(Section(run.lines, "P: Found OIDs:"),
                ElementsAre("P: 1.3.6.1.2.1.1.5.0: System name||, unit: #, data type: "
                            "ASN_OCTET_STR, kind: scalar"));
    EXPECT_THAT(run.lines, Contains("P: Test 1.3.6.1.2.1.1.5.0: value=simdevice #"));
}

TEST_F(ScanDeviceTest, OidLibraryScanOfADeviceThatNeverAnswersEndsWithItsError) {
    device.setSystem();
    struct Case {
        std::string what;
        std::string address;
        std::string community;
        std::string error;  // the display text, in the log line and in the error shown
    };
    const std::vector<Case> cases = {
        {"unknown host", "no-such-host.invalid", kSecretCommunity, "no-such-host.invalid"},
        // The device drops requests of another community: five time-outs of one second.
        {"wrong community", "127.0.0.1", "not-the-community", "(SNMP error # -2003)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRunnerSettings settings = Settings(TRequestKind::rkOidLib);
        settings.address = c.address;
        settings.community = c.community;
        settings.oidLibFile = test::TestDataPath("scan-one-entry.oidlib");
        const ScanTestRun run = RunTest(settings);
        EXPECT_TRUE(run.failed);
        std::string errorLine;
        // If several "Scan error" lines are written, the last one is kept.
        for (const std::string& line : run.lines) {
            if (line.starts_with("P: Scan error: ")) {
                errorLine = line.substr(std::string("P: Scan error: ").size());
            }
        }
        EXPECT_THAT(errorLine, HasSubstr(c.error)) << Joined(run.lines);
        // A device that was never reached leaves the result empty.
        EXPECT_THAT(Section(run.lines, "P: Found OIDs:"), ElementsAre("P: No OIDs found"));
        // The dialog shows exactly the logged error text, after the program name and "|".
        EXPECT_THAT(run.errors, ElementsAre("snmpwex|" + errorLine));
        EXPECT_THAT(Joined(run.lines), Not(HasSubstr("#N")));
    }
}

TEST_F(ScanDeviceTest, OidLibraryScanOverIPv6NamesNoDevice) {
    // Over IPv6 only "hostv6" is set, so the device line stays empty. The library cannot be
    // parsed, so the test ends with its error after the heading and nothing is sent.
    TRunnerSettings settings = Settings(TRequestKind::rkOidLib);
    settings.ipv6 = true;
    settings.address = "::1";
    settings.oidLibFile = test::TestDataPath("scan-malformed.oidlib");
    const ScanTestRun run = RunTest(settings);
    EXPECT_TRUE(run.failed);
    // "on device: " with nothing after it, which shows the heading is written before the parse
    // fails.
    EXPECT_THAT(run.lines, Contains("P: on device: "));
    EXPECT_TRUE(Section(run.lines, "P: Found OIDs:").empty()) << Joined(run.lines);
}

// "Walk with GetBulk" reads the interface scan's tables ahead (InterfaceTableTest.cpp); the OID
// library scan sends the same requests with it on.
TEST_F(ScanDeviceTest, OidLibScanSendsTheSameRequestsWithTheWalksGetBulkOption) {
    device.addInterfaces(SimulatedDevice::makeInterfaces(3));
    // Each kind runs twice, first with walkBulk off and then on.
    for (const TRequestKind kind : {TRequestKind::rkOidLib}) {
        std::vector<std::vector<std::string>> sent;
        for (const bool bulk : {false, true}) {
            // The device keeps its request log across runs, so only entries after this index
            // belong to this run.
            const std::size_t before = device.requests().size();
            TRunnerSettings settings = Settings(kind);
            settings.oidLibFile = test::TestDataPath("scan-small.oidlib");
            settings.walkBulk = bulk;
            RunTest(settings);
            const std::vector<test::SnmpRequest> all = device.requests();
            std::vector<std::string> requests;
            for (std::size_t i = before; i < all.size(); ++i) {
                // Each request is reduced to its PDU type, its max-repetitions and its OIDs, so a
                // GetBulk would show as a different type or repetition count.
                std::string request =
                    std::to_string(all[i].pduType) + " " + std::to_string(all[i].maxRepetitions());
                for (const std::string& oid : all[i].oids) {
                    request += " " + oid;
                }
                requests.push_back(request);
            }
            sent.push_back(requests);
        }
        EXPECT_FALSE(sent[0].empty());
        // Identical lists: walkBulk does not change what the OID library scan sends.
        EXPECT_EQ(sent[1], sent[0]);
    }
}

// The full row form of an entry, so that its display hint, data type and formats reach the scan.
TEST_F(ScanDeviceTest, OidTableHasOneFullRowPerEntry) {
    // A device that knows nothing: no result rows, so the window's table stays as written.
    device.clear();
    RecordingHost host;
    test::FixedClock clock;
    TRunner runner(host, &clock);
    TRunnerSettings settings = Settings(TRequestKind::rkOidLib);
    settings.oidLibFile = test::TestDataPath("scan-small.oidlib");
    runner.work(settings);
    // The runner's "oid" table holds one row per library entry.
    THalProperty& table = runner.Data()["oid"];
    ASSERT_EQ(table.RowCount(), 5);
    // Each row has the full transfer width, so the display hint, data type and formats go along
    // with it.
    EXPECT_EQ(table.ColCount(), TOidData::getTransferSize());
    EXPECT_EQ(table.Data(0, 0), "1.3.6.1.4.1.99999.1.1.0");
    EXPECT_EQ(table.Data(0, 1), "Fixed integer");
    EXPECT_EQ(table.Data(0, 4), "things");
    // Column 11 holds "1" for row 3, which marks a table entry.
    EXPECT_EQ(table.Data(3, 11), "1");
    // With the device cleared, nothing is found.
    EXPECT_THAT(Section(host.lines, "P: Found OIDs:"), ElementsAre("P: No OIDs found"));
}

}  // namespace
}  // namespace snmpwex
