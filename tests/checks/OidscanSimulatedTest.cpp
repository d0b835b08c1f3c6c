// The OID library scan against simulated devices: entries found and missed, columns walked
// with their rows' placeholders resolved, devices that stop answering, and the scale and
// placeholder rules on their own.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "checks/QorCheckOidscan.h"
#include "checks/ResolveOidInString.h"
#include "framework/HalIP.h"
#include "oidlib/OidData.h"
#include "snmpclient/OIDValueList.h"
#include "snmpclient/SNMPNet.h"
#include "tests/checks/CheckTestSupport.h"
#include "tests/checks/OidscanTestSupport.h"
#include "tests/support/SimulatedDevice.h"

namespace snmpwex::test {
namespace {

// gtest calls this environment's SetUp before the first test of the binary and its TearDown after
// the last.
[[maybe_unused]] ::testing::Environment* const kLibrary =
    ::testing::AddGlobalTestEnvironment(new SnmpLibraryEnvironment);

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Community passed to FillOidscanSettings by every scan in this file.
constexpr const char* kCommunity = "oidscan-community";

// ---- scale expressions ----------------------------------------------------------------------

struct ScaleCase {
    const char* scale;
    bool multiplyBefore;
    const char* expectedScale;
    bool expectedMultiply;
};

// normalizeScale folds a chain of "*" and "/" factors into one integer factor and sets
// scalemultiply to whether the result multiplies. "/1000*8" is 8/1000 = 1/125, so scale "125" with
// multiply false. "*3/2" is 1.5, rounded to 2 and multiplied. A text that does not begin with an
// operator ("100", "0.5") is left alone with its flag, and an empty one becomes "1" with the flag
// kept.
TEST(OidscanScale, ChainsBecomeAFactorAndADirection) {
    const ScaleCase cases[] = {
        {"", true, "1", true},  // empty: "1", the flag untouched
        {"*8", false, "8", true},
        {"/8", true, "8", false},
        {"/1000*8", true, "125", false},
        {"*1", true, "1", false},
        {"*0", true, "1", false},  // a factor of 0 counts as 1
        {"*x", true, "1", false},  // a part that is no integer counts as 1
        {"*3/2", false, "2", true},
        {"*5/2", false, "2", true},  // 2.5: halves go to the even neighbour
        {"/2*5", false, "2", true},
        {"/3", true, "3", false},
        {"*1024*1024", false, "1048576", true},
        {"100", true, "100", true},  // no chain: left as it is
        {"0.5", false, "0.5", false},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(std::string("scale '") + c.scale + "'");
        TOidData entry;
        entry.scale = c.scale;
        entry.scalemultiply = c.multiplyBefore;
        TQorCheckOidscan::normalizeScale(entry);
        EXPECT_EQ(entry.scale, c.expectedScale);
        EXPECT_EQ(entry.scalemultiply, c.expectedMultiply);
    }
}

// The test requires the exception text to hold both the entry's name and its scale text as
// written.
TEST(OidscanScale, DivisionByZeroIsAnErrorNamingTheEntry) {
    TOidData entry;
    entry.name = "Broken";
    entry.scale = "*8/0";
    try {
        TQorCheckOidscan::normalizeScale(entry);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_THAT(e.what(), HasSubstr("Broken"));
        EXPECT_THAT(e.what(), HasSubstr("*8/0"));
    }
}

// ---- placeholders that need no device -------------------------------------------------------

struct TextCase {
    const char* text;
    const char* suffix;
    std::int32_t counter;
    const char* expected;
};

// oidstr replaces "#n" with the counter, "#N" and one width character with the counter
// right-aligned to that width, and "#i" with the suffix. With counter 7, "#N3" gives "  7"; with
// 12, "#N1" stays "12". In "##n" the first "#" stays as text, giving "#4". Inserted text is not
// scanned again, so the suffix ".#n" stays literal. A lone or trailing "#", an unknown "#z" and an
// unclosed "#[" are left as written.
TEST(OidscanPlaceholders, CounterAndSuffixPlaceholders) {
    const TextCase cases[] = {
        {"Port #n", ".5", 7, "Port 7"},
        {"#N3", ".5", 7, "  7"},
        {"Port#N3x", ".5", 7, "Port  7x"},
        {"#N1", ".5", 12, "12"},  // never cut
        {"#Nx", ".5", 7, "7"},    // a width that is no digit is 1, and is replaced too
        {"a#N", ".5", 7, "a7"},   // at the end there is no width character
        {"if#i/#n", ".5.1", 3, "if.5.1/3"},
        {"#i", ".#n", 3, ".#n"},  // a replacement is not scanned again
        {"##n", ".5", 4, "#4"},
        {"#", ".5", 1, "#"},
        {"x#", ".5", 1, "x#"},
        {"#z #", ".5", 1, "#z #"},
        {"#[1.3.6.1", ".5", 1, "#[1.3.6.1"},  // no closing bracket: left alone
        {"", ".5", 1, ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string("text '") + c.text + "' suffix " + c.suffix);
        TQorCheckOidscan scan;
        scan.SetCounter(c.counter);
        EXPECT_EQ(scan.oidstr(c.text, c.suffix), c.expected);
    }
}

// ---- scans of a table device ----------------------------------------------------------------

// Columns of the simulated enterprise table.
const std::string kBase = "1.3.6.1.4.1.99999.5";
const std::string kColumn = kBase + ".1";     // rows .5 and .7
const std::string kStatus = kBase + ".2";     // .5 = 2, .7 = 7
const std::string kText = kBase + ".3";       // .5 = "ab<NUL>c", .7 = "x"
const std::string kTwoArcs = kBase + ".4";    // rows .9.5 and .9.7
const std::string kFirstOnly = kBase + ".5";  // rows .5.1 and .7.1
// kScalar is set to -42 in SetUp; kMissing is never set, so the table device answers a GET of it
// with noSuchObject.
const std::string kScalar = "1.3.6.1.4.1.99999.1.1.0";
const std::string kMissing = "1.3.6.1.4.1.99999.1.9.0";

// Each test gets a fresh table device filled in SetUp: one scalar and five columns with rows at
// suffixes .5 and .7 (below .9 for kTwoArcs, with .1 appended for kFirstOnly). Tests add further
// bindings before they scan.
class OidscanDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        device.Set(VarBind::integer(kScalar, -42));
        device.Set(VarBind::integer(kColumn + ".5", 100));
        device.Set(VarBind::integer(kColumn + ".7", 200));
        device.Set(VarBind::integer(kStatus + ".5", 2));
        device.Set(VarBind::integer(kStatus + ".7", 7));
        // The length argument keeps the NUL byte in the string; a plain literal would end at it.
        device.Set(VarBind::octets(kText + ".5", std::string("ab\0c", 4)));
        device.Set(VarBind::octets(kText + ".7", "x"));
        device.Set(VarBind::gauge32(kTwoArcs + ".9.5", 1));
        device.Set(VarBind::gauge32(kTwoArcs + ".9.7", 2));
        device.Set(VarBind::counter32(kFirstOnly + ".5.1", 1));
        device.Set(VarBind::counter32(kFirstOnly + ".7.1", 2));
    }

    // Scans aEntries against this fixture's device with the file's community and returns the
    // collected result.
    OidscanRun Scan(const std::vector<std::unique_ptr<TOidData>>& aEntries) {
        THalPropertyMap settings;
        FillOidscanSettings(settings, device.Port(), kCommunity, aEntries);
        return RunOidscan(settings);
    }

    TableDevice device;
};

// Builds the entry list that Scan takes from one or two entries; a null second entry is left out.
std::vector<std::unique_ptr<TOidData>> Entries(std::unique_ptr<TOidData> a,
                                               std::unique_ptr<TOidData> b = nullptr) {
    std::vector<std::unique_ptr<TOidData>> entries;
    entries.push_back(std::move(a));
    if (b) {
        entries.push_back(std::move(b));
    }
    return entries;
}

// Only the found scalar becomes a row. The log holds the start line and then one line of name and
// OID for each entry, found or missing, in entry order.
TEST_F(OidscanDevice, ScalarFoundIsReportedAndMissingOneIsNot) {
    const OidscanRun run = Scan(Entries(Entry("Temperature", kScalar), Entry("Gone", kMissing)));
    EXPECT_EQ(run.ErrorCode, 0);
    EXPECT_EQ(run.Msg, "");
    EXPECT_EQ(run.Library, "test library");
    EXPECT_EQ(run.Columns, 67);
    ASSERT_EQ(run.Rows.size(), 1u);
    EXPECT_EQ(run.Rows[0][kColOid], kScalar);
    EXPECT_EQ(run.Rows[0][kColName], "Temperature||");
    EXPECT_EQ(run.Rows[0][kColDataType], "ASN_INTEGER");
    EXPECT_EQ(run.SocketErrs, 0);
    EXPECT_THAT(run.Lines, ElementsAre("Oidscan: Start Scan", "Oidscan: Temperature|| " + kScalar,
                                       "Oidscan: Gone|| " + kMissing));
}

// When nothing is found the result map is cleared, so even the library name reads back empty.
TEST_F(OidscanDevice, OnlyMissingEntriesFailWithO49AndAnEmptyResult) {
    const OidscanRun run = Scan(Entries(Entry("Gone", kMissing)));
    EXPECT_EQ(run.ErrorCode, 106);
    EXPECT_EQ(run.Msg, "#O49");
    EXPECT_TRUE(run.Rows.empty());
    EXPECT_EQ(run.Library, "");  // the map is cleared
}

// A table entry whose column has no rows fails like a missing scalar.
TEST_F(OidscanDevice, AbsentColumnFailsWithO49) {
    const OidscanRun run = Scan(Entries(Entry("None", kBase + ".8", mkTable)));
    EXPECT_EQ(run.ErrorCode, 106);
    EXPECT_EQ(run.Msg, "#O49");
}

// A table entry becomes one row per column row, each with its own OID. "#n" counts rows from 1,
// not by suffix; the units read kText per row with the NUL shown as a blank; "#i" gives the suffix
// and the first letter comes out upper case ("Speed .5"); the blank-padded " /1000*8 " folds to
// 125 with multiply "0".
TEST_F(OidscanDevice, ColumnRowsBecomeEntriesWithTheirOwnOidsAndTypes) {
    auto entry = Entry("Port #n", kColumn, mkTable);
    entry->units = "#[" + kText + "]";
    entry->indicator = "speed #i";
    entry->scale = " /1000*8 ";
    const OidscanRun run = Scan(Entries(std::move(entry)));
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    EXPECT_THAT(run.Column(kColOid), ElementsAre(kColumn + ".5", kColumn + ".7"));
    EXPECT_THAT(run.Column(kColName), ElementsAre("Port 1||", "Port 2||"));
    EXPECT_THAT(run.Column(kColUnits), ElementsAre("ab c", "x"));  // NUL read as a blank
    EXPECT_THAT(run.Column(kColIndicator), ElementsAre("Speed .5", "Speed .7"));
    EXPECT_THAT(run.Column(kColScale), ElementsAre("125", "125"));
    EXPECT_THAT(run.Column(kColMultiply), ElementsAre("0", "0"));
    EXPECT_THAT(run.Column(kColDataType), ElementsAre("ASN_INTEGER", "ASN_INTEGER"));
    EXPECT_THAT(run.Lines, ::testing::Contains("Oidscan: .5 100"));
    EXPECT_THAT(run.Lines, ::testing::Contains("Oidscan: .7 200"));
}

// The walk ends where GET-NEXT leaves the column by arcs: ".6.10.1" begins with the text ".6.1"
// but its arc 10 is not 1, so only the two real rows are kept.
TEST_F(OidscanDevice, ColumnWalkStopsAtTheColumnNotAtATextPrefix) {
    // Column .1 is followed directly by column .10, whose OIDs begin with the same text.
    const std::string column = "1.3.6.1.4.1.99999.6.1";
    device.Set(VarBind::integer(column + ".1", 1));
    device.Set(VarBind::integer(column + ".2", 2));
    device.Set(VarBind::integer("1.3.6.1.4.1.99999.6.10.1", 10));
    const OidscanRun run = Scan(Entries(Entry("Row #n", column, mkTable)));
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    EXPECT_THAT(run.Column(kColOid), ElementsAre(column + ".1", column + ".2"));
}

struct PlaceholderCase {
    const char* name;
    std::string column;
    std::string text;
    std::vector<std::string> expected;  // per row
};

TEST_F(OidscanDevice, PlaceholdersResolvedPerRow) {
    // For kTwoArcs rows (.9.5), "+1" uses the last suffix arc (kStatus.5 = 2), and a count that is
    // no number acts as "+1". "+2" and the whole suffix ask for kStatus.9.5, then for the first
    // arc kStatus.9, and end with the text "9.5". For kFirstOnly rows (.5.1) the first arc .5
    // gives 2. The last case trace for row .5: "2", "/", kText.5 as "ab c", then the counter 1.
    const PlaceholderCase cases[] = {
        {"counter", kColumn, "Port #n", {"Port 1||", "Port 2||"}},
        {"padded counter", kColumn, "P#N3", {"P  1||", "P  2||"}},
        {"suffix", kColumn, "if#i", {"if.5||", "if.7||"}},
        {"value", kColumn, "#[" + kStatus + "]", {"2||", "7||"}},
        {"list item", kColumn, "#[" + kStatus + ":x,up,down]", {"down||", "???||"}},
        {"list, no integer", kColumn, "a#[" + kText + ":x,y,z]b", {"ab||", "ab||"}},
        {"missing: the suffix", kColumn, "#[" + kBase + ".9]", {"5||", "7||"}},
        {"last component", kTwoArcs, "#[" + kStatus + "+1]", {"2||", "7||"}},
        {"last two components", kTwoArcs, "#[" + kStatus + "+2]", {"9.5||", "9.7||"}},
        {"count no number", kTwoArcs, "#[" + kStatus + "+z]", {"2||", "7||"}},
        {"whole suffix missing", kTwoArcs, "#[" + kStatus + "]", {"9.5||", "9.7||"}},
        {"first component", kFirstOnly, "#[" + kStatus + "]", {"2||", "7||"}},
        {"two placeholders",
         kColumn,
         "#[" + kStatus + "]/#[" + kText + "+1]#n",
         {"2/ab c1||", "7/x2||"}},
    };
    for (const PlaceholderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const OidscanRun run = Scan(Entries(Entry(c.text, c.column, mkTable)));
        ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
        EXPECT_THAT(run.Column(kColName), ElementsAreArray(c.expected));
    }
}

TEST_F(OidscanDevice, CachedValueAnswersOnlyForTheOidItWasReadFrom) {
    // The name reads the last component only; the units ask for the whole suffix, which the
    // device does not have, and must not get the name's value from the cache.
    auto entry = Entry("#[" + kStatus + "+1]", kTwoArcs, mkTable);
    entry->indicator = "#[" + kStatus + "+1]";
    entry->units = "#[" + kStatus + "]";
    const OidscanRun run = Scan(Entries(std::move(entry)));
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    // For row .9.5 the name reads kStatus.5 = 2. The units' read of kStatus.9.5 fails, and so does
    // the first-arc read of kStatus.9, so the units fall back to "9.5"; the cached value of
    // kStatus.5 must not answer either read.
    EXPECT_THAT(run.Column(kColName), ElementsAre("2||", "7||"));
    EXPECT_THAT(run.Column(kColIndicator), ElementsAre("2", "7"));
    EXPECT_THAT(run.Column(kColUnits), ElementsAre("9.5", "9.7"));
    // The indicator's value came from the cache.
    EXPECT_EQ(device.GetCount(kStatus + ".5"), 1u);
    EXPECT_EQ(device.GetCount(kStatus + ".7"), 1u);
}

TEST_F(OidscanDevice, RowsAreNamedFromTheirOwnReadsWhenTheFirstReadFails) {
    // A stack table indexed by higher and lower layer: ".60.0" is Vlan60 on top of nothing.
    // The name reads the description of the last component (0), which the device lacks, and
    // so reads that of the first component; the next row must do the same for itself.
    const std::string stack = kBase + ".11";
    const std::string descr = kBase + ".12";
    for (const char* row : {".60.0", ".70.0", ".80.0"}) {
        device.Set(VarBind::integer(stack + row, 1));
    }
    device.Set(VarBind::octets(descr + ".60", "Vlan60"));
    device.Set(VarBind::octets(descr + ".70", "Vlan70"));
    // Row .80.0 has no description at all: both reads fail and the row keeps its suffix.
    THalPropertyMap settings;
    FillOidscanSettings(settings, device.Port(), kCommunity,
                        Entries(Entry("S#i=#[" + descr + "+1]", stack, mkTable)));
    TQorCheckOidscan check;
    TQorMetaCheckResultMessage message;
    // MetaWork is called directly instead of through RunOidscan so that this check object, and
    // with it Cache(), is still there after the scan.
    check.MetaWork(settings, message);
    OidscanRun run;
    run.ErrorCode = message.ErrorCode();
    run.Msg = message.Msg();
    run.Rows = message.ResultRows();
    // The cache holds what was read, under the OIDs it was read from.
    std::vector<std::string> cached;
    // Only successful reads are listed: the failed reads of descr.0 and descr.80 leave no entry.
    for (const auto& [key, value] : check.Cache()) {
        cached.push_back(key + "=" + value);
    }
    EXPECT_THAT(cached, ElementsAre(descr + ".60=Vlan60", descr + ".70=Vlan70"));
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    EXPECT_THAT(run.Column(kColName),
                ElementsAre("S.60.0=Vlan60||", "S.70.0=Vlan70||", "S.80.0=80.0||"));
    EXPECT_EQ(device.GetCount(descr + ".0"), 3u) << "a failed read is not cached";
    EXPECT_EQ(device.GetCount(descr + ".80"), 1u);
}

TEST_F(OidscanDevice, EntriesFoundBeforeAFailureStayBesideTheError) {
    struct Case {
        const char* what;
        std::string failingScale;  // of a second, table entry
        std::vector<std::string> found;
        std::string msg;
    };
    // Column kBase.13: row .5 gives a usable divisor, row .7 a zero one.
    device.Set(VarBind::integer(kBase + ".13.5", 4));
    device.Set(VarBind::integer(kBase + ".13.7", 0));
    const Case cases[] = {
        {"every row fails", "/0", {kScalar}, "division by zero"},
        {"the second row fails",
         "/#[" + kBase + ".13]",
         {kScalar, kColumn + ".5"},
         "Invalid scale '/0'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto column = Entry("Port #n", kColumn, mkTable);
        column->scale = c.failingScale;
        std::vector<std::unique_ptr<TOidData>> entries;
        entries.push_back(Entry("Temperature", kScalar));
        entries.push_back(std::move(column));
        entries.push_back(Entry("Never probed", kStatus + ".5"));
        const OidscanRun run = Scan(entries);
        EXPECT_EQ(run.ErrorCode, 106);
        EXPECT_THAT(run.Msg, HasSubstr(c.msg));
        EXPECT_THAT(run.Column(kColOid), ElementsAreArray(c.found));
        EXPECT_EQ(run.Library, "test library");
        EXPECT_EQ(run.Columns, 67);
        EXPECT_EQ(device.GetCount(kStatus + ".5"), 0u);
    }
}

// DeviceAnswered reports whether any reply arrived. A name that cannot be resolved and a silent
// device both give false, and the message carries the host name or "#N-2003". A missing object
// still counts as an answer, although the scan fails with "#O49".
TEST(OidscanUnreachedDevice, ScanTellsWhetherTheDeviceEverAnswered) {
    SimulatedDevice silent;
    DeviceOptions options;
    options.silent = true;
    silent.setOptions(options);
    SimulatedDevice answering;
    answering.setSystem();
    struct Case {
        const char* what;
        std::string host;
        std::uint16_t port;
        std::string oid;
        bool answered;
        std::string msg;
    };
    const Case cases[] = {
        {"unknown host", "no-such-host.invalid", answering.port(), "1.3.6.1.2.1.1.5.0", false,
         "no-such-host.invalid"},
        {"silent device", "127.0.0.1", silent.port(), "1.3.6.1.2.1.1.5.0", false, "#N-2003"},
        {"missing object", "127.0.0.1", answering.port(), "1.3.6.1.4.1.99999.1.9.0", true, "#O49"},
        {"found", "127.0.0.1", answering.port(), "1.3.6.1.2.1.1.5.0", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        THalPropertyMap settings;
        // No wait for the silent device; a real one for the others, which do answer.
        FillOidscanSettings(settings, c.port, kCommunity, Entries(Entry("X", c.oid)), "V2",
                            c.port == silent.port() ? 0 : 1);
        // The host is overwritten after FillOidscanSettings. A name under the reserved ".invalid"
        // domain never resolves.
        settings["host"].SetAsString(c.host);
        TQorCheckOidscan scan;
        TQorMetaCheckResultMessage message;
        scan.MetaWork(settings, message);
        EXPECT_EQ(scan.DeviceAnswered(), c.answered);
        if (c.msg.empty()) {
            EXPECT_EQ(message.ErrorCode(), 0) << message.Msg();
        } else {
            EXPECT_EQ(message.ErrorCode(), 106);
            EXPECT_THAT(message.Msg(), HasSubstr(c.msg));
        }
    }
}

// ---- a recorded device ----------------------------------------------------------------------

// One line of "snmpwalk -On" output as a binding of the simulated device; nullopt for lines it
// cannot carry (continuation lines of long texts, types not listed here).
std::optional<VarBind> RecordedBinding(const std::string& aLine) {
    const std::size_t equals = aLine.find(" = ");
    // Only lines that start with "." (numeric OIDs, as -On prints them) and contain " = " are
    // read; continuation lines of long texts fail this and are skipped.
    if (aLine.empty() || aLine.front() != '.' || equals == std::string::npos) {
        return std::nullopt;
    }
    // The leading dot is dropped: ".1.3.6 = X" gives the OID "1.3.6".
    const std::string oid = aLine.substr(1, equals - 1);
    const std::string rest = aLine.substr(equals + 3);
    const std::size_t colon = rest.find(": ");
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const std::string type = rest.substr(0, colon);
    std::string value = rest.substr(colon + 2);
    // "up(1)" and "(123) 0:00:01.23" carry the number in brackets.
    const auto number = [&value]() -> std::uint64_t {
        const std::size_t open = value.find('(');
        const std::string digits =
            open == std::string::npos ? value : value.substr(open + 1, value.find(')') - open - 1);
        return std::stoull(digits);
    };
    try {
        if (type == "INTEGER") {
            // "up(1)" is read from "1)", where std::stoll stops at the bracket; a plain "-5" is
            // read as it is.
            return VarBind::integer(oid, static_cast<std::int32_t>(
                                             std::stoll(value.find('(') == std::string::npos
                                                            ? value
                                                            : value.substr(value.find('(') + 1))));
        }
        if (type == "STRING") {
            // Quotes are removed only when the value both starts and ends with one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            return VarBind::octets(oid, value);
        }
        if (type == "Hex-STRING") {
            // Each blank-separated pair of hex digits becomes one byte: "61 62" gives two bytes.
            std::string bytes;
            std::istringstream hex(value);
            for (std::string byte; hex >> byte;) {
                bytes.push_back(static_cast<char>(std::stoul(byte, nullptr, 16)));
            }
            return VarBind::octets(oid, bytes);
        }
        if (type == "Gauge32") {
            return VarBind::gauge32(oid, static_cast<std::uint32_t>(number()));
        }
        if (type == "Counter32") {
            return VarBind::counter32(oid, static_cast<std::uint32_t>(number()));
        }
        if (type == "Counter64") {
            return VarBind::counter64(oid, number());
        }
        if (type == "Timeticks") {
            return VarBind::timeTicks(oid, static_cast<std::uint32_t>(number()));
        }
        if (type == "OID") {
            return VarBind::objectId(oid, value.front() == '.' ? value.substr(1) : value);
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return std::nullopt;
}

// A device recorded with "snmpwalk -v2c -On <device> .1" into the file named by the
// environment variable SNMPWEX_RECORDED_WALK: the interface stack's rows are named from the
// interface descriptions as the device holds them, each row from its own reads.
TEST(OidscanRecordedDevice, StackRowsAreNamedFromTheirOwnInterfaces) {
    const char* path = std::getenv("SNMPWEX_RECORDED_WALK");
    // Opening the empty path fails, so a missing variable skips the test like an unreadable file.
    std::ifstream walk(path != nullptr ? path : "");
    if (!walk) {
        GTEST_SKIP() << "no recorded device (SNMPWEX_RECORDED_WALK names none)";
    }
    SimulatedDevice device;
    const std::string ifDescr = "1.3.6.1.2.1.2.2.1.2";
    const std::string ifStackStatus = "1.3.6.1.2.1.31.1.2.1.3";
    std::map<std::string, std::string> descriptions;  // by index
    std::vector<std::string> stackRows;               // ".higher.lower"
    for (std::string line; std::getline(walk, line);) {
        const std::optional<VarBind> binding = RecordedBinding(line);
        if (!binding) {
            continue;
        }
        device.set(*binding);
        // Descriptions are keyed by the index after "ifDescr."; stack rows keep their leading dot,
        // so a row reads ".higher.lower".
        const std::string oid = line.substr(1, line.find(" = ") - 1);
        if (oid.starts_with(ifDescr + ".")) {
            descriptions[oid.substr(ifDescr.size() + 1)] =
                std::string(binding->value.begin(), binding->value.end());
        } else if (oid.starts_with(ifStackStatus + ".")) {
            stackRows.push_back(oid.substr(ifStackStatus.size()));
        }
    }
    if (stackRows.empty()) {
        GTEST_SKIP() << "the recorded device has no interface stack";
    }
    THalPropertyMap settings;
    FillOidscanSettings(settings, device.port(), kCommunity,
                        Entries(Entry("S#i=#[" + ifDescr + "+1]", ifStackStatus, mkTable)));
    const OidscanRun run = RunOidscan(settings);
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    std::vector<std::string> expected;
    for (const std::string& row : stackRows) {
        // The expected name follows the rule of
        // RowsAreNamedFromTheirOwnReadsWhenTheFirstReadFails: the lower layer's description, else
        // the higher's, else the row without its dot. For ".5.0" with only index 5 described,
        // higher is "5" and lower is "0", giving the description of 5.
        const std::string higher = row.substr(1, row.rfind('.') - 1);
        const std::string lower = row.substr(row.rfind('.') + 1);
        const auto own = descriptions.find(lower);
        const auto first = descriptions.find(higher);
        const std::string name = own != descriptions.end()     ? own->second
                                 : first != descriptions.end() ? first->second
                                                               : row.substr(1);
        expected.push_back("S" + row + "=" + name + "||");
    }
    EXPECT_THAT(run.Column(kColName), ElementsAreArray(expected));
}

// Both table entries read kStatus for the same rows; the second column is served from the cache,
// so kStatus.5 is fetched once in the whole scan.
TEST_F(OidscanDevice, CacheServesLaterColumnsOfTheScan) {
    const std::string text = "#[" + kStatus + "]";
    const OidscanRun run =
        Scan(Entries(Entry(text, kColumn, mkTable), Entry("again " + text, kColumn, mkTable)));
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    EXPECT_THAT(run.Column(kColName), ElementsAre("2||", "7||", "again 2||", "again 7||"));
    EXPECT_EQ(device.GetCount(kStatus + ".5"), 1u);
}

// One found entry is enough for error code 0, even though four time-outs in a row end the scan;
// "Never" is not probed afterwards.
TEST_F(OidscanDevice, DeviceThatStopsAnsweringEndsTheScanAfterFourFailures) {
    // Found first, then four entries without an answer, then one that is never probed.
    std::vector<std::unique_ptr<TOidData>> entries;
    entries.push_back(Entry("Found", kScalar));
    for (int n = 1; n <= 4; ++n) {
        const std::string oid = "1.3.6.1.4.1.99999.9." + std::to_string(n) + ".0";
        device.SetSilent(oid, true);
        entries.push_back(Entry("Silent", oid));
    }
    entries.push_back(Entry("Never", kStatus + ".5"));
    // One-second time-outs: the found entry needs a real answer.
    THalPropertyMap settings;
    FillOidscanSettings(settings, device.Port(), kCommunity, entries, "V2", 1);
    const OidscanRun run = RunOidscan(settings);
    EXPECT_EQ(run.ErrorCode, 0) << run.Msg;
    EXPECT_THAT(run.Column(kColOid), ElementsAre(kScalar));
    EXPECT_EQ(run.SocketErrs, 4);
    // One GET of the found entry and five attempts at each silent one; the last datagram may
    // still be on its way to the device.
    EXPECT_TRUE(device.Responder().waitForRequests(21, std::chrono::seconds(2)));
    EXPECT_EQ(device.GetCount(kStatus + ".5"), 0u);
    EXPECT_EQ(device.GetCount("1.3.6.1.4.1.99999.9.4.0"), 5u);  // five attempts each
}

// After three silent scalars the table walk also times out and raises kConnectError: no rows
// remain, and the column's log line is the last, so the scalar after it is never probed.
TEST(OidscanSilentDevice, TableWalkAfterThreeFailuresRaisesTheConnectionError) {
    SimulatedDevice device;
    DeviceOptions options;
    options.silent = true;
    device.setOptions(options);
    std::vector<std::unique_ptr<TOidData>> entries;
    for (int n = 1; n <= 3; ++n) {
        entries.push_back(Entry("Silent", "1.3.6.1.4.1.99999.9." + std::to_string(n) + ".0"));
    }
    entries.push_back(Entry("Column", kColumn, mkTable));
    entries.push_back(Entry("Never", kScalar));
    THalPropertyMap settings;
    FillOidscanSettings(settings, device.port(), kCommunity, entries, "V2", 0);
    const OidscanRun run = RunOidscan(settings);
    EXPECT_EQ(run.ErrorCode, 106);
    EXPECT_EQ(run.Msg, oidscan::kConnectError);
    EXPECT_TRUE(run.Rows.empty());
    EXPECT_EQ(run.Lines.back(), "Oidscan: Column|| " + kColumn);
}

// Six scalars on a silent device: the fourth time-out stops the scan with "#N-2003", and only four
// entries of five attempts each, 20 requests, are sent.
TEST(OidscanSilentDevice, FourTimeOutsStopTheScanWithNAndTheTimeOutCode) {
    SimulatedDevice device;
    DeviceOptions options;
    options.silent = true;
    device.setOptions(options);
    std::vector<std::unique_ptr<TOidData>> entries;
    for (int n = 1; n <= 6; ++n) {
        entries.push_back(
            Entry("E" + std::to_string(n), "1.3.6.1.4.1.99999.1." + std::to_string(n) + ".0"));
    }
    THalPropertyMap settings;
    FillOidscanSettings(settings, device.port(), kCommunity, entries, "V2", 0);
    const OidscanRun run = RunOidscan(settings);
    EXPECT_EQ(run.ErrorCode, 106);
    EXPECT_EQ(run.Msg, "#N-2003");
    EXPECT_EQ(run.SocketErrs, 4);
    // Four entries of five attempts each; the fifth and sixth entries are never asked for.
    // The last datagram may still be on its way to the device.
    for (int i = 0; i < 40 && device.requestCount() < 20u; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(device.requestCount(), 20u);
    EXPECT_EQ(run.Lines.back(), "Oidscan: E4|| 1.3.6.1.4.1.99999.1.4.0");
}

// Over V1 the missing object comes back as an error status rather than as a no-such-object value,
// and the scan's message carries that status. The device did answer, so no socket error is
// counted.
TEST(OidscanV1Device, MissingScalarOverV1FailsWithTheErrorStatus) {
    SimulatedDevice device;
    device.setSystem();
    const OidscanRun run = [&] {
        THalPropertyMap settings;
        FillOidscanSettings(settings, device.port(), kCommunity,
                            Entries(Entry("Gone", "1.3.6.1.4.1.99999.1.9.0")), "V1");
        return RunOidscan(settings);
    }();
    EXPECT_EQ(run.ErrorCode, 106);
    EXPECT_EQ(run.Msg, "#N2");  // noSuchName
    EXPECT_EQ(run.SocketErrs, 0);
}

// As the test's name has it, the column runs to the end of the MIB; over V1, reaching that end
// still keeps both rows and gives no error.
TEST(OidscanV1Device, ColumnRunningToTheEndOfTheMibOverV1) {
    SimulatedDevice device;
    device.set(VarBind::integer(kColumn + ".1", 5));
    device.set(VarBind::integer(kColumn + ".2", 6));
    THalPropertyMap settings;
    FillOidscanSettings(settings, device.port(), kCommunity,
                        Entries(Entry("R#n", kColumn, mkTable)), "V1");
    const OidscanRun run = RunOidscan(settings);
    ASSERT_EQ(run.ErrorCode, 0) << run.Msg;
    EXPECT_THAT(run.Column(kColName), ElementsAre("R1||", "R2||"));
}

TEST(OidscanScripted, BackwardsGetNextEndsTheScanInsteadOfLooping) {
    // Row 2 leads back to row 1, and row 1 to row 2, for ever.
    ScriptedResponder responder([](const SnmpRequest& r) {
        // GET-NEXT of row .2 answers row .1 and any other request answers row .2, so the walk is
        // sent back to an earlier OID. The scan must fail with "does not follow" after fewer than
        // ten requests instead of walking for ever.
        const std::string& oid = r.oids.front();
        const std::string next = oid == kColumn + ".2" ? kColumn + ".1" : kColumn + ".2";
        return Reply::values({VarBind::integer(next, 1)});
    });
    THalPropertyMap settings;
    FillOidscanSettings(settings, responder.port(), kCommunity,
                        Entries(Entry("Loop", kColumn, mkTable)));
    const OidscanRun run = RunOidscan(settings);
    EXPECT_EQ(run.ErrorCode, 106);
    EXPECT_THAT(run.Msg, HasSubstr("does not follow"));
    EXPECT_LT(responder.requestCount(), 10u);
}

// An empty community makes MetaWork throw, and the device counts no request, so the settings are
// checked before anything is sent.
TEST(OidscanSettings, IncompleteSettingsLeaveAsExceptionBeforeAnyRequest) {
    SimulatedDevice device;
    THalPropertyMap settings;
    FillOidscanSettings(settings, device.port(), "", Entries(Entry("X", kScalar)));
    TQorCheckOidscan scan;
    TQorMetaCheckResultMessage message;
    EXPECT_ANY_THROW(scan.MetaWork(settings, message));
    EXPECT_EQ(device.requestCount(), 0u);
}

// ---- bracketed variables in texts -----------------------------------------------------------

class ResolveVariables : public OidscanDevice {
  protected:
    // Configures a TSNMPNet of its own for the device, and builds settings with a host, two secret
    // keys, an empty value, a "tableoid" table whose first row holds an OID and the name
    // "ifTable", and a row identifier. The value list holds two global OIDs.
    void SetUp() override {
        OidscanDevice::SetUp();
        THalPropertyMap config;
        FillOidscanSettings(config, device.Port(), kCommunity, {});
        net.DoConfig(*THalIP::Parse("127.0.0.1"), config);
        net.SetRetry(1);
        settings["host"].SetAsString("core-router");
        settings["snmpauthpass"].SetAsString("secret-pass");
        settings["community"].SetAsString("secret-community");
        settings["empty"].SetAsString("");
        THalProperty& table = settings["tableoid"];
        table.AddColumns(1);
        table.SetData(0, 0, "1.3.6.1.2.1.2.2");
        table.SetData(0, 1, "ifTable");
        settings["ident"].SetAsString("row-7");
        // "descr" is stored under its bare name and "alias.5" with a suffix, so "[alias]" is found
        // only when joined with suffix "5"; with suffix "0" it stays unresolved.
        values.AddOid("descr", "1.3.6.1.2.1.2.2.1.2.5", -1, ovsGlobal)->setString("eth0");
        values.AddOid("alias.5", "1.3.6.1.2.1.31.1.1.1.18.5", -1, ovsGlobal)->setString("uplink");
    }

    TSNMPNet net;
    THalPropertyMap settings;
    TOIDValueList values;
};

struct ResolveCase {
    std::string text;
    std::string suffix;
    bool deleteMissing;
    std::string expected;
    std::int32_t expectedCount;
};

// "[index]" gives the suffix, any case, and every occurrence is replaced in one round, so the
// count is 1. "[snmpauthpass]" is masked as "**Restricted**", "[empty]" yields its key name,
// "[tablename]" reads column 1 of "tableoid", and "[rowidentifier]" reads "ident". "-1" drops the
// suffix's last arc ("7.1" reads kStatus.7 = 7). "|displayHint=1x:" prints each byte as two hex
// digits joined by colons. A missing OID stays unless deleteMissing removes it, as in "xy".
TEST_F(ResolveVariables, VariablesOfEveryKind) {
    const ResolveCase cases[] = {
        {"port [index]", "5", false, "port 5", 1},
        {"[index]/[index]", "5", false, "5/5", 1},  // every occurrence at once
        {"[INDEX]", "5", false, "5", 1},
        {"[descr]", "5", false, "eth0", 1},
        {"[alias]", "5", false, "uplink", 1},  // joined to the suffix
        {"[alias]", "0", false, "[alias]", 0},
        {"on [host]", "5", false, "on core-router", 1},
        {"[host.value]", "5", false, "core-router", 1},
        {"[snmpauthpass]", "5", false, "**Restricted**", 1},
        {"[empty]", "5", false, "empty", 1},
        {"[tablename]", "5", false, "ifTable", 1},
        {"[rowidentifier]", "5", false, "row-7", 1},
        {"[nothing] [host]", "5", false, "[nothing] core-router", 1},
        {"[host] [nothing]", "5", false, "[host] [nothing]", 0},  // stops at the first that stays
        {"[" + kStatus + "]", "5", false, "2", 1},
        {"[" + kStatus + "-1]", "7.1", false, "7", 1},
        {"[" + kStatus + "+1]", "5.9", false, "2", 1},
        {"[" + kText + "]", "7", false, "x", 1},
        {"[" + kText + "|displayHint=1x:]", "5", false, "61:62:00:63", 1},
        {"x[" + kBase + ".9]y", "5", false, "x[" + kBase + ".9]y", 0},
        {"x[" + kBase + ".9]y", "5", true, "xy", 0},
        {"[" + kStatus + ".[index]]", "", false, "[" + kStatus + ".]", 1},
        // The inner variable first; the OID then drops the two suffix components again.
        {"[" + kBase + ".[index]-2]", "2.5", false, "2", 2},
        {"a[b", "5", false, "a[b", 0},
    };
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.text + " suffix " + c.suffix);
        std::string text = c.text;
        TResolveOidInString resolver;
        THalSensorLog log;
        log.Enabled = true;
        const std::int32_t count = resolver.resolveVariables(text, settings, c.deleteMissing,
                                                             c.suffix, &values, &net, &log);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(count, c.expectedCount);
    }
}

// An unresolved key leaves the text and the count at 0, and writes one line naming the key to the
// log.
TEST_F(ResolveVariables, UnknownKeyIsLoggedAndStays) {
    std::string text = "[nothing]";
    TResolveOidInString resolver;
    THalSensorLog log;
    log.Enabled = true;
    EXPECT_EQ(resolver.resolveVariables(text, settings, false, "5", nullptr, nullptr, &log), 0);
    EXPECT_EQ(text, "[nothing]");
    EXPECT_THAT(log.Lines,
                ElementsAre("resolveVariables not replaced variable = nothing = nothing"));
}

// The value read is inserted once and is not resolved again, so the text holds the variable inside
// one more pair of brackets and the device gets a single GET.
TEST_F(ResolveVariables, ValueNamingItselfDoesNotGrowTheTextForEver) {
    // The device's value holds the variable that read it, inside another pair of brackets.
    const std::string self = "[" + kText + "]";
    device.Set(VarBind::octets(kText + ".5", "[" + self + "]"));
    std::string text = self;
    TResolveOidInString resolver;
    resolver.resolveVariables(text, settings, false, "5", nullptr, &net, nullptr);
    EXPECT_EQ(text, "[" + self + "]");
    EXPECT_EQ(device.GetCount(kText + ".5"), 1u);
}

// A value holding its own variable twice doubles the text with every round; eleven variables
// would make it more than 2,000 times as long.
TEST_F(ResolveVariables, ValuesThatRepeatTheirVariableStopGrowingTheText) {
    // For each kind of variable (row index, setting, device value), every replacement yields the
    // variable twice, so resolving doubles the text each round.
    const std::string self = "[" + kText + "]";
    device.Set(VarBind::octets(kText + ".5", self + self));
    settings["doubled"].SetAsString("[doubled][doubled]");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[index]", "[index][index]"},  // the row index
        {"[doubled]", "5"},             // a setting
        {self, "5"},                    // a value read from the device
    };
    for (const auto& [variable, suffix] : cases) {
        SCOPED_TRACE(variable);
        std::string given;
        // Eleven copies of the variable could grow the text more than 2,000 times over without a
        // limit.
        for (int i = 0; i < 11; ++i) {
            given += variable;
        }
        std::string text = given;
        TResolveOidInString resolver;
        resolver.resolveVariables(text, settings, false, suffix, nullptr, &net, nullptr);
        // The text must grow, yet by no more than 64 KiB, and must consist only of whole copies of
        // the variable.
        EXPECT_LE(text.size(), given.size() + 64 * 1024);
        EXPECT_GT(text.size(), given.size());
        std::string repeated;
        while (repeated.size() < text.size()) {
            repeated += variable;
        }
        EXPECT_EQ(text, repeated) << "only whole variables replaced";
    }
}

}  // namespace
}  // namespace snmpwex::test
