// The walk's end conditions and the list read against a scripted agent whose answers the test
// chooses: subtree ends, the same OID again, error codes, Stop, time-out.
#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Runner.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/support/ScriptedResponder.h"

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

[[maybe_unused]] auto* const gLibrary =
    ::testing::AddGlobalTestEnvironment(new test::RunnerLibraryEnvironment);

std::vector<std::uint32_t> Arcs(const std::string& aOid) {
    std::vector<std::uint32_t> arcs;
    std::stringstream in(aOid);
    std::string part;
    while (std::getline(in, part, '.')) {
        if (!part.empty()) {
            arcs.push_back(static_cast<std::uint32_t>(std::stoul(part)));
        }
    }
    return arcs;
}

// A small MIB view: get-next answers the next OID in arc order, endOfMibView after the last.
class Tree {
  public:
    void integer(const std::string& aOid, std::int32_t aValue) {
        FValues.emplace(Arcs(aOid), VarBind::integer(aOid, aValue));
    }
    Reply answer(const SnmpRequest& aRequest) const {
        const std::string& oid = aRequest.oids.at(0);
        auto it = FValues.upper_bound(Arcs(oid));
        if (it == FValues.end()) {
            return Reply::values({VarBind::endOfMibView(oid)});
        }
        return Reply::values({it->second});
    }

  private:
    std::map<std::vector<std::uint32_t>, VarBind> FValues;
};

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

    // The lines between the walk's title line and the closing empty line.
    std::vector<std::string> WalkLines() const {
        std::vector<std::string> lines;
        bool inside = false;
        for (const std::string& line : host.lines) {
            if (!inside && line.starts_with("T: Walk ")) {
                inside = true;
            } else if (inside && line != "P: " && !line.starts_with("E: ")) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    Tree tree;
    ScriptedResponder responder;
    RecordingHost host;
};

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
        // an answer of the same length as the root ends the walk at once
        {"1.3.6.1.2.1.2.2.1.1.1", {}},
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
