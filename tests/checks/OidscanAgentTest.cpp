// The OID library scan against the real agent: its fixed values as scalar entries, and its
// row table walked with placeholders resolved from the agent's own values.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/checks/CheckTestSupport.h"
#include "tests/checks/OidscanTestSupport.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex::test {
namespace {

// gtest calls the registered environment's SetUp before the first test of this binary and its
// TearDown after the last.
[[maybe_unused]] ::testing::Environment* const kLibrary =
    ::testing::AddGlobalTestEnvironment(new SnmpLibraryEnvironment);

using ::testing::ElementsAre;

class OidscanAgent : public SnmpAgentFixture {
  protected:
    // Fills the scan settings for the agent's port and community with one entry list and runs a
    // whole scan; the SNMP version is "V2" unless a test asks for "V1".
    OidscanRun Scan(const std::vector<std::unique_ptr<TOidData>>& aEntries,
                    const std::string& aVersion = "V2") {
        THalPropertyMap settings;
        FillOidscanSettings(settings, agent().port(), std::string(kCommunity), aEntries, aVersion);
        return RunOidscan(settings);
    }
};

TEST_F(OidscanAgent, ScalarEntriesFoundWithTheAgentsTypesAndMissingOnesLeftOut) {
    std::vector<std::unique_ptr<TOidData>> entries;
    entries.push_back(Entry("Integer", "1.3.6.1.4.1.99999.1.1.0"));
    entries.push_back(Entry("Absent", "1.3.6.1.4.1.99999.1.99.0"));
    entries.push_back(Entry("Counter", "1.3.6.1.4.1.99999.1.4.0"));
    entries.push_back(Entry("Ticks", "1.3.6.1.4.1.99999.1.6.0"));
    entries.push_back(Entry("Name", "1.3.6.1.2.1.1.5.0"));
    // Both versions must give the same result: the absent entry is left out, the other four keep
    // their entry order, and each carries the type the agent reports, not one given in the entry.
    for (const char* version : {"V1", "V2"}) {
        SCOPED_TRACE(version);
        const OidscanRun run = Scan(entries, version);
        ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
        EXPECT_THAT(run.Column(kColOid),
                    ElementsAre("1.3.6.1.4.1.99999.1.1.0", "1.3.6.1.4.1.99999.1.4.0",
                                "1.3.6.1.4.1.99999.1.6.0", "1.3.6.1.2.1.1.5.0"));
        EXPECT_THAT(run.Column(kColDataType),
                    ElementsAre("ASN_INTEGER", "ASN_COUNTER", "ASN_TIMETICKS", "ASN_OCTET_STR"));
        // Time ticks are hundredths of a second.
        EXPECT_EQ(run.Rows[2][kColScale], "100");
        EXPECT_EQ(run.SocketErrs, 0);
    }
}

// When no entry is found the scan does not succeed with an empty result but fails with error code
// 106 and the message "#O49".
TEST_F(OidscanAgent, OnlyAbsentEntryFailsWithO49) {
    std::vector<std::unique_ptr<TOidData>> entries;
    entries.push_back(Entry("Absent", "1.3.6.1.4.1.99999.1.99.0"));
    const OidscanRun run = Scan(entries);
    EXPECT_EQ(run.ErrorCode, 106);
    EXPECT_EQ(run.Msg, "#O49");
}

TEST_F(OidscanAgent, RowTableWalkedWithPlaceholdersResolved) {
    // Row n of the table holds the integer n: the list placeholder picks item n.
    auto entry = Entry("Row #N2 #[" + std::string(kRowsOid) + ":zero,one,two,three]",
                       std::string(kRowsOid), mkTable);
    // A bare value placeholder in the units reads the row's own value, so row n gets the units
    // "n".
    entry->units = "#[" + std::string(kRowsOid) + "]";
    std::vector<std::unique_ptr<TOidData>> entries;
    entries.push_back(std::move(entry));
    const OidscanRun run = Scan(entries);
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    ASSERT_EQ(run.Rows.size(), static_cast<std::size_t>(kRowCount));
    for (int n = 1; n <= kRowCount; ++n) {
        SCOPED_TRACE(n);
        const auto& row = run.Rows[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(row[kColOid], std::string(kRowsOid) + "." + std::to_string(n));
        const std::string item = n == 1 ? "one" : n == 2 ? "two" : n == 3 ? "three" : "???";
        // "#N2" pads the row counter to two characters: row 7 gives " 7", row 12 gives "12".
        const std::string counter = n < 10 ? " " + std::to_string(n) : std::to_string(n);
        EXPECT_EQ(row[kColName], "Row " + counter + " " + item + "||");
        EXPECT_EQ(row[kColUnits], std::to_string(n));
        EXPECT_EQ(row[kColDataType], "ASN_INTEGER");
    }
    // The scan logs each row's suffix beside its value, so row 60 must exist and hold 60.
    EXPECT_THAT(run.Lines, ::testing::Contains("Oidscan: .60 60"));
}

}  // namespace
}  // namespace snmpwex::test
