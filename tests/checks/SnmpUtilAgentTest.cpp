// The walk and table utilities against the real agent: GETBULK and GET-NEXT walks agree with
// each other and with Net-SNMP's own snmpwalk, a column ends where the next column begins even
// when its number starts with the same digits, the time limit, table walks and the row search.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "checks/SnmpUtil.h"
#include "framework/HalProperty.h"
#include "snmpclient/OIDValue.h"
#include "snmpclient/OIDValueList.h"
#include "snmpclient/QorSNMPException.h"
#include "snmpclient/SNMPNet.h"
#include "tests/checks/CheckTestSupport.h"
#include "tests/checks/SnmpUtilTestSupport.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex::test {
namespace {

// Registering at static initialisation lets gtest run the environment's set-up before any test in
// this binary; the pointer is kept only so that the call is made.
[[maybe_unused]] ::testing::Environment* const kLibrary =
    ::testing::AddGlobalTestEnvironment(new SnmpLibraryEnvironment);

using Walked = std::vector<std::pair<std::string, std::string>>;

// Turns a walk result into (OID, value text) pairs in walk order, so that a whole walk can be
// compared with ToolWalk's result in one EXPECT_EQ.
Walked OidsAndValues(const TOIDValueList& aList) {
    Walked walked;
    for (const TOIDValue& value : aList) {
        walked.emplace_back(value.oid(), value.getString());
    }
    return walked;
}

// Drops the values and keeps the OIDs in order, for subtrees whose values may differ between two
// walks.
std::vector<std::string> OidsOf(const Walked& aWalked) {
    std::vector<std::string> oids;
    for (const auto& [oid, value] : aWalked) {
        oids.push_back(oid);
    }
    return oids;
}

// snmpwalk -Oqn: ".oid value" per line, as (oid without the dot, value text).
Walked ToolWalk(const SnmpAgent& aAgent, const std::string& aOid) {
    // A failed tool run is reported but does not stop the test; the empty or partial result then
    // fails the caller's comparisons.
    const ProcessResult result = aAgent.snmpwalk(Credentials::v2c(), aOid, {"-Oqn"});
    EXPECT_TRUE(result.ok()) << result.err;
    Walked walked;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        // Only lines that begin with a dot hold an OID; empty lines and any other text are
        // skipped.
        if (line.empty() || line.front() != '.') {
            continue;
        }
        const auto blank = line.find(' ');
        walked.emplace_back(line.substr(1, blank - 1),
                            blank == std::string::npos ? std::string() : line.substr(blank + 1));
    }
    return walked;
}

// Each Client call builds a new client to the fixture's agent, using the test community and a 2000
// ms time-out; aBulk selects GETBULK and aV1 selects version 1.
class SnmpUtilOnAgent : public SnmpAgentFixture {
  protected:
    std::unique_ptr<TSNMPNet> Client(bool aBulk, bool aV1 = false) {
        WalkClientOptions options;
        options.community = std::string(kCommunity);
        options.bulk = aBulk;
        options.v1 = aV1;
        options.timeoutMs = 2000;
        return MakeWalkClient(agent().port(), options);
    }
};

// name becomes the gtest test name and oid is the walk's start.
struct SubtreeCase {
    const char* name;
    const char* oid;
    // Values that do not change between two walks (no clocks or traffic counters).
    bool stableValues;
};

// gtest finds this PrintTo by argument lookup and prints a case as its start OID in failure
// messages.
void PrintTo(const SubtreeCase& aCase, std::ostream* aOut) {
    *aOut << aCase.oid;
}

class SnmpUtilSubtreeOnAgent : public SnmpUtilOnAgent,
                               public ::testing::WithParamInterface<SubtreeCase> {};

TEST_P(SnmpUtilSubtreeOnAgent, BulkAndGetNextWalksAgreeWithTheTool) {
    const std::string start = GetParam().oid;
    auto bulkClient = Client(true);
    auto nextClient = Client(false);
    TOIDValueList bulk;
    TOIDValueList next;
    // The fifth argument is the walk's time limit; 30 is far above what these subtrees need.
    ASSERT_EQ(SnmpUtil::SNMPBulkWalkExt(*bulkClient, "", start, bulk, 30), 0);
    ASSERT_EQ(SnmpUtil::SNMPSingleWalkExt(*nextClient, "", start, next, 30), 0);
    const Walked tool = ToolWalk(agent(), start);
    // Guards against the three lists agreeing only because all of them are empty.
    ASSERT_FALSE(tool.empty());

    const Walked bulkWalked = OidsAndValues(bulk);
    const Walked nextWalked = OidsAndValues(next);
    EXPECT_EQ(OidsOf(bulkWalked), OidsOf(tool));
    EXPECT_EQ(OidsOf(nextWalked), OidsOf(tool));
    if (GetParam().stableValues) {
        EXPECT_EQ(bulkWalked, nextWalked);
    }
}

// Test names come from SubtreeCase::name, because a gtest name may not contain the dots of an OID.
INSTANTIATE_TEST_SUITE_P(Subtrees, SnmpUtilSubtreeOnAgent,
                         ::testing::Values(SubtreeCase{"Rows", "1.3.6.1.4.1.99999.3", true},
                                           SubtreeCase{"Fixed", "1.3.6.1.4.1.99999", true},
                                           SubtreeCase{"System", "1.3.6.1.2.1.1", false},
                                           SubtreeCase{"IfDescr", "1.3.6.1.2.1.2.2.1.2", true},
                                           SubtreeCase{"IfTable", "1.3.6.1.2.1.2.2", false}),
                         [](const ::testing::TestParamInfo<SubtreeCase>& aInfo) {
                             return std::string(aInfo.param.name);
                         });

TEST_F(SnmpUtilOnAgent, RowValuesMatchTheToolAndTheFixture) {
    auto net = Client(true);
    TOIDValueList values;
    // The name "row" tags each value; the walk must return kRowCount values, in order, whose OIDs
    // and texts equal the tool's.
    ASSERT_EQ(SnmpUtil::SNMPWalkExt(*net, "row", std::string(kRowsOid), values, 30), 0);
    ASSERT_EQ(values.Count(), kRowCount);
    const Walked tool = ToolWalk(agent(), std::string(kRowsOid));
    EXPECT_EQ(OidsAndValues(values), tool);
    for (int n = 1; n <= kRowCount; ++n) {
        const TOIDValue& value = *values.GetItem(n - 1);
        EXPECT_EQ(value.oid(), std::string(kRowsOid) + "." + std::to_string(n));
        EXPECT_EQ(value.getInt64(), n);
        EXPECT_EQ(value.name(), "row");
    }
}

// With a version 1 client the GETBULK walk refuses with -14, while SNMPWalkExt still completes the
// walk and returns every row.
TEST_F(SnmpUtilOnAgent, V1FallsBackToGetNext) {
    auto net = Client(true, true);
    TOIDValueList values;
    EXPECT_EQ(SnmpUtil::SNMPBulkWalkExt(*net, "", std::string(kRowsOid), values, 30), -14);
    ASSERT_EQ(SnmpUtil::SNMPWalkExt(*net, "", std::string(kRowsOid), values, 30), 0);
    EXPECT_EQ(values.Count(), kRowCount);
}

// Both walk kinds are checked. A time limit of 0 ends the walk with -2003, and the values gathered
// before that must be a strict prefix of the full walk made with a 60-second limit.
TEST_F(SnmpUtilOnAgent, ZeroTimeLimitStopsALongWalkWithTheValuesBefore) {
    for (const bool bulk : {false, true}) {
        SCOPED_TRACE(bulk ? "GETBULK" : "GET-NEXT");
        auto net = Client(bulk);
        TOIDValueList whole;
        ASSERT_EQ(SnmpUtil::SNMPWalkExt(*net, "", "1.3.6.1.2.1", whole, 60), 0);
        TOIDValueList limited;
        EXPECT_EQ(SnmpUtil::SNMPWalkExt(*net, "", "1.3.6.1.2.1", limited, 0), -2003);
        EXPECT_LT(limited.Count(), whole.Count());
        for (int i = 0; i < limited.Count(); ++i) {
            EXPECT_EQ(limited.GetItem(i)->oid(), whole.GetItem(i)->oid());
        }
    }
}

TEST_F(SnmpUtilOnAgent, TableWalkOfTheRows) {
    auto net = Client(true);
    // Column 3 holds the rows kRowCount long, and column 1 adds six more indexes such as "2.0".
    // The last argument 2 takes both columns.
    const TSnmpColumnArray columns{TSnmpColumn(3, "rows", true), TSnmpColumn(1, "fixed", false)};
    const auto table = SnmpUtil::WalkTableExt(*net, "1.3.6.1.4.1.99999", columns, 2);
    ASSERT_EQ(table->Count(), kRowCount + 6);
    const std::vector<std::string> indexes = table->RowIndexes();
    // Indexes sort by arcs, so "1" comes first and "60" last.
    EXPECT_EQ(indexes.front(), "1");
    EXPECT_EQ(indexes.back(), "60");
    EXPECT_EQ(table->Row("17")->GetValue("rows"), "17");
    EXPECT_EQ(table->Row("2.0")->GetValue("fixed"), "fixed string value");
    // The table walk leaves the client's bulkwalkmaxfetch option set to the first column's row
    // count after it returns.
    EXPECT_EQ(net->GetOption("bulkwalkmaxfetch"), std::to_string(kRowCount));
}

TEST_F(SnmpUtilOnAgent, RowSearchWithRememberedIndex) {
    auto net = Client(false);
    THalPropertyMap data;
    // The arguments are the client, column, searched value, data map, not-found code and key. With
    // nothing remembered the column is searched, and the found index is stored under "index".
    EXPECT_EQ(SnmpUtil::findTableRowIndex(*net, std::string(kRowsOid), "17", data, -1, "index"),
              "17");
    EXPECT_EQ(data.GetItem("index").AsString(), "17");
    // Remembered and still right.
    EXPECT_EQ(SnmpUtil::findTableRowIndex(*net, std::string(kRowsOid), "17", data, -1, "index"),
              "17");
    // Remembered but holding another value now.
    EXPECT_EQ(SnmpUtil::findTableRowIndex(*net, std::string(kRowsOid), "23", data, -1, "index"),
              "23");
    EXPECT_EQ(data.GetItem("index").AsString(), "23");
    // 61 is past the last row; the not-found code 49 and the searched value make up the exception
    // text.
    try {
        SnmpUtil::findTableRowIndex(*net, std::string(kRowsOid), "61", data, 49, "index");
        ADD_FAILURE() << "found a row that does not exist";
    } catch (const TQorSNMPException& e) {
        EXPECT_EQ(std::string(e.what()), "@#O49[61]");
    }
}

// An agent with a table whose entry has only the columns 1 and 10.
constexpr const char* kEntry = "1.3.6.1.4.1.99999.5.1";

// One agent serves the whole suite. Its extra "override" lines give column 1 the rows 1 to 3 with
// values 1 to 3, and column 10 the rows 1 and 2 with values 101 and 102; no column lies between
// them.
class SnmpUtilBoundaryOnAgent : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        AgentOptions options;
        for (int row = 1; row <= 3; ++row) {
            options.extraConfig.push_back("override " + Cell(1, row) + " integer " +
                                          std::to_string(row));
        }
        for (int row = 1; row <= 2; ++row) {
            options.extraConfig.push_back("override " + Cell(10, row) + " integer " +
                                          std::to_string(100 + row));
        }
        // Created once in SetUpTestSuite and deleted in TearDownTestSuite; every test of the suite
        // uses this one agent through gAgent.
        gAgent = new SnmpAgent(options);
    }
    static void TearDownTestSuite() {
        delete gAgent;
        gAgent = nullptr;
    }

    // Cell(10, 2) gives kEntry + ".10.2".
    static std::string Cell(int aColumn, int aRow) {
        return std::string(kEntry) + "." + std::to_string(aColumn) + "." + std::to_string(aRow);
    }

  protected:
    std::unique_ptr<TSNMPNet> Client(bool aBulk) {
        WalkClientOptions options;
        options.community = std::string(kCommunity);
        options.bulk = aBulk;
        options.timeoutMs = 2000;
        return MakeWalkClient(gAgent->port(), options);
    }

    static SnmpAgent* gAgent;
};

SnmpAgent* SnmpUtilBoundaryOnAgent::gAgent = nullptr;

TEST_F(SnmpUtilBoundaryOnAgent, ColumnOneEndsBeforeColumnTen) {
    const std::string column1 = std::string(kEntry) + ".1";
    const std::vector<std::string> expected{Cell(1, 1), Cell(1, 2), Cell(1, 3)};
    // What the tool sees right after column 1 is column 10.
    const ProcessResult next = gAgent->snmpgetnext(Credentials::v2c(), {Cell(1, 3)}, {"-Oqn"});
    ASSERT_TRUE(next.ok()) << next.err;
    // The first word of snmpgetnext's -Oqn output is the next OID with its leading dot.
    ASSERT_EQ(next.out.substr(0, next.out.find(' ')), "." + Cell(10, 1));
    for (const bool bulk : {false, true}) {
        SCOPED_TRACE(bulk ? "GETBULK" : "GET-NEXT");
        auto net = Client(bulk);
        TOIDValueList values;
        ASSERT_EQ(SnmpUtil::SNMPWalkExt(*net, "", column1, values, 30), 0);
        std::vector<std::string> oids;
        for (const TOIDValue& value : values) {
            oids.push_back(value.oid());
        }
        EXPECT_EQ(oids, expected);

        const TSnmpColumnArray columns{TSnmpColumn(1, "first", true),
                                       TSnmpColumn(10, "tenth", true)};
        const auto table = SnmpUtil::WalkTableExt(*net, kEntry, columns, 2);
        EXPECT_EQ(table->RowIndexes(), (std::vector<std::string>{"1", "2", "3"}));
        EXPECT_EQ(table->Row("1")->GetValue("first"), "1");
        EXPECT_EQ(table->Row("1")->GetValue("tenth"), "101");
        // Row 3 exists only in column 1, so it holds a single value.
        EXPECT_EQ(table->Row("3")->Count(), 1);

        THalPropertyMap data;
        // 101 is only a column 10 value. Searching column 1 for it must throw rather than return a
        // row found after the column's end.
        EXPECT_THROW(SnmpUtil::findTableRowIndex(*net, column1, "101", data, -1, "index"),
                     TQorSNMPException);
    }
}

}  // namespace
}  // namespace snmpwex::test
