// The simulated device seen from Net-SNMP's own tools: GET, GETNEXT and GETBULK answers follow
// the protocol for v1 and v2c, and every switch changes exactly what it names.

#include <gtest/gtest.h>

#include "tests/support/SimulatedDevice.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex::test {
namespace {

// Shared by most tool calls: no retries, a one-second timeout and numeric OIDs, so the expected
// output below can be compared as plain text.
const std::vector<std::string> kQuick{"-r", "0", "-t", "1", "-On"};

class SimulatedDeviceWithTools : public ::testing::Test {
  protected:
    // Every test starts from this device: an uptime of 4200 ticks, as the Timeticks expectation
    // shows, and two interfaces.
    void SetUp() override {
        device.setSystem(4200, "sim");
        auto interfaces = SimulatedDevice::makeInterfaces(2);
        // The second interface differs from the first in two ways the tests rely on: it has the
        // alias at column 18 and lacks column 10, as the walk and the noSuchInstance check show.
        interfaces[1].withAlias("core").only64BitIn();
        device.addInterfaces(interfaces);
    }

    // Options go before the peer and OIDs after it, the order runSnmpTool builds the command line
    // in.
    ProcessResult Tool(std::string_view aTool, const Credentials& aCredentials,
                       const std::vector<std::string>& aOids,
                       std::vector<std::string> aOptions = kQuick) {
        return runSnmpTool(aTool, aCredentials, device.peer(), aOptions, aOids);
    }

    SimulatedDevice device;
};

// snmpwalk steps with GETNEXT and snmpbulkwalk with GETBULK, yet both must print exactly the same
// lines, column by column in OID order.
TEST_F(SimulatedDeviceWithTools, WalksTheInterfaceExtensionTableInOidOrder) {
    const std::string expected =
        ".1.3.6.1.2.1.31.1.1.1.1.1 = STRING: \"e1\"\n"
        ".1.3.6.1.2.1.31.1.1.1.1.2 = STRING: \"e2\"\n"
        ".1.3.6.1.2.1.31.1.1.1.6.1 = Counter64: 100000\n"
        ".1.3.6.1.2.1.31.1.1.1.6.2 = Counter64: 200000\n"
        ".1.3.6.1.2.1.31.1.1.1.10.1 = Counter64: 200000\n"
        ".1.3.6.1.2.1.31.1.1.1.15.1 = Gauge32: 1000\n"
        ".1.3.6.1.2.1.31.1.1.1.15.2 = Gauge32: 1000\n"
        ".1.3.6.1.2.1.31.1.1.1.18.2 = STRING: \"core\"\n"
        // Nothing follows the table: the walk ends at the end of the device's MIB.
        ".1.3.6.1.2.1.31.1.1.1.18.2 = No more variables left in this MIB View (It is past the end "
        "of the MIB tree)\n";
    for (const char* tool : {"snmpwalk", "snmpbulkwalk"}) {
        SCOPED_TRACE(tool);
        const ProcessResult r = Tool(tool, Credentials::v2c(), {"1.3.6.1.2.1.31.1.1.1"});
        EXPECT_TRUE(r.ok()) << r.err;
        EXPECT_EQ(r.out, expected);
    }
    // Counts add up over both walks: snmpbulkwalk sends at least one GETBULK, and snmpwalk sends
    // nine GETNEXTs, one per row of the eight rows plus the one that runs past the end.
    EXPECT_GE(device.requestCount(ber::tag::kGetBulkRequest), 1u);
    EXPECT_GE(device.requestCount(ber::tag::kGetNextRequest), 9u);
}

// Under v1 every Counter64 column is hidden from the walk, while the Gauge32 column is still
// served.
TEST_F(SimulatedDeviceWithTools, V1SeesNoCounter64) {
    const ProcessResult walk = Tool("snmpwalk", Credentials::v1(), {"1.3.6.1.2.1.31.1.1.1"});
    EXPECT_TRUE(walk.ok()) << walk.err;
    EXPECT_EQ(walk.out.find("Counter64"), std::string::npos) << walk.out;
    EXPECT_NE(walk.out.find(".1.3.6.1.2.1.31.1.1.1.15.2 = Gauge32: 1000"), std::string::npos);

    // A v1 GET fails as a whole with noSuchName even though sysName alone would be answered, and
    // the error names the Counter64 OID as the failed object.
    const ProcessResult get =
        Tool("snmpget", Credentials::v1(), {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.31.1.1.1.6.1"});
    EXPECT_FALSE(get.ok());
    EXPECT_NE(get.err.find("(noSuchName)"), std::string::npos) << get.err;
    EXPECT_NE(get.err.find("Failed object: .1.3.6.1.2.1.31.1.1.1.6.1"), std::string::npos)
        << get.err;
}

// v2c answers each varbind on its own: noSuchInstance for a known column without that row (.10.2),
// noSuchObject for an OID outside any object.
TEST_F(SimulatedDeviceWithTools, MissingValuesAreExceptionsInV2c) {
    const ProcessResult r =
        Tool("snmpget", Credentials::v2c(),
             {"1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.31.1.1.1.10.2", "1.3.6.1.4.1.99999.1.0"});
    EXPECT_EQ(r.out,
              ".1.3.6.1.2.1.1.3.0 = Timeticks: (4200) 0:00:42.00\n"
              ".1.3.6.1.2.1.31.1.1.1.10.2 = No Such Instance currently exists at this OID\n"
              ".1.3.6.1.4.1.99999.1.0 = No Such Object available on this agent at this OID\n");
    const ProcessResult end =
        Tool("snmpgetnext", Credentials::v2c(), {"1.3.6.1.2.1.31.1.1.1.18.2"});
    EXPECT_NE(end.out.find("No more variables left in this MIB View"), std::string::npos)
        << end.out;
}

// Each block resets the options to their defaults first, so only the one switch under test is on.
TEST_F(SimulatedDeviceWithTools, SwitchesChangeOnlyWhatTheyName) {
    DeviceOptions options;
    options.v1Only = true;
    device.setOptions(options);
    EXPECT_TRUE(Tool("snmpget", Credentials::v1(), {"1.3.6.1.2.1.1.5.0"}).ok());
    EXPECT_FALSE(Tool("snmpget", Credentials::v2c(), {"1.3.6.1.2.1.1.5.0"}).ok());

    options = {};
    options.maxVarbinds = 2;
    device.setOptions(options);
    EXPECT_TRUE(
        Tool("snmpget", Credentials::v2c(), {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.3.0"}).ok());
    // Three varbinds against a limit of two must fail with tooBig, while two pass.
    const ProcessResult big = Tool("snmpget", Credentials::v2c(),
                                   {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.1.1.0"});
    EXPECT_NE(big.err.find("tooBig"), std::string::npos) << big.err;

    options = {};
    // With the first row's OID stuck, snmpwalk gets back an OID that does not grow and stops with
    // its own error.
    options.stuckOid = "1.3.6.1.2.1.31.1.1.1.1.1";
    device.setOptions(options);
    const ProcessResult stuck =
        Tool("snmpwalk", Credentials::v2c(), {"1.3.6.1.2.1.31.1.1.1.1"}, kQuick);
    EXPECT_NE(stuck.err.find("OID not increasing"), std::string::npos) << stuck.err;

    options = {};
    options.community = "only-this";
    device.setOptions(options);
    EXPECT_FALSE(Tool("snmpget", Credentials::v2c("other"), {"1.3.6.1.2.1.1.5.0"}).ok());
    EXPECT_TRUE(Tool("snmpget", Credentials::v2c("only-this"), {"1.3.6.1.2.1.1.5.0"}).ok());

    options = {};
    options.silent = true;
    device.setOptions(options);
    // A silent device still counts the request but never answers, so the tool times out while no
    // script error is recorded.
    const std::size_t before = device.requestCount();
    EXPECT_FALSE(Tool("snmpget", Credentials::v1(), {"1.3.6.1.2.1.1.5.0"}).ok());
    EXPECT_EQ(device.requestCount(), before + 1);
    EXPECT_TRUE(device.scriptErrors().empty());
}

}  // namespace
}  // namespace snmpwex::test
