// Sessions opened ahead: a client that repeats its requests (a walk) has the next request's
// session opened on a helper thread. Against the real agent: the answers are those of sessions
// opened per request, changed settings are never answered on a session opened for the old
// ones, and no session outlives the client.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "snmpclient/OIDValue.h"
#include "snmpclient/SNMPNet.h"
#include "snmpclient/SessionReadAhead.h"
#include "tests/snmpclient/SessionTestSupport.h"
#include "tests/support/SilentUdpPort.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex::test {
namespace {

[[maybe_unused]] ::testing::Environment* const kWrapper =
    ::testing::AddGlobalTestEnvironment(new WrapperLibraryEnvironment);

constexpr std::int32_t kShortTimeout = 300000;  // microseconds
constexpr std::string_view kSysNameOid = "1.3.6.1.2.1.1.5.0";

class SNMPReadAheadAgent : public SnmpAgentFixture {};

using WalkStep = std::tuple<std::int32_t, std::string, std::string, std::uint8_t>;

// GetNext from aRoot for aSteps requests, as a walk sends them.
std::vector<WalkStep> Walk(TSNMPNet& aNet, const std::string& aRoot, int aSteps) {
    std::vector<WalkStep> steps;
    std::string oid = aRoot;
    for (int i = 0; i < aSteps; ++i) {
        std::string value;
        const std::int32_t result = aNet.GetNext(oid, value, false, true);
        steps.emplace_back(result, oid, value, aNet.getvartype());
    }
    return steps;
}

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

TEST_F(SNMPReadAheadAgent, WalkAnswersAreThoseOfSessionsOpenedPerRequest) {
    for (const auto& [credentials, transport] : {std::pair{Credentials::v1(), Transport::Ipv4},
                                                 std::pair{Credentials::v2c(), Transport::Ipv4},
                                                 std::pair{Credentials::v2c(), Transport::Ipv6}}) {
        SCOPED_TRACE(credentials.describe());
        auto ahead = MakeClient(credentials, agent().port(), transport);
        // A trace handler keeps a client from opening sessions ahead.
        auto perRequest = MakeClient(credentials, agent().port(), transport);
        TraceRecorder trace;
        trace.Attach(*perRequest);

        // The fixture's fixed values, every type, then rows: nothing here changes over time.
        const std::vector<WalkStep> expected = Walk(*perRequest, "1.3.6.1.4.1.99999", 20);
        const std::vector<WalkStep> walked = Walk(*ahead, "1.3.6.1.4.1.99999", 20);
        EXPECT_EQ(walked, expected);
        EXPECT_EQ(std::get<0>(walked.back()), 0);
        EXPECT_TRUE(trace.Contains("DoRequest[ 0] Session: Open"));
    }
}

// The session opened ahead belongs to the settings of the requests before; a request with
// other settings must not go out on it.
TEST_F(SNMPReadAheadAgent, ChangedSettingsAreNeverAnsweredOnASessionOpenedAhead) {
    const test::SilentUdpPort silent;
    struct Change {
        const char* name;
        std::function<void(TSNMPConfig&)> apply;
        std::string oid;
        std::int32_t result;
    };
    const Change changes[] = {
        {"wrong community", [](TSNMPConfig& c) { c.Community = "not-the-community"; },
         std::string(kSysNameOid), kSNMPResultTimeout},
        {"silent port", [&](TSNMPConfig& c) { c.Port = silent.port(); }, std::string(kSysNameOid),
         kSNMPResultTimeout},
        // Its community sees only the system group of the agent's context.
        {"context community", [](TSNMPConfig& c) { c.Community = std::string(kContextCommunity); },
         std::string(kOutsideContextOid), 222},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        auto net = MakeClient(Credentials::v2c(), agent().port());
        SetTimeoutMicroseconds(*net, kShortTimeout);
        const TSNMPConfig original = net->GetConfig();
        std::string value;
        // Three requests with the same settings: the third ran on a session opened ahead, and
        // more are kept ready for the old settings.
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(net->Get(std::string(kSysNameOid), value, false), 0);
        }
        TSNMPConfig changed = original;
        change.apply(changed);
        net->SetConfig(changed);
        TOIDValue probe("p", change.oid, 0);
        EXPECT_EQ(net->Get(probe, false), change.result);

        net->SetConfig(original);
        EXPECT_EQ(net->Get(std::string(kSysNameOid), value, false), 0);
        EXPECT_EQ(value, kSysName);
    }
}

TEST_F(SNMPReadAheadAgent, NoSessionOutlivesItsClient) {
    // Whatever the library opens once for good is open before counting.
    std::string value;
    ASSERT_EQ(
        MakeClient(Credentials::v2c(), agent().port())->Get(std::string(kSysNameOid), value, false),
        0);
    const std::size_t before = OpenDescriptors();
    {
        auto net = MakeClient(Credentials::v2c(), agent().port());
        const std::vector<WalkStep> walked = Walk(*net, "1", 60);
        EXPECT_EQ(std::get<0>(walked.back()), 0);
        // Finished sessions are closed as the walk goes on, also when the helper thread gets
        // little CPU (scripts/test runs this beside other tests on two cores).
        EXPECT_LE(OpenDescriptors(), before + TSessionReadAhead::kMostHeld);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace snmpwex::test
