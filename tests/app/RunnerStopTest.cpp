// Stop ends a test within a fraction of a second whatever it waits for: a request in flight to a
// device that never answers (SNMPv3 engine discovery included), a script's sleep. Each request
// kind logs its own cancel line, or "Test canceled by user" where it has none.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/RequestKindTable.h"
#include "app/Runner.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/app/ScanTestSupport.h"
#include "tests/support/SilentUdpPort.h"

namespace snmpwex {
namespace {

using namespace std::chrono_literals;

[[maybe_unused]] auto* const gLibrary =
    ::testing::AddGlobalTestEnvironment(new test::RunnerLibraryEnvironment);

// Far beyond what a Stop may take: a request that ran to its time-out would take 10 s.
constexpr double kTimeoutSeconds = 10;
constexpr auto kStopAfter = 300ms;
constexpr auto kStopWithin = 2s;

std::string ScriptFile(const std::string& aName, const std::string& aText) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / aName;
    std::ofstream(path) << aText;
    return path.string();
}

struct TStopCase {
    const char* name;
    TRequestKind kind;
    const char* cancelLine;
};

TEST(RunnerStop, EndsEveryRequestKindWhileItWaitsForASilentDevice) {
    const test::SilentUdpPort device;
    const std::string getThenSleep =
        ScriptFile("snmpwex-stop-get.script", "get=1.3.6.1.2.1.1.3.0\nsleep=60000\n");
    const std::string sleepFirst =
        ScriptFile("snmpwex-stop-sleep.script", "sleep=60000\nget=1.3.6.1.2.1.1.3.0\n");
    const TStopCase cases[] = {
        {"uptime", TRequestKind::rkUptime, "T: Test canceled by user"},
        {"counter32", TRequestKind::rkCounter32, "T: Test canceled by user"},
        {"counter64", TRequestKind::rkCounter64, "T: Test canceled by user"},
        {"interfaces", TRequestKind::rkScanInterfaces, "P: Scan canceled by user"},
        {"custom OID", TRequestKind::rkCustomOid, "T: Test canceled by user"},
        {"walk", TRequestKind::rkWalk, "T: Walk canceled by user"},
        {"OID library", TRequestKind::rkOidLib, "P: Scan canceled by user"},
        {"script", TRequestKind::rkScript, "T: Test canceled by user"},
        {"multiget", TRequestKind::rkMultigetTest, "T: Test canceled by user"},
    };
    for (const TSnmpVersionChoice version : {TSnmpVersionChoice::svV2c, TSnmpVersionChoice::svV3}) {
        for (const TStopCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (version == TSnmpVersionChoice::svV3 ? " over SNMPv3" : " over v2c"));
            TRunnerSettings settings = test::LoopbackSettings(device.port(), "public", c.kind);
            settings.version = version;
            settings.timeout = kTimeoutSeconds;
            settings.customOid = "1.3.6.1.2.1.1.5.0";
            settings.walkOid = "1.3.6.1.2.1";
            settings.oidLibFile = test::TestDataPath("scan-small.oidlib");
            settings.scriptFile = getThenSleep;

            test::RecordingHost host;
            TRunner runner(host);
            std::chrono::steady_clock::time_point pressed;
            std::thread stopper([&] {
                std::this_thread::sleep_for(kStopAfter);
                pressed = std::chrono::steady_clock::now();
                runner.RequestStop();
            });
            runner.work(settings);
            const auto ended = std::chrono::steady_clock::now();
            stopper.join();

            EXPECT_LT(ended - pressed, kStopWithin);
            EXPECT_EQ(std::count(host.lines.begin(), host.lines.end(), c.cancelLine), 1)
                << ::testing::PrintToString(host.lines);
            EXPECT_TRUE(host.errors.empty()) << ::testing::PrintToString(host.errors);
        }
    }

    // A script waiting in its sleep line ends as well, and runs none of its later lines.
    TRunnerSettings settings =
        test::LoopbackSettings(device.port(), "public", TRequestKind::rkScript);
    settings.timeout = kTimeoutSeconds;
    settings.scriptFile = sleepFirst;
    test::RecordingHost host;
    TRunner runner(host);
    std::thread stopper([&] {
        std::this_thread::sleep_for(kStopAfter);
        runner.RequestStop();
    });
    const auto started = std::chrono::steady_clock::now();
    runner.work(settings);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, kStopAfter + kStopWithin);
    EXPECT_EQ(host.lines.back(), "P: ");
    EXPECT_EQ(host.lines[host.lines.size() - 2], "T: Test canceled by user");
    EXPECT_EQ(std::count_if(host.lines.begin(), host.lines.end(),
                            [](const std::string& aLine) { return aLine.find("get") == 0; }),
              0);
}

}  // namespace
}  // namespace snmpwex
