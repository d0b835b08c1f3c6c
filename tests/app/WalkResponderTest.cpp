// The walk's end conditions and the list read against a scripted agent whose answers the test
// chooses: subtree ends, the same OID again, error codes, Stop, time-out.
#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/Runner.h"
#include "app/RunnerText.h"
#include "snmpconst/SnmpResultCodes.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex {
namespace {

using test::ExpectTranscript;
using test::HeaderPattern;
using test::Literal;
using test::RecordingHost;
using test::Reply;
using test::ScriptedResponder;
using test::SnmpRequest;
using test::VarBind;
namespace ber = test::ber;

[[maybe_unused]] auto* const gLibrary =
    ::testing::AddGlobalTestEnvironment(new test::RunnerLibraryEnvironment);

// A small MIB view: get-next answers the next OID in arc order, endOfMibView after the last;
// a GETBULK answers up to max-repetitions OIDs in a row, ending with endOfMibView when the view
// ends first.
class Tree {
  public:
    void integer(const std::string& aOid, std::int32_t aValue) {
        FValues.emplace(test::OidArcs(aOid), VarBind::integer(aOid, aValue));
    }
    void octets(const std::string& aOid, std::string_view aBytes) {
        FValues.emplace(test::OidArcs(aOid), VarBind::octets(aOid, aBytes));
    }
    Reply answer(const SnmpRequest& aRequest) const {
        std::string oid = aRequest.oids.at(0);
        const std::int64_t count =
            aRequest.pduType == ber::tag::kGetBulkRequest ? aRequest.maxRepetitions() : 1;
        std::vector<VarBind> binds;
        for (std::int64_t i = 0; i < count; ++i) {
            auto it = FValues.upper_bound(test::OidArcs(oid));
            if (it == FValues.end()) {
                binds.push_back(VarBind::endOfMibView(oid));
                break;
            }
            binds.push_back(it->second);
            oid = it->second.oid;
        }
        return Reply::values(binds);
    }

  private:
    std::map<std::vector<std::uint32_t>, VarBind> FValues;
};

// The line that ends a walk whose agent went back from aPrevious to aOid.
std::string GoingBackLine(const std::string& aOid, const std::string& aPrevious) {
    return "T: Error: GetNext returned an OID that does not follow the last one: " + aOid +
           " after " + aPrevious + ", Please contact device manufacturer for support";
}

class WalkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tree.integer("1.3.6.1.2.1.2.2.1.1.1", 1);
        tree.integer("1.3.6.1.2.1.2.2.1.1.2", 2);
        tree.integer("1.3.6.1.2.1.2.2.1.10.1", 100);
        tree.integer("1.3.6.1.2.1.25.1.1.0", 5);
        responder.setHandler([this](const SnmpRequest& r) { return tree.answer(r); });
    }

    TRunnerSettings Walk(const std::string& aRoot) {
        TRunnerSettings s =
            test::LoopbackSettings(responder.port(), "public", TRequestKind::rkWalk);
        s.walkOid = aRoot;
        return s;
    }
    TRunnerSettings BulkWalk(const std::string& aRoot, std::int32_t aRepetitions) {
        TRunnerSettings s = Walk(aRoot);
        s.walkBulk = true;
        s.walkBulkRepetitions = aRepetitions;
        return s;
    }
    // The lines between the walk's title line and the closing empty line.
    std::vector<std::string> WalkLines() const { return test::WalkLines(host.lines); }

    Tree tree;
    ScriptedResponder responder;
    RecordingHost host;
};

// The bytes of each string value as Net-SNMP's snmpwalk -Ox shows them ("Hex-STRING: 00 16 C7",
// wrapped over several lines for long values), by OID.
std::map<std::string, std::string> HexStringsOf(const std::string& aToolOutput) {
    std::map<std::string, std::string> values;
    std::istringstream lines(aToolOutput);
    std::string line;
    std::string oid;
    while (std::getline(lines, line)) {
        std::string hex = line;
        if (line.starts_with(".")) {
            const std::size_t marker = line.find(" = Hex-STRING: ");
            oid = line.substr(1, line.find(' ') - 1);
            values[oid];
            hex = marker == std::string::npos ? "" : line.substr(marker + 15);
        }
        std::istringstream pairs(hex);
        for (std::string pair; pairs >> pair;) {
            values[oid] += static_cast<char>(std::stoi(pair, nullptr, 16));
        }
    }
    return values;
}

// The bytes a walk line shows, read back by the forms a binary value takes for its length.
std::string BytesOfShownValue(const std::string& aShown, std::size_t aLength) {
    std::string bytes;
    if (aLength == 16) {
        bytes.resize(16);
        return ::inet_pton(AF_INET6, aShown.c_str(), bytes.data()) == 1 ? bytes : "(no IPv6)";
    }
    const char separator = aLength == 4 ? '.' : (aLength == 6 || aLength == 8) ? ':' : ' ';
    std::istringstream parts(aShown);
    for (std::string part; std::getline(parts, part, separator);) {
        bytes += static_cast<char>(std::stoi(part, nullptr, aLength == 4 ? 10 : 16));
    }
    return bytes;
}

// No byte of a device's value is replaced or dropped: UTF-8 text is shown as it is, any other
// value as its bytes, and both read back to exactly what Net-SNMP's own walk reads.
TEST(WalkBytes, EveryStringValueReadsBackToNetSnmpsBytes) {
    Tree tree;
    const std::string root = "1.3.6.1.4.1.99999.5";
    std::map<std::string, std::string> served;
    const auto serve = [&](int aArc, std::string aBytes) {
        const std::string oid = root + "." + std::to_string(aArc);
        tree.octets(oid, aBytes);
        served[oid] = std::move(aBytes);
    };
    serve(1, std::string("\x00\x16\xC7\x02\x6E\xC0", 6));          // a MAC address
    serve(2, std::string("\x07\xEA\x0C\x0E\x03\x2A\x05\x00", 8));  // DateAndTime
    serve(3, "plain text");
    serve(4, "Gr\xC3\xBC\xC3\x9F\x65 \xCE\xB5\xCE\xBB \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x99\x82");
    serve(5, std::string("\xC0\xA8\x00\x01", 4));
    std::mt19937 random(20261214);
    for (int length = 1; length <= 40; ++length) {
        std::string bytes;
        for (int i = 0; i < length; ++i) {
            bytes += static_cast<char>(random() % 256);
        }
        // 0xFF is never part of UTF-8: the value is binary whatever the rest.
        bytes[random() % bytes.size()] = '\xFF';
        serve(100 + length, bytes);
    }
    ScriptedResponder responder;
    responder.setHandler([&](const SnmpRequest& r) { return tree.answer(r); });

    const test::ProcessResult tool =
        test::runSnmpTool("snmpwalk", test::Credentials::v2c("public"), responder.peer(),
                          {"-r", "0", "-t", "2", "-On", "-Ox"}, {root});
    ASSERT_TRUE(tool.ok()) << tool.err;
    const std::map<std::string, std::string> netSnmp = HexStringsOf(tool.out);
    ASSERT_EQ(netSnmp, served);

    RecordingHost host;
    TRunnerSettings settings =
        test::LoopbackSettings(responder.port(), "public", TRequestKind::rkWalk);
    settings.walkOid = root;
    settings.hideDataType = true;
    TRunner runner(host);
    EXPECT_FALSE(runner.work(settings));
    const std::vector<std::string> lines = test::WalkLines(host.lines);
    ASSERT_EQ(lines.size(), served.size());
    for (const std::string& line : lines) {
        const std::size_t equals = line.find(" = \"");
        ASSERT_NE(equals, std::string::npos) << line;
        const std::string oid = line.substr(3, equals - 3);
        const std::string shown = line.substr(equals + 4, line.size() - equals - 5);
        const std::string& bytes = netSnmp.at(oid);
        const bool text = oid == root + ".3" || oid == root + ".4";
        EXPECT_EQ(text ? shown : BytesOfShownValue(shown, bytes.size()), bytes) << line;
    }
    EXPECT_EQ(lines.front(), "T: " + root + ".1 = \"00:16:C7:02:6E:C0\"");
}

TEST_F(WalkTest, GoldenTranscriptOfASubtree) {
    TRunner runner(host);
    EXPECT_FALSE(runner.work(Walk(" 1.3.6.1.2.1.2.2.1.1 ")));
    ExpectTranscript(host.lines,
                     {Literal("P: ----------------------- New Test -----------------------"),
                      HeaderPattern(), Literal("T: Device: 127.0.0.1"), Literal("T: SNMP v2c"),
                      Literal("T: Walk  1.3.6.1.2.1.2.2.1.1 "),
                      Literal("T: 1.3.6.1.2.1.2.2.1.1.1 = \"1\" [ASN_INTEGER]"),
                      Literal("T: 1.3.6.1.2.1.2.2.1.1.2 = \"2\" [ASN_INTEGER]"), Literal("P: ")});
    EXPECT_FALSE(runner.IsWalkRunning());
    // Progress for the first variable and a last one with the total.
    ASSERT_GE(host.progress.size(), 2u);
    EXPECT_EQ(host.progress.front().percent, -1);
    EXPECT_TRUE(host.progress.front().text.starts_with("Walk: 1 variable, "))
        << host.progress.front().text;
    EXPECT_TRUE(host.progress.back().text.starts_with("Walk: 2 variables, "))
        << host.progress.back().text;
}

TEST_F(WalkTest, EndsAtTheFirstOidOutsideTheSubtree) {
    struct Case {
        std::string root;
        std::vector<std::string> lines;
    };
    // A text prefix would take ...1.10.1 into ...1.1 and 1.3.6.1.2.1.25 into 1.3.6.1.2.1.2.
    const std::vector<Case> cases{
        {"1.3.6.1.2.1.2.2.1.1",
         {"T: 1.3.6.1.2.1.2.2.1.1.1 = \"1\"", "T: 1.3.6.1.2.1.2.2.1.1.2 = \"2\""}},
        {"1.3.6.1.2.1.2",
         {"T: 1.3.6.1.2.1.2.2.1.1.1 = \"1\"", "T: 1.3.6.1.2.1.2.2.1.1.2 = \"2\"",
          "T: 1.3.6.1.2.1.2.2.1.10.1 = \"100\""}},
        // an answer of the same length as the root ends the walk at once, and says so
        {"1.3.6.1.2.1.2.2.1.1.1", {"T: No variable found in the subtree 1.3.6.1.2.1.2.2.1.1.1"}},
        // the end of the MIB view ends the walk without a further line
        {"1.3.6.1.2.1.25", {"T: 1.3.6.1.2.1.25.1.1.0 = \"5\""}},
    };
    for (const Case& c : cases) {
        host = RecordingHost{};
        TRunner runner(host);
        TRunnerSettings s = Walk(c.root);
        s.hideDataType = true;
        EXPECT_FALSE(runner.work(s)) << c.root;
        EXPECT_EQ(WalkLines(), c.lines) << c.root;
    }
}

TEST_F(WalkTest, ErrorCodesEndTheWalkWithTheirLine) {
    struct Case {
        std::function<Reply(const SnmpRequest&)> answer;
        std::string last;
    };
    const std::vector<Case> cases{
        {[](const SnmpRequest&) { return Reply::error(5, 1, {VarBind::null("1.3.6.1.2.1.2")}); },
         "T: Error: Generic Error (SNMP error # 5)"},
        {[](const SnmpRequest& r) { return Reply::values({VarBind::noSuchInstance(r.oids[0])}); },
         "T: End of MIB subtree."},
    };
    for (const Case& c : cases) {
        host = RecordingHost{};
        // The responder calls a copy of the handler: the count lives outside it.
        int answered = 0;
        responder.setHandler(
            [&](const SnmpRequest& r) { return answered++ == 0 ? tree.answer(r) : c.answer(r); });
        TRunner runner(host);
        EXPECT_FALSE(runner.work(Walk("1.3.6.1.2.1.2")));
        const std::vector<std::string> lines = WalkLines();
        ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(host.lines);
        EXPECT_EQ(lines.back(), c.last);
    }
}

TEST_F(WalkTest, NoAnswerEndsWithTheTimeoutCode) {
    responder.setHandler([](const SnmpRequest&) { return Reply::drop(); });
    TRunner runner(host);
    EXPECT_FALSE(runner.work(Walk("1.3.6.1.2.1.2")));
    EXPECT_EQ(WalkLines(),
              (std::vector<std::string>{
                  "T: Error: No response (check: firewalls, routing, snmp settings of device, "
                  "IPs, SNMP version, community, passwords etc) (SNMP error # -2003)"}));
}

TEST_F(WalkTest, TheSameOidAgainEndsTheWalkWithoutAnErrorLine) {
    int answered = 0;
    responder.setHandler([&](const SnmpRequest& r) {
        // The first answer is fine; afterwards the agent repeats the OID it was asked for.
        if (answered++ == 0) {
            return tree.answer(r);
        }
        return Reply::values({VarBind::integer(r.oids[0], 9)});
    });
    TRunner runner(host);
    EXPECT_TRUE(runner.work(Walk("1.3.6.1.2.1.2")));
    EXPECT_EQ(WalkLines(),
              (std::vector<std::string>{"T: 1.3.6.1.2.1.2.2.1.1.1 = \"1\" [ASN_INTEGER]"}));
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("returned same OID"), std::string::npos) << host.errors[0];
    EXPECT_FALSE(runner.IsWalkRunning()) << "the walk mark is cleared on every end";
}

TEST_F(WalkTest, StopEndsTheWalkAndLastsOneTest) {
    tree.integer("1.3.6.1.2.1.2.2.1.1.3", 3);
    TRunner runner(host);
    // Stop arrives after the title line and the first variable line have been written
    // (Device, version, title, one variable).
    host.stopAfterTimedLines = 4;
    host.stop = &runner.Stop();
    EXPECT_FALSE(runner.work(Walk("1.3.6.1.2.1.2.2.1.1")));
    EXPECT_EQ(WalkLines(),
              (std::vector<std::string>{"T: 1.3.6.1.2.1.2.2.1.1.1 = \"1\" [ASN_INTEGER]",
                                        "T: Walk canceled by user"}));
    EXPECT_FALSE(runner.StopRequested());

    host = RecordingHost{};
    EXPECT_FALSE(runner.work(Walk("1.3.6.1.2.1.2.2.1.1")));
    EXPECT_EQ(WalkLines().size(), 3u) << "the next test starts without the Stop";
}

TEST_F(WalkTest, UnresolvableAddressEndsTheTestWithAnError) {
    TRunner runner(host);
    TRunnerSettings s = Walk("1.3.6.1.2.1.2");
    s.address = "no-such-host.invalid";
    EXPECT_TRUE(runner.work(s));
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("no-such-host.invalid"), std::string::npos) << host.errors[0];
    EXPECT_EQ(responder.requestCount(), 0u);
    EXPECT_FALSE(runner.IsWalkRunning());
}

// --- GETBULK walk ----------------------------------------------------------------------------

// What one walk showed and asked for.
struct WalkRun {
    std::vector<std::string> lines;
    std::vector<SnmpRequest> requests;
};

class BulkWalkTest : public WalkTest {
  protected:
    WalkRun Run(const TRunnerSettings& aSettings, bool aExpectError = false) {
        host = RecordingHost{};
        const std::size_t before = responder.requestCount();
        TRunner runner(host);
        EXPECT_EQ(runner.work(aSettings), aExpectError) << ::testing::PrintToString(host.lines);
        std::vector<SnmpRequest> all = responder.requests();
        return {host.lines,
                std::vector<SnmpRequest>(all.begin() + static_cast<long>(before), all.end())};
    }
    static std::vector<std::int64_t> Repetitions(const std::vector<SnmpRequest>& aRequests) {
        std::vector<std::int64_t> asked;
        for (const SnmpRequest& r : aRequests) {
            EXPECT_EQ(r.pduType, ber::tag::kGetBulkRequest);
            EXPECT_EQ(r.nonRepeaters(), 0);
            asked.push_back(r.maxRepetitions());
        }
        return asked;
    }
    static std::vector<std::string> Between(const std::vector<std::string>& aLines) {
        return test::WalkLines(aLines);
    }
};

// The same tree walked with GET-NEXT and with GETBULK: the same transcript, one GET-NEXT per
// variable and one GETBULK per max-repetitions variables, wherever the subtree or the MIB view
// ends inside an answer.
TEST_F(BulkWalkTest, ShowsTheTranscriptOfTheGetNextWalk) {
    for (int i = 1; i <= 7; ++i) {
        tree.integer("1.3.6.1.2.1.2.2.1.2." + std::to_string(i), 20 + i);
    }
    struct Case {
        std::string root;
        std::int32_t repetitions;
    };
    const std::vector<Case> cases{
        {"1.3.6.1.2.1.2.2.1.1", 3},    // the subtree ends inside the first answer
        {"1.3.6.1.2.1.2.2.1.1", 2},    // ... with the first variable of the second
        {"1.3.6.1.2.1.2", 4},          // ... inside a later answer
        {"1.3.6.1.2.1.2", 1},          // one variable per request
        {"1.3.6.1.2.1.2", 25},         // the whole subtree in one answer
        {"1.3.6.1.2.1.25", 4},         // the MIB view ends inside the answer
        {"1", 5},                      // the whole tree, up to the end of the MIB view
        {"1", 12},                     // ... in one answer ending with endOfMibView
        {"1.3.6.1.2.1.2.2.1.1.1", 3},  // nothing below the root
        {"1.3.6.1.2.1.3", 3},          // the first answer lies outside
    };
    for (const Case& c : cases) {
        const WalkRun getNext = Run(Walk(c.root));
        const WalkRun bulk = Run(BulkWalk(c.root, c.repetitions));
        EXPECT_EQ(bulk.lines, getNext.lines) << c.root << " by " << c.repetitions;
        const std::vector<std::string> shown = Between(getNext.lines);
        const auto variables = std::count_if(shown.begin(), shown.end(), [](const std::string& l) {
            return l.find(" = \"") != std::string::npos;
        });
        // Every walk asks once more than it shows: the answer that ends it.
        EXPECT_EQ(static_cast<std::int64_t>(getNext.requests.size()), variables + 1) << c.root;
        for (const SnmpRequest& r : getNext.requests) {
            EXPECT_EQ(r.pduType, ber::tag::kGetNextRequest);
        }
        EXPECT_EQ(Repetitions(bulk.requests),
                  std::vector<std::int64_t>(static_cast<std::size_t>(variables / c.repetitions + 1),
                                            c.repetitions))
            << c.root << " by " << c.repetitions;
        ASSERT_FALSE(bulk.requests.empty());
        ASSERT_FALSE(getNext.requests.empty());
        EXPECT_EQ(bulk.requests.front().oids, getNext.requests.front().oids) << c.root;
    }
}

// An agent that cannot fit the answer into one message is asked for half as many variables
// until it can, down to one; the smaller number stays for the rest of the walk.
TEST_F(BulkWalkTest, TooBigHalvesTheRepetitionsDownToOne) {
    struct Case {
        std::int32_t repetitions;
        std::int64_t fits;  // the most variables the agent answers without tooBig
        std::vector<std::int64_t> asked;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> all{"T: 1.3.6.1.2.1.2.2.1.1.1 = \"1\"",
                                       "T: 1.3.6.1.2.1.2.2.1.1.2 = \"2\"",
                                       "T: 1.3.6.1.2.1.2.2.1.10.1 = \"100\""};
    const std::vector<Case> cases{
        {10, 3, {10, 5, 2, 2}, all},
        {3, 1, {3, 1, 1, 1, 1}, all},
        {10, 0, {10, 5, 2, 1}, {"T: " + *WalkEndLine(1)}},
    };
    for (const Case& c : cases) {
        responder.setHandler([&](const SnmpRequest& r) {
            if (r.maxRepetitions() > c.fits) {
                return Reply::error(1, 0, {VarBind::null(r.oids.at(0))});
            }
            return tree.answer(r);
        });
        TRunnerSettings s = BulkWalk("1.3.6.1.2.1.2", c.repetitions);
        s.hideDataType = true;
        const WalkRun run = Run(s);
        EXPECT_EQ(Repetitions(run.requests), c.asked) << c.repetitions << " fits " << c.fits;
        EXPECT_EQ(Between(run.lines), c.lines) << c.repetitions << " fits " << c.fits;
    }
}

TEST_F(BulkWalkTest, OverSnmpV1WalksWithGetNextAfterOneLine) {
    TRunnerSettings s = BulkWalk("1.3.6.1.2.1.2.2.1.1", 25);
    s.version = TSnmpVersionChoice::svV1;
    s.hideDataType = true;
    const WalkRun run = Run(s);
    EXPECT_EQ(Between(run.lines),
              (std::vector<std::string>{"T: GetBulk needs SNMP v2c or v3: walking with GetNext",
                                        "T: 1.3.6.1.2.1.2.2.1.1.1 = \"1\"",
                                        "T: 1.3.6.1.2.1.2.2.1.1.2 = \"2\""}));
    ASSERT_EQ(run.requests.size(), 3u);
    for (const SnmpRequest& r : run.requests) {
        EXPECT_EQ(r.pduType, ber::tag::kGetNextRequest);
        EXPECT_EQ(r.version, 0);
    }
}

// Both walks end on the same answers the same way.
TEST_F(BulkWalkTest, EndConditionsOfBothWalks) {
    struct Case {
        const char* name;
        // Answers the request after the first variable (the first is the tree's own answer).
        std::function<Reply(const SnmpRequest&)> then;
        std::vector<std::string> lines;
    };
    const std::string first = "T: 1.3.6.1.2.1.2.2.1.1.1 = \"1\"";
    const std::vector<Case> cases{
        {"error status",
         [](const SnmpRequest& r) { return Reply::error(5, 1, {VarBind::null(r.oids[0])}); },
         {first, "T: " + *WalkEndLine(5)}},
        {"noSuchInstance",
         [](const SnmpRequest& r) { return Reply::values({VarBind::noSuchInstance(r.oids[0])}); },
         {first, "T: End of MIB subtree."}},
        {"no answer",
         [](const SnmpRequest&) { return Reply::drop(); },
         {first, "T: " + *WalkEndLine(kSNMPResultTimeout)}},
        // an OID before the one shown last ends the walk with the sanity check's error line
        {"going back",
         [](const SnmpRequest&) {
             return Reply::values({VarBind::integer("1.3.6.1.2.1.2.2.1.0", 0)});
         },
         {first, GoingBackLine("1.3.6.1.2.1.2.2.1.0", "1.3.6.1.2.1.2.2.1.1.1")}},
    };
    for (const Case& c : cases) {
        for (const bool bulk : {false, true}) {
            // GETBULK by one: the second request meets the answer under test, as with GET-NEXT.
            int answered = 0;
            responder.setHandler(
                [&](const SnmpRequest& r) { return answered++ == 0 ? tree.answer(r) : c.then(r); });
            TRunnerSettings s = bulk ? BulkWalk("1.3.6.1.2.1.2", 1) : Walk("1.3.6.1.2.1.2");
            s.hideDataType = true;
            const WalkRun run = Run(s);
            EXPECT_EQ(Between(run.lines), c.lines) << c.name << (bulk ? " bulk" : " getnext");
            for (const SnmpRequest& r : run.requests) {
                EXPECT_EQ(r.pduType, bulk ? ber::tag::kGetBulkRequest : ber::tag::kGetNextRequest)
                    << c.name;
            }
        }
    }
}

// Inside one answer: the variable after an error or an exception, or after an OID that does
// not advance, is not shown.
TEST_F(BulkWalkTest, EndsInsideAnAnswer) {
    struct Case {
        const char* name;
        std::vector<VarBind> answer;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {"noSuchInstance",
         {VarBind::integer("1.3.6.1.2.1.2.1.1", 1), VarBind::noSuchInstance("1.3.6.1.2.1.2.1.2"),
          VarBind::integer("1.3.6.1.2.1.2.1.3", 3)},
         {"T: 1.3.6.1.2.1.2.1.1 = \"1\"", "T: End of MIB subtree."}},
        {"going back",
         {VarBind::integer("1.3.6.1.2.1.2.1.5", 5), VarBind::integer("1.3.6.1.2.1.2.1.4", 4),
          VarBind::integer("1.3.6.1.2.1.2.1.6", 6)},
         {"T: 1.3.6.1.2.1.2.1.5 = \"5\"", GoingBackLine("1.3.6.1.2.1.2.1.4", "1.3.6.1.2.1.2.1.5")}},
        {"endOfMibView",
         {VarBind::integer("1.3.6.1.2.1.2.1.1", 1), VarBind::endOfMibView("1.3.6.1.2.1.2.1.1"),
          VarBind::integer("1.3.6.1.2.1.2.1.3", 3)},
         {"T: 1.3.6.1.2.1.2.1.1 = \"1\""}},
    };
    for (const Case& c : cases) {
        responder.setHandler([&](const SnmpRequest&) { return Reply::values(c.answer); });
        TRunnerSettings s = BulkWalk("1.3.6.1.2.1.2", 3);
        s.hideDataType = true;
        const WalkRun run = Run(s);
        EXPECT_EQ(Between(run.lines), c.lines) << c.name;
        EXPECT_EQ(run.requests.size(), 1u) << c.name;
    }
}

// Stop is looked at after every variable: a variable of the last answer that is still to be
// shown, and a request that is still to be sent, are dropped.
TEST_F(BulkWalkTest, StopBetweenVariablesAndBetweenRequests) {
    tree.integer("1.3.6.1.2.1.2.2.1.1.3", 3);
    struct Case {
        const char* name;
        bool bulk;
        int stopAfterVariables;
        std::size_t requests;
    };
    const std::vector<Case> cases{
        {"bulk, between variables", true, 1, 1},
        {"bulk, between requests", true, 2, 1},
        {"getnext, between requests", false, 1, 1},
    };
    for (const Case& c : cases) {
        TRunnerSettings s =
            c.bulk ? BulkWalk("1.3.6.1.2.1.2.2.1.1", 2) : Walk("1.3.6.1.2.1.2.2.1.1");
        s.hideDataType = true;
        host = RecordingHost{};
        const std::size_t before = responder.requestCount();
        TRunner runner(host);
        // Device, version and title come before the variables.
        host.stopAfterTimedLines = 3 + c.stopAfterVariables;
        host.stop = &runner.Stop();
        EXPECT_FALSE(runner.work(s)) << c.name;
        std::vector<std::string> expected{"T: 1.3.6.1.2.1.2.2.1.1.1 = \"1\"",
                                          "T: 1.3.6.1.2.1.2.2.1.1.2 = \"2\""};
        expected.resize(static_cast<std::size_t>(c.stopAfterVariables));
        expected.push_back("T: Walk canceled by user");
        EXPECT_EQ(Between(host.lines), expected) << c.name;
        EXPECT_EQ(responder.requestCount() - before, c.requests) << c.name;
    }
}

TEST_F(WalkTest, ListReadLogsOneLinePerOid) {
    responder.setHandler([](const SnmpRequest& r) {
        std::vector<VarBind> binds;
        for (std::size_t i = 0; i < r.oids.size(); ++i) {
            binds.push_back(VarBind::integer(r.oids[i], static_cast<std::int32_t>(10 + i)));
        }
        return Reply::values(binds);
    });
    TRunner runner(host);
    runner.RegisterRequest(TRequestKind::rkScript, [](TRunner& r) {
        r.multiGet({"1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.1.5.0"});
    });
    TRunnerSettings s = Walk("");
    s.request = TRequestKind::rkScript;
    EXPECT_FALSE(runner.work(s));
    std::vector<std::string> results;
    for (const std::string& line : host.lines) {
        if (line.find(": Result= ") != std::string::npos) {
            results.push_back(line);
        }
    }
    EXPECT_EQ(results, (std::vector<std::string>{"T: 1.3.6.1.2.1.1.3.0: Result= 0 Value=10",
                                                 "T: 1.3.6.1.2.1.1.5.0: Result= 0 Value=11"}));
    EXPECT_GT(host.lines.size(), results.size() + 5) << "the client's trace lines are logged too";
}

TEST_F(WalkTest, ListReadWithoutAnswerLogsTheCode) {
    responder.setHandler([](const SnmpRequest&) { return Reply::drop(); });
    TRunner runner(host);
    runner.RegisterRequest(TRequestKind::rkScript, [](TRunner& r) {
        r.multiGet({"1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.1.5.0"});
    });
    TRunnerSettings s = Walk("");
    s.request = TRequestKind::rkScript;
    runner.work(s);
    ASSERT_GE(host.lines.size(), 2u);
    EXPECT_EQ(host.lines[host.lines.size() - 2],
              "T: Get OID list returns: No response (check: firewalls, routing, snmp settings "
              "of device, IPs, SNMP version, community, passwords etc) (SNMP error # -2003)");
    EXPECT_TRUE(runner.HadFailedRead());
    for (const std::string& line : host.lines) {
        EXPECT_EQ(line.find(": Result= "), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace snmpwex
