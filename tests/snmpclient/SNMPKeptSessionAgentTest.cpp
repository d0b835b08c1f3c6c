// A client that keeps its session (a walk) sends its requests on one session. Against the real
// agent: the answers are those of sessions opened per request, changed settings are never
// answered on the session kept for the old ones, a failed request keeps nothing, and neither a
// session nor a library instance outlives the client.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "snmpclient/OIDValue.h"
#include "snmpclient/SNMPNet.h"
#include "tests/snmpclient/SessionTestSupport.h"
#include "tests/support/SilentUdpPort.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex::test {
namespace {

[[maybe_unused]] ::testing::Environment* const kWrapper =
    ::testing::AddGlobalTestEnvironment(new WrapperLibraryEnvironment);

constexpr std::int32_t kShortTimeout = 300000;  // microseconds
constexpr std::string_view kSysNameOid = "1.3.6.1.2.1.1.5.0";

class SNMPKeptSessionAgent : public SnmpAgentFixture {};

std::unique_ptr<TSNMPNet> KeepingClient(const Credentials& aCredentials, std::uint16_t aPort,
                                        Transport aTransport = Transport::Ipv4) {
    auto net = MakeClient(aCredentials, aPort, aTransport);
    net->KeepSession(true);
    return net;
}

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

TEST_F(SNMPKeptSessionAgent, WalkAnswersAreThoseOfSessionsOpenedPerRequest) {
    for (const auto& [credentials, transport] :
         {std::pair{Credentials::v1(), Transport::Ipv4},
          std::pair{Credentials::v2c(), Transport::Ipv4},
          std::pair{Credentials::v2c(), Transport::Ipv6},
          std::pair{Credentials::v3(kUserShaAes), Transport::Ipv4},
          std::pair{Credentials::v3(kUserMd5), Transport::Ipv6}}) {
        SCOPED_TRACE(credentials.describe());
        auto perRequest = MakeClient(credentials, agent().port(), transport);
        // The fixture's fixed values, every type, then rows: nothing here changes over time.
        const std::vector<WalkStep> expected = Walk(*perRequest, "1.3.6.1.4.1.99999", 20);
        EXPECT_EQ(std::get<0>(expected.back()), 0);
        EXPECT_FALSE(perRequest->HoldsKeptSession());
        {
            // An SNMPv3 client keeps its exclusive library instance with the session: the
            // traced client below gets it only once this one is gone.
            auto kept = KeepingClient(credentials, agent().port(), transport);
            EXPECT_EQ(Walk(*kept, "1.3.6.1.4.1.99999", 20), expected);
            EXPECT_TRUE(kept->HoldsKeptSession());
        }
        // A trace handler keeps even a keeping client from keeping its session.
        auto traced = KeepingClient(credentials, agent().port(), transport);
        TraceRecorder trace;
        trace.Attach(*traced);
        EXPECT_EQ(Walk(*traced, "1.3.6.1.4.1.99999", 3),
                  std::vector<WalkStep>(expected.begin(), expected.begin() + 3));
        EXPECT_FALSE(traced->HoldsKeptSession());
        EXPECT_TRUE(trace.Contains("DoRequest[ 0] Session: Open"));
    }
}

// The kept session belongs to the settings of the requests before; a request with other
// settings must not go out on it.
TEST_F(SNMPKeptSessionAgent, ChangedSettingsAreNeverAnsweredOnAKeptSession) {
    const test::SilentUdpPort silent;
    struct Change {
        const char* name;
        Credentials credentials;
        std::function<void(TSNMPConfig&)> apply;
        std::string oid;
        std::int32_t result;
    };
    const Change changes[] = {
        {"wrong community", Credentials::v2c(),
         [](TSNMPConfig& c) { c.Community = "not-the-community"; }, std::string(kSysNameOid),
         kSNMPResultTimeout},
        {"silent port", Credentials::v2c(), [&](TSNMPConfig& c) { c.Port = silent.port(); },
         std::string(kSysNameOid), kSNMPResultTimeout},
        // Its community sees only the system group of the agent's context.
        {"context community", Credentials::v2c(),
         [](TSNMPConfig& c) { c.Community = std::string(kContextCommunity); },
         std::string(kOutsideContextOid), 222},
        {"SNMPv3 towards a silent port", Credentials::v3(kUserShaAes),
         [&](TSNMPConfig& c) { c.Port = silent.port(); }, std::string(kSysNameOid),
         kSNMPResultTimeout},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        auto net = KeepingClient(change.credentials, agent().port());
        SetTimeoutMicroseconds(*net, kShortTimeout);
        net->SetRetry(1);
        const TSNMPConfig original = net->GetConfig();
        std::string value;
        // Two requests with the same settings: the second ran on the kept session.
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(net->Get(std::string(kSysNameOid), value, false), 0);
        }
        ASSERT_TRUE(net->HoldsKeptSession());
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

TEST_F(SNMPKeptSessionAgent, AFailedRequestKeepsNoSession) {
    const test::SilentUdpPort silent;
    std::string value;
    ASSERT_EQ(
        MakeClient(Credentials::v2c(), agent().port())->Get(std::string(kSysNameOid), value, false),
        0);
    const std::size_t before = OpenDescriptors();
    auto net = KeepingClient(Credentials::v2c(), silent.port());
    SetTimeoutMicroseconds(*net, kShortTimeout);
    net->SetRetry(1);
    EXPECT_EQ(net->Get(std::string(kSysNameOid), value, false), kSNMPResultTimeout);
    EXPECT_FALSE(net->HoldsKeptSession());
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(SNMPKeptSessionAgent, NoSessionOrInstanceOutlivesItsClient) {
    // Whatever the library opens once for good is open before counting.
    std::string value;
    ASSERT_EQ(
        MakeClient(Credentials::v2c(), agent().port())->Get(std::string(kSysNameOid), value, false),
        0);
    const std::size_t before = OpenDescriptors();
    {
        auto net = KeepingClient(Credentials::v2c(), agent().port());
        std::string oid = "1";
        for (int i = 0; i < 60; ++i) {
            ASSERT_EQ(net->GetNext(oid, value, false, true), 0);
            // One socket for the whole walk.
            ASSERT_LE(OpenDescriptors(), before + 1) << "after " << i + 1 << " requests";
        }
        net->KeepSession(false);
        EXPECT_FALSE(net->HoldsKeptSession());
        EXPECT_EQ(OpenDescriptors(), before);
        ASSERT_EQ(net->GetNext(oid, value, false, true), 0);
        EXPECT_FALSE(net->HoldsKeptSession());
        net->KeepSession(true);
        ASSERT_EQ(net->GetNext(oid, value, false, true), 0);
        EXPECT_TRUE(net->HoldsKeptSession());
    }
    EXPECT_EQ(OpenDescriptors(), before);

    // An SNMPv3 client keeps an exclusive library instance with its session. The pool has
    // WrapperLibraryEnvironment::kPoolLimit of them for a security id at most: had a client
    // kept its instance after it went, a client after it would wait for one in vain.
    for (int round = 0; round <= WrapperLibraryEnvironment::kPoolLimit; ++round) {
        auto net = KeepingClient(Credentials::v3(kUserShaAes), agent().port());
        ASSERT_EQ(net->Get(std::string(kSysNameOid), value, false), 0) << "round " << round;
        EXPECT_TRUE(net->HoldsKeptSession());
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace snmpwex::test
