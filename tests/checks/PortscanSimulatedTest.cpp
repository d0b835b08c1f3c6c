// The interface scan against simulated devices: deterministic interface tables that a real
// agent on this machine cannot be made to show.

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "checks/QorCheckPortscan.h"
#include "framework/QorExceptions.h"
#include "framework/QorMessages.h"
#include "tests/checks/CheckTestSupport.h"
#include "tests/checks/PortscanTestSupport.h"
#include "tests/support/SimulatedDevice.h"

namespace snmpwex::test {
namespace {

// Tests the port scan check TQorCheckPortscan against SimulatedDevice instances whose interface
// tables each test sets up, and against a ScriptedResponder for answer sequences the simulated
// device does not produce. The PortscanSimulated fixture gives its device a system group and the
// scan community, builds fresh settings with FillScanSettings for each scan, lets a test change
// them through a callback, and runs RunScan. The resulting ScanRun is checked through its Rows,
// Column, Lines and transcript, and the device's recorded requests show what was asked.
// Parameterised suites cover counter classification, display-name templates and refused settings;
// plain tests cover versions, walk range, detail values, failures, speed formatting and progress
// lines. The library environment is registered during static initialisation, before any test runs.
[[maybe_unused]] ::testing::Environment* const kLibrary =
    ::testing::AddGlobalTestEnvironment(new SnmpLibraryEnvironment);

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// kIfNameColumn is the column walked when a v2c scan uses 64-bit counters. kIfDescrColumn is
// walked in V1, with force32bit, or when no 64-bit counters exist. The tests tell them apart by
// the "Current: <column>.<index>" progress lines.
constexpr const char* kIfNameColumn = "1.3.6.1.2.1.31.1.1.1.1";
constexpr const char* kIfDescrColumn = "1.3.6.1.2.1.2.2.1.2";

// Each test gets its own SimulatedDevice. The device keeps its state across several Scan calls
// within one test, so a test can change the device and scan again.
class PortscanSimulated : public ::testing::Test {
  protected:
    // setSystem is what lets the scan's opening sysUpTime request be answered; the
    // remove-sysUpTime test shows the scan fails without it. Interfaces are added by each test.
    void SetUp() override {
        device.setSystem();
        DeviceOptions options;
        options.community = kScanCommunity;
        // setOptions replaces every option at once, so SetOptions below starts from the current
        // options to keep this community.
        device.setOptions(options);
    }

    // Settings are rebuilt on every call, so a change made for one scan never carries into the
    // next. aTweak runs after FillScanSettings, so it can override or remove any key that function
    // filled.
    ScanRun Scan(const std::string& aVersion = "V2",
                 const std::function<void(THalPropertyMap&)>& aTweak = {}) {
        THalPropertyMap settings;
        FillScanSettings(settings, device.port(), aVersion);
        if (aTweak) {
            aTweak(settings);
        }
        return RunScan(settings);
    }

    // Read, modify, write: only the fields aChange touches differ from before, and the community
    // set in SetUp survives.
    void SetOptions(const std::function<void(DeviceOptions&)>& aChange) {
        DeviceOptions options = device.options();
        aChange(options);
        device.setOptions(options);
    }

    // Whether any request of the scan asked for an OID at or below aRoot.
    bool Asked(const std::string& aRoot) const {
        for (const auto& request : device.requests()) {
            for (const auto& oid : request.oids) {
                // The "." suffix keeps a sibling column from matching. For example,
                // "1.3.6.1.2.1.31.1.1.1.60.1" starts with the text "1.3.6.1.2.1.31.1.1.1.6" but
                // not with "1.3.6.1.2.1.31.1.1.1.6.". An exact match covers a request for the root
                // itself.
                if (oid == aRoot || oid.starts_with(aRoot + ".")) {
                    return true;
                }
            }
        }
        return false;
    }

    SimulatedDevice device;
};

// ---- counter test and classification ------------------------------------------------------

struct CounterCase {
    // Used both as the test-name suffix, through the name generator of the instantiation, and by
    // PrintTo. It must therefore be unique and made of letters, digits and underscores.
    const char* name;
    std::function<void(SimInterface&)> shape;  // applied to interface 2
    // Written to the "usedportsonly" setting.
    bool usedPortsOnly;
    // Written to the "force32bit" setting.
    bool force32;
    bool listed;       // interface 2 in the result
    const char* col5;  // 64-bit counters used
    const char* col8;  // counter mask
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of a byte dump of the struct.
void PrintTo(const CounterCase& aCase, std::ostream* aOut) {
    *aOut << aCase.name;
}

class PortscanCounters : public PortscanSimulated,
                         public ::testing::WithParamInterface<CounterCase> {};

TEST_P(PortscanCounters, ClassifiesInterfaceByReadableCounters) {
    const CounterCase& c = GetParam();
    // makeInterfaces numbers interfaces from 1, so element 1 is interface 2, the one the case
    // reshapes. Interfaces 1 and 3 keep both counter widths and serve as controls.
    auto interfaces = SimulatedDevice::makeInterfaces(3);
    c.shape(interfaces[1]);
    device.addInterfaces(interfaces);

    const ScanRun run = Scan("V2", [&](THalPropertyMap& s) {
        s["usedportsonly"].SetAsBoolean(c.usedPortsOnly);
        s["force32bit"].SetAsBoolean(c.force32);
    });

    ASSERT_EQ(run.ErrorCode, 0) << run.Msg << "\n" << run.Transcript();
    std::vector<std::string> indexes;
    // Column 0 cells look like "2:eth2". The index is the text before the colon; a cell without a
    // colon is kept whole, because find returns npos and substr then takes everything.
    for (const auto& cell : run.Column(0)) {
        indexes.push_back(cell.substr(0, cell.find(':')));
    }
    // A skipped interface leaves a gap in the result and a "Port Skipped[<index>" progress line,
    // while its neighbours are still listed.
    if (!c.listed) {
        EXPECT_THAT(indexes, ElementsAre("1", "3"));
        EXPECT_TRUE(run.HasLine("Port Skipped[2")) << run.Transcript();
        return;
    }
    ASSERT_THAT(indexes, ElementsAre("1", "2", "3"));
    // Rows follow the walk order, so Rows[1] is interface 2 only because it is listed. Column 5 is
    // "1" when 64-bit counters are used. Column 8 is 3 when both directions are readable, 1 for in
    // only, and 2 for out only.
    EXPECT_EQ(run.Rows[1][5], c.col5);
    EXPECT_EQ(run.Rows[1][8], c.col8);
    // The neighbours keep their own classification.
    const std::string normal5 = c.force32 ? "0" : "1";
    EXPECT_EQ(run.Rows[0][5], normal5);
    EXPECT_EQ(run.Rows[2][5], normal5);
    EXPECT_EQ(run.Rows[0][8], "3");
}

// Shape for cases that keep interface 2 like its neighbours.
const auto kNoChange = [](SimInterface&) {};

// Reading the cases together: with usedportsonly set, zero 64-bit octets skip the interface even
// when the 32-bit ones are nonzero. A 64-bit pair missing one direction falls back to 32-bit when
// the 32-bit pair is complete, and otherwise keeps the one readable 64-bit direction. An interface
// with no readable counter is skipped even without usedportsonly. col5 and col8 stay empty for
// skipped cases because they are never compared.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortscanCounters,
    ::testing::Values(
        CounterCase{"both_64bit", kNoChange, false, false, true, "1", "3"},
        CounterCase{"force32_uses_32bit", kNoChange, false, true, true, "0", "3"},
        CounterCase{"zero_64bit_listed_without_usedportsonly",
                    [](SimInterface& i) { i.zeroCounters(); }, false, false, true, "1", "3"},
        CounterCase{"zero_64bit_skipped_with_usedportsonly",
                    [](SimInterface& i) { i.zeroCounters(); }, true, false, false, "", ""},
        CounterCase{"zero_64bit_nonzero_32bit_still_skipped",
                    [](SimInterface& i) {
                        // Only the 64-bit octets are zeroed. The 32-bit ones keep their nonzero
                        // values, yet the interface is still skipped, so usedportsonly judges by
                        // the 64-bit pair when it exists.
                        i.hcInOctets = 0;
                        i.hcOutOctets = 0;
                    },
                    true, false, false, "", ""},
        CounterCase{"only_64bit_in_falls_back_to_32bit", [](SimInterface& i) { i.only64BitIn(); },
                    false, false, true, "0", "3"},
        CounterCase{"only_64bit_in_and_32bit_in_keeps_64bit",
                    [](SimInterface& i) {
                        // Removing the 32-bit out counter leaves the 32-bit pair incomplete. The
                        // scan then stays with the single 64-bit in counter, giving "1" and mask
                        // "1", instead of falling back as in the case before.
                        i.only64BitIn();
                        i.outOctets.reset();
                    },
                    false, false, true, "1", "1"},
        CounterCase{"only_64bit_out_without_32bit",
                    [](SimInterface& i) {
                        // Only the 64-bit out counter is readable: the 64-bit choice is kept and
                        // the mask is "2".
                        i.only64BitOut();
                        i.inOctets.reset();
                        i.outOctets.reset();
                    },
                    false, false, true, "1", "2"},
        CounterCase{"no_64bit_uses_32bit", [](SimInterface& i) { i.without64Bit(); }, false, false,
                    true, "0", "3"},
        CounterCase{"only_32bit_out",
                    [](SimInterface& i) {
                        // 32-bit only, with just the out counter left: column 5 is "0" and the
                        // mask is "2".
                        i.without64Bit();
                        i.inOctets.reset();
                    },
                    false, false, true, "0", "2"},
        CounterCase{"no_counters_skipped",
                    [](SimInterface& i) {
                        // With nothing readable in either width the interface is dropped, although
                        // usedportsonly is false.
                        i.without64Bit();
                        i.inOctets.reset();
                        i.outOctets.reset();
                    },
                    false, false, false, "", ""},
        CounterCase{"zero_32bit_skipped_with_usedportsonly",
                    [](SimInterface& i) { i.without64Bit().zeroCounters(); }, true, false, false,
                    "", ""}),
    [](const auto& aInfo) { return std::string(aInfo.param.name); });

// ---- versions and the walked column -------------------------------------------------------

TEST_F(PortscanSimulated, V1DeviceIsScannedWith32BitCountersOverIfDescr) {
    // Both the interfaces and the device are made v1-only, so the device refuses v2c as well as
    // exposing no 64-bit data.
    auto interfaces = SimulatedDevice::makeInterfaces(2);
    for (auto& i : interfaces) {
        i.v1Only();
    }
    device.addInterfaces(interfaces);
    SetOptions([](DeviceOptions& o) { o.v1Only = true; });

    const ScanRun run = Scan("V1");

    ASSERT_EQ(run.ErrorCode, 0) << run.Msg << "\n" << run.Transcript();
    EXPECT_THAT(run.Column(0), ElementsAre("1:eth1", "2:eth2"));
    // The default display name is the index padded to three digits in parentheses, then the
    // interface name and "Traffic". Here the name comes from the ifDescr text "eth1", since ifName
    // is not walked in V1.
    EXPECT_THAT(run.Column(1), ElementsAre("(001) eth1 Traffic", "(002) eth2 Traffic"));
    EXPECT_THAT(run.Column(5), ElementsAre("0", "0"));
    EXPECT_THAT(run.Column(8), ElementsAre("3", "3"));
    // Column 7 holds the speed in bit/s and column 3 holds it as text. Column 9 is "1" here,
    // against "2" where an alias named the interface (see NameSourceColumnHoldsTheRawText).
    EXPECT_THAT(run.Column(7), ElementsAre("1000000000", "1000000000"));
    EXPECT_THAT(run.Column(3), ElementsAre("1 GBit/s", "1 GBit/s"));
    EXPECT_THAT(run.Column(6), ElementsAre("eth1", "eth2"));
    EXPECT_THAT(run.Column(9), ElementsAre("1", "1"));
    // V1 skips the 64-bit probe entirely, so no "Test 64bit" line appears and the 64-bit in-octet
    // column is never requested.
    EXPECT_FALSE(run.HasLine("Test 64bit"));
    EXPECT_TRUE(run.HasLine(std::string("Current: ") + kIfDescrColumn + ".1"));
    EXPECT_FALSE(Asked("1.3.6.1.2.1.31.1.1.1.6"));

    // The same device asked in v2c does not answer.
    const ScanRun v2 = Scan("V2");
    // A refused v2c request ends the same way as a silent device: error 106 with message "#O244".
    EXPECT_EQ(v2.ErrorCode, 106);
    EXPECT_EQ(v2.Msg, "#O244");
}

// Here the device has the extension table and 64-bit counters, yet a V1 scan still walks ifDescr
// and reports 32-bit counters.
TEST_F(PortscanSimulated, V1ScanOfADeviceWithIfXTableStillUsesIfDescr) {
    device.addInterfaces(SimulatedDevice::makeInterfaces(2));
    const ScanRun run = Scan("V1");
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    EXPECT_THAT(run.Column(5), ElementsAre("0", "0"));
    EXPECT_FALSE(run.HasLine(std::string("Current: ") + kIfNameColumn + ".1"));
    EXPECT_TRUE(run.HasLine(std::string("Current: ") + kIfDescrColumn + ".2"));
}

// force32bit on a device that has 64-bit counters: the probe is skipped, and neither the 64-bit in
// column nor column 15 of the extension table is asked.
TEST_F(PortscanSimulated, Force32WalksIfDescrOnA64BitDevice) {
    device.addInterfaces(SimulatedDevice::makeInterfaces(2));
    const ScanRun run = Scan("V2", [](THalPropertyMap& s) { s["force32bit"].SetAsBoolean(true); });
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    EXPECT_TRUE(run.HasLine("Force32: Yes"));
    EXPECT_FALSE(run.HasLine("Test 64bit"));
    EXPECT_TRUE(run.HasLine(std::string("Current: ") + kIfDescrColumn + ".1"));
    EXPECT_FALSE(Asked("1.3.6.1.2.1.31.1.1.1.6"));
    EXPECT_FALSE(Asked("1.3.6.1.2.1.31.1.1.1.15"));
    EXPECT_THAT(run.Column(5), ElementsAre("0", "0"));
}

TEST_F(PortscanSimulated, ColumnSixtyIsNotThe64BitCounterColumn) {
    // ifXTable with ifName but without HC counters, and a vendor column 60 whose OIDs share
    // the text prefix of ifHCInOctets (1.3.6.1.2.1.31.1.1.1.6).
    auto interfaces = SimulatedDevice::makeInterfaces(2);
    for (auto& i : interfaces) {
        i.without64Bit();
    }
    device.addInterfaces(interfaces);
    device.set(VarBind::counter64("1.3.6.1.2.1.31.1.1.1.60.1", 5));

    const ScanRun run = Scan();
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    EXPECT_TRUE(run.HasLine("64bit NOT available")) << run.Transcript();
    EXPECT_TRUE(run.HasLine(std::string("Current: ") + kIfDescrColumn + ".1"));
    EXPECT_THAT(run.Column(5), ElementsAre("0", "0"));
}

// ---- walk range -----------------------------------------------------------------------------

TEST_F(PortscanSimulated, PortEndStopsAfterTheFirstIndexBeyondIt) {
    // Indexes become 1, 2, 10 and 12, so portend 5 falls in a gap of the table.
    auto interfaces = SimulatedDevice::makeInterfaces(3);
    interfaces[2].index = 10;
    // The twelfth generated interface carries index 12 with matching names and counters.
    interfaces.push_back(SimulatedDevice::makeInterfaces(12)[11]);  // index 12
    device.addInterfaces(interfaces);

    // The walk keeps 1 and 2, reads index 10 and finds it beyond 5. It reports that port as
    // skipped and stops, so ifName.12 is never fetched.
    const ScanRun run = Scan("V2", [](THalPropertyMap& s) { s["portend"].SetAsString("5"); });

    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    std::vector<std::string> indexes;
    for (const auto& cell : run.Column(0)) {
        indexes.push_back(cell.substr(0, cell.find(':')));
    }
    EXPECT_THAT(indexes, ElementsAre("1", "2"));
    EXPECT_TRUE(run.HasLine("Port Skipped[10"));
    EXPECT_FALSE(run.HasLine(std::string("Current: ") + kIfNameColumn + ".12"));
}

// portstart 3 makes the first get-next start from ifName.2, one below the start. The device's next
// entry is then .3, and interfaces 1 and 2 are never touched; the absent counter request for
// interface 1 shows this.
TEST_F(PortscanSimulated, PortStartBeginsTheWalkBeforeThatIndex) {
    device.addInterfaces(SimulatedDevice::makeInterfaces(5));

    const ScanRun run = Scan("V2", [](THalPropertyMap& s) { s["portstart"].SetAsString("3"); });

    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    std::vector<std::string> indexes;
    for (const auto& cell : run.Column(0)) {
        indexes.push_back(cell.substr(0, cell.find(':')));
    }
    EXPECT_THAT(indexes, ElementsAre("3", "4", "5"));
    bool walkStart = false;
    for (const auto& request : device.requests()) {
        // The request must be a single-OID get-next, so that other requests that happen to name
        // ifName.2 do not count.
        if (request.pduType == ber::tag::kGetNextRequest && request.oids.size() == 1 &&
            request.oids[0] == std::string(kIfNameColumn) + ".2") {
            walkStart = true;
        }
    }
    EXPECT_TRUE(walkStart);
    EXPECT_FALSE(Asked("1.3.6.1.2.1.31.1.1.1.6.1"));
}

TEST_F(PortscanSimulated, SecondNumberFixWalksOnThroughTheTable) {
    device.addInterfaces(SimulatedDevice::makeInterfaces(1));
    // ifNumber is set above the one interface actually present.
    device.set(VarBind::integer("1.3.6.1.2.1.2.1.0", 3));  // ifNumber claims three

    const ScanRun run = Scan();
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    EXPECT_EQ(run.Rows.size(), 1u);
    // When the count of walked interfaces falls short of ifNumber, the scan logs "Second number
    // Fix" and keeps walking past the end of the column. It stops after column 15 of the extension
    // table.
    EXPECT_TRUE(run.HasLine("Second number Fix"));
    // The walk went on through the other columns of the extension table and no further.
    EXPECT_TRUE(run.HasLine("Current: 1.3.6.1.2.1.31.1.1.1.15.1")) << run.Transcript();

    // With ifNumber 1 the walk ends with the column.
    device.set(VarBind::integer("1.3.6.1.2.1.2.1.0", 1));
    const ScanRun single = Scan();
    ASSERT_EQ(single.ErrorCode, 0) << single.Msg;
    EXPECT_FALSE(single.HasLine("Second number Fix"));
    EXPECT_FALSE(single.HasLine("Current: 1.3.6.1.2.1.31.1.1.1.15.1"));
}

// ---- details -------------------------------------------------------------------------------

TEST_F(PortscanSimulated, DetailsOutsideTheirRangesGiveZero) {
    // Values that fall outside the accepted ranges become "0". Type 131 and operStatus 7 are kept,
    // type 197, type -1 and operStatus 8 become 0, and operStatus 2 is kept.
    auto interfaces = SimulatedDevice::makeInterfaces(3);
    interfaces[0].type = 131;
    interfaces[0].operStatus = 7;
    interfaces[1].type = 197;
    interfaces[1].operStatus = 8;
    interfaces[2].type = -1;
    interfaces[2].operStatus = 2;
    // highSpeed 0 gives a speed of 0 and empty speed text, matching formatSpeed(0).
    interfaces[2].highSpeed = 0;
    interfaces[1].highSpeed = 40000;  // 40 Gbit/s: beyond 32 bits in bit/s
    device.addInterfaces(interfaces);

    const ScanRun run = Scan();
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    EXPECT_THAT(run.Column(4), ElementsAre("131", "0", "0"));
    EXPECT_THAT(run.Column(2), ElementsAre("7", "0", "2"));
    // Speed is highSpeed × 1,000,000. For example, 40000 becomes 40,000,000,000 bit/s, which needs
    // 64 bits and is kept whole.
    EXPECT_THAT(run.Column(7), ElementsAre("1000000000", "40000000000", "0"));
    EXPECT_THAT(run.Column(3), ElementsAre("1 GBit/s", "40 GBit/s", ""));
}

TEST_F(PortscanSimulated, RefusedDetailRequestLeavesZeroColumnsAndKeepsScanning) {
    device.addInterfaces(SimulatedDevice::makeInterfaces(2));
    // With at most two varbinds per reply, the combined three-variable details request is refused
    // as tooBig.
    SetOptions([](DeviceOptions& o) { o.maxVarbinds = 2; });  // the three details are tooBig

    const ScanRun run = Scan();
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    EXPECT_THAT(run.Column(2), ElementsAre("0", "0"));
    EXPECT_THAT(run.Column(4), ElementsAre("0", "0"));
    EXPECT_THAT(run.Column(7), ElementsAre("0", "0"));
    EXPECT_THAT(run.Column(3), ElementsAre("", ""));
    // The refusal only zeroes the detail columns. Names still come from the walk, and the scan
    // still succeeds.
    EXPECT_THAT(run.Column(1), ElementsAre("(001) e1 Traffic", "(002) e2 Traffic"));
}

// ---- names ----------------------------------------------------------------------------------

struct NameCase {
    const char* name;
    // Value of the "trafficportname" setting.
    const char* tpl;
    const char* updateOid;  // "portupdateoid", nullptr: absent
    // Expected display names, column 1, in walk order.
    std::vector<std::string> col1;
    // Expected column 0 cells; when empty, column 0 is not checked.
    std::vector<std::string> col0;
};

void PrintTo(const NameCase& aCase, std::ostream* aOut) {
    *aOut << aCase.name;
}

class PortscanNames : public PortscanSimulated, public ::testing::WithParamInterface<NameCase> {
  protected:
    // Interface 7: alias in angle brackets, 10 Gbit/s; interface 123: no alias, 100 Mbit/s.
    void AddTwoInterfaces() {
        auto interfaces = SimulatedDevice::makeInterfaces(2);
        interfaces[0].index = 7;
        interfaces[0].descr = "Port seven";
        interfaces[0].name = "gi0/7";
        interfaces[0].alias = "<uplink>";
        // highSpeed 10000 gives 10 GBit/s. mtu 9000 differs from the 1500 of interface 123, so the
        // OID-token cases can tell the two rows apart.
        interfaces[0].highSpeed = 10000;
        interfaces[0].mtu = 9000;
        interfaces[1].index = 123;
        interfaces[1].descr = "Port 123";
        interfaces[1].name = "gi0/123";
        interfaces[1].highSpeed = 100;
        device.addInterfaces(interfaces);
    }
};

TEST_P(PortscanNames, BuildsTheDisplayNameFromTheTemplate) {
    const NameCase& c = GetParam();
    AddTwoInterfaces();
    // portupdateoid is set only when the case gives one, so nullptr cases test the scan's
    // behaviour when the key is absent.
    const ScanRun run = Scan("V2", [&](THalPropertyMap& s) {
        s["trafficportname"].SetAsString(c.tpl);
        if (c.updateOid != nullptr) {
            s["portupdateoid"].SetAsString(c.updateOid);
        }
    });
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg << "\n" << run.Transcript();
    // The transcript goes into the failure message because it holds one diagnostic line per
    // template step.
    EXPECT_THAT(run.Column(1), ElementsAreArray(c.col1)) << run.Transcript();
    if (!c.col0.empty()) {
        EXPECT_THAT(run.Column(0), ElementsAreArray(c.col0));
    }
}

// Template rules shown by the cases: tokens are trimmed and lower-cased, so "[ IfSensor ]" gives
// the sensor text "Traffic". Unknown tokens and "[]" stay literal, and an unclosed "[" is closed
// with "]". Angle brackets in an alias become square ones, and [ifalias] falls back to ifName. A
// bare OID template is read as that column. An unreadable OID token gives the plain index.
// portupdateoid picks the column 0 text: "1" the description, "3" the name, "0" the alias, and "2"
// the bare index.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortscanNames,
    ::testing::Values(
        NameCase{"empty_is_default",
                 "",
                 nullptr,
                 {"(007) [uplink] Traffic", "(123) gi0/123 Traffic"},
                 {"7:<uplink>", "123:Port 123"}},
        NameCase{"port_and_unknown_token", "[port] [foo]", nullptr, {"007 [foo]", "123 [foo]"}, {}},
        NameCase{"tokens_trimmed_and_lowered",
                 "[ IfSensor ]-[PORT]",
                 nullptr,
                 {"Traffic-007", "Traffic-123"},
                 {}},
        NameCase{"empty_and_unclosed_tokens",
                 "[]x[unclosed",
                 nullptr,
                 {"[]x[unclosed]", "[]x[unclosed]"},
                 {}},
        NameCase{"ifdescr", "[ifdescr]", nullptr, {"Port seven", "Port 123"}, {}},
        NameCase{"ifname", "[ifname]", nullptr, {"gi0/7", "gi0/123"}, {}},
        NameCase{"ifalias_brackets", "[ifalias]", nullptr, {"[uplink]", "gi0/123"}, {}},
        NameCase{"ifspeed_64bit", "[ifspeed]", nullptr, {"10 GBit/s", "100 MBit/s"}, {}},
        NameCase{"oid_token", "mtu [1.3.6.1.2.1.2.2.1.4]", nullptr, {"mtu 9000", "mtu 1500"}, {}},
        NameCase{"template_is_oid", "1.3.6.1.2.1.2.2.1.2", nullptr, {"Port seven", "Port 123"}, {}},
        NameCase{"missing_oid_gives_index", "[1.3.6.1.4.1.99999.77]", nullptr, {"7", "123"}, {}},
        NameCase{
            "source_description", "[port]", "1", {"007", "123"}, {"7:Port seven", "123:Port 123"}},
        NameCase{"source_name", "[port]", "3", {"007", "123"}, {"7:gi0/7", "123:gi0/123"}},
        NameCase{"source_alias_unreadable_keeps_bare_index",
                 "[port]",
                 "0",
                 {"007", "123"},
                 {"7:<uplink>", "123"}},
        NameCase{"source_none", "[port]", "2", {"007", "123"}, {"7", "123"}}),
    [](const auto& aInfo) { return std::string(aInfo.param.name); });

TEST_F(PortscanSimulated, NameSourceColumnHoldsTheRawText) {
    auto interfaces = SimulatedDevice::makeInterfaces(1);
    // Spaces on both sides of the alias show where each column trims.
    interfaces[0].alias = "  <core link>  ";
    device.addInterfaces(interfaces);
    const ScanRun run = Scan();
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    // Column 6 keeps the leading spaces but not the trailing ones. Column 0 and the display name
    // are trimmed on both sides, and the display name turns the angle brackets into square ones.
    EXPECT_THAT(run.Column(6), ElementsAre("  <core link>"));
    EXPECT_THAT(run.Column(0), ElementsAre("1:<core link>"));
    EXPECT_THAT(run.Column(1), ElementsAre("(001) [core link] Traffic"));
    EXPECT_THAT(run.Column(9), ElementsAre("2"));
}

TEST_F(PortscanSimulated, InterfaceWithoutAliasAndDescriptionIsNamedByIfName) {
    auto interfaces = SimulatedDevice::makeInterfaces(1);
    // No alias and an empty description: only ifName has text.
    interfaces[0].index = 9;
    interfaces[0].descr = "";
    interfaces[0].name = "gi0/9";
    device.addInterfaces(interfaces);
    // force32bit makes the scan walk ifDescr, so the empty description is the text it reads and
    // must replace with ifName, as the transcript line states.
    const ScanRun run = Scan("V2", [](THalPropertyMap& s) { s["force32bit"].SetAsBoolean(true); });
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    EXPECT_THAT(run.Column(1), ElementsAre("(009) gi0/9 Traffic"));
    const std::string transcript = run.Transcript();
    EXPECT_THAT(transcript, HasSubstr("\r\nScan ifdescr Empty [sub w/IfName] ->gi0/9"));
}

TEST_F(PortscanSimulated, DiagnosticTextNamesEveryStep) {
    auto interfaces = SimulatedDevice::makeInterfaces(1);
    interfaces[0].alias = "core";
    device.addInterfaces(interfaces);
    // The template uses every built-in token plus an OID token, so the diagnostic has a line for
    // each kind of step.
    const ScanRun run = Scan("V2", [](THalPropertyMap& s) {
        s["trafficportname"].SetAsString(
            "[port] [ifalias] [ifdescr] [ifname] [ifspeed] "
            "[1.3.6.1.2.1.2.2.1.4]");
    });
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    // With makeInterfaces defaults, ifDescr is "eth1", ifName is "e1", the speed is 1 GBit/s and
    // mtu is 1500.
    EXPECT_THAT(run.Column(1), ElementsAre("001 core eth1 e1 1 GBit/s 1500"));
    EXPECT_TRUE(
        run.HasLine("\r\nScan Portname: [port] [ifalias] [ifdescr] [ifname] [ifspeed] "
                    "[1.3.6.1.2.1.2.2.1.4]"
                    "\r\nScan port ->001"
                    "\r\nalias ->001 core"
                    "\r\nScan ifdescr ->"
                    "\r\nScan ifname ->"
                    "\r\nScan ifspeed ->"
                    "\r\nScan get 1.3.6.1.2.1.2.2.1.4.1"
                    "\r\noid -> 001 core eth1 e1 1 GBit/s 1500"))
        << run.Transcript();
}

// ---- failures -------------------------------------------------------------------------------

TEST_F(PortscanSimulated, DeviceThatDoesNotAnswerFailsWithO244) {
    device.addInterfaces(SimulatedDevice::makeInterfaces(1));
    // silent makes the device ignore every request.
    SetOptions([](DeviceOptions& o) { o.silent = true; });
    const ScanRun run = Scan();
    EXPECT_EQ(run.ErrorCode, 106);
    EXPECT_EQ(run.Msg, "#O244");
    EXPECT_FALSE(run.HasTable);
    // Five attempts at sysUpTime and nothing after it.
    EXPECT_EQ(device.requestCount(), 5u);
}

TEST_F(PortscanSimulated, DeviceWithoutInterfacesFailsWithO49) {
    // ifNumber 0 and no interfaces: the ifName walk finds nothing.
    device.set(VarBind::integer("1.3.6.1.2.1.2.1.0", 0));
    // The walk ends at the end of the device's MIB, or at whatever follows the tables.
    for (const bool somethingFollows : {false, true}) {
        if (somethingFollows) {
            // Set only in the second round, and kept for both versions. A get-next past the tables
            // then lands on this OID instead of the end of the MIB.
            device.set(VarBind::integer("1.3.6.1.4.1.99999.1.0", 1));
        }
        for (const char* version : {"V1", "V2"}) {
            // Labels each failure with the version and the MIB layout of the round.
            SCOPED_TRACE(std::string(version) + (somethingFollows ? " more MIB" : " MIB end"));
            const ScanRun run = Scan(version);
            EXPECT_EQ(run.ErrorCode, 106);
            EXPECT_EQ(run.Msg, "#O49") << run.Transcript();
            EXPECT_FALSE(run.HasTable);
        }
    }
}

// Every interface lacks every counter, so all of them are skipped. An empty result fails like a
// device with no interfaces, and the transcript shows "NOT Ok".
TEST_F(PortscanSimulated, OnlyInterfacesWithoutCountersFailsWithO49) {
    auto interfaces = SimulatedDevice::makeInterfaces(2);
    for (auto& i : interfaces) {
        i.without64Bit();
        i.inOctets.reset();
        i.outOctets.reset();
    }
    device.addInterfaces(interfaces);
    const ScanRun run = Scan();
    EXPECT_EQ(run.ErrorCode, 106);
    EXPECT_EQ(run.Msg, "#O49");
    EXPECT_TRUE(run.HasLine("NOT Ok"));
}

TEST_F(PortscanSimulated, GetNextReturningTheSameOidFailsTheScan) {
    device.addInterfaces(SimulatedDevice::makeInterfaces(3));
    // The device answers a get-next for ifName.2 with ifName.2 again.
    SetOptions([](DeviceOptions& o) { o.stuckOid = std::string(kIfNameColumn) + ".2"; });
    const ScanRun run = Scan();
    EXPECT_EQ(run.ErrorCode, 106);
    EXPECT_THAT(run.Msg, HasSubstr("returned same OID"));
    EXPECT_FALSE(run.HasTable);
    // The walk stopped there instead of asking again and again.
    EXPECT_LT(device.requestCount(), 40u);
}

TEST_F(PortscanSimulated, DeviceWithoutSysUpTimeCountsAsNotAnswering) {
    device.addInterfaces(SimulatedDevice::makeInterfaces(1));
    // Without sysUpTime, v2c answers noSuchObject and v1 answers noSuchName. Both end like a
    // silent device.
    device.remove("1.3.6.1.2.1.1.3.0");
    const ScanRun v2 = Scan();
    EXPECT_EQ(v2.ErrorCode, 106);
    EXPECT_EQ(v2.Msg, "#O244");  // noSuchObject
    const ScanRun v1 = Scan("V1");
    EXPECT_EQ(v1.ErrorCode, 106);
    EXPECT_EQ(v1.Msg, "#O244");  // noSuchName
}

// A scripted interface table of two interfaces (ifName .1 and .2 with 64-bit counters) whose
// get-next from ifName.1 is answered by aStep.
ScriptedResponder::Handler TwoInterfaceDevice(std::function<Reply(const std::string&)> aStep) {
    // The handler copies aStep in, so the returned function does not depend on the caller's lambda
    // staying alive.
    return [aStep](const SnmpRequest& r) {
        // at(0) throws on a request without OIDs instead of reading past the end.
        const std::string& oid = r.oids.at(0);
        const std::string name = kIfNameColumn;
        // Get requests are answered for every OID they carry: sysUpTime gets time ticks, OIDs in
        // the 64-bit in and out columns (6 and 10) get counter64 5, and anything else gets integer
        // 1. Details and counter checks therefore always succeed.
        if (r.pduType == ber::tag::kGetRequest) {
            std::vector<VarBind> out;
            for (const auto& o : r.oids) {
                if (o == "1.3.6.1.2.1.1.3.0") {
                    out.push_back(VarBind::timeTicks(o, 100));
                } else if (o.starts_with("1.3.6.1.2.1.31.1.1.1.6.") ||
                           o.starts_with("1.3.6.1.2.1.31.1.1.1.10.")) {
                    out.push_back(VarBind::counter64(o, 5));
                } else {
                    out.push_back(VarBind::integer(o, 1));
                }
            }
            return Reply::values(out);
        }
        // Get-next on the bare 64-bit in column answers the probe with interface 1, so the scan
        // chooses 64-bit counters and walks ifName.
        if (oid == "1.3.6.1.2.1.31.1.1.1.6") {
            return Reply::values({VarBind::counter64(oid + ".1", 5)});
        }
        if (oid == name) {
            return Reply::values({VarBind::octets(name + ".1", "a")});
        }
        if (oid == name + ".1") {
            return aStep(oid);
        }
        // Get-next from ifName.0 returns ifName.1 again. With the backwards step below, the walk
        // could cycle between the two for ever.
        if (oid == name + ".0") {
            return Reply::values({VarBind::octets(name + ".1", "a")});
        }
        // Every other get-next ends the MIB view.
        return Reply::values({VarBind::endOfMibView(oid)});
    };
}

TEST(PortscanScripted, FailedWalkStepFailsWithItsResultCode) {
    // Error status 5 with index 1 on the step after interface 1.
    ScriptedResponder responder(TwoInterfaceDevice(
        [](const std::string& aOid) { return Reply::error(5, 1, {VarBind::null(aOid)}); }));
    THalPropertyMap settings;
    FillScanSettings(settings, responder.port(), "V2");
    const ScanRun run = RunScan(settings);
    EXPECT_EQ(run.ErrorCode, 106);
    // The device's error status shows up as "#N5" in the message and as "GetNext=5" in the
    // progress lines.
    EXPECT_EQ(run.Msg, "#N5");
    EXPECT_FALSE(run.HasTable);
    EXPECT_TRUE(run.HasLine("GetNext=5"));
}

TEST(PortscanScripted, BackwardsGetNextEndsTheScanInsteadOfLooping) {
    // From interface 1 the device goes back to the start of the column, again and again.
    ScriptedResponder responder(TwoInterfaceDevice([](const std::string&) {
        // ifName.0 sorts before the ifName.1 just asked for, so the reply breaks get-next
        // ordering.
        return Reply::values({VarBind::octets(std::string(kIfNameColumn) + ".0", "z")});
    }));
    THalPropertyMap settings;
    FillScanSettings(settings, responder.port(), "V2");
    const ScanRun run = RunScan(settings);
    EXPECT_EQ(run.ErrorCode, 106);
    EXPECT_THAT(run.Msg, HasSubstr("does not follow"));
    // The scan must reject the out-of-order OID at once rather than follow the loop through
    // ifName.0. Fewer than 30 requests shows it did.
    EXPECT_LT(responder.requestCount(), 30u);
}

// ---- settings -------------------------------------------------------------------------------

struct RequirementCase {
    const char* name;
    // Spoils one key of otherwise complete V2 settings.
    std::function<void(THalPropertyMap&)> change;
};

void PrintTo(const RequirementCase& aCase, std::ostream* aOut) {
    *aOut << aCase.name;
}

// Not derived from PortscanSimulated: each case sets up its own device, without setting options.
class PortscanRequirements : public ::testing::TestWithParam<RequirementCase> {};

TEST_P(PortscanRequirements, IncompleteSettingsAreRefusedBeforeAnyRequest) {
    SimulatedDevice device;
    device.setSystem();
    device.addInterfaces(SimulatedDevice::makeInterfaces(1));
    THalPropertyMap settings;
    FillScanSettings(settings, device.port(), "V2");
    GetParam().change(settings);

    // The check is driven directly, with a progress callback, to prove it emits no progress line
    // before refusing.
    TQorCheckPortscan scan;
    std::vector<std::string> lines;
    scan.SetOnScanProgress([&](const std::string& l) { lines.push_back(l); });
    TQorMetaCheckResultMessage message;
    try {
        // MetaWork must throw for incomplete settings. Reaching the next line means it returned
        // normally, which fails the case.
        scan.MetaWork(settings, message);
        FAIL() << "no exception";
    } catch (const TQorMetaIncompleteConnSettingsException& e) {
        EXPECT_STREQ(e.what(), "Incomplete connection settings or credentials.");
    }
    // The refusal leaves the message untouched, with no error code and no result table, and the
    // device sees no request at all.
    EXPECT_EQ(message.ErrorCode(), 0);
    EXPECT_FALSE(message.Data().Exists("metaresult"));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(device.requestCount(), 0u);
}

// "v2" in lower case is refused, so the version match is case-sensitive. Changing only the version
// to V1 is refused too: the V2 community does not count for V1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortscanRequirements,
    ::testing::Values(
        RequirementCase{"no_port", [](THalPropertyMap& s) { s.Delete("snmpport"); }},
        RequirementCase{"port_zero", [](THalPropertyMap& s) { s["snmpport"].SetAsInteger(0); }},
        RequirementCase{"port_not_a_number",
                        [](THalPropertyMap& s) { s["snmpport"].SetAsString("port"); }},
        RequirementCase{"no_version", [](THalPropertyMap& s) { s.Delete("snmpversion"); }},
        RequirementCase{"version_lower_case",
                        [](THalPropertyMap& s) { s["snmpversion"].SetAsString("v2"); }},
        RequirementCase{"v2_without_community", [](THalPropertyMap& s) { s.Delete("snmpcommv2"); }},
        RequirementCase{"v2_empty_community",
                        [](THalPropertyMap& s) { s["snmpcommv2"].SetAsString(""); }},
        RequirementCase{"v1_reads_its_own_community",
                        [](THalPropertyMap& s) { s["snmpversion"].SetAsString("V1"); }},
        RequirementCase{"v3_without_user",
                        [](THalPropertyMap& s) { s["snmpversion"].SetAsString("V3"); }}),
    [](const auto& aInfo) { return std::string(aInfo.param.name); });

struct SpeedCase {
    // Speed in bit/s; formatSpeed takes it as a 64-bit value.
    std::int64_t speed;
    const char* text;
};

TEST(PortscanFormatSpeed, TruncatesToTheLargestFittingUnit) {
    // Units step by 1000 and the value is truncated, not rounded. For example, 1,999,999,999 is 1
    // GBit/s, and 999 shows as "0 KBit/s" because there is no plain Bit/s unit. GBit/s is the
    // largest unit, so 10^12 gives "1000 GBit/s". Zero and negative speeds give empty text.
    const SpeedCase cases[] = {
        {0, ""},
        {-5, ""},
        {999, "0 KBit/s"},
        {1000, "1 KBit/s"},
        {999999, "999 KBit/s"},
        {1000000, "1 MBit/s"},
        {999999999, "999 MBit/s"},
        {1000000000, "1 GBit/s"},
        {1999999999, "1 GBit/s"},
        {1000000000000, "1000 GBit/s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TQorCheckPortscan::formatSpeed(c.speed), c.text) << c.speed;
    }
}

TEST(PortscanLookup, WithoutAListTheLookupIsRefused) {
    TQorCheckPortscan scan;
    // A null lookup list is refused with std::invalid_argument, both by the lookup itself and by
    // the name builder that uses it.
    EXPECT_THROW(scan.lookupPortValue("ifalias", "1.3.6.1.2.1.31.1.1.1.18.1", nullptr),
                 std::invalid_argument);
    std::string diag;
    EXPECT_THROW(scan.buildPortName("[ifdescr]", "1", true, nullptr, "Traffic", diag),
                 std::invalid_argument);
}

// ---- progress lines ---------------------------------------------------------------------------

TEST_F(PortscanSimulated, CommunityNeverAppearsInTheProgressLines) {
    device.addInterfaces(SimulatedDevice::makeInterfaces(2));
    const ScanRun run = Scan();
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    // The community is printed as "***". Neither the test community nor the text "scan-secret" may
    // appear anywhere in the transcript.
    EXPECT_TRUE(run.HasLine("Community: ***"));
    EXPECT_THAT(run.Transcript(), Not(HasSubstr(kScanCommunity)));
    EXPECT_THAT(run.Transcript(), Not(HasSubstr("scan-secret")));
}

TEST_F(PortscanSimulated, PreparationLinesReportTheSettings) {
    device.addInterfaces(SimulatedDevice::makeInterfaces(1));
    const ScanRun run = Scan("V2", [](THalPropertyMap& s) {
        // snmpdelay is given as a string and echoed back as "Delay: 7".
        s["snmpdelay"].SetAsString("7");
        s["usesingleget"].SetAsBoolean(true);
        s["force32bit"].SetAsBoolean(true);
    });
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    ASSERT_GE(run.Lines.size(), 7u);
    // The first seven progress lines come in this fixed order and report the effective settings.
    EXPECT_THAT(std::vector<std::string>(run.Lines.begin(), run.Lines.begin() + 7),
                ElementsAre("Port Scan: Start Scan", "Host: 127.0.0.1", "Community: ***",
                            "SNMP Version: V2", "Delay: 7", "Force32: Yes", "Single Get: Yes"));
    // With single gets the three details travel in three requests of one variable each.
    for (const auto& request : device.requests()) {
        EXPECT_EQ(request.oids.size(), 1u);
    }
    // The details still arrive when read one at a time.
    EXPECT_THAT(run.Column(2), ElementsAre("1"));
    EXPECT_THAT(run.Column(4), ElementsAre("6"));
}

std::string ReadFile(const std::string& aPath) {
    // Binary mode keeps the CRLF line ends of the golden file. A missing file reads as an empty
    // string, so the comparison fails instead of the test crashing.
    std::ifstream in(aPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(PortscanSimulated, SmallScanTranscriptIsExact) {
    auto interfaces = SimulatedDevice::makeInterfaces(2);
    interfaces[0].alias = "uplink";
    interfaces[1].only64BitIn();
    device.addInterfaces(interfaces);

    const ScanRun run = Scan();
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    // The transcript is compared after MaskTranscript, which is given the device port.
    const std::string actual = MaskTranscript(run.Transcript(), device.port());
    const std::string path = std::string(PORTSCAN_GOLDEN_DIR) + "/portscan_small_v2c.txt";
    // With SNMPWEX_WRITE_GOLDEN set, the golden file is rewritten from this run before being read
    // back, so the comparison then passes by construction.
    if (std::getenv("SNMPWEX_WRITE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
    }
    const std::string expected = ReadFile(path);
    EXPECT_EQ(actual, expected) << "golden file " << path;
    // Interface 2 has only 64-bit in, so it falls back to 32-bit counters ("0") with both
    // directions readable (mask "3"), as in the counter cases. The alias of interface 1 gives it
    // name source "2".
    EXPECT_THAT(run.Rows,
                ElementsAre(ElementsAre("1:uplink", "(001) uplink Traffic", "1", "1 GBit/s", "6",
                                        "1", "uplink", "1000000000", "3", "2"),
                            ElementsAre("2:eth2", "(002) e2 Traffic", "1", "1 GBit/s", "6", "0",
                                        "eth2", "1000000000", "3", "1")));
}

}  // namespace
}  // namespace snmpwex::test
