// The interface scan over SNMPv3 against the real agent, with the wrapper pool's hand-outs
// watched (tests/wrapper/HandOutWatch.h): the scan's first request runs on a freshly reloaded
// library instance, and the counter reads after the scan do not reload theirs again. Every
// reload leaves some of Net-SNMP's memory behind for good, so a scan repeated every second
// that reloaded for each counter read grew without end.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/RunnerSettings.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/app/ScanTestSupport.h"
#include "tests/support/SnmpAgent.h"
#include "tests/wrapper/HandOutWatch.h"

namespace snmpwex {
namespace {

[[maybe_unused]] auto* const gLibrary =
    ::testing::AddGlobalTestEnvironment(new test::RunnerLibraryEnvironment);

TEST(InterfaceScanReload, OnlyTheScansFirstRequestReloadsItsInstance) {
    test::SnmpAgent agent;
    TRunnerSettings settings = test::LoopbackSettings(agent.port(), std::string(test::kCommunity),
                                                      TRequestKind::rkScanInterfaces);
    settings.version = TSnmpVersionChoice::svV3;
    settings.community = std::string(test::kUserShaAes.name);
    settings.auth = TAuthChoice::acSHA;
    settings.authPass = std::string(test::kUserShaAes.authPass);
    settings.priv = TPrivChoice::pcAES;
    settings.privPass = std::string(test::kUserShaAes.privPass);

    for (int scan = 0; scan < 2; ++scan) {
        SCOPED_TRACE("scan " + std::to_string(scan + 1));
        const long reloadsBefore = wrappertest::HandOutCounts().reloadRequests;
        const test::ScanTestRun run = test::RunTest(settings);
        EXPECT_FALSE(run.failed);
        int counterLines = 0;
        for (const std::string& line : run.lines) {
            counterLines += line.starts_with("P: Test ") ? 1 : 0;
        }
        // The agent reports this machine's interfaces; the loopback interface at least.
        ASSERT_GE(counterLines, 1) << test::MaskedTranscript(run.lines, agent.port(), "");
        EXPECT_EQ(wrappertest::HandOutCounts().reloadRequests - reloadsBefore, 1)
            << counterLines << " interfaces read";
    }
}

}  // namespace
}  // namespace snmpwex
