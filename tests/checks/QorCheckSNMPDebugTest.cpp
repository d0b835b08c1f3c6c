// The SNMP debug switches: bit 0 writes every client step of an SNMP check into "snmp.log" in
// the data folder, bit 1 hands the client a trace file in the temporary folder. The switches
// are read once per process, so this process sets them before anything reads them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "checks/QorCheckSNMP.h"
#include "checks/SnmpDebug.h"
#include "framework/QorDebugSwitches.h"
#include "framework/QorOptionsProbe.h"
#include "framework/SyncLog.h"
#include "tests/checks/CheckTestSupport.h"

namespace snmpwex::test {
namespace {

std::filesystem::path gDebugRoot;

class DebugSwitchEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "snmpwex-debug-XXXXXX");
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

std::string ReadInfoLogs() {
    std::string text;
    for (const auto& entry :
         std::filesystem::directory_iterator(gDebugRoot / "appdata" / "snmpwex")) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("snmp") && name.ends_with(".log")) {
            std::ifstream in(entry.path());
            std::stringstream content;
            content << in.rdbuf();
            text += content.str();
        }
    }
    return text;
}

TEST(SnmpDebugSwitches, InfoLogReceivesEveryClientStepWithEntryPrefix) {
    ASSERT_EQ(DebugSnmpSwitch(), 3);
    TableDevice device;
    device.Set(VarBind::integer("1.3.6.1.4.1.4242.1.0", 5));
    device.Set(VarBind::timeTicks("1.3.6.1.2.1.1.3.0", 100));
    THalPropertyMap data;
    FillReadSettings(data, device.Port(), "public", "1.3.6.1.4.1.4242.1.0", "integer");

    TQorCheckSNMPCustom check;
    TQorCheckResultMessage message;
    check.Work(data, message);
    ASSERT_EQ(message.FMsg, "#P1");

    TSyncLog* log = SnmpInfoLog();
    ASSERT_NE(log, nullptr);
    log->flush();
    const std::string text = ReadInfoLogs();
    // Both requests of the measurement, each line led by date, time and thread id.
    const std::regex valueLine(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \(\d+\) GET\[OIDVal\]: 1\.3\.6\.1\.4\.1\.4242\.1\.0)");
    const std::regex uptimeLine(R"(\(\d+\) GET\[OIDVal\]: 1\.3\.6\.1\.2\.1\.1\.3\.0)");
    EXPECT_TRUE(std::regex_search(text, valueLine)) << text;
    EXPECT_TRUE(std::regex_search(text, uptimeLine)) << text;
    EXPECT_EQ(log->droppedLines(), 0u);
}

TEST(SnmpDebugSwitches, TraceSwitchSetsLogfileInTheDebugFolder) {
    THalPropertyMap data;
    data["host"].SetAsString("127.0.0.1");
    TQorCheckSNMP check;
    TQorCheckResultMessage message;
    check.Work(data, message);

    const std::string folder = QorOptionsProbe().Temppath() + "Logs/debug/";
    EXPECT_TRUE(folder.starts_with((gDebugRoot / "cache").string())) << folder;
    EXPECT_EQ(data["logfile"].AsString(), folder + "snmptrace %s.log");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
}  // namespace snmpwex::test
