// The interface scan of this machine's interfaces through the real agent, compared with what
// the agent reports for them to Net-SNMP's own snmpwalk.

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/checks/CheckTestSupport.h"
#include "tests/checks/PortscanTestSupport.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex::test {
namespace {

// Registers SnmpLibraryEnvironment as a global gtest environment; the constant exists only so the
// call runs during static initialisation, before any test starts.
[[maybe_unused]] ::testing::Environment* const kLibrary =
    ::testing::AddGlobalTestEnvironment(new SnmpLibraryEnvironment);

// Column OIDs the tests walk; Walk takes the text after "<oid>." as the row index, so each must be
// given without a leading or trailing dot.
constexpr const char* kIfDescr = "1.3.6.1.2.1.2.2.1.2";
constexpr const char* kIfType = "1.3.6.1.2.1.2.2.1.3";
constexpr const char* kIfSpeed = "1.3.6.1.2.1.2.2.1.5";
constexpr const char* kIfOperStatus = "1.3.6.1.2.1.2.2.1.8";
constexpr const char* kIfInOctets = "1.3.6.1.2.1.2.2.1.10";
constexpr const char* kIfName = "1.3.6.1.2.1.31.1.1.1.1";
constexpr const char* kIfHCInOctets = "1.3.6.1.2.1.31.1.1.1.6";
constexpr const char* kIfHCOutOctets = "1.3.6.1.2.1.31.1.1.1.10";
constexpr const char* kIfHighSpeed = "1.3.6.1.2.1.31.1.1.1.15";
constexpr const char* kIfAlias = "1.3.6.1.2.1.31.1.1.1.18";

// One walked column: (index, value) in walk order.
using Column = std::vector<std::pair<std::string, std::string>>;

// snmpwalk with -Oq prints string values in double quotes; only a pair on both ends is stripped,
// so a lone quote or one quoted on one side only stays as it is.
std::string Unquoted(std::string aText) {
    if (aText.size() >= 2 && aText.front() == '"' && aText.back() == '"') {
        return aText.substr(1, aText.size() - 2);
    }
    return aText;
}

// Empty or all-whitespace text gives an empty string, which lets callers test a trimmed alias with
// empty().
std::string Trim(const std::string& aText) {
    const auto first = aText.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    // Example: "  eth0 \n" gives first 2 and last non-blank 5, so the length is 4 and the result
    // "eth0".
    return aText.substr(first, aText.find_last_not_of(" \t\r\n") - first + 1);
}

class PortscanAgent : public SnmpAgentFixture {
  protected:
    // The column as snmpwalk shows it ("-On -Oq": ".<oid> <value>" per line).
    static Column Walk(const Credentials& aCredentials, const std::string& aColumn) {
        // A failed walk is only EXPECTed, so parsing still runs on whatever output came back, and
        // the caller's empty() assertion catches a walk that found nothing.
        const ProcessResult r = agent().snmpwalk(aCredentials, aColumn, {"-On", "-Oq"});
        EXPECT_TRUE(r.ok()) << r.err;
        Column column;
        std::istringstream lines(r.out);
        const std::string prefix = "." + aColumn + ".";
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with(prefix)) {
                continue;
            }
            const auto blank = line.find(' ');
            // Example: ".1.3.6.1.2.1.2.2.1.2.3 eth0" gives index "3" and value "eth0"; with no
            // blank the rest of the line becomes the index and the value stays empty.
            const std::string index = line.substr(prefix.size(), blank - prefix.size());
            const std::string value =
                blank == std::string::npos ? std::string() : Unquoted(line.substr(blank + 1));
            column.emplace_back(index, value);
        }
        return column;
    }

    // On a duplicate index the map keeps the first pair, as the range constructor skips later
    // equal keys.
    static std::map<std::string, std::string> AsMap(const Column& aColumn) {
        return {aColumn.begin(), aColumn.end()};
    }

    // Pads the index to three digits as the scan's row labels show it: "7" becomes "007", "42"
    // becomes "042", and "123" stays; stol throws on a non-numeric index.
    static std::string Padded(const std::string& aIndex) {
        const long number = std::stol(aIndex);
        return number < 10 ? "00" + aIndex : number < 100 ? "0" + aIndex : aIndex;
    }
};

// Scan rows must come in the same order as the ifName walk, since row i is checked against walk
// entry i.
TEST_F(PortscanAgent, V2cScanListsTheAgentsInterfacesWith64BitCounters) {
    const Credentials v2c = Credentials::v2c();
    const Column names = Walk(v2c, kIfName);
    ASSERT_FALSE(names.empty()) << "the agent reports no interfaces";
    const auto descr = AsMap(Walk(v2c, kIfDescr));
    const auto type = AsMap(Walk(v2c, kIfType));
    const auto oper = AsMap(Walk(v2c, kIfOperStatus));
    const auto highSpeed = AsMap(Walk(v2c, kIfHighSpeed));
    const auto alias = AsMap(Walk(v2c, kIfAlias));
    const auto hcIn = AsMap(Walk(v2c, kIfHCInOctets));
    const auto hcOut = AsMap(Walk(v2c, kIfHCOutOctets));

    THalPropertyMap settings;
    FillScanSettings(settings, agent().port(), "V2", std::string(kCommunity));
    const ScanRun run = RunScan(settings);

    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    EXPECT_TRUE(run.HasLine("64bit available"));
    ASSERT_EQ(run.Rows.size(), names.size()) << run.Transcript();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto& [index, name] = names[i];
        SCOPED_TRACE("interface " + index + " " + name);
        const auto& row = run.Rows[i];
        ASSERT_TRUE(hcIn.contains(index) && hcOut.contains(index));
        // An alias of only blanks counts as no alias; then ifDescr feeds column 0 and ifName feeds
        // column 1.
        const std::string aliasText = Trim(alias.contains(index) ? alias.at(index) : "");
        const std::string source = aliasText.empty() ? descr.at(index) : alias.at(index);
        // Column 0 is "<index>:<text>", or just the index when the text trims to empty; index 2
        // with alias " uplink " gives "2:uplink".
        EXPECT_EQ(row[0], Trim(source).empty() ? index : index + ":" + Trim(source));
        EXPECT_EQ(row[1], "(" + Padded(index) + ") " +
                              (aliasText.empty() ? Trim(name) : aliasText) + " Traffic");
        EXPECT_EQ(row[2], oper.at(index));
        EXPECT_EQ(row[4], type.at(index));
        EXPECT_EQ(row[5], "1");
        // Column 7 is ifHighSpeed times one million: 1000 becomes "1000000000".
        EXPECT_EQ(row[7], std::to_string(std::stoll(highSpeed.at(index)) * 1000000));
        EXPECT_EQ(row[8], "3");
        // Column 9 reads "2" when the label came from the alias and "1" otherwise.
        EXPECT_EQ(row[9], aliasText.empty() ? "1" : "2");
    }
}

// SNMPv1 has no 64-bit counters, so the scan must skip the 64-bit test and draw on ifSpeed and
// ifInOctets instead.
TEST_F(PortscanAgent, V1ScanListsTheAgentsInterfacesWith32BitCounters) {
    const Credentials v1 = Credentials::v1();
    const Column descr = Walk(v1, kIfDescr);
    ASSERT_FALSE(descr.empty()) << "the agent reports no interfaces";
    const auto type = AsMap(Walk(v1, kIfType));
    const auto oper = AsMap(Walk(v1, kIfOperStatus));
    const auto speed = AsMap(Walk(v1, kIfSpeed));
    const auto inOctets = AsMap(Walk(v1, kIfInOctets));
    const auto alias = AsMap(Walk(v1, kIfAlias));

    THalPropertyMap settings;
    FillScanSettings(settings, agent().port(), "V1", std::string(kCommunity));
    const ScanRun run = RunScan(settings);

    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    EXPECT_FALSE(run.HasLine("Test 64bit"));
    ASSERT_EQ(run.Rows.size(), descr.size()) << run.Transcript();
    for (std::size_t i = 0; i < descr.size(); ++i) {
        const auto& [index, description] = descr[i];
        SCOPED_TRACE("interface " + index + " " + description);
        const auto& row = run.Rows[i];
        ASSERT_TRUE(inOctets.contains(index));
        const std::string aliasText = Trim(alias.contains(index) ? alias.at(index) : "");
        // Column 6 keeps the untrimmed source text, while column 0 uses its trimmed form.
        const std::string source = aliasText.empty() ? description : aliasText;
        EXPECT_EQ(row[0], Trim(source).empty() ? index : index + ":" + Trim(source));
        EXPECT_EQ(row[2], oper.at(index));
        EXPECT_EQ(row[4], type.at(index));
        // Column 5 reads "0" here, where the v2c scan gives "1".
        EXPECT_EQ(row[5], "0");
        EXPECT_EQ(row[6], source);
        EXPECT_EQ(row[7], speed.at(index));
        EXPECT_EQ(row[8], "3");
    }
}

// The agent does not answer a request with an unknown community, so the scan only times out: it
// must end with that error and return no table.
TEST_F(PortscanAgent, WrongCommunityIsAScanWithoutAnswer) {
    THalPropertyMap settings;
    FillScanSettings(settings, agent().port(), "V2", "not-the-community");
    const ScanRun run = RunScan(settings);
    EXPECT_EQ(run.ErrorCode, 106);
    EXPECT_EQ(run.Msg, "#O244");
    EXPECT_FALSE(run.HasTable);
}

}  // namespace
}  // namespace snmpwex::test
