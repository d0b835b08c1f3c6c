// Interfaces by name: the resolution rules on their own, and counter reads and the multiget
// test by name against a simulated device.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/InterfaceNames.h"
#include "app/Runner.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/support/SimulatedDevice.h"

namespace snmpwex {
namespace {

using test::SimInterface;
using test::SimulatedDevice;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Rows of index, ifName, ifDescr and ifAlias, in the order the error texts below show them. Rows 2
// and 3 have aliases that differ only in letter case. Row 11's alias is row 2's ifName, so both
// kinds of ambiguity can be tested.
const std::vector<TInterfaceNames> kSwitch = {
    {"1", "Gi1/0/1", "GigabitEthernet1/0/1", "uplink to core"},
    {"2", "Gi1/0/2", "GigabitEthernet1/0/2", "printer"},
    {"3", "Gi1/0/3", "GigabitEthernet1/0/3", "Printer"},
    {"10", "Po1", "Port-channel1", "uplink"},
    {"11", "Vl1", "Vlan1", "Gi1/0/2"},
};

// Each case expects one of two results. Either an index with no error, or no index and an error
// that holds every listed word. The name goes with each failure so the failing case can be found.
TEST(InterfaceNames, ResolutionByNameDescriptionAndAlias) {
    struct TCase {
        const char* name;
        const char* index;
        // Words the error must hold (the candidates), when there is one.
        std::vector<std::string> error;
    };
    // Exact matches on ifName, ifDescr and ifAlias count alike: 'Gi1/0/2' fits row 2 by name and
    // row 11 by alias, so it is refused as ambiguous. 'PRINTER' matches only when case is ignored,
    // and then fits rows 2 and 3. 'Gi1/0' fits no row, and rows 1 and 11 are among its
    // suggestions. 'Te1/1/1' gets the list of interfaces instead.
    const std::vector<TCase> cases = {
        {"Gi1/0/1", "1", {}},
        {"GigabitEthernet1/0/3", "3", {}},
        {"uplink to core", "1", {}},
        // Exact spelling first: "printer" and "Printer" are two interfaces.
        {"printer", "2", {}},
        {"Printer", "3", {}},
        // Letter case only when nothing is spelled so.
        {"gi1/0/1", "1", {}},
        {"PORT-CHANNEL1", "10", {}},
        {"PRINTER", "", {"fits 2 interfaces", "2 (ifName 'Gi1/0/2'", "3 (ifName 'Gi1/0/3'"}},
        // An alias that is another interface's name.
        {"Gi1/0/2", "", {"fits 2 interfaces", "2 (ifName 'Gi1/0/2'", "11 (ifName 'Vl1'"}},
        {"Gi1/0",
         "",
         {"No interface is named 'Gi1/0'", "did you mean", "1 (ifName 'Gi1/0/1'",
          "11 (ifName 'Vl1'"}},
        {"Te1/1/1", "", {"the interfaces are", "10 (ifName 'Po1', ifDescr 'Port-channel1'"}},
    };
    for (const TCase& c : cases) {
        const TNameResolution resolved = ResolveInterfaceName(kSwitch, c.name);
        EXPECT_EQ(resolved.index, c.index) << c.name;
        EXPECT_EQ(resolved.error.empty(), c.error.empty()) << c.name << ": " << resolved.error;
        for (const std::string& word : c.error) {
            EXPECT_THAT(resolved.error, HasSubstr(word)) << c.name;
        }
    }
    // An empty table has its own error rather than a candidate list.
    EXPECT_THAT(ResolveInterfaceName({}, "x").error, HasSubstr("lists no interfaces"));
}

// With 30 interfaces all named 'port', the error lists the first 20 and counts the rest: 30 - 20
// gives 'and 10 more'.
TEST(InterfaceNames, LongCandidateListsAreCut) {
    std::vector<TInterfaceNames> many;
    for (int i = 1; i <= 30; ++i) {
        many.push_back({std::to_string(i), "port", "", ""});
    }
    const std::string error = ResolveInterfaceName(many, "port").error;
    EXPECT_THAT(error, HasSubstr("fits 30 interfaces"));
    EXPECT_THAT(error, HasSubstr("20 (ifName 'port')"));
    EXPECT_THAT(error, Not(HasSubstr("21 (ifName")));
    EXPECT_THAT(error, HasSubstr("and 10 more"));
}

class InterfaceNamesDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        device.setSystem(360000, "simdevice");
        // Interfaces 2 and 3 share the alias 'uplink' for the ambiguous case. The third gets
        // ifIndex 17 so the tests can tell the index from the position. ifDescr keeps what
        // makeInterfaces gives, 'eth2' for the second interface.
        std::vector<SimInterface> interfaces = SimulatedDevice::makeInterfaces(3);
        interfaces[0].name = "Gi1/0/1";
        interfaces[0].descr = "GigabitEthernet1/0/1";
        interfaces[0].inOctets = 111;
        interfaces[1].name = "Gi1/0/2";
        interfaces[1].alias = "uplink";
        interfaces[1].inOctets = 222;
        // A 64-bit value apart from the 32-bit one shows which counter the rkCounter64 read used.
        interfaces[1].hcInOctets = 2222;
        interfaces[2].name = "Gi1/0/3";
        interfaces[2].alias = "uplink";
        interfaces[2].index = 17;
        interfaces[2].inOctets = 333;
        device.addInterfaces(interfaces);
    }

    // Runs one request of aKind for the named interface through a fresh TRunner with a fixed
    // clock. Returns the host holding its lines and errors.
    test::RecordingHost Run(TRequestKind aKind, const std::string& aName, bool aBulk = false) {
        TRunnerSettings settings = test::LoopbackSettings(device.port(), "public", aKind);
        settings.interfaceName = aName;
        settings.walkBulk = aBulk;
        test::RecordingHost host;
        test::FixedClock clock;
        TRunner runner(host, &clock);
        runner.work(settings);
        return host;
    }

    SimulatedDevice device;
};

TEST_F(InterfaceNamesDeviceTest, CounterReadsAndMultigetByName) {
    // The name must resolve the same way whether walkBulk is set or not.
    for (const bool bulk : {false, true}) {
        test::RecordingHost host = Run(TRequestKind::rkCounter32, "GigabitEthernet1/0/1", bulk);
        EXPECT_TRUE(host.errors.empty()) << ::testing::PrintToString(host.errors);
        EXPECT_THAT(host.lines, Contains("T: Interface 'GigabitEthernet1/0/1' is index 1"));
        EXPECT_THAT(host.lines, Contains("T: In: 111"));

        host = Run(TRequestKind::rkCounter64, "Gi1/0/2", bulk);
        EXPECT_THAT(host.lines, Contains("T: In: 2222"));

        // Lower-case 'gi1/0/3' matches only when case is ignored and resolves to ifIndex 17. That
        // index ends the ifInOctets OID, column 10 of ifTable.
        host = Run(TRequestKind::rkMultigetTest, "gi1/0/3", bulk);
        EXPECT_THAT(host.lines, Contains("T: Multiget Test 17"));
        EXPECT_THAT(host.lines, Contains("T: 1.3.6.1.2.1.2.2.1.10.17: 0 / 333"));
    }
}

// An ambiguous name gives exactly one error, and no counter line. The error lists each candidate
// with its index, ifName, ifDescr and ifAlias.
TEST_F(InterfaceNamesDeviceTest, AmbiguousOrUnknownNameEndsTheTestWithTheCandidates) {
    test::RecordingHost host = Run(TRequestKind::rkCounter32, "uplink");
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_THAT(host.errors[0], HasSubstr("Unknown interface|The interface name 'uplink' fits 2"));
    EXPECT_THAT(host.errors[0],
                HasSubstr("2 (ifName 'Gi1/0/2', ifDescr 'eth2', ifAlias 'uplink')"));
    EXPECT_THAT(host.errors[0], HasSubstr("17 (ifName 'Gi1/0/3'"));
    // No counter was read.
    EXPECT_THAT(host.lines, Not(Contains(HasSubstr("In: "))));

    // An unknown name stops the multiget test before its header line.
    host = Run(TRequestKind::rkMultigetTest, "Gi9");
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_THAT(host.errors[0], HasSubstr("No interface is named 'Gi9'"));
    EXPECT_THAT(host.lines, Not(Contains(HasSubstr("Multiget Test"))));
}

}  // namespace
}  // namespace snmpwex
