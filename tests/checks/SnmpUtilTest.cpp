// The walk and table utilities without an outside process: OID text operations, the row table,
// the GETBULK repetition count, and walks against simulated and scripted devices (column
// boundaries, the time limit, agents that go round in circles or fall silent, the row search
// with a remembered index).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "checks/SnmpUtil.h"
#include "framework/HalProperty.h"
#include "oidlib/OidData.h"
#include "snmpclient/OIDValue.h"
#include "snmpclient/OIDValueList.h"
#include "snmpclient/QorSNMPException.h"
#include "snmpclient/SNMPNet.h"
#include "tests/checks/CheckTestSupport.h"
#include "tests/checks/SnmpUtilTestSupport.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SimulatedDevice.h"

namespace snmpwex::test {
namespace {

using namespace std::chrono_literals;

// Registering at static initialisation lets gtest run the environment's set-up before any test in
// this binary; the pointer is kept only so that the call is made.
[[maybe_unused]] ::testing::Environment* const kLibrary =
    ::testing::AddGlobalTestEnvironment(new SnmpLibraryEnvironment);

// The OIDs of a list in order, for comparing a walk with an expected sequence.
std::vector<std::string> Oids(const TOIDValueList& aList) {
    std::vector<std::string> oids;
    for (const TOIDValue& value : aList) {
        oids.push_back(value.oid());
    }
    return oids;
}

// The name each value carries, in list order; walks and the row table set these names.
std::vector<std::string> Names(const TOIDValueList& aList) {
    std::vector<std::string> names;
    for (const TOIDValue& value : aList) {
        names.push_back(value.name());
    }
    return names;
}

// --- OID texts -------------------------------------------------------------------------------

struct TextCase {
    // The meaning of a, b and expected depends on the test that uses the case.
    const char* a;
    const char* b;
    const char* expected;
};

TEST(SnmpUtilText, AddIdentToOID) {
    // AddIdentToOID trims blanks and joins with exactly one dot. An empty ident leaves the trimmed
    // base as it is, trailing dot included. An empty base returns the ident unchanged, even with a
    // leading dot.
    const TextCase cases[] = {
        {"1.3.6", "4", "1.3.6.4"},
        {"1.3.6.", "4", "1.3.6.4"},
        {"  1.3.6 ", "4", "1.3.6.4"},
        {"1.3.6", "", "1.3.6"},
        {" 1.3.6. ", "", "1.3.6."},
        {"1.3.6", ".4", "1.3.6.4"},
        {"1.3.6.", ".4", "1.3.6.4"},
        {"", "4", "4"},
        {"", ".4", ".4"},
        {"1.3.6", "4.5.6", "1.3.6.4.5.6"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(SnmpUtil::AddIdentToOID(c.a, c.b), c.expected) << c.a << " + " << c.b;
    }
    EXPECT_EQ(SnmpUtil::AddIdentToOID("1.3.6", 4), "1.3.6.4");
    EXPECT_EQ(SnmpUtil::AddIdentToOID("1.3.6.", 0), "1.3.6.0");
}

TEST(SnmpUtilText, RowIndexFromColumnAndTable) {
    // getRowIndexFromColOID returns what follows the column OID and a dot, ignoring a leading or
    // trailing dot. It compares whole arcs: "…1.20.7" against "…1.2" starts with the same text,
    // but the arc 20 is not 2, so the result is "". The column OID itself, another column and a
    // shorter OID also give "".
    const TextCase cases[] = {
        {"1.3.6.1.2.1.2.2.1.2.7", "1.3.6.1.2.1.2.2.1.2", "7"},
        {"1.3.6.1.2.1.2.2.1.2.7", "1.3.6.1.2.1.2.2.1.2.", "7"},
        {".1.3.6.1.2.1.2.2.1.2.7", "1.3.6.1.2.1.2.2.1.2", "7"},
        {"1.3.6.1.4.1.9.1.1.192.168.1.1", "1.3.6.1.4.1.9.1.1", "192.168.1.1"},
        // Another column whose number starts with the same digits is not this column.
        {"1.3.6.1.2.1.2.2.1.20.7", "1.3.6.1.2.1.2.2.1.2", ""},
        {"1.3.6.1.2.1.2.2.1.2", "1.3.6.1.2.1.2.2.1.2", ""},
        {"1.3.6.1.2.1.2.2.1.3.7", "1.3.6.1.2.1.2.2.1.2", ""},
        // An index that repeats the column's own arcs keeps them.
        {"1.3.6.1.3.1.3.6.1.3.1.5", "1.3.6.1.3.1", "3.6.1.3.1.5"},
        {"9", "1.3.6.1.2.1.2.2.1.2", ""},
        {"1.3.6.1", "", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(SnmpUtil::getRowIndexFromColOID(c.a, c.b), c.expected) << c.a << " in " << c.b;
    }
    // getRowIndexFromTableOID strips only the table OID, so the entry and column arcs stay in the
    // result: "1.2.7". Under "…2.20" the arc 20 is not 2, so the result is "".
    EXPECT_EQ(SnmpUtil::getRowIndexFromTableOID("1.3.6.1.2.1.2.2.1.2.7", "1.3.6.1.2.1.2.2"),
              "1.2.7");
    EXPECT_EQ(SnmpUtil::getRowIndexFromTableOID("1.3.6.1.2.1.2.20.1.2.7", "1.3.6.1.2.1.2.2"), "");
}

TEST(SnmpUtilText, TableOidInstance) {
    // The two-argument form joins column OID and row, trimming blanks and a trailing dot; an empty
    // or blank column OID gives "".
    const TextCase twoArgs[] = {
        {"1.3.6.1.2.1.2.2.1.2", "7", "1.3.6.1.2.1.2.2.1.2.7"},
        {" 1.3.6.1.2.1.2.2.1.2. ", "7", "1.3.6.1.2.1.2.2.1.2.7"},
        {"   ", "7", ""},
        {"", "7", ""},
    };
    for (const TextCase& c : twoArgs) {
        EXPECT_EQ(SnmpUtil::getTableOIDInstance(c.a, c.b), c.expected) << c.a << " / " << c.b;
    }
    struct ThreeArgCase {
        const char* table;
        const char* column;
        const char* row;
        const char* expected;
    };
    // The three-argument form adds the entry arc 1 and the column to the table OID: "…2.2" with 2
    // and 7 gives "…2.2.1.2.7". A table OID that already ends in .1 is used as the entry as it is,
    // and an empty column takes the table OID as the column.
    const ThreeArgCase threeArgs[] = {
        {"1.3.6.1.2.1.2.2", "2", "7", "1.3.6.1.2.1.2.2.1.2.7"},
        {"1.3.6.1.2.1.2.2.", "2", "7", "1.3.6.1.2.1.2.2.1.2.7"},
        {"1.3.6.1.2.1.2.2.1", "2", "7", "1.3.6.1.2.1.2.2.1.2.7"},
        {" 1.3.6.1.2.1.2.2.1. ", " 2 ", "7", "1.3.6.1.2.1.2.2.1.2.7"},
        {"1.3.6.1.2.1.2.2.1.2", "", "7", "1.3.6.1.2.1.2.2.1.2.7"},
        {"", "2", "7", ""},
    };
    for (const ThreeArgCase& c : threeArgs) {
        EXPECT_EQ(SnmpUtil::getTableOIDInstance(c.table, c.column, c.row), c.expected)
            << c.table << " / " << c.column << " / " << c.row;
    }
}

TEST(SnmpUtilText, CompareOidsByArcs) {
    struct CompareCase {
        const char* left;
        const char* right;
        int sign;
    };
    // Arcs compare as numbers: 2 < 10, 9.9 < 10, and "01" equals "1". A prefix sorts before any
    // longer OID, a leading dot is ignored, and the empty OID sorts first. Each case is checked in
    // both orders, so swapping the sides must negate the sign.
    const CompareCase cases[] = {
        {"1.3.6.1.2", "1.3.6.1.10", -1},
        {"1.3.6.1.10", "1.3.6.1.10.1", -1},
        {"1.3.6.1.9.9", "1.3.6.1.10", -1},
        {".1.3.6", "1.3.6", 0},
        {"1.3.6.01", "1.3.6.1", 0},
        {"1.3.6.2", "1.3.6.1.5", 1},
        {"9", "1.3.6.1", 1},
        {"", "1", -1},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(SnmpUtil::CompareOids(c.left, c.right), c.sign) << c.left << " vs " << c.right;
        EXPECT_EQ(SnmpUtil::CompareOids(c.right, c.left), -c.sign) << c.right << " vs " << c.left;
    }
}

// --- Columns and the row table ---------------------------------------------------------------

TEST(SnmpUtilColumn, ColumnOid) {
    // The index is appended to the entry OID after a single dot; index -1 returns the entry OID
    // unchanged.
    EXPECT_EQ(TSnmpColumn(2, "descr", true).getColumnOID("1.3.6.1.2.1.2.2.1"),
              "1.3.6.1.2.1.2.2.1.2");
    EXPECT_EQ(TSnmpColumn(0, "zero", false).getColumnOID("1.3.6.1.2.1.2.2.1."),
              "1.3.6.1.2.1.2.2.1.0");
    EXPECT_EQ(TSnmpColumn(-1, "whole", false).getColumnOID("1.3.6.1.2.1.2.2.1"),
              "1.3.6.1.2.1.2.2.1");

    // A column built from TOidData gets FIndex -1 and its name from entry.name, or from
    // originalLabel once that is set. Its OID is entry.oid whatever base is passed in.
    TOidData entry;
    entry.name = "In Octets";
    entry.oid = "1.3.6.1.2.1.2.2.1.10";
    TSnmpColumn byName(entry, true);
    EXPECT_EQ(byName.FIndex, -1);
    EXPECT_EQ(byName.FName, "In Octets");
    EXPECT_TRUE(byName.FRequired);
    EXPECT_EQ(byName.getColumnOID("1.3.6.1.4.1.1"), "1.3.6.1.2.1.2.2.1.10");
    entry.originalLabel = "ifInOctets";
    EXPECT_EQ(TSnmpColumn(entry, false).FName, "ifInOctets");
    // PreDestroy clears FTOidData; afterwards the column behaves like index -1 and returns the
    // base it is given.
    byName.PreDestroy();
    EXPECT_EQ(byName.FTOidData, nullptr);
    EXPECT_EQ(byName.getColumnOID("1.3.6.1.4.1.1"), "1.3.6.1.4.1.1");
}

// A value whose text is aValue and whose SNMP result is aResult; a non-zero result marks a failed
// read.
std::unique_ptr<TOIDValue> Cell(const std::string& aOid, std::int32_t aValue,
                                std::int32_t aResult = 0) {
    auto value = std::make_unique<TOIDValue>(aOid, aOid, -1);
    value->setString(std::to_string(aValue));
    value->setSnmpresult(aResult);
    return value;
}

TEST(SnmpUtilTable, CellsGoToTheRowsOfTheirOwnColumnOnly) {
    // AddColumToTable files only cells below the given column whose result is 0. Column 10's cells
    // and the column OID itself, passed in with column 1, are ignored, as is the failed read of
    // row 3, which therefore has no row.
    const std::string entry = "1.3.6.1.4.1.99999.5.1";
    TOIDValueVector column1;
    column1.add(Cell(entry + ".1.1", 11));
    column1.add(Cell(entry + ".1.2", 12));
    column1.add(Cell(entry + ".1.3", 13, 223));  // a failed read is no cell
    // Cells of column 10 and the column OID itself handed in with column 1.
    column1.add(Cell(entry + ".10.1", 101));
    column1.add(Cell(entry + ".1", 1));
    TOIDValueVector column10;
    column10.add(Cell(entry + ".10.1", 101));
    column10.add(Cell(entry + ".10.4", 104));
    // From the vector form, row 1 gets the column's name, while row 4's cell keeps the name set
    // here.
    column10.GetItem(1)->setName("keeps its own name");

    TString2TOIDValueListTable table;
    table.AddColumToTable(entry + ".1", column1, "first");
    table.AddColumToTable(entry + ".10", column10, "tenth");
    // Passing nullptr leaves the table unchanged.
    table.AddColumToTable(entry + ".1", nullptr);

    EXPECT_EQ(table.RowIndexes(), (std::vector<std::string>{"1", "2", "4"}));
    ASSERT_NE(table.Row("1"), nullptr);
    EXPECT_EQ(Names(*table.Row("1")), (std::vector<std::string>{"first", "tenth"}));
    EXPECT_EQ(table.Row("1")->GetValue("first"), "11");
    EXPECT_EQ(table.Row("1")->GetValue("tenth"), "101");
    EXPECT_EQ(Names(*table.Row("2")), (std::vector<std::string>{"first"}));
    EXPECT_EQ(Names(*table.Row("4")), (std::vector<std::string>{"keeps its own name"}));
    // The table holds copies: the source vectors stay usable on their own.
    EXPECT_NE(table.Row("2")->GetItem(0), column1.GetItem(1));

    // The list form gives the cell the column's name even though the cell already had one, so
    // "second" finds it in row 1.
    TOIDValueList list;
    list.Add(Cell(entry + ".2.1", 21));
    list.GetItem(0)->setName("renamed anyway");
    table.AddColumToTable(entry + ".2", list, "second");
    EXPECT_EQ(table.Row("1")->GetValue("second"), "21");
}

TEST(SnmpUtilTable, RowIndexesSortByArcs) {
    TString2TOIDValueListTable table;
    // The cells come from temporaries; the table keeps its own copies.
    for (const char* row : {"10", "2", "1.5", "1", "10.1"}) {
        table.AddColumToTable("1.3.6.1.4.1.99999.5.1.1",
                              Cell(std::string("1.3.6.1.4.1.99999.5.1.1.") + row, 1).get());
    }
    // Sorting by arcs puts "2" before "10", where a text sort would put "10" first.
    EXPECT_EQ(table.RowIndexes(), (std::vector<std::string>{"1", "1.5", "2", "10", "10.1"}));
}

TEST(SnmpUtilTable, ZapCounterRestartsAfterTheHundredFirstCall) {
    TString2TOIDValueListTable table;
    // Each of the first 100 ZapTable calls empties the table and raises ZapCounter to the call's
    // number; the 101st sets it back to 0. The table takes cells as before after that.
    for (int i = 1; i <= 100; ++i) {
        table.AddColumToTable("1.3.6.1.4.1.99999.5.1.1",
                              Cell("1.3.6.1.4.1.99999.5.1.1.1", 1).get());
        table.ZapTable();
        ASSERT_EQ(table.Count(), 0);
        ASSERT_EQ(table.ZapCounter(), i);
    }
    table.ZapTable();
    EXPECT_EQ(table.ZapCounter(), 0);
    table.AddColumToTable("1.3.6.1.4.1.99999.5.1.1", Cell("1.3.6.1.4.1.99999.5.1.1.7", 1).get());
    EXPECT_TRUE(table.ContainsKey("7"));
}

// --- Repetition count ------------------------------------------------------------------------

TEST(SnmpUtilBulk, RepetitionCount) {
    // returnSize and maxFetch are the values of the client options bulkwalkreturnsize and
    // bulkwalkmaxfetch.
    struct RepetitionCase {
        const char* returnSize;  // nullptr: option not set
        const char* maxFetch;
        const char* startOid;
        std::int32_t expected;
    };
    // With no option the count is 10. With a return size R the count is 400 / (R + 4 * (n + 5) +
    // 2), rounded up, where n grows by one for each dot of the start OID: 9 for the ten-arc OID, 1
    // for "1.3". Text that is no number acts like 38. A divisor of zero or less falls back to 10:
    // -26 + 24 + 2 = 0. bulkwalkmaxfetch caps the count at its value + 1 and at least 1: "2" gives
    // 3, "0" gives 1, and 38 with "1" gives min(5, 2) = 2. The largest 64-bit value gives 10 and
    // the smallest gives 1.
    const RepetitionCase cases[] = {
        {nullptr, nullptr, "1.3.6.1.2.1.2.2.1.2", 10},
        // 400 / (38 + 4 * (9 + 5) + 2) = 4.2
        {"38", nullptr, "1.3.6.1.4.1.99999.5.1.1", 5},
        {"not a number", nullptr, "1.3.6.1.4.1.99999.5.1.1", 5},
        // 400 / (0 + 4 * (1 + 5) + 2) = 15.4
        {"0", nullptr, "1.3", 16},
        // 400 / (100 + 4 * (2 + 5) + 2) = 3.07
        {"100", nullptr, "1.3.6", 4},
        // A size that makes the divisor zero or negative is ignored.
        {"-26", nullptr, "1.3", 10},
        {"-500", nullptr, "1.3", 10},
        {nullptr, "2", "1.3.6", 3},
        {nullptr, "50", "1.3.6", 10},
        {nullptr, "x", "1.3.6", 10},
        {nullptr, "0", "1.3.6", 1},
        {nullptr, "-5", "1.3.6", 1},
        {nullptr, "9223372036854775807", "1.3.6", 10},
        {nullptr, "-9223372036854775808", "1.3.6", 1},
        {"38", "1", "1.3.6.1.4.1.99999.5.1.1", 2},
    };
    for (const RepetitionCase& c : cases) {
        // A new client for each case, so options never carry over from an earlier case.
        TSNMPNet net;
        if (c.returnSize != nullptr) {
            net.SetOption("bulkwalkreturnsize", c.returnSize);
        }
        if (c.maxFetch != nullptr) {
            net.SetOption("bulkwalkmaxfetch", c.maxFetch);
        }
        EXPECT_EQ(SnmpUtil::BulkRepetitions(net, c.startOid), c.expected)
            << (c.returnSize ? c.returnSize : "-") << " / " << (c.maxFetch ? c.maxFetch : "-")
            << " / " << c.startOid;
    }
}

// --- Walks against a simulated device --------------------------------------------------------

constexpr const char* kEntry = "1.3.6.1.4.1.99999.5.1";

std::string Col(int aColumn, int aRow) {
    // Col(10, 2) gives kEntry + ".10.2".
    return std::string(kEntry) + "." + std::to_string(aColumn) + "." + std::to_string(aRow);
}

// A table entry with the columns 1 and 10 only, so that column 1's last row is followed
// directly by column 10, and a value after the table.
void FillBoundaryTable(SimulatedDevice& aDevice) {
    // Column 1 rows 1 to 3, holding 1 to 3.
    for (int row = 1; row <= 3; ++row) {
        aDevice.set(VarBind::integer(Col(1, row), row));
    }
    // Column 10 rows 1 and 2, holding 101 and 102.
    for (int row = 1; row <= 2; ++row) {
        aDevice.set(VarBind::integer(Col(10, row), 100 + row));
    }
    // The device's last OID, used for the end-of-MIB cases.
    aDevice.set(VarBind::integer("1.3.6.1.4.1.99999.6.0", 6));
}

enum class WalkKind { GetNext, Bulk, Auto };

std::int32_t Walk(WalkKind aKind, TSNMPObject& aNet, const std::string& aName,
                  const std::string& aStart, TOIDValueList& aValues, std::int32_t aTimeout) {
    // GetNext and Bulk call a fixed walk; Auto lets SNMPWalkExt choose one.
    switch (aKind) {
        case WalkKind::GetNext:
            return SnmpUtil::SNMPSingleWalkExt(aNet, aName, aStart, aValues, aTimeout);
        case WalkKind::Bulk:
            return SnmpUtil::SNMPBulkWalkExt(aNet, aName, aStart, aValues, aTimeout);
        case WalkKind::Auto:
            break;
    }
    return SnmpUtil::SNMPWalkExt(aNet, aName, aStart, aValues, aTimeout);
}

// Serves both as gtest's test-name generator and, through PrintTo, for printing a parameter.
std::string KindName(const ::testing::TestParamInfo<WalkKind>& aInfo) {
    switch (aInfo.param) {
        case WalkKind::GetNext:
            return "GetNext";
        case WalkKind::Bulk:
            return "Bulk";
        case WalkKind::Auto:
            break;
    }
    return "Auto";
}

void PrintTo(WalkKind aKind, std::ostream* aOut) {
    *aOut << KindName(::testing::TestParamInfo<WalkKind>(aKind, 0));
}

class SnmpUtilWalk : public ::testing::TestWithParam<WalkKind> {
  protected:
    // Bulk and Auto both get a client with GETBULK allowed, and only GetNext gets one without.
    // aTimeoutMs defaults to 300.
    std::unique_ptr<TSNMPNet> Client(std::uint16_t aPort, std::int32_t aTimeoutMs = 300) {
        WalkClientOptions options;
        options.bulk = GetParam() != WalkKind::GetNext;
        options.timeoutMs = aTimeoutMs;
        return MakeWalkClient(aPort, options);
    }
    // Auto is expected to send GETBULK, since its client allows it.
    std::uint8_t ExpectedPdu() const {
        return GetParam() == WalkKind::GetNext ? ber::tag::kGetNextRequest
                                               : ber::tag::kGetBulkRequest;
    }
};

TEST_P(SnmpUtilWalk, StopsAtTheEndOfTheColumnNotAtTheEndOfATextPrefix) {
    SimulatedDevice device;
    FillBoundaryTable(device);
    auto net = Client(device.port());
    TOIDValueList values;
    // A walk into a list replaces what the list held: only the three column values remain
    // afterwards.
    values.AddOid("left over from before", -1);

    // With an empty name each value's name is its OID, as the next checks show.
    ASSERT_EQ(Walk(GetParam(), *net, "", std::string(kEntry) + ".1", values, 10), 0);
    EXPECT_EQ(Oids(values), (std::vector<std::string>{Col(1, 1), Col(1, 2), Col(1, 3)}));
    EXPECT_EQ(Names(values), Oids(values));
    EXPECT_EQ(values.GetItem(2)->getInt64(), 3);

    ASSERT_EQ(Walk(GetParam(), *net, "tenth", std::string(kEntry) + ".10", values, 10), 0);
    EXPECT_EQ(Oids(values), (std::vector<std::string>{Col(10, 1), Col(10, 2)}));
    EXPECT_EQ(Names(values), (std::vector<std::string>{"tenth", "tenth"}));
    EXPECT_EQ(values.GetItem(1)->getInt64(), 102);

    // Every request of the walk must have the PDU type of the walk kind.
    for (const SnmpRequest& request : device.requests()) {
        EXPECT_EQ(request.pduType, ExpectedPdu());
    }
}

TEST_P(SnmpUtilWalk, NothingBelowTheStartGives222) {
    SimulatedDevice device;
    FillBoundaryTable(device);
    auto net = Client(device.port());
    TOIDValueList values;
    // Column 5 does not exist: the first answer is already column 10.
    EXPECT_EQ(Walk(GetParam(), *net, "", std::string(kEntry) + ".5", values, 10), 222);
    EXPECT_EQ(values.Count(), 0);
    // Past the last value of the MIB.
    EXPECT_EQ(Walk(GetParam(), *net, "", "1.3.6.1.4.1.99999.6.0", values, 10), 222);
    EXPECT_EQ(values.Count(), 0);
}

TEST_P(SnmpUtilWalk, WalksToTheEndOfTheMib) {
    SimulatedDevice device;
    FillBoundaryTable(device);
    auto net = Client(device.port());
    TOIDValueList values;
    // From the subtree root the walk crosses both columns and the last value, ending at the end of
    // the MIB with 0.
    ASSERT_EQ(Walk(GetParam(), *net, "", "1.3.6.1.4.1.99999", values, 10), 0);
    EXPECT_EQ(Oids(values), (std::vector<std::string>{Col(1, 1), Col(1, 2), Col(1, 3), Col(10, 1),
                                                      Col(10, 2), "1.3.6.1.4.1.99999.6.0"}));
}

// A device that never answers must give -2003 with no values, not 0 or 222 as for an empty
// subtree.
TEST_P(SnmpUtilWalk, SilentDeviceIsATimeOutNotAnEmptySubtree) {
    SimulatedDevice device;
    FillBoundaryTable(device);
    DeviceOptions options;
    options.silent = true;
    device.setOptions(options);
    auto net = Client(device.port(), 100);
    TOIDValueList values;
    EXPECT_EQ(Walk(GetParam(), *net, "", std::string(kEntry) + ".1", values, 10), -2003);
    EXPECT_EQ(values.Count(), 0);
}

TEST_P(SnmpUtilWalk, AgentRepeatingAnOidEndsTheWalkWithAnException) {
    SimulatedDevice device;
    FillBoundaryTable(device);
    DeviceOptions options;
    // With stuckOid set to Col(1, 2), the walk must end by exception instead of running on.
    options.stuckOid = Col(1, 2);
    device.setOptions(options);
    auto net = Client(device.port());
    TOIDValueList values;
    EXPECT_THROW(Walk(GetParam(), *net, "", std::string(kEntry) + ".1", values, 10),
                 TQorSNMPException);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SnmpUtilWalk,
                         ::testing::Values(WalkKind::GetNext, WalkKind::Bulk, WalkKind::Auto),
                         KindName);

// --- Scripted agents: endless, slow, circular ------------------------------------------------

constexpr const char* kEndless = "1.3.6.1.4.1.99999.7";

// The OID after aOid in an endless subtree: kEndless.1, kEndless.2, ...
std::string EndlessNext(const std::string& aOid) {
    // From the subtree's root the next OID is its first child .1.
    if (aOid == kEndless) {
        return std::string(kEndless) + ".1";
    }
    // Otherwise the last arc is raised by one: "…7.4" gives "…7.5".
    const auto dot = aOid.rfind('.');
    return aOid.substr(0, dot + 1) + std::to_string(std::stoul(aOid.substr(dot + 1)) + 1);
}

// Answers GET-NEXT and GETBULK in a subtree that never ends, each answer after aDelay.
ScriptedResponder::Handler EndlessAgent(std::chrono::milliseconds aDelay) {
    // Sleeps aDelay before each answer. It then returns, starting after the first requested OID,
    // maxRepetitions consecutive OIDs for GETBULK or one for GET-NEXT, holding 0, 1, and so on.
    return [aDelay](const SnmpRequest& aRequest) {
        std::this_thread::sleep_for(aDelay);
        std::vector<VarBind> answers;
        std::string oid = aRequest.oids.at(0);
        const std::int64_t count =
            aRequest.pduType == ber::tag::kGetBulkRequest ? aRequest.maxRepetitions() : 1;
        for (std::int64_t i = 0; i < count; ++i) {
            oid = EndlessNext(oid);
            answers.push_back(VarBind::integer(oid, static_cast<std::int32_t>(i)));
        }
        return Reply::values(std::move(answers));
    };
}

TEST_P(SnmpUtilWalk, TimeLimitEndsAWalkThatNeverEndsAndKeepsTheValuesBeforeIt) {
    constexpr auto kDelay = 200ms;
    ScriptedResponder agent(EndlessAgent(kDelay));
    auto net = Client(agent.port(), 2000);
    // A fetch limit of 1 makes each GETBULK request ask for 2 repetitions, so each answer brings 2
    // values, against 1 for GET-NEXT.
    net->SetOption("bulkwalkmaxfetch", "1");
    TOIDValueList values;
    // The limit is one second.
    EXPECT_EQ(Walk(GetParam(), *net, "endless", kEndless, values, 1), -2003);
    ASSERT_GT(values.Count(), 0);
    // Every request takes at least kDelay; the walk stops at the first answer after the
    // one-second limit.
    const auto requests = static_cast<std::int64_t>(agent.requestCount());
    // 1000ms / kDelay is 5, so at most 7 requests fit before the limit ends the walk.
    EXPECT_LE(requests, 1000ms / kDelay + 2);
    const std::int64_t perRequest = GetParam() == WalkKind::GetNext ? 1 : 2;
    // The answer that came after the limit is dropped.
    EXPECT_EQ(values.Count(), (requests - 1) * perRequest);
    // The kept values must be .1, .2, ... with no gap or repeat, each tagged "endless".
    std::string expected = kEndless;
    for (const TOIDValue& value : values) {
        expected = EndlessNext(expected);
        EXPECT_EQ(value.oid(), expected);
        EXPECT_EQ(value.name(), "endless");
    }
}

TEST_P(SnmpUtilWalk, AgentFallingSilentMidWalkGivesTheTimeOutAndKeepsTheValuesBefore) {
    // The first request is answered, every later one is not.
    auto answered = std::make_shared<std::atomic<int>>(0);
    const auto endless = EndlessAgent(0ms);
    ScriptedResponder agent([answered, endless](const SnmpRequest& aRequest) {
        return ++*answered == 1 ? endless(aRequest) : Reply::drop();
    });
    auto net = Client(agent.port(), 100);
    net->SetOption("bulkwalkmaxfetch", "1");
    TOIDValueList values;
    EXPECT_EQ(Walk(GetParam(), *net, "", kEndless, values, 60), -2003);
    // The single answer brought 1 value for GET-NEXT or 2 for GETBULK (fetch limit 1 → 2
    // repetitions); these stay in the list despite -2003.
    EXPECT_EQ(values.Count(), GetParam() == WalkKind::GetNext ? 1 : 2);
    EXPECT_EQ(values.GetItem(0)->oid(), std::string(kEndless) + ".1");
}

// Answers from the subtree, but jumps back to its first OID after the third.
Reply CircularAnswer(const SnmpRequest& aRequest) {
    // Builds the same number of values as EndlessAgent.
    const std::string base = kEndless;
    const std::string first = aRequest.oids.at(0);
    const std::int64_t count =
        aRequest.pduType == ber::tag::kGetBulkRequest ? aRequest.maxRepetitions() : 1;
    std::vector<VarBind> answers;
    std::string oid = first;
    for (std::int64_t i = 0; i < count; ++i) {
        // After .3 it answers .1 again. With GETBULK and 2 repetitions the first answer is .1, .2
        // and the second is .3, .1.
        oid = oid == base + ".3" ? base + ".1" : EndlessNext(oid);
        answers.push_back(VarBind::integer(oid, 1));
    }
    return Reply::values(std::move(answers));
}

TEST_P(SnmpUtilWalk, AgentGoingBackInTheTreeEndsTheWalkWithAnException) {
    ScriptedResponder agent(CircularAnswer);
    auto net = Client(agent.port());
    net->SetOption("bulkwalkmaxfetch", "1");
    TOIDValueList values;
    try {
        Walk(GetParam(), *net, "", kEndless, values, 60);
        FAIL() << "the walk did not notice the circle";
    } catch (const TQorSNMPException& e) {
        // The exception text names the OID that went back and the one before it.
        EXPECT_NE(std::string(e.what()).find(std::string(kEndless) + ".1 after " + kEndless + ".3"),
                  std::string::npos)
            << e.what();
    }
    // The circle must be noticed within at most 4 requests.
    EXPECT_LE(agent.requestCount(), 4u);
}

// --- GETBULK specifics -----------------------------------------------------------------------

TEST(SnmpUtilBulkWalk, NeedsV2AndTheBulkSetting) {
    // bulkResult is what SNMPBulkWalkExt returns, and walkPdu is the first PDU that SNMPWalkExt
    // sends afterwards.
    SimulatedDevice device;
    FillBoundaryTable(device);
    struct BulkCase {
        bool v1;
        bool bulk;
        std::int32_t bulkResult;
        std::uint8_t walkPdu;
    };
    // A version 1 client or one without the bulk setting makes the GETBULK walk return -14, and
    // SNMPWalkExt then sends GET-NEXT. Only version 2 with bulk uses GETBULK.
    const BulkCase cases[] = {
        {true, true, -14, ber::tag::kGetNextRequest},
        {false, false, -14, ber::tag::kGetNextRequest},
        {false, true, 0, ber::tag::kGetBulkRequest},
    };
    for (const BulkCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "v1 " << c.v1 << ", bulk " << c.bulk);
        WalkClientOptions options;
        options.v1 = c.v1;
        options.bulk = c.bulk;
        auto net = MakeWalkClient(device.port(), options);
        // Counts are taken before each call so that only that call's requests are checked, since
        // the device keeps the requests of every case.
        const std::size_t before = device.requestCount();
        TOIDValueList values;
        EXPECT_EQ(SnmpUtil::SNMPBulkWalkExt(*net, "", std::string(kEntry) + ".1", values, 10),
                  c.bulkResult);
        if (c.bulkResult != 0) {
            EXPECT_EQ(device.requestCount(), before) << "nothing may be sent";
        }
        const std::size_t beforeWalk = device.requestCount();
        ASSERT_EQ(SnmpUtil::SNMPWalkExt(*net, "", std::string(kEntry) + ".1", values, 10), 0);
        EXPECT_EQ(values.Count(), 3);
        const std::vector<SnmpRequest> requests = device.requests();
        ASSERT_GT(requests.size(), beforeWalk);
        EXPECT_EQ(requests[beforeWalk].pduType, c.walkPdu);
    }
}

TEST(SnmpUtilBulkWalk, SendsTheRepetitionCount) {
    SimulatedDevice device;
    FillBoundaryTable(device);
    auto net = MakeWalkClient(device.port());
    TOIDValueList values;
    // With the default 10 repetitions, one answer covers all five table values and runs past the
    // table, so a single request is enough.
    ASSERT_EQ(SnmpUtil::SNMPBulkWalkExt(*net, "", kEntry, values, 10), 0);
    ASSERT_EQ(values.Count(), 5);
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(device.requests()[0].maxRepetitions(), 10);

    // A fetch limit of 1 gives 2 repetitions per request, traced from kEntry: 1.1 and 1.2, then
    // 1.3 and 10.1, then 10.2 and 6.0, which leaves the subtree.
    net->SetOption("bulkwalkmaxfetch", "1");
    ASSERT_EQ(SnmpUtil::SNMPBulkWalkExt(*net, "", kEntry, values, 10), 0);
    ASSERT_EQ(values.Count(), 5);
    const std::vector<SnmpRequest> requests = device.requests();
    // Two values per request: the first three requests bring four values, the third also
    // leaves the table.
    ASSERT_EQ(requests.size(), 1u + 3u);
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].maxRepetitions(), 2);
        EXPECT_EQ(requests[i].nonRepeaters(), 0);
    }
    // requests[2], the second request of this walk, continues from Col(1, 2), the last OID of the
    // first answer.
    EXPECT_EQ(requests[2].oids, (std::vector<std::string>{Col(1, 2)}));
}

TEST(SnmpUtilBulkWalk, VectorFormMovesTheValuesOnlyOnSuccess) {
    SimulatedDevice device;
    FillBoundaryTable(device);
    auto net = MakeWalkClient(device.port());
    // The vector form appends: the value already in the vector stays first and the two column 10
    // values follow it, each named "col".
    TOIDValueVector vector;
    vector.add(Cell("1.3.6.1.4.1.99999.9.9", 9));
    ASSERT_EQ(SnmpUtil::SNMPWalkExt(*net, "col", std::string(kEntry) + ".10", vector, 10), 0);
    ASSERT_EQ(vector.Count(), 3);
    EXPECT_EQ(vector.GetItem(1)->oid(), Col(10, 1));
    EXPECT_EQ(vector.GetItem(2)->name(), "col");
    // Column 5 is empty, so the result is 222 and the vector keeps its three values.
    EXPECT_EQ(SnmpUtil::SNMPWalkExt(*net, "col", std::string(kEntry) + ".5", vector, 10), 222);
    EXPECT_EQ(vector.Count(), 3);
}

// --- Table walk ------------------------------------------------------------------------------

TEST(SnmpUtilTableWalk, WalksColumnByColumnIntoRows) {
    SimulatedDevice device;
    FillBoundaryTable(device);
    auto net = MakeWalkClient(device.port());
    TOidData entry;
    entry.name = "Tenth";
    entry.oid = std::string(kEntry) + ".10";
    // The columns are column 1, a column given by TOidData (OID .10, name "Tenth"), a column 4
    // that holds nothing, and a fourth column that the count 3 leaves unwalked.
    const TSnmpColumnArray columns{TSnmpColumn(1, "first", true), TSnmpColumn(entry, false),
                                   TSnmpColumn(4, "missing", false),
                                   TSnmpColumn(1, "beyond the count", false)};

    const auto table = SnmpUtil::WalkTableExt(*net, kEntry, columns, 3);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->RowIndexes(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Names(*table->Row("1")), (std::vector<std::string>{"first", "Tenth"}));
    EXPECT_EQ(table->Row("2")->GetValue("Tenth"), "102");
    // Column 10 has no row 3, so row 3 holds only "first".
    EXPECT_EQ(Names(*table->Row("3")), (std::vector<std::string>{"first"}));
    // Later columns fetch no more than the first column's rows (and one more) per request.
    EXPECT_EQ(net->GetOption("bulkwalkmaxfetch"), "3");
    const std::vector<SnmpRequest> requests = device.requests();
    ASSERT_GE(requests.size(), 2u);
    // The first column is walked with 10 repetitions. Later columns use the fetch limit 3 from
    // column 1's row count, which gives 3 + 1 = 4.
    EXPECT_EQ(requests.front().maxRepetitions(), 10);
    EXPECT_EQ(requests.back().maxRepetitions(), 4);

    // Called with no target table; the test passes only if this returns normally.
    SnmpUtil::WalkTableExtTgt(nullptr, *net, kEntry, columns, 3);
}

TEST(SnmpUtilTableWalk, TimeOutEndsTheTableKeepingTheColumnsBefore) {
    SimulatedDevice device;
    FillBoundaryTable(device);
    auto net = MakeWalkClient(device.port(), {.bulk = false, .timeoutMs = 100});
    // Column 1 answers; from column 10 on the device is silent. A silent device gives the
    // client's own time-out code, which the table walk treats like its time limit.
    const TSnmpColumnArray columns{TSnmpColumn(1, "first", true), TSnmpColumn(10, "tenth", true),
                                   TSnmpColumn(3, "third", true)};
    TString2TOIDValueListTable table;
    // The first call fills column 1's three rows while the device still answers.
    SnmpUtil::WalkTableExtTgt(&table, *net, kEntry, TSnmpColumnArray{columns[0]}, 1);
    DeviceOptions silent;
    silent.silent = true;
    device.setOptions(silent);
    // The time-out at column 10 ends this call, and the rows added by the first call stay in the
    // table.
    SnmpUtil::WalkTableExtTgt(&table, *net, kEntry, TSnmpColumnArray{columns[1], columns[2]}, 2);
    EXPECT_EQ(table.RowIndexes(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Names(*table.Row("1")), (std::vector<std::string>{"first"}));
    // The walk stopped at column 10: column 3 was never asked for.
    for (const SnmpRequest& request : device.requests()) {
        EXPECT_NE(request.oids.at(0), std::string(kEntry) + ".3") << "asked after the time-out";
    }
}

// --- Row search ------------------------------------------------------------------------------

constexpr const char* kNameColumn = "1.3.6.1.4.1.99999.8.1.2";
// The key under which the found row index is kept in the data map.
constexpr const char* kIndexKey = "ifindex";

class SnmpUtilRowSearch : public ::testing::Test {
  protected:
    // The name column holds rows 1, 2 and 10. "eth 0" has a blank, and column 20 follows row 10
    // directly.
    void SetUp() override {
        FDevice.set(VarBind::octets(std::string(kNameColumn) + ".1", "eth 0"));
        FDevice.set(VarBind::octets(std::string(kNameColumn) + ".2", "eth1"));
        FDevice.set(VarBind::octets(std::string(kNameColumn) + ".10", "wan"));
        // Column 20 follows column 2 directly; its cells are no rows of column 2.
        FDevice.set(VarBind::octets("1.3.6.1.4.1.99999.8.1.20.1", "only in twenty"));
        // A GET-NEXT client with a 100 ms time-out.
        FNet = MakeWalkClient(FDevice.port(), {.bulk = false, .timeoutMs = 100});
    }

    // Requests the device has received with the PDU type aPdu.
    std::size_t Count(std::uint8_t aPdu) const { return FDevice.requestCount(aPdu); }

    std::string Find(const std::string& aValue, std::int32_t aNotFound = -1) {
        return SnmpUtil::findTableRowIndex(*FNet, kNameColumn, aValue, FData, aNotFound, kIndexKey);
    }

    SimulatedDevice FDevice;
    std::unique_ptr<TSNMPNet> FNet;
    THalPropertyMap FData;
};

TEST_F(SnmpUtilRowSearch, SearchesAndRemembersTheIndex) {
    // Nothing is remembered, so the search walks with GET-NEXT. It stops at the matching third
    // row, .10, after 3 requests, without reading on into column 20.
    EXPECT_EQ(Find("wan"), "10");
    EXPECT_EQ(FData.GetItem(kIndexKey).AsString(), "10");
    EXPECT_EQ(Count(ber::tag::kGetRequest), 0u);
    EXPECT_EQ(Count(ber::tag::kGetNextRequest), 3u);
}

TEST_F(SnmpUtilRowSearch, RememberedIndexAnswersWithOneGetAndNoWalk) {
    // The remembered row 2 is read with one GET. Blanks are ignored in the comparison, so " e t h
    // 1 " matches "eth1".
    FData[kIndexKey].SetAsString("2");
    EXPECT_EQ(Find(" e t h 1 "), "2");
    EXPECT_EQ(Count(ber::tag::kGetRequest), 1u);
    EXPECT_EQ(Count(ber::tag::kGetNextRequest), 0u);
    ASSERT_EQ(FDevice.requests().size(), 1u);
    EXPECT_EQ(FDevice.requests()[0].oids,
              (std::vector<std::string>{std::string(kNameColumn) + ".2"}));
}

TEST_F(SnmpUtilRowSearch, StaleRememberedIndexIsSearchedAgainAndReplaced) {
    // Row 1 holds "eth 0", not "eth1". After that one GET the column is walked from its start,
    // taking 2 GET-NEXT requests to reach row 2, and the stored index becomes "2".
    FData[kIndexKey].SetAsString("1");
    EXPECT_EQ(Find("eth1"), "2");
    EXPECT_EQ(FData.GetItem(kIndexKey).AsString(), "2");
    EXPECT_EQ(Count(ber::tag::kGetRequest), 1u);
    EXPECT_EQ(Count(ber::tag::kGetNextRequest), 2u);
}

TEST_F(SnmpUtilRowSearch, RememberedIndexThatCannotBeReadIsForgotten) {
    // Row 99 does not exist. The failed read removes the key, and since "nowhere" is in no row the
    // search throws.
    FData[kIndexKey].SetAsString("99");
    EXPECT_THROW(Find("nowhere"), TQorSNMPException);
    EXPECT_FALSE(FData.Exists(kIndexKey));
    // A remembered 99 is also forgotten when the search then succeeds, and the found index
    // replaces it.
    FData[kIndexKey].SetAsString("99");
    EXPECT_EQ(Find("eth 0"), "1");
    EXPECT_EQ(FData.GetItem(kIndexKey).AsString(), "1");
}

TEST_F(SnmpUtilRowSearch, NotFoundTexts) {
    struct NotFoundCase {
        std::int32_t code;
        const char* text;
        std::int32_t errorCode;
    };
    // Code -1 gives a plain message with ErrorCode -1; any other code gives the
    // "@#O<code>[<value>]" text with that code as ErrorCode. The value is only in column 20, so it
    // must not be found, and no index is stored.
    const NotFoundCase cases[] = {
        {-1, "Could not find data for only in twenty", -1},
        {49, "@#O49[only in twenty]", 49},
    };
    for (const NotFoundCase& c : cases) {
        try {
            Find("only in twenty", c.code);
            ADD_FAILURE() << "found a cell of another column";
        } catch (const TQorSNMPException& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
            EXPECT_EQ(e.ErrorCode(), c.errorCode);
        }
    }
    EXPECT_FALSE(FData.Exists(kIndexKey));
}

TEST_F(SnmpUtilRowSearch, SnmpErrorRaisesTheResultCode) {
    // A silent device makes the search throw "#N-2003" with ErrorCode -2003, the walk's result
    // code.
    DeviceOptions silent;
    silent.silent = true;
    FDevice.setOptions(silent);
    try {
        Find("eth1");
        ADD_FAILURE() << "no exception";
    } catch (const TQorSNMPException& e) {
        EXPECT_EQ(std::string(e.what()), "#N-2003");
        EXPECT_EQ(e.ErrorCode(), -2003);
    }
}

TEST(SnmpUtilRowSearchScripted, AgentGoingBackInTheColumnEndsTheSearch) {
    // A column that jumps back to its first OID must end the search with an exception, within 4
    // requests, even though "absent" never matches.
    ScriptedResponder agent(CircularAnswer);
    auto net = MakeWalkClient(agent.port(), {.bulk = false});
    THalPropertyMap data;
    EXPECT_THROW(SnmpUtil::findTableRowIndex(*net, kEndless, "absent", data, -1, kIndexKey),
                 TQorSNMPException);
    EXPECT_LE(agent.requestCount(), 4u);
}

}  // namespace
}  // namespace snmpwex::test
