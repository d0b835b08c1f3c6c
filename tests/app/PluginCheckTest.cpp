// The monitoring-plugin mode's verdicts: threshold ranges, the status line's grammar, counter
// rates across runs and their state file, interface counts.
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/CounterStateFile.h"
#include "app/PluginCheck.h"
#include "app/ValueRecords.h"
#include "snmpconst/SnmpTypeCodes.h"

namespace snmpwex {
namespace {

// The plugin guidelines' output: "SNMP STATE - text" and optionally " | " with
// space-separated 'label'=value[UOM];[warn];[crit];[min];[max].
const std::regex kStatusLine(
    R"(SNMP (OK|WARNING|CRITICAL|UNKNOWN) - [^|\n]*( \| ('([^'=]|'')+'|[^' =]+)=-?[0-9.]+)"
    R"((s|ms|us|%|B|KB|MB|TB|c)?(;[-0-9.:~@]*){0,4}( ('([^'=]|'')+'|[^' =]+)=-?[0-9.]+)"
    R"((s|ms|us|%|B|KB|MB|TB|c)?(;[-0-9.:~@]*){0,4})*)?)");

// The regex must match the whole status line, so stray text, an extra `|` or a newline anywhere
// makes this check fail.
void ExpectGrammar(const TPluginResult& aResult) {
    const std::string line = aResult.StatusLine();
    EXPECT_TRUE(std::regex_match(line, kStatusLine)) << line;
}

// `Parse` returns an empty optional for text it rejects. `Alerts` is true outside the range, or
// inside it when the range starts with `@`.
TEST(PluginRangeTest, AlertsByTheGuidelinesRules) {
    struct Case {
        const char* range;
        double value;
        bool alerts;
    };
    const Case cases[] = {
        // "10": 0..10 inclusive.
        {"10", -1, true},
        {"10", 0, false},
        {"10", 10, false},
        {"10", 10.5, true},
        // Open end.
        {"10:", 9.99, true},
        {"10:", 10, false},
        {"10:", 1e12, false},
        // "~": minus infinity.
        {"~:10", -1e12, false},
        {"~:10", 10, false},
        {"~:10", 11, true},
        // Both ends, inclusive.
        {"10:20", 9, true},
        {"10:20", 10, false},
        {"10:20", 20, false},
        {"10:20", 21, true},
        // "@": inside alerts, ends included.
        {"@10:20", 10, true},
        {"@10:20", 15, true},
        {"@10:20", 20, true},
        {"@10:20", 9, false},
        {"@10:20", 21, false},
        // Negative and fractional ends.
        {"-5:-1", -3, false},
        {"-5:-1", 0, true},
        {"0.5:1.5", 1, false},
        {"3600:", 120, true},
        {"@0:0", 0, true},
        {"@~:0", -5, true},
    };
    for (const Case& c : cases) {
        const std::optional<TPluginRange> range = TPluginRange::Parse(c.range);
        ASSERT_TRUE(range) << c.range;
        EXPECT_EQ(range->Alerts(c.value), c.alerts) << c.range << " at " << c.value;
    }
    // Rejected forms include: empty, a lone `@` or `~`, a start above the end (20:10), three
    // parts, a plus sign, a non-number end, exponent notation, `nan`, a `~` after the colon, and
    // blanks.
    for (const char* bad :
         {"", "@", "abc", "20:10", "1:2:3", "+5", "10:x", "~", "1e3", "nan", ":~", "5 :6"}) {
        EXPECT_FALSE(TPluginRange::Parse(bad)) << bad;
    }
}

// A null pointer leaves that threshold unset. Text is passed through `Parse`, so text that does
// not parse also leaves the option empty.
TPluginOptions Thresholds(const char* aWarning, const char* aCritical) {
    TPluginOptions options;
    if (aWarning != nullptr) {
        options.warning = TPluginRange::Parse(aWarning);
    }
    if (aCritical != nullptr) {
        options.critical = TPluginRange::Parse(aCritical);
    }
    return options;
}

// Ticks are hundredths of a second: 720000 → 7200 s, which is OK. 300000 → 3000 s, which is below
// 3600 and so WARNING. 30000 → 300 s, which is below 600 as well and so CRITICAL. Perfdata puts
// the range texts in the warn and crit slots, then min 0, with no max.
TEST(PluginCheckTest, UptimeStatesAndPerfdata) {
    struct Case {
        const char* ticks;
        const char* warning;
        const char* critical;
        TPluginState state;
        std::string perf;
    };
    const std::vector<Case> cases{
        {"720000", "3600:", "600:", TPluginState::psOk, "'uptime'=7200s;3600:;600:;0"},
        {"300000", "3600:", "600:", TPluginState::psWarning, "'uptime'=3000s;3600:;600:;0"},
        {"30000", "3600:", "600:", TPluginState::psCritical, "'uptime'=300s;3600:;600:;0"},
        {"30000", nullptr, nullptr, TPluginState::psOk, "'uptime'=300s;;;0"},
    };
    for (const Case& c : cases) {
        const std::vector<TResultRecord> records{
            ValueRecord(kSysUpTimeOid, kAsnTimeTicks, c.ticks)};
        const TPluginResult result = UptimeResult(records, Thresholds(c.warning, c.critical));
        EXPECT_EQ(result.state, c.state) << c.ticks;
        ASSERT_EQ(result.perf.size(), 1U);
        EXPECT_EQ(result.perf[0].Text(), c.perf);
        ExpectGrammar(result);
    }
}

TEST(PluginCheckTest, GetNumbersTextsAndFailures) {
    // Wraps one value record at a fixed OID, so each case changes only the type and the value
    // text.
    const auto value = [](std::uint8_t aType, const char* aValue) {
        return std::vector<TResultRecord>{ValueRecord("1.3.6.1.4.1.1.0", aType, aValue)};
    };
    struct Case {
        std::vector<TResultRecord> records;
        TPluginOptions options;
        TPluginState state;
    };
    TPluginOptions expectUp;
    expectUp.expect = "up";
    TPluginOptions timeoutUnknown;
    timeoutUnknown.timeoutState = TPluginState::psUnknown;
    // Against 60 and 80: 50 is OK, 70 is WARNING, 90 is CRITICAL, and -1 lies outside 0..80 so it
    // is CRITICAL. With `expect`, the text must equal "up". A numeric threshold on a text value
    // gives UNKNOWN, and plain text with no options is OK.
    const std::vector<Case> cases{
        {value(kAsnInteger, "50"), Thresholds("60", "80"), TPluginState::psOk},
        {value(kAsnInteger, "70"), Thresholds("60", "80"), TPluginState::psWarning},
        {value(kAsnInteger, "90"), Thresholds("60", "80"), TPluginState::psCritical},
        {value(kAsnInteger, "-1"), Thresholds("60", "80"), TPluginState::psCritical},
        {value(kAsnOctetString, "up"), expectUp, TPluginState::psOk},
        {value(kAsnOctetString, "down"), expectUp, TPluginState::psCritical},
        {value(kAsnOctetString, "down"), Thresholds("60", nullptr), TPluginState::psUnknown},
        {value(kAsnOctetString, "text"), TPluginOptions{}, TPluginState::psOk},
    };
    for (const Case& c : cases) {
        const TPluginResult result = GetResult(c.records, c.options);
        EXPECT_EQ(result.state, c.state) << result.StatusLine();
        ExpectGrammar(result);
    }
    // A time-out is CRITICAL unless told otherwise; other failures are UNKNOWN.
    const std::vector<TResultRecord> timeout{FailedReadRecord("1.3.6", -2003, "Timeout")};
    const std::vector<TResultRecord> missing{FailedReadRecord("1.3.6", -2010, "No such object")};
    // `FailureResult` returns a result only when the records hold a failed read. A successful
    // value gives an empty optional.
    ASSERT_TRUE(FailureResult(timeout, TPluginOptions{}));
    EXPECT_EQ(FailureResult(timeout, TPluginOptions{})->state, TPluginState::psCritical);
    EXPECT_EQ(FailureResult(timeout, timeoutUnknown)->state, TPluginState::psUnknown);
    EXPECT_EQ(FailureResult(missing, TPluginOptions{})->state, TPluginState::psUnknown);
    EXPECT_FALSE(FailureResult(value(kAsnInteger, "1"), TPluginOptions{}));
    ExpectGrammar(*FailureResult(timeout, TPluginOptions{}));
}

TEST(PluginCheckTest, CounterRatesNeverSpike) {
    // Known from the other tests: `inOctets`, `outOctets`, then a third field, and `time` in
    // seconds.
    const TCounterSample before{1000, 2000, 50000, 100.0};
    struct Case {
        const char* what;
        std::optional<TCounterSample> before;
        TCounterSample now;
        bool rates;
        std::string inBps;
    };
    // In "10 s later", in-octets go from 1000 to 2250 over 10 s, which is 125 octets/s or 1000
    // bits/s. That is above the warning range ~:900 but within ~:5000, so WARNING. The third field
    // going down (restart), in-octets going down (reset) or an unchanged time each give no rate
    // and OK.
    const std::vector<Case> cases{
        {"first run", std::nullopt, {5000, 6000, 51000, 110.0}, false, ""},
        {"10 s later", before, {2250, 2000, 51000, 110.0}, true, "1000"},
        {"restart", before, {900000, 900000, 100, 110.0}, false, ""},
        {"counter reset", before, {10, 2100, 51000, 110.0}, false, ""},
        {"no time passed", before, {2000, 3000, 51000, 100.0}, false, ""},
    };
    for (const Case& c : cases) {
        const TPluginResult result = CounterResult(c.now, c.before, Thresholds("~:900", "~:5000"));
        // A computed rate shows up as the first perfdata entry under the `in_bps` label.
        const bool hasRate = !result.perf.empty() && result.perf[0].label == "in_bps";
        EXPECT_EQ(hasRate, c.rates) << c.what << ": " << result.StatusLine();
        if (c.rates) {
            EXPECT_EQ(result.perf[0].value, c.inBps) << c.what;
            EXPECT_EQ(result.state, TPluginState::psWarning) << c.what;
        } else {
            EXPECT_EQ(result.state, TPluginState::psOk) << c.what;
        }
        ExpectGrammar(result);
    }
}

TEST(PluginCheckTest, CounterStateFileKeepsOtherKeys) {
    // The process id in the folder name keeps parallel runs apart. Removing the folder first makes
    // the first `Read` see no file at all.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("snmpwex-plugin-state-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const TCounterStateFile file(folder / "state.txt");
    const std::string a = TCounterStateFile::Key("10.0.0.1", 161, "counter64", 3);
    // A host text with a tab and a newline must still round-trip to its own entry without
    // disturbing the other keys.
    const std::string b = TCounterStateFile::Key("host\twith\ntabs", 161, "counter32", 1);
    EXPECT_FALSE(file.Read(a));
    ASSERT_TRUE(file.Write(a, {18446744073709551615ULL, 7, 99, 1700000000.25}));
    ASSERT_TRUE(file.Write(b, {1, 2, 3, 4}));
    // Writing `a` again replaces its sample while `b` stays as it was: `a` reads back as 5 and
    // 8.5, and `b` still has out-octets 2.
    ASSERT_TRUE(file.Write(a, {5, 6, 7, 8.5}));
    const std::optional<TCounterSample> readA = file.Read(a);
    const std::optional<TCounterSample> readB = file.Read(b);
    ASSERT_TRUE(readA && readB);
    EXPECT_EQ(readA->inOctets, 5U);
    EXPECT_DOUBLE_EQ(readA->time, 8.5);
    EXPECT_EQ(readB->outOctets, 2U);
    std::filesystem::remove_all(folder);
}

TEST(PluginCheckTest, InterfaceCountsAndNamedInterface) {
    std::vector<TResultRecord> records;
    // Each record's OID is the column OID plus "." plus the interface index. `InterfacesOf` groups
    // the records by that index, which gives three interfaces here.
    const auto add = [&](const std::string& aColumn, int aIndex, std::uint8_t aType,
                         const std::string& aValue) {
        records.push_back(ValueRecord(aColumn + "." + std::to_string(aIndex), aType, aValue));
    };
    // 1 up, 2 down (admin up), 3 administratively down.
    for (int i = 1; i <= 3; ++i) {
        add(kIfDescrOid, i, kAsnOctetString, "eth" + std::to_string(i));
        add(kIfNameOid, i, kAsnOctetString, "port" + std::to_string(i));
    }
    add(kIfAliasOid, 2, kAsnOctetString, "uplink");
    add(kIfAdminStatusOid, 1, kAsnInteger, "1");
    add(kIfAdminStatusOid, 2, kAsnInteger, "1");
    add(kIfAdminStatusOid, 3, kAsnInteger, "2");
    add(kIfOperStatusOid, 1, kAsnInteger, "1");
    add(kIfOperStatusOid, 2, kAsnInteger, "2");
    add(kIfOperStatusOid, 3, kAsnInteger, "2");
    const auto interfaces = InterfacesOf(records);
    ASSERT_EQ(interfaces.size(), 3U);
    struct Case {
        std::string name;
        TPluginOptions options;
        TPluginState state;
    };
    // Range "0" alerts on anything outside 0..0. With one interface down, the count check turns
    // CRITICAL.
    TPluginOptions critical0 = Thresholds(nullptr, "0");
    const auto named = [](const std::string& aName) {
        TPluginOptions options;
        options.interfaceName = aName;
        return options;
    };
    // A name may match ifName (port1), ifDescr (eth2), ifAlias (uplink) or the index (3). Up is
    // OK, down while admin up is CRITICAL, admin down is WARNING, and no match is UNKNOWN.
    const std::vector<Case> cases{
        {"counts, no thresholds", {}, TPluginState::psOk},
        {"counts, -c 0", critical0, TPluginState::psCritical},
        {"by name", named("port1"), TPluginState::psOk},
        {"by description", named("eth2"), TPluginState::psCritical},
        {"by alias", named("uplink"), TPluginState::psCritical},
        {"by index", named("3"), TPluginState::psWarning},
        {"unknown", named("nothing"), TPluginState::psUnknown},
    };
    for (const Case& c : cases) {
        const TPluginResult result = InterfacesResult(interfaces, c.options);
        EXPECT_EQ(result.state, c.state) << c.name << ": " << result.StatusLine();
        ExpectGrammar(result);
    }
    // Each count is written as perfdata with min 0 and max equal to the number of interfaces (3).
    EXPECT_EQ(InterfacesResult(interfaces, {}).StatusLine(),
              "SNMP OK - 1 interfaces up, 1 down, 1 administratively down | 'up'=1;;;0;3 "
              "'down'=1;;;0;3 'admin_down'=1;;;0;3");
}

// Device text holding a pipe, a newline and a fake status line must not add a second output line
// or extra perfdata to the result.
TEST(PluginCheckTest, DeviceTextCannotBreakTheStatusLine) {
    const std::vector<TResultRecord> records{
        ValueRecord("1.3.6.1.4.1.1.0", kAsnOctetString, "a|b\nSNMP OK - fake | 'x'=1")};
    const TPluginResult result = GetResult(records, TPluginOptions{});
    const std::string line = result.StatusLine();
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_EQ(line.find('|'), std::string::npos) << line;
    ExpectGrammar(result);
}

}  // namespace
}  // namespace snmpwex
