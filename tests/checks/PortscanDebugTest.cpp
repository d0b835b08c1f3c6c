// The interface scan with the SNMP debug switches on (bit 0 info log, bit 1 trace): skipped
// interfaces are reported with the table so far, and the client gets a trace file in the
// debug folder. The switches are read once per process, so this process sets them first.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "checks/QorCheckPortscan.h"
#include "framework/QorOptionsProbe.h"
#include "tests/checks/CheckTestSupport.h"
#include "tests/checks/PortscanTestSupport.h"
#include "tests/support/SimulatedDevice.h"

namespace snmpwex::test {
namespace {

std::filesystem::path gDebugRoot;

class DebugSwitchEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "snmpwex-pdebug-XXXXXX");
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        gDebugRoot = pattern;
        setenv("APPDATA", (gDebugRoot / "appdata").c_str(), 1);
        setenv("XDG_CACHE_HOME", (gDebugRoot / "cache").c_str(), 1);
        setenv("SNMPWEX_DEBUG_SNMP", "3", 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(gDebugRoot, ignored);
    }
};

// Registered first: the switches must be set before the library start reads anything.
[[maybe_unused]] ::testing::Environment* const kSwitches =
    ::testing::AddGlobalTestEnvironment(new DebugSwitchEnvironment);
[[maybe_unused]] ::testing::Environment* const kLibrary =
    ::testing::AddGlobalTestEnvironment(new SnmpLibraryEnvironment);

TEST(PortscanDebug, SkippedInterfaceLineCarriesTheFlagsAndTheTable) {
    SimulatedDevice device;
    device.setSystem();
    auto interfaces = SimulatedDevice::makeInterfaces(3);
    interfaces[1].without64Bit();  // interface 2: no counters at all
    interfaces[1].inOctets.reset();
    interfaces[1].outOctets.reset();
    interfaces[2].zeroCounters();  // interface 3: counters, all zero
    device.addInterfaces(interfaces);

    THalPropertyMap settings;
    FillScanSettings(settings, device.port(), "V2");
    settings["usedportsonly"].SetAsBoolean(true);
    const ScanRun run = RunScan(settings);

    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    EXPECT_THAT(run.Column(0), ::testing::ElementsAre("1:eth1"));
    // The table text lists column 0 of every row, the reused row of the skipped one last.
    EXPECT_TRUE(
        run.HasLine("Port Skipped[2] usedportsonly=-1, noadd=-1, isboese=-1, "
                    "scanlimit=-1\r\n\t1:eth1\n2\n"))
        << run.Transcript();
    EXPECT_TRUE(
        run.HasLine("Port Skipped[3] usedportsonly=-1, noadd=-1, isboese=0, "
                    "scanlimit=-1\r\n\t1:eth1\n3:eth3\n"))
        << run.Transcript();
}

TEST(PortscanDebug, ScanHandsTheClientATraceFile) {
    SimulatedDevice device;
    device.setSystem();
    device.addInterfaces(SimulatedDevice::makeInterfaces(1));
    THalPropertyMap settings;
    FillScanSettings(settings, device.port(), "V2");
    const ScanRun run = RunScan(settings);
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    const std::string folder = QorOptionsProbe().Temppath() + "Logs/debug/";
    EXPECT_EQ(settings["logfile"].AsString(), folder + "metasnmptrace %s.log");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(settings["reload"].AsBoolean());
}

}  // namespace
}  // namespace snmpwex::test
