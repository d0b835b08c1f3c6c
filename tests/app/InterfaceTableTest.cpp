// The interface table after the scan's found list, and the scan read ahead with GETBULK, against
// simulated devices: the rows as records and as the log's text table, and a GETBULK scan that
// shows the same scan lines and rows as the GET-NEXT scan with far fewer requests.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/InterfaceTable.h"
#include "app/Runner.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/support/SimulatedDevice.h"

namespace snmpwex {
namespace {

using test::SimInterface;
using test::SimulatedDevice;
using ::testing::ElementsAre;

// Registered during static initialization, so it is in place before any test here runs. gtest
// takes ownership of the object, and the returned pointer is kept only to make the call.
[[maybe_unused]] auto* const gLibrary =
    ::testing::AddGlobalTestEnvironment(new test::RunnerLibraryEnvironment);

// Joins the record's fields as key=value in their stored order with single spaces, e.g.
// 'table=interfaces index=1'. An empty record gives an empty string.
std::string Compact(const TResultRecord& aRecord) {
    std::string text;
    for (const auto& [key, value] : aRecord.fields) {
        text += (text.empty() ? "" : " ") + key + "=" + value.text;
    }
    return text;
}

class RecordsHost : public test::RecordingHost {
  public:
    // The interface table's rows only, as the scan itself writes them.
    void Record(const TResultRecord& aRecord) override {
        // Records of other tables are dropped. The rest lose the common fields first, which is why
        // the expected strings start at 'table='.
        const TRecordValue* table = aRecord.Find("table");
        if (table != nullptr && table->text == "interfaces") {
            records.push_back(Compact(test::WithoutCommonFields(aRecord)));
        }
    }
    std::vector<std::string> records;
};

struct TScanRun {
    std::vector<std::string> lines;
    std::vector<std::string> records;
    // Requests of the scan up to its found list, and of the interface table after it.
    std::size_t scanRequests = 0;
    std::size_t tableRequests = 0;
};

// The lines after aFrom up to the next empty plain line.
std::vector<std::string> Section(const std::vector<std::string>& aLines, const std::string& aFrom) {
    // The start line and the ending 'P: ' are left out. With no start line the result is empty,
    // and with no ending line it runs to the last line. Example: start, header, four rows, 'P: '
    // gives five lines.
    std::vector<std::string> section;
    bool inside = false;
    for (const std::string& line : aLines) {
        if (inside && line == "P: ") {
            break;
        }
        if (inside) {
            section.push_back(line);
        }
        inside = inside || line == aFrom;
    }
    return section;
}

// The client's own trace lines tell the requests it sends; every other line is the scan's.
bool IsRequestTrace(const std::string& aLine) {
    // A line counts as a trace only if it has this fixed timestamp prefix and then starts with one
    // of the request words below. A line with the same timestamp but other text stays a scan line.
    static const std::string kPrefix = "P: 2026-01-02 03:04:05 ";
    if (!aLine.starts_with(kPrefix)) {
        return false;
    }
    const std::string text = aLine.substr(kPrefix.size());
    for (const char* trace : {"GET[", "GET NEXT", "GET BULK", "GET part", "DoRequest", "Try "}) {
        if (text.starts_with(trace)) {
            return true;
        }
    }
    return false;
}

// Drops the request traces so a bulk run and a plain run can be compared by what the scan itself
// prints.
std::vector<std::string> ScanLines(const std::vector<std::string>& aLines) {
    std::vector<std::string> lines;
    for (const std::string& line : aLines) {
        if (!IsRequestTrace(line)) {
            lines.push_back(line);
        }
    }
    return lines;
}

class InterfaceTableTest : public ::testing::Test {
  protected:
    void SetUp() override { device.setSystem(360000, "simdevice"); }

    // Runs one scan against the fixture's device and collects the output. repetitions is read at
    // call time, so a test must set it before calling.
    TScanRun Scan(bool aBulk, TSnmpVersionChoice aVersion = TSnmpVersionChoice::svV2c,
                  bool aForce32 = false) {
        TRunnerSettings settings =
            test::LoopbackSettings(device.port(), "public", TRequestKind::rkScanInterfaces);
        settings.version = aVersion;
        settings.walkBulk = aBulk;
        settings.walkBulkRepetitions = repetitions;
        settings.force32bit = aForce32;
        RecordsHost host;
        std::size_t found = 0;
        std::size_t table = 0;
        // Snapshots the device's request count as each section header passes, which splits the
        // requests into a scan part and a table part.
        host.onLine = [&](const std::string& aLine) {
            if (aLine == "P: Found standard interfaces:") {
                found = device.requestCount();
            } else if (aLine == "P: Interface table:") {
                table = device.requestCount();
            }
        };
        test::FixedClock clock;
        TRunner runner(host, &clock);
        const std::size_t before = device.requestCount();
        // work is expected to return false here; any host errors are printed when it doesn't.
        EXPECT_FALSE(runner.work(settings)) << ::testing::PrintToString(host.errors);
        std::vector<std::string> lines;
        for (const std::string& line : host.lines) {
            // The number in SynchResponse[...] differs between runs, so it is masked to H to let
            // the lines of two runs compare equal.
            lines.push_back(std::regex_replace(line, std::regex(R"(SynchResponse\[\d+\])"),
                                               "SynchResponse[H]"));
        }
        return {lines, host.records, found - before, table - found};
    }

    SimulatedDevice device;
    // GETBULK repetitions passed to each scan; tests with many interfaces raise it.
    std::int32_t repetitions = 7;
};

// Each interface covers one row case. The uplink's ifSpeed is 4294967295, so ifHighSpeed 10000
// gives 10000000000 bps. disabled is admin and oper down. unplugged is admin up but oper down,
// with only 32-bit counters. odd has status values with no name and no ifHighSpeed.
TEST_F(InterfaceTableTest, RowsTellDisabledFromNotConnectedAndUseHighSpeed) {
    std::vector<SimInterface> interfaces = SimulatedDevice::makeInterfaces(4);
    SimInterface& uplink = interfaces[0];
    uplink.name = "Gi1/0/1";
    uplink.alias = "uplink to core";
    uplink.speed = 4294967295u;
    uplink.highSpeed = 10000;
    uplink.hcInOctets = 123456789012345ull;
    uplink.hcOutOctets = 42;
    uplink.inErrors = 3;
    uplink.outErrors = 4;
    uplink.inDiscards = 5;
    uplink.outDiscards = 6;
    SimInterface& disabled = interfaces[1];
    disabled.name = "Gi1/0/2";
    disabled.adminStatus = 2;
    disabled.operStatus = 2;
    disabled.inErrors = disabled.outErrors = disabled.inDiscards = disabled.outDiscards = 0;
    SimInterface& unplugged = interfaces[2];
    unplugged.name = "Gi1/0/3";
    unplugged.operStatus = 2;
    unplugged.speed = 100000000;
    // Without 64-bit counters the row's octets come from inOctets and outOctets, 7 and 8.
    unplugged.without64Bit();
    unplugged.inOctets = 7;
    unplugged.outOctets = 8;
    unplugged.inErrors = unplugged.outErrors = unplugged.inDiscards = unplugged.outDiscards = 1;
    // No error or discard columns, an odd status and no ifHighSpeed.
    SimInterface& odd = interfaces[3];
    odd.name = "Gi1/0/4";
    // operStatus 7 is shown by its name, lowerLayerDown, while adminStatus 9 has no name and is
    // shown as the number.
    odd.operStatus = 7;
    odd.adminStatus = 9;
    odd.highSpeed = std::nullopt;
    odd.speed = 10000000;
    odd.hcInOctets = 11;
    odd.hcOutOctets = 12;
    device.addInterfaces(interfaces);

    const TScanRun run = Scan(false);
    EXPECT_THAT(
        run.records,
        ElementsAre("table=interfaces index=1 name=Gi1/0/1 alias=uplink to core description=eth1 "
                    "admin=up oper=up speed_bps=10000000000 in_octets=123456789012345 "
                    "out_octets=42 in_errors=3 out_errors=4 in_discards=5 out_discards=6",
                    "table=interfaces index=2 name=Gi1/0/2 alias= description=eth2 admin=down "
                    "oper=down speed_bps=1000000000 in_octets=200000 out_octets=400000 "
                    "in_errors=0 out_errors=0 in_discards=0 out_discards=0",
                    "table=interfaces index=3 name=Gi1/0/3 alias= description=eth3 admin=up "
                    "oper=down speed_bps=100000000 in_octets=7 out_octets=8 in_errors=1 "
                    "out_errors=1 in_discards=1 out_discards=1",
                    "table=interfaces index=4 name=Gi1/0/4 alias= description=eth4 admin=9 "
                    "oper=lowerLayerDown speed_bps=10000000 in_octets=11 out_octets=12"));
    // The text table comes right after the found list, before the counter tests.
    const std::vector<std::string> table = Section(run.lines, "P: Interface table:");
    // One header line plus one line per interface; missing values show as '-' in the last row.
    ASSERT_EQ(table.size(), 5u) << ::testing::PrintToString(run.lines);
    EXPECT_EQ(table[0],
              "P: Index  Name     Admin  Oper            Speed       In octets        Out octets  "
              "In errors  Out errors  In discards  Out discards  Alias           Description");
    EXPECT_EQ(table[1],
              "P: 1      Gi1/0/1  up     up              10 GBit/s   123456789012345  42          "
              "3          4           5            6             uplink to core  eth1");
    EXPECT_EQ(table[4],
              "P: 4      Gi1/0/4  9      lowerLayerDown  10 MBit/s   11               12          "
              "-          -           -            -             -               eth4");
    // The found list, the table and the counter tests must appear in that order.
    const auto found = std::find(run.lines.begin(), run.lines.end(), "P: Interface table:");
    const auto testing =
        std::find(run.lines.begin(), run.lines.end(), "P: Testing standard interfaces...");
    EXPECT_LT(std::find(run.lines.begin(), run.lines.end(), "P: Found standard interfaces:"),
              found);
    EXPECT_LT(found, testing);
}

// InterfaceSpeedBps takes each text by pointer, with nullptr for a missing value. At ifSpeed
// 4294967295 a nonzero ifHighSpeed in Mbit/s wins: 25000 gives 25000000000. A missing or zero
// ifHighSpeed leaves 4294967295. ifHighSpeed alone is multiplied by 1000000, and neither value
// gives -1.
TEST_F(InterfaceTableTest, SpeedFromIfSpeedAndIfHighSpeed) {
    struct TCase {
        std::optional<std::string> speed, high;
        std::int64_t bps;
    };
    const std::vector<TCase> cases = {
        {"100000000", "100", 100000000},
        {"4294967295", "25000", 25000000000},
        {"4294967295", std::nullopt, 4294967295},
        {"4294967295", "0", 4294967295},
        {std::nullopt, "40000", 40000000000},
        {std::nullopt, std::nullopt, -1},
        {"0", "0", 0},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(InterfaceSpeedBps(c.speed ? &*c.speed : nullptr, c.high ? &*c.high : nullptr),
                  c.bps)
            << c.speed.value_or("-") << " " << c.high.value_or("-");
    }
}

// SNMP v1 refuses a request for an object the device lacks as a whole: the row is read one
// column at a time and keeps what the device has.
TEST_F(InterfaceTableTest, SnmpV1DeviceWithoutInterfaceExtensionTable) {
    std::vector<SimInterface> interfaces = SimulatedDevice::makeInterfaces(2);
    for (SimInterface& i : interfaces) {
        i.v1Only();
    }
    interfaces[1].adminStatus = 2;
    device.addInterfaces(interfaces);
    // The v1 records keep index, names, statuses, speed and octets, and carry no error or discard
    // fields.
    const TScanRun run = Scan(false, TSnmpVersionChoice::svV1);
    EXPECT_THAT(run.records,
                ElementsAre("table=interfaces index=1 name=eth1 alias= description=eth1 admin=up "
                            "oper=up speed_bps=1000000000 in_octets=1000 out_octets=2000",
                            "table=interfaces index=2 name=eth2 alias= description=eth2 "
                            "admin=down oper=up speed_bps=1000000000 in_octets=2000 "
                            "out_octets=4000"));
}

// A device that refuses requests of more than five variables as too big gets the row one
// column at a time.
TEST_F(InterfaceTableTest, RowsOfADeviceWithASmallMessageSize) {
    std::vector<SimInterface> interfaces = SimulatedDevice::makeInterfaces(2);
    interfaces[1].adminStatus = 2;
    interfaces[1].inErrors = 9;
    device.addInterfaces(interfaces);
    test::DeviceOptions options;
    // Only interface 2's in_errors, the one error value set here, appears in the records beside
    // the common columns.
    options.maxVarbinds = 5;
    device.setOptions(options);
    const TScanRun run = Scan(false);
    EXPECT_THAT(run.records,
                ElementsAre("table=interfaces index=1 name=e1 alias= description=eth1 admin=up "
                            "oper=up speed_bps=1000000000 in_octets=100000 out_octets=200000",
                            "table=interfaces index=2 name=e2 alias= description=eth2 admin=down "
                            "oper=up speed_bps=1000000000 in_octets=200000 out_octets=400000 "
                            "in_errors=9"));
}

// ---- GETBULK ------------------------------------------------------------------------------------

// Interfaces of every kind the scan tells apart: 64-bit, 32-bit only, partial 64-bit counters,
// an alias, a gap in the indexes.
std::vector<SimInterface> MixedInterfaces(std::size_t aCount) {
    std::vector<SimInterface> interfaces = SimulatedDevice::makeInterfaces(aCount);
    for (SimInterface& i : interfaces) {
        // An index divisible by both 5 and 7, such as 35, gets both changes in this order.
        if (i.index % 5 == 0) {
            i.without64Bit();
        }
        if (i.index % 7 == 0) {
            i.only64BitIn();
        }
        if (i.index % 3 == 0) {
            i.withAlias("alias " + std::to_string(i.index));
        }
        if (i.index % 4 == 0) {
            i.operStatus = 2;
            i.inErrors = i.index;
        }
        // The checks above use the index as makeInterfaces gives it. Doubling it afterwards leaves
        // gaps: the fourth interface becomes ifIndex 8 with in_errors=4.
        i.index = i.index * 2;
    }
    return interfaces;
}

// Sixty interfaces with 25 repetitions. In v2c the bulk scan must need under a fifth of the plain
// scan's requests before the found list, and under half for the table. The records and non-trace
// lines must still match.
TEST_F(InterfaceTableTest, BulkScanShowsTheSameLinesAndRowsWithFewerRequests) {
    device.addInterfaces(MixedInterfaces(60));
    repetitions = 25;
    struct TCase {
        const char* name;
        TSnmpVersionChoice version;
        bool force32;
        // GETBULK needs v2c: a v1 scan sends what it sends without the option.
        bool fewer;
    };
    const std::vector<TCase> cases = {
        {"64-bit walk", TSnmpVersionChoice::svV2c, false, true},
        {"32-bit walk", TSnmpVersionChoice::svV2c, true, true},
        {"SNMP v1", TSnmpVersionChoice::svV1, false, false},
    };
    for (const TCase& c : cases) {
        const TScanRun plain = Scan(false, c.version, c.force32);
        const TScanRun bulk = Scan(true, c.version, c.force32);
        ASSERT_EQ(plain.records.size(), 60u) << c.name;
        EXPECT_EQ(bulk.records, plain.records) << c.name;
        EXPECT_EQ(ScanLines(bulk.lines), ScanLines(plain.lines)) << c.name;
        if (c.fewer) {
            EXPECT_LT(bulk.scanRequests * 5, plain.scanRequests)
                << c.name << ": " << bulk.scanRequests << " vs " << plain.scanRequests;
            EXPECT_LT(bulk.tableRequests * 2, plain.tableRequests)
                << c.name << ": " << bulk.tableRequests << " vs " << plain.tableRequests;
        } else {
            // In v1 walkBulk changes nothing, so even the request traces and the total request
            // count match.
            EXPECT_EQ(bulk.lines, plain.lines) << c.name;
            EXPECT_EQ(bulk.scanRequests + bulk.tableRequests,
                      plain.scanRequests + plain.tableRequests)
                << c.name;
        }
    }
}

// A device that cuts every answer to 13 variables (and refuses larger requests): reading ahead
// takes more requests, the scan stays the same.
TEST_F(InterfaceTableTest, BulkScanOfDeviceThatCutsItsAnswers) {
    device.addInterfaces(MixedInterfaces(12));
    test::DeviceOptions options;
    options.maxVarbinds = 13;
    device.setOptions(options);
    // 40 repetitions ask for more than the 13 variables the device answers with. Even so, the
    // records and scan lines must match the plain scan.
    repetitions = 40;
    const TScanRun plain = Scan(false);
    const TScanRun bulk = Scan(true);
    ASSERT_EQ(plain.records.size(), 12u);
    // The fourth interface, ifIndex 8 after doubling, keeps the in_errors that MixedInterfaces
    // set.
    EXPECT_THAT(plain.records[3], ::testing::HasSubstr("in_errors=4"));
    EXPECT_EQ(bulk.records, plain.records);
    EXPECT_EQ(ScanLines(bulk.lines), ScanLines(plain.lines));
}

}  // namespace
}  // namespace snmpwex
