// The SNMP single check against the real agent: every value type the agent offers, read as
// text and as number, uptime detection, the change report, a real restart of the agent and
// the time-out without uptime request.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "checks/QorCheckSNMP.h"
#include "framework/QorData.h"
#include "snmpclient/QorSNMPException.h"
#include "tests/checks/CheckTestSupport.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex::test {
namespace {

using namespace std::chrono_literals;

// Registering at static initialisation adds this to gtest's global environments, whose SetUp runs
// before any test of the program.
[[maybe_unused]] ::testing::Environment* const kLibrary =
    ::testing::AddGlobalTestEnvironment(new SnmpLibraryEnvironment);

class CheckOnAgent : public SnmpAgentFixture {
  protected:
    void SetUp() override {
        SnmpAgentFixture::SetUp();
        // Each test starts from read settings for this fixture's agent with kCommunity and an
        // integer read; the empty argument leaves the OID for Read to set.
        FillReadSettings(FData, agent().port(), std::string(kCommunity), "", "integer");
    }

    TQorCheckResultMessage Read(const std::string& aOid, const std::string& aType) {
        FData["oid"].SetAsString(aOid);
        FData["snmptype"].SetAsString(aType);
        // Clearing "lastmsg" keeps the message text independent of the previous Read. The other
        // state keys in FData, such as "lastvalue" and "lastuptime", carry over, and the change
        // and restart tests rely on that.
        FData.Delete("lastmsg");
        // A new check for each Read, so only FData carries state between measurements.
        TQorCheckSNMPCustom check;
        TQorCheckResultMessage message;
        check.Work(FData, message);
        return message;
    }

    // The agent's sysUpTime as the command-line tool reads it.
    std::int64_t ToolUptime() {
        const ProcessResult result =
            agent().snmpget(Credentials::v2c(), {std::string(kSysUpTime)}, {"-Oqvt"});
        EXPECT_TRUE(result.ok()) << result.err;
        return std::stoll(result.out);
    }

    THalPropertyMap FData;
};

struct AgentValueCase {
    const char* oid;
    // Expected "datatype": the BER tag of the value the agent answers.
    std::uint8_t type;
    // Value text ("string" read); binary values as their bytes.
    std::string text;
    // "integer" read: the number, or nothing for an "#E" result.
    std::optional<std::int64_t> number;
};

// The function-local static is built on the first call and lives for the whole program, so the
// test loops over a stable reference.
const std::vector<AgentValueCase>& AgentValues() {
    static const std::vector<AgentValueCase> cases = {
        {"1.3.6.1.2.1.1.1.0", 0x04, "snmpwex test agent", std::nullopt},
        {"1.3.6.1.2.1.1.5.0", 0x04, "snmpwex-agent", std::nullopt},
        {"1.3.6.1.4.1.99999.1.1.0", 0x02, "-42", 214},  // -42 read as unsigned 8-bit
        {"1.3.6.1.4.1.99999.1.2.0", 0x04, "fixed string value", std::nullopt},
        {"1.3.6.1.4.1.99999.1.3.0", 0x06, "1.3.6.1.4.1.99999.42", std::nullopt},
        {"1.3.6.1.4.1.99999.1.4.0", 0x41, "4294967295", 4294967295},
        {"1.3.6.1.4.1.99999.1.5.0", 0x42, "42", 42},
        {"1.3.6.1.4.1.99999.1.6.0", 0x43, "360000", 360000},
        {"1.3.6.1.4.1.99999.2.1.0", 0x46, "18446744073709551615", std::nullopt},
        {"1.3.6.1.4.1.99999.2.2.0", 0x46, "9223372036854775808", std::nullopt},
        {"1.3.6.1.4.1.99999.2.3.0", 0x46, "9223372036854775807", 9223372036854775807},
        {"1.3.6.1.4.1.99999.2.4.0", 0x46, "4294967296", 4294967296},
        {"1.3.6.1.4.1.99999.2.5.0", 0x46, "0", 0},
        {"1.3.6.1.4.1.99999.2.6.0", 0x40, "10.0.0.1", std::nullopt},
        {"1.3.6.1.4.1.99999.2.7.0", 0x04, std::string("\x00\x11\x22\x33\x44\x55", 6), std::nullopt},
        {"1.3.6.1.4.1.99999.2.8.0", 0x04, std::string("\x0A\x00\x00\x01", 4), std::nullopt},
    };
    return cases;
}

TEST_F(CheckOnAgent, EveryValueTypeAsTextAndAsNumber) {
    for (const AgentValueCase& c : AgentValues()) {
        SCOPED_TRACE(c.oid);
        // Every OID is read twice, first as "string" and then as "integer". A string read gives
        // one integer record with value 0 and leaves the text in "lastvalue".
        const TQorCheckResultMessage text = Read(c.oid, "string");
        EXPECT_EQ(Records(text), (std::vector<RecordView>{{qeInteger, 0, 0}}));
        EXPECT_EQ(FData["lastvalue"].AsString(), c.text);
        EXPECT_EQ(FData["datatype"].AsInteger(), c.type);
        // The uptime is fetched even for a string read.
        EXPECT_GT(text.FUptime, 0u);

        const TQorCheckResultMessage number = Read(c.oid, "integer");
        EXPECT_EQ(FData["datatype"].AsInteger(), c.type);
        // A numeric read that fits gives "#P1". One that does not fit gives an error record with
        // channel -1 and an "#E0 " text: for example, the Counter64 values 2^64-1 and 2^63 fail,
        // while 2^63-1 passes.
        if (c.number) {
            EXPECT_EQ(Records(number), (std::vector<RecordView>{{qeInteger, 0, *c.number}}));
            EXPECT_EQ(number.FMsg, "#P1");
        } else {
            EXPECT_EQ(Records(number), (std::vector<RecordView>{{qeError, -1, 0}}));
            EXPECT_TRUE(number.FMsg.starts_with("#E0 ")) << number.FMsg;
        }
    }
}

TEST_F(CheckOnAgent, PrintableTextIsTheMessage) {
    // A printable string value becomes the message itself instead of "#P1".
    EXPECT_EQ(Read("1.3.6.1.2.1.1.6.0", "string").FMsg, kSysLocation);
}

TEST_F(CheckOnAgent, SignedIntegerAndFloatAndDiff) {
    // With "unsigned" false, the INTEGER -42 keeps its sign; the default read in AgentValues gives
    // 256 - 42 = 214.
    FData["unsigned"].SetAsBoolean(false);
    EXPECT_EQ(Records(Read("1.3.6.1.4.1.99999.1.1.0", "integer")),
              (std::vector<RecordView>{{qeInteger, 0, -42}}));
    // A "diff" read gives a counter record holding the Counter32 value as it is.
    EXPECT_EQ(Records(Read("1.3.6.1.4.1.99999.1.4.0", "diff")),
              (std::vector<RecordView>{{qeCounter, 0, 4294967295}}));
    const TQorCheckResultMessage f = Read("1.3.6.1.4.1.99999.1.5.0", "float");
    ASSERT_EQ(f.FData.size(), 1u);
    EXPECT_EQ(f.FData[0].Event, qeFloat);
    EXPECT_DOUBLE_EQ(f.FData[0].ValueF(), 42.0);
}

TEST_F(CheckOnAgent, Version1AnswersCounter64WithNoSuchName) {
    FData["snmpversion"].SetAsString("V1");
    FData["snmpcommv1"].SetAsString(std::string(kCommunity));
    // Counter64 cannot travel in SNMPv1, so the agent answers with noSuchName, and the record's
    // value is that status, 2.
    const TQorCheckResultMessage message = Read("1.3.6.1.4.1.99999.2.4.0", "integer");
    EXPECT_EQ(Records(message), (std::vector<RecordView>{{qeError, -1, 2}}));
    // The variables of a noSuchName answer are still decoded, but the message is the status.
    EXPECT_EQ(message.FMsg, "#N2");
    EXPECT_GT(message.FUptime, 0u) << "the uptime is still read";
}

TEST_F(CheckOnAgent, Version2MissingObjectIsAnErrorRecord) {
    const TQorCheckResultMessage message = Read("1.3.6.1.4.1.99999.77.0", "integer");
    // A v2 read of an absent OID gives 222, the result the responder tests list for noSuchObject.
    EXPECT_EQ(Records(message), (std::vector<RecordView>{{qeError, -1, 222}}));
}

TEST_F(CheckOnAgent, Version3AndIpv6ReadTheSameValue) {
    FData["snmpversion"].SetAsString("V3");
    // The user, auth and privacy settings select a v3 user of the agent, and ipversion 1 with
    // hostv6 "::1" sends the request over IPv6 loopback.
    FData["snmpv3boot"].SetAsInteger(1);
    FData["snmpuser"].SetAsString(std::string(kUserShaAes.name));
    FData["snmpauthmode"].SetAsString("authpHMACSHA96");
    FData["snmpauthpass"].SetAsString(std::string(kUserShaAes.authPass));
    FData["snmpencmode"].SetAsString("AESPrivProtocol");
    FData["snmpencpass"].SetAsString(std::string(kUserShaAes.privPass));
    FData["ipversion"].SetAsInteger(1);
    FData["hostv6"].SetAsString("::1");
    const TQorCheckResultMessage message = Read("1.3.6.1.4.1.99999.1.5.0", "integer");
    // The same Gauge32 42 is read as over v2 and IPv4.
    EXPECT_EQ(Records(message), (std::vector<RecordView>{{qeInteger, 0, 42}}));
    EXPECT_GT(message.FUptime, 0u);
}

TEST_F(CheckOnAgent, UptimeIsTheAgentsSysUpTime) {
    const std::int64_t before = ToolUptime();
    const TQorCheckResultMessage message = Read("1.3.6.1.2.1.1.5.0", "string");
    const std::int64_t after = ToolUptime();
    // The check's uptime must lie between tool reads taken just before and just after it, since
    // sysUpTime keeps counting.
    EXPECT_GE(message.FUptime, before);
    EXPECT_LE(message.FUptime, after);
    EXPECT_EQ(FData["lastuptime"].AsInteger(), message.FUptime);
    // A successful uptime read leaves "uptimecount" at 0; the responder tests show that at 5 the
    // uptime is no longer asked for.
    EXPECT_EQ(FData["uptimecount"].AsInteger(), 0);
}

TEST_F(CheckOnAgent, ChangingValueIsReported) {
    FData["monitorchange"].SetAsString("true");
    // sysUpTime itself is the watched value because its text changes between two reads without any
    // change to the agent.
    const TQorCheckResultMessage first = Read(std::string(kSysUpTime), "string");
    EXPECT_EQ(first.FData.size(), 1u);
    const std::string firstText = FData["lastvalue"].AsString();
    // 30 ms is three ticks, so the second text differs from the first.
    std::this_thread::sleep_for(30ms);  // sysUpTime counts hundredths of a second
    const TQorCheckResultMessage second = Read(std::string(kSysUpTime), "string");
    EXPECT_EQ(Records(second),
              (std::vector<RecordView>{{qeInteger, 0, 0}, {qeTextChanged, -1, 0}}));
    EXPECT_NE(FData["lastvalue"].AsString(), firstText);
    EXPECT_EQ(second.FMsg, "Content changed: " + FData["lastvalue"].AsString());
}

TEST_F(CheckOnAgent, WrongCommunityTimesOutWithoutUptimeRequest) {
    // The agent does not answer an unknown community, so the read ends with -2003, the same result
    // a silent device gives in the responder tests.
    FData["snmpcommv2"].SetAsString("not-the-community");
    const TQorCheckResultMessage message = Read("1.3.6.1.2.1.1.5.0", "string");
    EXPECT_EQ(Records(message), (std::vector<RecordView>{{qeError, -1, -2003}}));
    EXPECT_EQ(message.FMsg, "#N-2003");
    EXPECT_EQ(message.FUptime, 0u);
    // Without an answer the uptime is never requested, so "lastuptime" is never written.
    EXPECT_FALSE(FData.Exists("lastuptime")) << "the restart check must not run";
}

TEST_F(CheckOnAgent, FindsTheRowOfAValue) {
    TQorCheckSNMPCustom check;
    TQorCheckResultMessage message;
    FData["oid"].SetAsString(std::string(kSysUpTime));
    // Work configures the client that FindIndexByValue then uses.
    check.Work(FData, message);
    // The value "17" is found in row "17", and that index is stored in "index"; an absent value
    // throws TQorSNMPException.
    EXPECT_EQ(check.FindIndexByValue(std::string(kRowsOid), "17", FData, -1), "17");
    EXPECT_EQ(FData["index"].AsString(), "17");
    EXPECT_THROW(check.FindIndexByValue(std::string(kRowsOid), "999", FData, 244),
                 TQorSNMPException);
}

// A restarted device: a second agent started after the first has run for a while answers a
// smaller sysUpTime for the same sensor settings.
TEST_F(CheckOnAgent, RestartedAgentGivesRestartRecord) {
    // Waits up to 50 x 100 ms for the first agent's sysUpTime to pass 300 ticks, so that the fresh
    // agent below reports a smaller one.
    for (int i = 0; i < 50 && ToolUptime() < 300; ++i) {
        std::this_thread::sleep_for(100ms);
    }
    const TQorCheckResultMessage before = Read("1.3.6.1.4.1.99999.1.5.0", "integer");
    ASSERT_EQ(before.FData.size(), 1u);
    ASSERT_GE(before.FUptime, 300u);

    // A second agent on its own port; FData still holds "lastuptime" from the first agent, so the
    // smaller uptime reads as a restart.
    SnmpAgent restarted;
    FData["snmpport"].SetAsInteger(restarted.port());
    const TQorCheckResultMessage after = Read("1.3.6.1.4.1.99999.1.5.0", "integer");
    // The restart record comes before the value record.
    EXPECT_EQ(Records(after), (std::vector<RecordView>{{qeRestarted, 0, 0}, {qeInteger, 0, 42}}));
    EXPECT_LT(after.FUptime, before.FUptime);
    EXPECT_EQ(FData["lastuptime"].AsInteger(), after.FUptime);

    // The next uptime is no smaller than the remembered one, so only the value record remains.
    const TQorCheckResultMessage next = Read("1.3.6.1.4.1.99999.1.5.0", "integer");
    EXPECT_EQ(next.FData.size(), 1u) << "reported once";
}

}  // namespace
}  // namespace snmpwex::test
