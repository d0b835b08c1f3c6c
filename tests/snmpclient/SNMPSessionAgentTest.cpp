// Requests of the SNMP client against Net-SNMP's real agent: every version, security level
// and protocol, IPv4 and IPv6, contexts, wrong credentials and long lists.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/HalIP.h"
#include "snmpclient/OIDValue.h"
#include "snmpclient/OIDValueList.h"
#include "snmpclient/SNMPNet.h"
#include "snmpclient/SNMPSecurity.h"
#include "snmpclient/SNMPSessionCache.h"
#include "tests/snmpclient/SessionTestSupport.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex::test {
namespace {

[[maybe_unused]] ::testing::Environment* const kWrapper =
    ::testing::AddGlobalTestEnvironment(new WrapperLibraryEnvironment);

constexpr std::int32_t kShortTimeout = 300000;  // microseconds

// Net-SNMP error numbers of refused SNMPv3 requests.
constexpr std::int32_t kUnknownUserName = -33;
constexpr std::int32_t kAuthenticationFailure = -35;

class SNMPSessionAgent : public SnmpAgentFixture {};

struct RequestCase {
    Credentials credentials;
    Transport transport;
};

std::string CaseName(const ::testing::TestParamInfo<RequestCase>& aInfo) {
    std::string name = aInfo.param.credentials.describe() +
                       (aInfo.param.transport == Transport::Ipv6 ? "_ipv6" : "_ipv4");
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

std::vector<RequestCase> AllRequestCases() {
    std::vector<RequestCase> cases = {
        {Credentials::v1(), Transport::Ipv4},
        {Credentials::v2c(), Transport::Ipv4},
        {Credentials::v1(), Transport::Ipv6},
        {Credentials::v2c(), Transport::Ipv6},
        {Credentials::v3(kUserShaAes), Transport::Ipv6},
    };
    for (const V3User& user : kV3Users) {
        cases.push_back({Credentials::v3(user), Transport::Ipv4});
    }
    return cases;
}

class SNMPSessionAgentRequests : public SnmpAgentFixture,
                                 public ::testing::WithParamInterface<RequestCase> {};

TEST_P(SNMPSessionAgentRequests, GetGetNextBulkAndListGet) {
    const RequestCase& c = GetParam();
    auto net = MakeClient(c.credentials, agent().port(), c.transport);
    TraceRecorder trace;
    trace.Attach(*net);

    // GET by text.
    std::string value;
    ASSERT_EQ(net->Get("1.3.6.1.2.1.1.5.0", value, false), 0) << trace.Joined();
    EXPECT_EQ(value, kSysName);

    // GET of a list with several types.
    TOIDValueList list;
    list.AddOid("descr", "1.3.6.1.2.1.1.1.0", 0, ovsGlobal);
    list.AddOid("int", "1.3.6.1.4.1.99999.1.1.0", 1, ovsGlobal);
    list.AddOid("oid", "1.3.6.1.4.1.99999.1.3.0", 2, ovsGlobal);
    list.AddOid("counter", "1.3.6.1.4.1.99999.1.4.0", 3, ovsGlobal);
    list.AddOid("ticks", "1.3.6.1.4.1.99999.1.6.0", 4, ovsGlobal);
    list.AddOid("ip", "1.3.6.1.4.1.99999.2.6.0", 5, ovsGlobal);
    ASSERT_EQ(net->Get(list, true), 0) << trace.Joined();
    EXPECT_EQ(list.GetValue("descr"), kSysDescr);
    EXPECT_EQ(list.GetValue("int"), "-42");
    EXPECT_EQ(list.GetItemByName("int")->dataType(), 0x02);
    EXPECT_EQ(list.GetValue("oid"), "1.3.6.1.4.1.99999.42");
    EXPECT_EQ(list.GetValue("counter"), "4294967295");
    EXPECT_EQ(list.GetItemByName("counter")->dataType(), 0x41);
    EXPECT_EQ(list.GetValue("ticks"), "360000");
    EXPECT_EQ(list.GetValue("ip"), "10.0.0.1");

    // GETNEXT by text and by value.
    std::string oid = "1.3.6.1.4.1.99999.1.1";
    ASSERT_EQ(net->GetNext(oid, value, false, true), 0);
    EXPECT_EQ(oid, "1.3.6.1.4.1.99999.1.1.0");
    EXPECT_EQ(value, "-42");
    EXPECT_EQ(net->getvartype(), 0x02);
    TOIDValue next("row", "1.3.6.1.4.1.99999.3.7", 0);
    ASSERT_EQ(net->GetNext(next, false, true), 0);
    EXPECT_EQ(next.oid(), "1.3.6.1.4.1.99999.3.8");
    EXPECT_EQ(next.getStringOldSchool(), "8");

    // GETBULK (v2c and v3 only).
    TOIDValueList bulk;
    bulk.AddOid(std::string(kRowsOid), -1);
    const std::int32_t bulkResult = net->GetNext(bulk, 5, 0, false, true);
    if (c.credentials.version == SnmpVersion::V1) {
        EXPECT_EQ(bulkResult, kSNMPResultBulkNeedsV2);
        EXPECT_EQ(bulk.Count(), 1);
    } else {
        ASSERT_EQ(bulkResult, 0) << trace.Joined();
        ASSERT_EQ(bulk.Count(), 5);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(bulk.GetItem(i)->oid(), std::string(kRowsOid) + "." + std::to_string(i + 1));
            EXPECT_EQ(bulk.GetItem(i)->getStringOldSchool(), std::to_string(i + 1));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Agent, SNMPSessionAgentRequests, ::testing::ValuesIn(AllRequestCases()),
                         CaseName);

TEST_F(SNMPSessionAgent, MissingValueIsNoSuchObjectOnV2AndNoSuchNameOnV1) {
    auto v2 = MakeClient(Credentials::v2c(), agent().port());
    TOIDValue missing("m", "1.3.6.1.4.1.99999.1.77.0", 0);
    EXPECT_EQ(v2->Get(missing, false), 222);
    EXPECT_EQ(missing.snmpresult(), 222);

    auto v1 = MakeClient(Credentials::v1(), agent().port());
    EXPECT_EQ(v1->Get(missing, false), 2);
    EXPECT_EQ(missing.snmpresult(), 2);
}

TEST_F(SNMPSessionAgent, WalkEndsWithOid9OnV1AndV2) {
    for (const Credentials& credentials : {Credentials::v1(), Credentials::v2c()}) {
        SCOPED_TRACE(credentials.describe());
        auto net = MakeClient(credentials, agent().port());
        // Nothing of the agent's tree lies after 1.3.6.1.9.
        std::string oid = "1.3.6.1.9";
        std::string value;
        EXPECT_EQ(net->GetNext(oid, value, false, true), 0);
        EXPECT_EQ(oid, "9");
    }
}

TEST_F(SNMPSessionAgent, ContextSelectsTheAgentsView) {
    auto net = MakeClient(Credentials::v3(kUserSha, kContext), agent().port());
    std::string value;
    EXPECT_EQ(net->Get("1.3.6.1.2.1.1.5.0", value, false), 0);
    EXPECT_EQ(value, kSysName);
    TOIDValue outside("o", std::string(kOutsideContextOid), 0);
    EXPECT_EQ(net->Get(outside, false), 222);

    auto v2 = MakeClient(Credentials::v2c(kContextCommunity), agent().port());
    EXPECT_EQ(v2->Get(outside, false), 222);
    auto plain = MakeClient(Credentials::v3(kUserSha), agent().port());
    EXPECT_EQ(plain->Get(outside, false), 0);
}

TEST_F(SNMPSessionAgent, Counter64ValuesComeBackWhole) {
    for (const Credentials& credentials : {Credentials::v2c(), Credentials::v3(kUserMd5Des)}) {
        SCOPED_TRACE(credentials.describe());
        auto net = MakeClient(credentials, agent().port());
        TOIDValueList list;
        for (const FixedValue& fixed : kFixedValues) {
            if (fixed.type == 0x46) {
                list.AddOid(std::string(fixed.oid), 0);
            }
        }
        ASSERT_EQ(list.Count(), 5);
        ASSERT_EQ(net->Get(list, false), 0);
        for (const FixedValue& fixed : kFixedValues) {
            if (fixed.type != 0x46) {
                continue;
            }
            const TOIDValue* value = list.GetItemByName(std::string(fixed.oid));
            EXPECT_EQ(value->snmpresult(), 0) << fixed.oid;
            EXPECT_EQ(value->dataType(), 0x46) << fixed.oid;
            EXPECT_EQ(std::to_string(value->asUInt64()), fixed.toolValue) << fixed.oid;
        }
    }
}

// Protocol names the client does not know fall back to HMAC-MD5-96 and, with a privacy pass
// phrase, to AES; "no privacy" with a privacy pass phrase still means AES.
TEST_F(SNMPSessionAgent, UnknownProtocolNamesFallBackToMd5AndAes) {
    const struct {
        const char* authMode;
        const char* encMode;
    } cases[] = {{"bogus", "bogus"}, {"authpHMACMD596", "NoPrivProtocol"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.authMode) + "/" + c.encMode);
        THalPropertyMap map;
        FillSettings(map, Credentials::v3(kUserMd5Aes), agent().port());
        map["snmpauthmode"].SetAsString(c.authMode);
        map["snmpencmode"].SetAsString(c.encMode);
        TSNMPNet net;
        net.DoConfig(*THalIP::Parse("127.0.0.1"), map);
        std::string value;
        EXPECT_EQ(net.Get("1.3.6.1.2.1.1.5.0", value, false), 0);
        EXPECT_EQ(value, kSysName);
    }
}

TEST_F(SNMPSessionAgent, NegativeSecurityIdIsARangeError) {
    auto net = MakeClient(Credentials::v3(kUserSha), agent().port());
    TSNMPConfig config = net->GetConfig();
    config.SecurityId = -1;
    net->SetConfig(config);
    std::string value;
    EXPECT_THROW(net->Get("1.3.6.1.2.1.1.5.0", value, false), std::out_of_range);
}

TEST_F(SNMPSessionAgent, WrongCommunityTimesOut) {
    auto net = MakeClient(Credentials::v2c("not-the-community"), agent().port());
    SetTimeoutMicroseconds(*net, kShortTimeout);
    TOIDValue value("v", "1.3.6.1.2.1.1.5.0", 0);
    EXPECT_EQ(net->Get(value, false), kSNMPResultTimeout);
    EXPECT_EQ(value.getStringOldSchool(), "#N");
    EXPECT_EQ(value.snmpresult(), kSNMPResultTimeout);
}

TEST_F(SNMPSessionAgent, WrongV3UserIsRefused) {
    Credentials credentials = Credentials::v3(kUserSha);
    credentials.user = "wex-nobody";
    auto net = MakeClient(credentials, agent().port());
    TraceRecorder trace;
    trace.Attach(*net);
    std::string value;
    EXPECT_EQ(net->Get("1.3.6.1.2.1.1.5.0", value, false), kUnknownUserName) << trace.Joined();
    EXPECT_NE(value, kSysName);
}

TEST_F(SNMPSessionAgent, PassPhraseInOtherLetterCaseFailsAfterTheRightOne) {
    for (const V3User& user : {kUserSha, kUserMd5Aes}) {
        SCOPED_TRACE(user.name);
        auto right = MakeClient(Credentials::v3(user), agent().port());
        std::string value;
        ASSERT_EQ(right->Get("1.3.6.1.2.1.1.5.0", value, false), 0);
        EXPECT_EQ(value, kSysName);

        Credentials wrongCase = Credentials::v3(user);
        for (char& ch : wrongCase.authPass) {
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        auto wrong = MakeClient(wrongCase, agent().port());
        EXPECT_NE(wrong->GetConfig().SecurityId, right->GetConfig().SecurityId);
        TraceRecorder trace;
        trace.Attach(*wrong);
        value.clear();
        EXPECT_EQ(wrong->Get("1.3.6.1.2.1.1.5.0", value, false), kAuthenticationFailure)
            << trace.Joined();
        EXPECT_NE(value, kSysName);

        // The right pass phrase still works afterwards.
        EXPECT_EQ(right->Get("1.3.6.1.2.1.1.5.0", value, false), 0);
    }
}

TEST_F(SNMPSessionAgent, WithoutRetriesNothingIsSent) {
    TSNMPNet net;
    TSNMPConfig config;
    config.Version = snmpverV2c;
    config.Community = std::string(kCommunity);
    config.Port = agent().port();
    config.Timeout = kShortTimeout;
    net.SetConfig(config);
    std::string value;
    EXPECT_EQ(net.Get("1.3.6.1.2.1.1.5.0", value, false), kSNMPResultTimeout);
    net.SetRetry(1);
    EXPECT_EQ(net.Get("1.3.6.1.2.1.1.5.0", value, false), 0);
    EXPECT_EQ(value, kSysName);
}

TEST_F(SNMPSessionAgent, FortyFiveOidsInThreeBlocks) {
    for (const Credentials& credentials : {Credentials::v2c(), Credentials::v3(kUserShaDes)}) {
        SCOPED_TRACE(credentials.describe());
        auto net = MakeClient(credentials, agent().port());
        TraceRecorder trace;
        trace.Attach(*net);
        TOIDValueList list;
        for (int n = 1; n <= 45; ++n) {
            list.AddOid(std::string(kRowsOid) + "." + std::to_string(n), n - 1);
        }
        ASSERT_EQ(net->Get(list, false), 0) << trace.Joined();
        for (int n = 1; n <= 45; ++n) {
            EXPECT_EQ(list.GetItem(n - 1)->getStringOldSchool(), std::to_string(n));
        }
        int blocks = 0;
        for (const std::string& line : trace.Lines()) {
            blocks += line.starts_with("GET part List (") ? 1 : 0;
        }
        EXPECT_EQ(blocks, 3);
        EXPECT_TRUE(trace.Joined().find("GET part List (40-44): ") != std::string::npos);
    }
}

// Every attempt gives its instance back: with one exclusive copy per security id in the
// pool, a kept instance would make the next SNMPv3 request wait and fail with -2011.
TEST_F(SNMPSessionAgent, EveryAttemptGivesItsInstanceBack) {
    Credentials good = Credentials::v3(kUserShaAes);
    Credentials badOid = good;
    Credentials shortPass = good;
    shortPass.authPass = "short";
    Credentials badUser = good;
    badUser.user = "wex-nobody";
    const auto pinned = [&](const Credentials& c) {
        auto net = MakeClient(c, agent().port());
        TSNMPConfig config = net->GetConfig();
        config.SecurityId = 5;
        net->SetConfig(config);
        return net;
    };
    std::string value;
    EXPECT_EQ(pinned(good)->Get("1.3.6.1.2.1.1.5.0", value, false), 0);
    EXPECT_EQ(pinned(badOid)->Get("1.3.bad", value, false), kSNMPResultConvertOid);
    EXPECT_EQ(pinned(shortPass)->Get("1.3.6.1.2.1.1.5.0", value, false), kSNMPResultGenerateAuth);
    EXPECT_EQ(pinned(badUser)->Get("1.3.6.1.2.1.1.5.0", value, false), kUnknownUserName);
    auto portless = pinned(good);
    TSNMPConfig config = portless->GetConfig();
    config.Port = 70000;
    portless->SetConfig(config);
    EXPECT_EQ(portless->Get("1.3.6.1.2.1.1.5.0", value, false), kSNMPResultException);
    EXPECT_EQ(pinned(good)->Get("1.3.6.1.2.1.1.5.0", value, false), 0);
    EXPECT_EQ(value, kSysName);
}

// SNMPv3 requests of several threads with one credential set take turns on the exclusive
// instances of their security id.
TEST_F(SNMPSessionAgent, ParallelV3ClientsTakeTurnsOnTheirInstances) {
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            auto net = MakeClient(Credentials::v3(kUserShaAes), agent().port());
            for (int i = 0; i < 5; ++i) {
                std::string value;
                if (net->Get("1.3.6.1.2.1.1.5.0", value, false) != 0 || value != kSysName) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

// The agent counts every discovery probe (a request for an unknown engine) in
// usmStatsUnknownEngineIDs.
std::uint32_t AgentCounter(const SnmpAgent& aAgent, const std::string& aOid) {
    auto net = MakeClient(Credentials::v2c(), aAgent.port());
    TOIDValue counter("c", aOid, 0);
    EXPECT_EQ(net->Get(counter, false), 0);
    return static_cast<std::uint32_t>(counter.asUInt64());
}

std::uint32_t UnknownEngineIdCount(const SnmpAgent& aAgent) {
    return AgentCounter(aAgent, "1.3.6.1.6.3.15.1.1.4.0");
}

// usmStatsNotInTimeWindows: authenticated requests whose engine time the agent refused.
std::uint32_t NotInTimeWindowCount(const SnmpAgent& aAgent) {
    return AgentCounter(aAgent, "1.3.6.1.6.3.15.1.1.2.0");
}

std::vector<u_char> AgentEngineId(const SnmpAgent& aAgent) {
    // Built as text first: GCC 12 at -O2 misreads an insert into the short vector.
    const std::string id = std::string("\x80\x00\x1F\x88\x04", 5) + aAgent.engineId();
    return std::vector<u_char>(id.begin(), id.end());
}

// A fresh session per request discovers the engine only for the first request towards a
// peer; later ones, with fresh clients as the checks create them, go straight to the request.
TEST_F(SNMPSessionAgent, V3EngineIsDiscoveredOncePerPeer) {
    ClearSessionCaches();
    const std::uint32_t before = UnknownEngineIdCount(agent());
    const std::uint32_t timeBefore = NotInTimeWindowCount(agent());
    for (const V3User& user : {kUserShaAes, kUserMd5Des, kUserNoAuth, kUserShaAes}) {
        for (int i = 0; i < 3; ++i) {
            auto net = MakeClient(Credentials::v3(user), agent().port());
            std::string value;
            EXPECT_EQ(net->Get("1.3.6.1.2.1.1.5.0", value, false), 0) << user.name;
            EXPECT_EQ(value, kSysName);
        }
    }
    EXPECT_EQ(UnknownEngineIdCount(agent()) - before, 1u);
    // A library instance learns the engine's time once; its later sessions keep it. (Each
    // authenticated credential set runs on its own instance, and instances of earlier tests
    // may already know the time.)
    EXPECT_LE(NotInTimeWindowCount(agent()) - timeBefore, 2u);
    const auto known = LookupEngineIds(agent().peer());
    ASSERT_TRUE(known.has_value());
    EXPECT_EQ(known->SecurityEngineId, AgentEngineId(agent()));
    EXPECT_EQ(known->ContextEngineId, AgentEngineId(agent()));
    // Pass phrases are turned into keys once: SHA and MD5 keys of two authPriv users (auth and
    // privacy each); the user without authentication needs none.
    EXPECT_EQ(CachedKeyCount(), 4u);
}

// Engine data that no longer fits the peer (it restarted with another engine ID) costs one
// failed attempt: the second attempt discovers the engine again and the request succeeds.
TEST_F(SNMPSessionAgent, StaleEngineIdIsDroppedAndRediscovered) {
    ClearSessionCaches();
    RememberEngineIds(agent().peer(), {{0x80, 0x00, 0x1F, 0x88, 0x04, 'g', 'o', 'n', 'e'}, {}});
    const std::uint32_t before = UnknownEngineIdCount(agent());
    auto net = MakeClient(Credentials::v3(kUserShaAes), agent().port());
    TraceRecorder trace;
    trace.Attach(*net);
    std::string value;
    EXPECT_EQ(net->Get("1.3.6.1.2.1.1.5.0", value, false), 0) << trace.Joined();
    EXPECT_EQ(value, kSysName);
    EXPECT_TRUE(trace.Contains("DoRequest[ 1] Session: Open")) << trace.Joined();
    const auto known = LookupEngineIds(agent().peer());
    ASSERT_TRUE(known.has_value());
    EXPECT_EQ(known->SecurityEngineId, AgentEngineId(agent()));

    // The agent counted the request for the stale engine and the one probe.
    const std::uint32_t afterRediscovery = UnknownEngineIdCount(agent());
    EXPECT_EQ(afterRediscovery - before, 2u);

    // From then on the rediscovered engine serves without another probe.
    EXPECT_EQ(net->Get("1.3.6.1.2.1.1.5.0", value, false), 0);
    EXPECT_EQ(UnknownEngineIdCount(agent()), afterRediscovery);
}

// A failed exchange drops the peer's engine data; an answer with an error status keeps it.
TEST_F(SNMPSessionAgent, OnlyFailedExchangesForgetTheEngine) {
    ClearSessionCaches();
    auto net = MakeClient(Credentials::v3(kUserShaAes), agent().port());
    TOIDValue missing("m", "1.3.6.1.4.1.99999.1.77.0", 0);
    EXPECT_EQ(net->Get(missing, false), 222);
    EXPECT_TRUE(LookupEngineIds(agent().peer()).has_value());

    Credentials badUser = Credentials::v3(kUserShaAes);
    badUser.user = "wex-nobody";
    std::string value;
    EXPECT_EQ(MakeClient(badUser, agent().port())->Get("1.3.6.1.2.1.1.5.0", value, false),
              kUnknownUserName);
    EXPECT_FALSE(LookupEngineIds(agent().peer()).has_value());
}

}  // namespace
}  // namespace snmpwex::test
