// Golden transcripts of the request kinds against the real agent: the exact lines with the
// time prefixes masked.
#include <algorithm>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Runner.h"
#include "app/RunnerText.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex {
namespace {

using test::ExpectTranscript;
using test::HeaderPattern;
using test::Literal;
using test::RecordingHost;

[[maybe_unused]] auto* const gLibrary =
    ::testing::AddGlobalTestEnvironment(new test::RunnerLibraryEnvironment);

// This community sees only the stable view set up below, so its walks give the same variables each
// time.
constexpr std::string_view kStableCommunity = "public-stable";
// A v3 user bound to the same stable view, with SHA authentication and AES privacy.
constexpr test::V3User kStableUser{"wex-stable", test::AuthProtocol::SHA, "stable-auth-pass",
                                   test::PrivProtocol::AES, "stable-priv-pass"};

const std::string kNewTest = Literal("P: ----------------------- New Test -----------------------");
// A duration in words, e.g. "( 2 minutes 5 seconds )".
const std::string kDuration = R"(\( -?[0-9]+ [a-z]+( [0-9]+ [a-z]+)* \))";

class RunnerAgentTest : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        test::AgentOptions options;
        // 7.10 follows 7.1 and 71 follows 7 in the tree: a text prefix would take them in.
        options.extraConfig = {"override .1.3.6.1.4.1.99999.7.1.0 integer 1",
                               "override .1.3.6.1.4.1.99999.7.10.0 integer 10",
                               "override .1.3.6.1.4.1.99999.71.0 integer 71"};
        // A view of what stays the same from one walk to the next: the system group without
        // the uptime, and the fixed values. The rest of the agent's tree (counters, process
        // and connection tables) moves while it is walked.
        const std::vector<std::string> stable{
            "view stable included .1.3.6.1.2.1.1",
            "view stable excluded .1.3.6.1.2.1.1.3",
            "view stable included .1.3.6.1.4.1.99999",
            "com2sec sec-stable default " + std::string(kStableCommunity),
            "group g-stable v2c sec-stable",
            "access g-stable \"\" any noauth exact stable none none",
            "createUser " + std::string(kStableUser.name) + " SHA \"" +
                std::string(kStableUser.authPass) + "\" AES \"" +
                std::string(kStableUser.privPass) + "\"",
            "group g-stable-usm usm " + std::string(kStableUser.name),
            "access g-stable-usm \"\" usm priv exact stable none none"};
        // The stable view and its users are appended to the overrides, so one agent serves both
        // the sibling and the whole-tree tests.
        options.extraConfig.insert(options.extraConfig.end(), stable.begin(), stable.end());
        agent_ = std::make_unique<test::SnmpAgent>(options);
    }
    static void TearDownTestSuite() { agent_.reset(); }

  protected:
    TRunnerSettings Settings(TRequestKind aRequest) const {
        return test::LoopbackSettings(agent_->port(), std::string(test::kCommunity), aRequest);
    }
    // The runner's result must match aExpectError, and the recorded lines are printed when it does
    // not.
    std::vector<std::string> Run(const TRunnerSettings& aSettings, bool aExpectError = false) {
        RecordingHost host;
        TRunner runner(host);
        EXPECT_EQ(runner.work(aSettings), aExpectError) << ::testing::PrintToString(host.lines);
        return host.lines;
    }
    // The four lines that open every transcript: the new test banner, the header with its time,
    // the device and the SNMP version.
    std::vector<std::string> Head(const std::string& aVersion = "SNMP v2c") const {
        return {kNewTest, HeaderPattern(), Literal("T: Device: 127.0.0.1"),
                Literal("T: " + aVersion)};
    }
    // The head is taken by value, so the tail can be appended without touching the caller's
    // vector.
    static std::vector<std::string> Join(std::vector<std::string> aHead,
                                         const std::vector<std::string>& aTail) {
        aHead.insert(aHead.end(), aTail.begin(), aTail.end());
        return aHead;
    }

    static std::unique_ptr<test::SnmpAgent> agent_;
};

std::unique_ptr<test::SnmpAgent> RunnerAgentTest::agent_;

TEST_F(RunnerAgentTest, Uptime) {
    ExpectTranscript(
        Run(Settings(TRequestKind::rkUptime)),
        Join(Head(),
             {Literal("T: Uptime"), Literal("T: SNMP Datatype: ASN_TIMETICKS"),
              Literal("T: -------"), "T: DISMAN-EVENT-MIB::sysUpTimeInstance = [0-9]+ " + kDuration,
              Literal("T: SNMP Datatype: ASN_TIMETICKS"),
              "T: HOST-RESOURCES-MIB::hrSystemUptime\\.0 = [0-9]+ " + kDuration, Literal("T: Done"),
              Literal("P: "), Literal("P: ")}));
}

// The same two uptime reads as the v2c case, over the agent's SHA and AES user; only the version
// line in the head changes.
TEST_F(RunnerAgentTest, UptimeOverSnmpV3AuthPriv) {
    TRunnerSettings s = Settings(TRequestKind::rkUptime);
    s.version = TSnmpVersionChoice::svV3;
    s.community = std::string(test::kUserShaAes.name);
    s.auth = TAuthChoice::acSHA;
    s.authPass = std::string(test::kUserShaAes.authPass);
    s.priv = TPrivChoice::pcAES;
    s.privPass = std::string(test::kUserShaAes.privPass);
    const std::vector<std::string> lines = Run(s);
    ExpectTranscript(lines, Join(Head("SNMP v3"),
                                 {Literal("T: Uptime"), Literal("T: SNMP Datatype: ASN_TIMETICKS"),
                                  Literal("T: -------"),
                                  "T: DISMAN-EVENT-MIB::sysUpTimeInstance = [0-9]+ " + kDuration,
                                  Literal("T: SNMP Datatype: ASN_TIMETICKS"),
                                  "T: HOST-RESOURCES-MIB::hrSystemUptime\\.0 = [0-9]+ " + kDuration,
                                  Literal("T: Done"), Literal("P: "), Literal("P: ")}));
}

TEST_F(RunnerAgentTest, Counter32) {
    TRunnerSettings s = Settings(TRequestKind::rkCounter32);
    s.counter32Index = 1.9;  // the spin value is truncated
    ExpectTranscript(
        Run(s), Join(Head(), {Literal("T: 32Bit Counter"), Literal("T: SNMP Datatype: ASN_COUNTER"),
                              Literal("T: -------"), "T: In: [0-9]+",
                              Literal("T: SNMP Datatype: ASN_COUNTER"), "T: Out: [0-9]+",
                              Literal("T: Done"), Literal("P: "), Literal("P: ")}));
}

TEST_F(RunnerAgentTest, Counter64) {
    ExpectTranscript(
        Run(Settings(TRequestKind::rkCounter64)),
        Join(Head(),
             {Literal("T: 64Bit Counter"), Literal("T: SNMP Datatype: ASN_COUNTER64"),
              Literal("T: -------"), "T: In: [0-9]+", Literal("T: SNMP Datatype: ASN_COUNTER64"),
              "T: Out: [0-9]+", Literal("T: Done"), Literal("P: "), Literal("P: ")}));
}

// Over v1 the 64-bit reads may fail, so their type and value lines accept any text. The warning
// framed by the star lines must still appear.
TEST_F(RunnerAgentTest, Counter64OverSnmpV1WarnsAndStillReads) {
    TRunnerSettings s = Settings(TRequestKind::rkCounter64);
    s.version = TSnmpVersionChoice::svV1;
    const std::string stars = Literal("T: " + std::string(51, '*'));
    ExpectTranscript(
        Run(s),
        Join(Head("SNMP v1"),
             {Literal("T: 64Bit Counter"), stars,
              Literal("T: Warning: 64 Bit Counters require at least SNMP V2c!"), stars,
              "T: SNMP Datatype: .*", Literal("T: -------"), "T: In: .*", "T: SNMP Datatype: .*",
              "T: Out: .*", Literal("T: Done"), Literal("P: "), Literal("P: ")}));
}

// The type and value fields hold the exact datatype line and value line that the transcript must
// show.
struct CustomCase {
    const char* name;
    std::string oid;
    TReadAs readAs;
    bool isSigned;
    std::string type;
    std::string value;
};

class RunnerCustomOidTest : public RunnerAgentTest,
                            public ::testing::WithParamInterface<CustomCase> {};

TEST_P(RunnerCustomOidTest, ShowsTheValueAsChosen) {
    const CustomCase& c = GetParam();
    TRunnerSettings s = Settings(TRequestKind::rkCustomOid);
    // The spaces around the OID do not stop the read. The title line still shows the OID as typed,
    // spaces included.
    s.customOid = " " + c.oid + " ";
    s.readAs = c.readAs;
    s.isSigned = c.isSigned;
    ExpectTranscript(Run(s), Join(Head(), {Literal("T: Custom OID  " + c.oid + " "),
                                           Literal("T: SNMP Datatype: " + c.type),
                                           Literal("T: -------"), Literal("T: Value: " + c.value),
                                           Literal("T: Done"), Literal("P: "), Literal("P: ")}));
}

// The gauge shows "42 (OK)" whether it is read as an integer or as a float. Letters in place of an
// OID fail with conversion error -2007 and type ASN_UNIVERSAL.
INSTANTIATE_TEST_SUITE_P(
    ReadAs, RunnerCustomOidTest,
    ::testing::Values(CustomCase{"string", "1.3.6.1.2.1.1.1.0", TReadAs::raString, false,
                                 "ASN_OCTET_STR", "snmpwex test agent"},
                      CustomCase{"integer_gauge", "1.3.6.1.4.1.99999.1.5.0", TReadAs::raInteger,
                                 false, "ASN_UNSIGNED", "42 (OK)"},
                      CustomCase{"float_gauge", "1.3.6.1.4.1.99999.1.5.0", TReadAs::raFloat, false,
                                 "ASN_UNSIGNED", "42 (OK)"},
                      CustomCase{"signed_integer", "1.3.6.1.4.1.99999.1.1.0", TReadAs::raInteger,
                                 true, "ASN_INTEGER", "-42 (OK)"},
                      CustomCase{"hex", "1.3.6.1.2.1.1.5.0", TReadAs::raHexBytes, false,
                                 "ASN_OCTET_STR", HexBytes("snmpwex-agent")},
                      // the failure's display text, not the value text with the code after it
                      CustomCase{"missing_object", "1.3.6.1.4.1.99999.1.9.0", TReadAs::raString,
                                 false, "SNMP_EXCEPTION_NOSUCHOBJECT",
                                 "No such object (SNMP error # 222)"},
                      CustomCase{"letters", "abc", TReadAs::raString, false, "ASN_UNIVERSAL",
                                 "Error converting OID (SNMP error # -2007)"}),
    [](const ::testing::TestParamInfo<CustomCase>& aInfo) {
        // The case name becomes the test's name suffix.
        return std::string(aInfo.param.name);
    });

TEST_F(RunnerAgentTest, ShortPassPhraseIsReportedAsAValue) {
    TRunnerSettings s = Settings(TRequestKind::rkCustomOid);
    s.customOid = "1.3.6.1.2.1.1.5.0";
    s.version = TSnmpVersionChoice::svV3;
    s.community = std::string(test::kUserSha.name);
    s.auth = TAuthChoice::acSHA;
    // Five characters, fewer than the eight that the error text asks for.
    s.authPass = "short";
    const std::vector<std::string> lines = Run(s);
    ASSERT_GE(lines.size(), 4u);
    // The value line comes fourth from the end, before "Done" and the two "P: " lines.
    EXPECT_EQ(lines[lines.size() - 4],
              "T: Value: Error in authentication password (at least 8 chars) (SNMP error # -2009)");
}

TEST_F(RunnerAgentTest, WalkOfFixedValues) {
    TRunnerSettings s = Settings(TRequestKind::rkWalk);
    s.walkOid = "1.3.6.1.4.1.99999.1";
    // A walk ends with a single "P: " line, and each variable line gives the OID, the quoted value
    // and its type.
    ExpectTranscript(
        Run(s),
        Join(Head(),
             {Literal("T: Walk 1.3.6.1.4.1.99999.1"),
              Literal("T: 1.3.6.1.4.1.99999.1.1.0 = \"-42\" [ASN_INTEGER]"),
              Literal("T: 1.3.6.1.4.1.99999.1.2.0 = \"fixed string value\" [ASN_OCTET_STR]"),
              Literal("T: 1.3.6.1.4.1.99999.1.3.0 = \"1.3.6.1.4.1.99999.42\" [ASN_OBJECT_ID]"),
              Literal("T: 1.3.6.1.4.1.99999.1.4.0 = \"4294967295\" [ASN_COUNTER]"),
              Literal("T: 1.3.6.1.4.1.99999.1.5.0 = \"42\" [ASN_UNSIGNED]"),
              Literal("T: 1.3.6.1.4.1.99999.1.6.0 = \"360000\" [ASN_TIMETICKS]"), Literal("P: ")}));
}

// Both walks stop at whole arcs: the walk of 7.1 leaves out 7.10, and the walk of 7 leaves out 71.
// The hideDataType setting drops the type suffix.
TEST_F(RunnerAgentTest, WalkStaysInsideTheSubtreeOfWholeArcs) {
    TRunnerSettings s = Settings(TRequestKind::rkWalk);
    s.hideDataType = true;
    s.walkOid = "1.3.6.1.4.1.99999.7.1";
    ExpectTranscript(Run(s),
                     Join(Head(), {Literal("T: Walk 1.3.6.1.4.1.99999.7.1"),
                                   Literal("T: 1.3.6.1.4.1.99999.7.1.0 = \"1\""), Literal("P: ")}));
    s.walkOid = "1.3.6.1.4.1.99999.7";
    ExpectTranscript(
        Run(s), Join(Head(), {Literal("T: Walk 1.3.6.1.4.1.99999.7"),
                              Literal("T: 1.3.6.1.4.1.99999.7.1.0 = \"1\""),
                              Literal("T: 1.3.6.1.4.1.99999.7.10.0 = \"10\""), Literal("P: ")}));
}

TEST_F(RunnerAgentTest, WalkOverIpv6) {
    // An IPv6 address is reached over IPv6 also when the switch says IPv4.
    for (const bool ipv6 : {true, false}) {
        SCOPED_TRACE(ipv6 ? "v6 ticked" : "v6 not ticked");
        TRunnerSettings s = Settings(TRequestKind::rkWalk);
        s.ipv6 = ipv6;
        s.address = "::1";
        s.walkOid = "1.3.6.1.4.1.99999.7";
        const std::vector<std::string> lines = Run(s);
        ASSERT_GE(lines.size(), 3u);
        // The third line is the device line, and the second to last is the walk's last variable,
        // before the closing "P: ".
        EXPECT_EQ(lines[2], "T: Device: ::1");
        EXPECT_EQ(lines[lines.size() - 2], "T: 1.3.6.1.4.1.99999.7.10.0 = \"10\" [ASN_INTEGER]");
    }
}

// "OID = value" of every variable line of a walk.
std::vector<std::string> WalkedVariables(const std::vector<std::string>& aLines) {
    // The groups are the OID, the value (which may span line breaks) and an optional type. For
    // example, T: 1.2.0 = "42" [ASN_UNSIGNED] becomes "1.2.0 = 42".
    static const std::regex kVariable(R"re(T: ([0-9.]+) = "([\s\S]*)"( \[[A-Z_0-9]+\])?)re");
    std::vector<std::string> variables;
    std::smatch match;
    for (const std::string& line : aLines) {
        if (std::regex_match(line, match, kVariable)) {
            variables.push_back(match[1].str() + " = " + match[2].str());
        }
    }
    return variables;
}

// snmpbulkwalk's lines (-On -OQ -Ot: numeric OIDs, no types, numeric time ticks) as "OID =
// value": quotes and the leading dots of OIDs taken off, and a string it shows in hex (one that
// is not text; no text value of the agent looks like hex) as its bytes, as the walk shows them.
std::vector<std::string> ToolVariables(const std::string& aOut) {
    static const std::regex kHexBytes("([0-9A-F]{2} )+");
    std::vector<std::string> variables;
    std::stringstream in(aOut);
    std::string line;
    while (std::getline(in, line)) {
        const auto equals = line.find(" = ");
        // Only variable lines begin with a dot and contain " = "; all other output is skipped.
        if (line.empty() || line[0] != '.' || equals == std::string::npos) {
            continue;
        }
        std::string value = line.substr(equals + 3);
        if (value.starts_with("No more variables left")) {
            continue;  // the end of the MIB view after the last variable
        }
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        } else if (!value.empty() && value.front() == '.') {
            value.erase(0, 1);
        }
        // The pattern matches only whole groups of two uppercase hex digits, each followed by a
        // space.
        if (std::regex_match(value, kHexBytes)) {
            std::string bytes;
            // Each pair starts three characters after the previous one. For example, "41 42 " (six
            // characters) reads pairs at 0 and 3 and stops at 6.
            for (std::size_t i = 0; i + 2 < value.size() + 1; i += 3) {
                bytes.push_back(static_cast<char>(std::stoi(value.substr(i, 2), nullptr, 16)));
            }
            value = bytes;
        }
        // The walk shows a value's control characters as escapes, as in every log line.
        variables.push_back(line.substr(1, equals - 1) + " = " + PrintableLogText(value));
    }
    return variables;
}

// The whole tree the agent shows: GETBULK walks of several sizes show exactly the lines of the
// GET-NEXT walk, and the variables Net-SNMP's own snmpbulkwalk finds.
TEST_F(RunnerAgentTest, BulkWalkOfTheWholeTreeMatchesGetNextAndSnmpbulkwalk) {
    TRunnerSettings v2c = Settings(TRequestKind::rkWalk);
    v2c.community = std::string(kStableCommunity);
    TRunnerSettings v3 = v2c;
    v3.version = TSnmpVersionChoice::svV3;
    v3.community = std::string(kStableUser.name);
    v3.auth = TAuthChoice::acSHA;
    v3.authPass = std::string(kStableUser.authPass);
    v3.priv = TPrivChoice::pcAES;
    v3.privPass = std::string(kStableUser.privPass);
    const std::vector<std::pair<TRunnerSettings, test::Credentials>> cases{
        {v2c, test::Credentials::v2c(kStableCommunity)}, {v3, test::Credentials::v3(kStableUser)}};
    // The pair is copied, so setting walkOid and the bulk options changes only this case's
    // settings.
    for (auto [settings, credentials] : cases) {
        SCOPED_TRACE(credentials.describe());
        // Starting at "1" walks every variable the agent's view allows.
        settings.walkOid = "1";
        const std::vector<std::string> getNext = Run(settings);
        const test::ProcessResult tool =
            agent_->runTool("snmpbulkwalk", credentials, {"-On", "-OQ", "-Ot", "-Cr25"}, {".1"});
        ASSERT_EQ(tool.exitCode, 0) << tool.err;
        const std::vector<std::string> expected = ToolVariables(tool.out);
        const std::vector<std::string> walked = WalkedVariables(getNext);
        EXPECT_EQ(walked.size(), expected.size());
        // Only the shorter length is compared, so a count mismatch is reported without reading
        // past either list. The first differing variable stops the case.
        for (std::size_t i = 0; i < std::min(walked.size(), expected.size()); ++i) {
            ASSERT_EQ(walked[i], expected[i]) << "variable " << i;
        }
        // A walk with more than 100 variables shows that the whole tree was compared, not an empty
        // or truncated walk.
        EXPECT_GT(expected.size(), 100u);
        // Several repetition counts, one of them far above 25, must all give lines identical to
        // the GET-NEXT walk's.
        for (const std::int32_t repetitions : {25, 7, 1000}) {
            settings.walkBulk = true;
            settings.walkBulkRepetitions = repetitions;
            EXPECT_EQ(Run(settings), getNext) << repetitions;
        }
    }
}

// The check reports a name that does not resolve as a socket error result of each read.
TEST_F(RunnerAgentTest, UnknownHostInASingleRead) {
    TRunnerSettings s = Settings(TRequestKind::rkCustomOid);
    // Names under the reserved ".invalid" domain never resolve.
    s.address = "no-such-host.invalid";
    s.customOid = "1.3.6.1.2.1.1.5.0";
    ExpectTranscript(Run(s), {kNewTest, HeaderPattern(), Literal("T: Device: no-such-host.invalid"),
                              Literal("T: SNMP v2c"), Literal("T: Custom OID 1.3.6.1.2.1.1.5.0"),
                              Literal("T: SNMP Datatype: ASN_UNIVERSAL"), Literal("T: -------"),
                              "T: Value: .+ \\(socket error # -?[0-9]+\\)", Literal("T: Done"),
                              Literal("P: "), Literal("P: ")});
}

}  // namespace
}  // namespace snmpwex
