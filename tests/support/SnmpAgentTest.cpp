// The snmpd fixture itself, checked with Net-SNMP's own command-line tools: every credential set
// reaches the agent over IPv4 and IPv6, wrong credentials are refused, the context holds what it
// should, the fixed values read as documented, and agents run side by side and go away cleanly.

#include <cctype>
#include <csignal>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/SnmpAgent.h"

namespace snmpwex::test {
namespace {

// Strips only trailing newlines, spaces and carriage returns, so a tool's one-line output such as
// "12345\n" compares as "12345".
std::string trim(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// True only for a non-empty run of decimal digits. With -Oqvt snmpget prints sysUpTime's TimeTicks
// as a bare tick count, so any word, sign or unit in the output fails the check.
bool isNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Yields v1 and v2c with kCommunity, then one v3 set per entry of kV3Users in the default context:
// nine parameter sets in all.
std::vector<Credentials> allCredentials() {
    std::vector<Credentials> out{Credentials::v1(), Credentials::v2c()};
    for (const auto& user : kV3Users) {
        out.push_back(Credentials::v3(user));
    }
    return out;
}

// Keeps the TEST_F test in a suite of its own, apart from the parameterized AgentAccess suite.
class AgentAccessFixture : public SnmpAgentFixture {};
class AgentAccess : public SnmpAgentFixture, public ::testing::WithParamInterface<Credentials> {};

TEST_P(AgentAccess, ReadsSysUpTimeOverIpv4AndIpv6) {
    for (Transport transport : {Transport::Ipv4, Transport::Ipv6}) {
        SCOPED_TRACE(agent().peer(transport));
        ProcessResult r =
            agent().snmpget(GetParam(), {std::string(kSysUpTime)}, {"-Oqvt"}, transport);
        EXPECT_TRUE(r.ok()) << r.err;
        EXPECT_TRUE(isNumber(trim(r.out))) << r.out;
    }
}

// v3 selects kContext by context name. v1 and v2c have no context field and reach it through
// kContextCommunity instead, and sysUpTime lies in the system group that the context holds.
TEST_P(AgentAccess, ReadsSysUpTimeInTheNamedContext) {
    Credentials credentials = GetParam();
    if (credentials.version == SnmpVersion::V3) {
        credentials.context = kContext;
    } else {
        credentials.community = kContextCommunity;
    }
    ProcessResult r = agent().snmpget(credentials, {std::string(kSysUpTime)}, {"-Oqvt"});
    EXPECT_TRUE(r.ok()) << r.err;
    EXPECT_TRUE(isNumber(trim(r.out))) << r.out;
}

// The agent serves every user of every algorithm pair to Net-SNMP's own tool, so a client that
// fails with one of them is at fault, not the agent's set-up.
TEST_F(AgentAccessFixture, EveryAlgorithmUserReadsSysName) {
    for (const V3User& user : algorithmUsers()) {
        SCOPED_TRACE(user.name);
        ProcessResult r = agent().snmpget(Credentials::v3(user), {"1.3.6.1.2.1.1.5.0"}, {"-Oqv"});
        EXPECT_TRUE(r.ok()) << r.err;
        EXPECT_EQ(trim(r.out), std::string("\"") + std::string(kSysName) + "\"");
    }
}

// Test names come from describe() with every non-alphanumeric character turned into '_', since
// gtest accepts only letters, digits and underscores there: "v3-wex-sha-aes" becomes
// "v3_wex_sha_aes".
INSTANTIATE_TEST_SUITE_P(EveryCredentialSet, AgentAccess, ::testing::ValuesIn(allCredentials()),
                         [](const auto& aInfo) {
                             std::string name = aInfo.param.describe();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

class AgentFixture : public SnmpAgentFixture {};

// Each case must fail and leave its expected phrase in the combined stdout and stderr. A refused
// community or unknown context gets no reply at all, so those cases expect the tool's "Timeout".
TEST_F(AgentFixture, RefusesWrongCredentials) {
    struct Case {
        const char* what;
        Credentials credentials;
        const char* expected;  // in the tool's error output
    };
    Credentials wrongAuth = Credentials::v3(kUserShaAes);
    wrongAuth.authPass = "not-the-pass-phrase";
    Credentials belowLevel = Credentials::v3(kUserShaAes);
    // Dropping privacy makes the tool ask at authNoPriv for a user the agent holds at authPriv,
    // which the agent answers with authorizationError rather than silence.
    belowLevel.priv = PrivProtocol::None;  // authNoPriv for an authPriv user
    Credentials unknownUser = Credentials::v3(kUserMd5);
    unknownUser.user = "wex-nobody";
    Credentials unknownContext = Credentials::v3(kUserShaAes, "no-such-context");
    const Case cases[] = {
        {"wrong community", Credentials::v2c("wrong-community"), "Timeout"},
        {"wrong auth pass phrase", wrongAuth, "Authentication failure"},
        {"level below the user's", belowLevel, "authorizationError"},
        {"unknown user", unknownUser, "Unknown user name"},
        {"unknown context", unknownContext, "Timeout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // -r 0 -t 1 means no retries and a one-second timeout, so each unanswered case ends after
        // a single short wait.
        ProcessResult r =
            agent().snmpget(c.credentials, {std::string(kSysUpTime)}, {"-r", "0", "-t", "1"});
        EXPECT_FALSE(r.ok());
        EXPECT_NE((r.out + r.err).find(c.expected), std::string::npos) << r.out << r.err;
    }
}

TEST_F(AgentFixture, NamedContextHoldsOnlyTheSystemGroup) {
    const std::vector<std::string> oids{"1.3.6.1.2.1.1.5.0", std::string(kOutsideContextOid)};
    // Both ways into kContext, by v3 context name and by context community, must see sysName but
    // get noSuchObject for ifNumber.
    for (const Credentials& inContext :
         {Credentials::v3(kUserMd5Des, kContext), Credentials::v2c(kContextCommunity)}) {
        SCOPED_TRACE(inContext.describe());
        ProcessResult r =
            agent().snmpget(inContext, {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.2.1.0"}, {"-On"});
        EXPECT_NE(r.out.find(".1.3.6.1.2.1.1.5.0 = STRING: \"snmpwex-agent\""), std::string::npos)
            << r.out << r.err;
        EXPECT_NE(r.out.find(".1.3.6.1.2.1.2.1.0 = No Such Object"), std::string::npos)
            << r.out << r.err;
    }
    // The same v3 user without a context reaches the default context, where ifNumber is an
    // INTEGER. This shows that the noSuchObject above comes from the context, not from the OID.
    ProcessResult plain =
        agent().snmpget(Credentials::v3(kUserMd5Des), {std::string(kOutsideContextOid)}, {"-On"});
    EXPECT_NE(plain.out.find(".1.3.6.1.2.1.2.1.0 = INTEGER: "), std::string::npos) << plain.out;
}

TEST_F(AgentFixture, FixedValuesReadAsDocumented) {
    std::vector<std::string> oids;
    for (const auto& value : kFixedValues) {
        oids.emplace_back(value.oid);
    }
    // One GET carries all eighteen OIDs, and the lines are compared in kFixedValues order, one
    // line per value.
    ProcessResult r = agent().snmpget(Credentials::v2c(), oids, {"-On"});
    ASSERT_TRUE(r.ok()) << r.err;
    std::istringstream lines(r.out);
    for (const auto& value : kFixedValues) {
        std::string line;
        std::getline(lines, line);
        EXPECT_EQ(trim(line), "." + std::string(value.oid) + " = " + std::string(value.toolType) +
                                  ": " + std::string(value.toolValue));
    }
}

// Over v2c the walk includes the Counter64 values: 6 override values under .1, 8 pass_persist
// values under .2 and kRowCount rows under .3, giving 6 + 8 + 60 = 74 lines.
TEST_F(AgentFixture, WalkOfTheFixedSubtreeEndsAndIncreases) {
    ProcessResult r = agent().snmpwalk(Credentials::v2c(), "1.3.6.1.4.1.99999", {"-On"});
    ASSERT_TRUE(r.ok()) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    int count = 0;
    int rows = 0;
    while (std::getline(lines, line)) {
        ++count;
        // rfind at position 0 is a prefix test. Rows are counted in walk order, so the n-th row
        // line must hold INTEGER n, which checks both value and order.
        if (line.rfind("." + std::string(kRowsOid) + ".", 0) == 0) {
            ++rows;
            EXPECT_NE(line.find(" = INTEGER: " + std::to_string(rows)), std::string::npos) << line;
        }
    }
    EXPECT_EQ(r.err.find("OID not increasing"), std::string::npos) << r.err;
    EXPECT_EQ(rows, kRowCount);
    EXPECT_EQ(count, 6 + 8 + kRowCount) << r.out;
}

TEST(SnmpAgent, TwoAgentsRunSideBySideWithTheirOwnConfigAndStopCleanly) {
    pid_t pids[2];
    std::filesystem::path folders[2];
    {
        // Each agent gets its own override of the same OID, so reading it shows each request
        // reached its own agent and configuration.
        SnmpAgent first({{"override .1.3.6.1.4.1.99999.9.0 octet_str first-agent"}});
        SnmpAgent second({{"override .1.3.6.1.4.1.99999.9.0 octet_str second-agent"}});
        EXPECT_NE(first.port(), second.port());
        for (SnmpAgent* agent : {&first, &second}) {
            ProcessResult r =
                agent->snmpget(Credentials::v3(kUserShaAes), {"1.3.6.1.4.1.99999.9.0"}, {"-Oqv"});
            EXPECT_EQ(trim(r.out), agent == &first ? "\"first-agent\"" : "\"second-agent\"")
                << r.err;
            EXPECT_TRUE(agent->running());
            // "rror" matches both "Error" and "error".
            EXPECT_EQ(agent->log().find("rror"), std::string::npos) << agent->log();
            EXPECT_EQ(agent->log().find("failed"), std::string::npos) << agent->log();
        }
        // Pids and folders are copied out here so they can be checked after both destructors have
        // run at the end of the scope.
        pids[0] = first.pid();
        pids[1] = second.pid();
        folders[0] = first.folder();
        folders[1] = second.folder();
    }
    for (int i = 0; i < 2; ++i) {
        // Signal 0 only probes for the process; -1 means no process with that pid exists any more.
        EXPECT_EQ(::kill(pids[i], 0), -1) << "agent process " << pids[i] << " still exists";
        EXPECT_FALSE(std::filesystem::exists(folders[i])) << folders[i];
    }
}

TEST(SnmpAgent, AnAgentThatNeverServesFailsWithinTheBoundAndShowsItsLog) {
    // Hiding sysUpTime makes the agent run but never pass the readiness check.
    try {
        // The braced options set extraConfig, ipv6 and a two-second startTimeout, which bounds how
        // long the constructor waits before throwing.
        SnmpAgent agent({{"view all excluded .1.3.6.1.2.1.1"}, true, std::chrono::seconds(2)});
        ADD_FAILURE() << "an agent without sysUpTime was taken as ready";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        // The exception must name the failed readiness check and carry the agent's log under its
        // own heading.
        EXPECT_NE(what.find("snmpd did not start: no answer on port"), std::string::npos) << what;
        EXPECT_NE(what.find("--- snmpd.log ---\n"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace snmpwex::test
