// The device list of a run against many devices, how a device's test is judged, and the
// summary and OpenMetrics outputs built from the results.
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "app/FleetReport.h"
#include "app/FleetRun.h"
#include "app/HostList.h"

namespace snmpwex {
namespace {

// --- lines of the list -------------------------------------------------------------------

struct GoodLine {
    // The device line exactly as it is handed to ParseHostLine.
    std::string line;
    // label is the address as written, with brackets and port; address is the host alone, without
    // them.
    std::string label;
    std::string address;
    // Members a case leaves out of its initializer stay nullopt, meaning the line must not set
    // them.
    std::optional<std::uint16_t> port;
    std::optional<TSnmpVersionChoice> version = std::nullopt;
    std::optional<std::string> community = std::nullopt;
    std::optional<std::string> user = std::nullopt;
    std::optional<TAuthChoice> auth = std::nullopt;
    std::optional<TPrivChoice> priv = std::nullopt;
};

TEST(HostList, ReadsEveryFormOfADeviceLine) {
    // Covers surrounding spaces and tabs, a trailing '\r', host names, bracketed and bare IPv6, a
    // '#' comment after the address but a '#' kept inside a value, keys and algorithm names in any
    // case, and tabs between settings.
    const GoodLine cases[] = {
        {"192.0.2.1", "192.0.2.1", "192.0.2.1", std::nullopt},
        {"192.0.2.1:1161", "192.0.2.1:1161", "192.0.2.1", 1161},
        {"  \t192.0.2.1:1161  \t", "192.0.2.1:1161", "192.0.2.1", 1161},
        {"192.0.2.1:1161\r", "192.0.2.1:1161", "192.0.2.1", 1161},
        {"router-7.example.net", "router-7.example.net", "router-7.example.net", std::nullopt},
        {"[2001:db8::1]:162", "[2001:db8::1]:162", "2001:db8::1", 162},
        {"[2001:db8::1]", "[2001:db8::1]", "2001:db8::1", std::nullopt},
        {"2001:db8::1", "2001:db8::1", "2001:db8::1", std::nullopt},
        {"192.0.2.1 # core switch", "192.0.2.1", "192.0.2.1", std::nullopt},
        {"192.0.2.1 community=pub#lic", "192.0.2.1", "192.0.2.1", std::nullopt, std::nullopt,
         "pub#lic"},
        {"192.0.2.1 version=2c community=ops", "192.0.2.1", "192.0.2.1", std::nullopt,
         TSnmpVersionChoice::svV2c, "ops"},
        {"192.0.2.1:161 VERSION=1", "192.0.2.1:161", "192.0.2.1", 161, TSnmpVersionChoice::svV1},
        {"192.0.2.1 version=3 user=net-admin auth=SHA256 priv=aes256c", "192.0.2.1", "192.0.2.1",
         std::nullopt, TSnmpVersionChoice::svV3, std::nullopt, "net-admin", TAuthChoice::acSHA256,
         TPrivChoice::pcAES256C},
        {"192.0.2.1\tuser=u\tauth=md5", "192.0.2.1", "192.0.2.1", std::nullopt, std::nullopt,
         std::nullopt, "u", TAuthChoice::acMD5},
    };
    for (const GoodLine& c : cases) {
        SCOPED_TRACE(c.line);
        auto parsed = ParseHostLine(c.line, 7);
        // The parse yields an entry, monostate for a skipped line, or an error text; the failure
        // message shows that text when there is one.
        ASSERT_TRUE(std::holds_alternative<THostEntry>(parsed))
            << (std::holds_alternative<std::string>(parsed) ? std::get<std::string>(parsed) : "");
        const THostEntry& e = std::get<THostEntry>(parsed);
        EXPECT_EQ(e.line, 7);
        EXPECT_EQ(e.label, c.label);
        EXPECT_EQ(e.address, c.address);
        EXPECT_EQ(e.port, c.port);
        EXPECT_EQ(e.version, c.version);
        EXPECT_EQ(e.community, c.community);
        EXPECT_EQ(e.user, c.user);
        EXPECT_EQ(e.auth, c.auth);
        EXPECT_EQ(e.priv, c.priv);
    }
}

// monostate is the result for every line that holds no device: empty, white space, a lone '\r' or
// a comment.
TEST(HostList, SkipsBlankAndCommentLines) {
    // Each const char* of the list is converted to the std::string line.
    for (const std::string line : {"", "   ", "\t", "# a comment", "   # indented", "\r"}) {
        EXPECT_TRUE(std::holds_alternative<std::monostate>(ParseHostLine(line, 1))) << line;
    }
}

// A malformed line, with what its error text must and must not contain.
struct BadLine {
    std::string line;
    // Expected in the error text.
    std::string says;
    // Never in the error text (a secret the line carried).
    std::string never = "";
};

TEST(HostList, RefusesMalformedLinesWithWhatIsWrong) {
    // Ports 0 and 65536 lie outside 1 to 65535. A key given twice counts as twice even when the
    // two differ in case. The four pass phrase keys are refused, and their values must not show in
    // the error.
    const BadLine cases[] = {
        {"192.0.2.1:0", "is no address[:port]"},
        {"192.0.2.1:65536", "is no address[:port]"},
        {"192.0.2.1:port", "is no address[:port]"},
        {"[2001:db8::1:161", "is no address[:port]"},
        {"[]:161", "is no address[:port]"},
        {"community=public", "must start with the device's address"},
        {"192.0.2.1 colour=red", "unknown setting 'colour'"},
        {"192.0.2.1 public", "'public' is no setting"},
        {"192.0.2.1 community=", "community= needs a value"},
        {"192.0.2.1 version=4", "version= must be 1, 2c or 3: '4'"},
        {"192.0.2.1 auth=sha1", "auth= must be md5, sha"},
        {"192.0.2.1 priv=3des", "priv= must be des, aes"},
        {"192.0.2.1 version=1 version=2c", "version= is given twice"},
        {"192.0.2.1 user=a user=b", "user= is given twice"},
        {"192.0.2.1 community=a COMMUNITY=b", "community= is given twice"},
        {"192.0.2.1 auth=md5 auth=sha", "auth= is given twice"},
        {"192.0.2.1 priv=des priv=aes", "priv= is given twice"},
        {std::string("192.0.2.1 community=a\x01"), "control characters"},
        {"192.0.2.1 user=u authpass=Secret-1", "pass phrases are never taken", "Secret-1"},
        {"192.0.2.1 user=u auth-pass=Secret-2", "pass phrases are never taken", "Secret-2"},
        {"192.0.2.1 user=u privPassword=Secret-3", "pass phrases are never taken", "Secret-3"},
        {"192.0.2.1 user=u authkey=Secret-4", "pass phrases are never taken", "Secret-4"},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.line);
        auto parsed = ParseHostLine(c.line, 3);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
        const std::string& error = std::get<std::string>(parsed);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // An empty never means the case has no secret to look for.
        if (!c.never.empty()) {
            EXPECT_EQ(error.find(c.never), std::string::npos) << error;
        }
    }
}

// Line numbers count every line, comments and blanks included; a "\r\n" end or a last line without
// a line end makes no difference.
TEST(HostList, AWholeListKeepsOrderAndNamesTheFirstBadLine) {
    const std::string text =
        "# fleet\n"
        "192.0.2.1\n"
        "\n"
        "192.0.2.2:1161 community=b\r\n"
        "[2001:db8::3]:161 user=ops auth=sha\n"
        "192.0.2.4";  // no line end after the last line
    THostListResult parsed = ParseHostList(text);
    ASSERT_TRUE(std::holds_alternative<std::vector<THostEntry>>(parsed));
    const auto& entries = std::get<std::vector<THostEntry>>(parsed);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].label, "192.0.2.1");
    EXPECT_EQ(entries[0].line, 2);
    EXPECT_EQ(entries[1].label, "192.0.2.2:1161");
    EXPECT_EQ(entries[1].line, 4);
    EXPECT_EQ(entries[2].address, "2001:db8::3");
    EXPECT_EQ(entries[2].line, 5);
    EXPECT_EQ(entries[3].line, 6);

    THostListResult bad = ParseHostList("192.0.2.1\n# ok\n192.0.2.2 x=1\n192.0.2.3 y=2\n");
    ASSERT_TRUE(std::holds_alternative<THostListError>(bad));
    EXPECT_EQ(std::get<THostListError>(bad).line, 3);
    // rfind from position 0 can only match at the start, so this checks that Text() begins with
    // the line number and the reason.
    EXPECT_EQ(std::get<THostListError>(bad).Text().rfind("line 3: unknown setting 'x'", 0), 0u)
        << std::get<THostListError>(bad).Text();
}

// ShardOf(entries, k, n) takes positions k-1, k-1+n, k-1+2n, ..., with k counted from 1.
TEST(HostList, ShardsTakeEveryNthDeviceAndTogetherTheWholeList) {
    std::vector<THostEntry> entries(10);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].label = "d" + std::to_string(i + 1);
    }
    // Runs ShardOf and keeps only the labels, so shards compare as plain lists.
    const auto labels = [&](std::size_t k, std::size_t n) {
        std::vector<std::string> out;
        for (const THostEntry& e : ShardOf(entries, k, n)) {
            out.push_back(e.label);
        }
        return out;
    };
    // Shard 1 gets the extra device, 10 = 4 + 3 + 3, and the three shards together hold each
    // device once.
    EXPECT_EQ(labels(1, 3), (std::vector<std::string>{"d1", "d4", "d7", "d10"}));
    EXPECT_EQ(labels(2, 3), (std::vector<std::string>{"d2", "d5", "d8"}));
    EXPECT_EQ(labels(3, 3), (std::vector<std::string>{"d3", "d6", "d9"}));
    EXPECT_EQ(labels(1, 1).size(), 10u);
    // k = 12 with 10 devices starts past the end and gives nothing; k = 0 or k > n gives nothing
    // either.
    EXPECT_EQ(labels(12, 12), std::vector<std::string>{});
    EXPECT_EQ(labels(0, 3), std::vector<std::string>{});
    EXPECT_EQ(labels(4, 3), std::vector<std::string>{});
}

// --- one device's settings ---------------------------------------------------------------

THostEntry Entry(const std::string& aLine) {
    // Only for lines known to parse: std::get throws bad_variant_access if the result is not an
    // entry.
    return std::get<THostEntry>(ParseHostLine(aLine, 1));
}

// The line's settings replace the defaults, and whatever the line leaves out comes from the
// defaults.
TEST(HostList, DeviceSettingsLayTheLineOverTheCommandLine) {
    TDeviceDefaults v2;
    v2.settings.version = TSnmpVersionChoice::svV2c;
    v2.settings.community = "ops";
    v2.settings.port = 1161;
    v2.settings.timeout = 3;
    // A pass phrase in the defaults that no device's settings may keep.
    v2.settings.authPass = "not-for-devices";

    // The expected version, community (for SNMPv3 the user name, as the cases show), port, IPv6
    // flag, and whether the caller must supply auth and priv pass phrases.
    struct Case {
        std::string line;
        TDeviceDefaults defaults;
        TSnmpVersionChoice version;
        std::string community;
        double port;
        bool ipv6;
        bool needsAuth;
        bool needsPriv;
    };
    // v3 uses SNMPv3 with user admin and auth required, and v3priv adds priv. Both copy v2, so
    // port 1161 and time-out 3 stay.
    TDeviceDefaults v3 = v2;
    v3.settings.version = TSnmpVersionChoice::svV3;
    v3.settings.community = "admin";
    v3.auth = true;
    TDeviceDefaults v3priv = v3;
    v3priv.priv = true;
    const Case cases[] = {
        {"192.0.2.1", v2, TSnmpVersionChoice::svV2c, "ops", 1161, false, false, false},
        {"192.0.2.1:161 community=x", v2, TSnmpVersionChoice::svV2c, "x", 161, false, false, false},
        {"192.0.2.1 version=1", v2, TSnmpVersionChoice::svV1, "ops", 1161, false, false, false},
        {"[::1]:2000", v2, TSnmpVersionChoice::svV2c, "ops", 2000, true, false, false},
        // A user makes the device an SNMPv3 one; algorithms of the line or the command line.
        {"192.0.2.1 user=bob", v2, TSnmpVersionChoice::svV3, "bob", 1161, false, false, false},
        {"192.0.2.1 user=bob auth=sha", v2, TSnmpVersionChoice::svV3, "bob", 1161, false, true,
         false},
        {"192.0.2.1", v3, TSnmpVersionChoice::svV3, "admin", 1161, false, true, false},
        {"192.0.2.1", v3priv, TSnmpVersionChoice::svV3, "admin", 1161, false, true, true},
        {"192.0.2.1 version=2c community=c", v3priv, TSnmpVersionChoice::svV2c, "c", 1161, false,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto setup = DeviceSettings(c.defaults, Entry(c.line));
        ASSERT_TRUE(std::holds_alternative<TDeviceSetup>(setup)) << std::get<std::string>(setup);
        const TDeviceSetup& d = std::get<TDeviceSetup>(setup);
        EXPECT_EQ(d.settings.version, c.version);
        EXPECT_EQ(d.settings.community, c.community);
        EXPECT_EQ(d.settings.port, c.port);
        EXPECT_EQ(d.settings.ipv6, c.ipv6);
        // The time-out of 3 from the defaults holds in every case.
        EXPECT_EQ(d.settings.timeout, 3);
        // Whether auth or priv is needed comes from the line's auth= and priv=, or else from the
        // flags in the defaults.
        EXPECT_EQ(d.needsAuthPass, c.needsAuth);
        EXPECT_EQ(d.needsPrivPass, c.needsPriv);
        // Pass phrases are the caller's to fill per user, never carried over from another.
        EXPECT_TRUE(d.settings.authPass.empty());
        EXPECT_TRUE(d.settings.privPass.empty());
    }

    // Combinations DeviceSettings must refuse under v2 defaults: a community with SNMPv3, a user
    // with v2c, auth= without a user, and priv= without auth=.
    const std::pair<std::string, std::string> refused[] = {
        {"192.0.2.1 version=3 community=c", "community= is for SNMP v1 and v2c"},
        {"192.0.2.1 version=2c user=u", "are for SNMPv3 devices"},
        {"192.0.2.1 auth=sha", "are for SNMPv3 devices"},
        {"192.0.2.1 user=u priv=aes", "priv= needs auth="},
    };
    for (const auto& [line, says] : refused) {
        SCOPED_TRACE(line);
        auto setup = DeviceSettings(v2, Entry(line));
        ASSERT_TRUE(std::holds_alternative<std::string>(setup));
        EXPECT_NE(std::get<std::string>(setup).find(says), std::string::npos)
            << std::get<std::string>(setup);
    }
}

// --- how a device's test is judged -------------------------------------------------------

TEST(FleetStatus, FirstFailedReadSaysHowTheDeviceAnswered) {
    // A read's failure code and whether the test itself failed, with the status DeviceStatusOf
    // must give for them.
    const struct {
        std::int32_t failure;
        bool testError;
        TDeviceStatus status;
    } cases[] = {
        {0, false, TDeviceStatus::dsAnswered},       {0, true, TDeviceStatus::dsOtherError},
        {-2003, false, TDeviceStatus::dsTimeout},    {-24, false, TDeviceStatus::dsTimeout},
        {-33, false, TDeviceStatus::dsAuthFailure},  {-35, false, TDeviceStatus::dsAuthFailure},
        {-37, false, TDeviceStatus::dsAuthFailure},  {-43, false, TDeviceStatus::dsAuthFailure},
        {-46, false, TDeviceStatus::dsAuthFailure},  {-50, false, TDeviceStatus::dsAuthFailure},
        {-36, false, TDeviceStatus::dsOtherError},  // not in time window
        {2, false, TDeviceStatus::dsOtherError},    // noSuchName
        {222, false, TDeviceStatus::dsOtherError},  // noSuchObject
        {-2013, false, TDeviceStatus::dsOtherError}, {-2008, true, TDeviceStatus::dsOtherError},
    };
    // Code 0 means answered unless the test failed. The listed negative codes give timeout or auth
    // failure, positive and other codes give other error, and a test error turns both 0 and -2008
    // into other error.
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceStatusOf(c.failure, c.testError), c.status) << c.failure;
    }
}

// Keys must match for settings that differ only in address and port, and must differ whenever a
// credential differs.
TEST(FleetStatus, CredentialSetsAreToldApartByEverythingThatMakesThem) {
    TRunnerSettings v3;
    v3.version = TSnmpVersionChoice::svV3;
    v3.community = "ops";
    v3.auth = TAuthChoice::acSHA;
    v3.authPass = "auth-pass";
    v3.priv = TPrivChoice::pcAES;
    v3.privPass = "priv-pass";
    // Same credentials on another address and port, so the keys must be equal.
    TRunnerSettings otherDevice = v3;
    otherDevice.address = "192.0.2.99";
    otherDevice.port = 1161;
    EXPECT_FALSE(CredentialSetKey(v3).empty());
    EXPECT_EQ(CredentialSetKey(v3), CredentialSetKey(otherDevice));

    // Each copy changes one thing, so all eight keys, the original's included, must differ. "OPS"
    // shows that case is kept.
    std::vector<TRunnerSettings> others(7, v3);
    others[0].community = "OPS";
    others[1].authPass = "Auth-pass";
    others[2].privPass = "priv-pass2";
    others[3].auth = TAuthChoice::acSHA256;
    others[4].priv = TPrivChoice::pcDES;
    others[5].context = "ctx";
    // Texts that would run together without their lengths.
    others[6].community = "ops|9:auth-pass";
    others[6].authPass = "";
    std::set<std::string> keys{CredentialSetKey(v3)};
    for (const TRunnerSettings& s : others) {
        EXPECT_TRUE(keys.insert(CredentialSetKey(s)).second) << s.community << " " << s.authPass;
    }
    // v2c settings give an empty key, even while the SNMPv3 fields are still set.
    TRunnerSettings v2 = v3;
    v2.version = TSnmpVersionChoice::svV2c;
    EXPECT_EQ(CredentialSetKey(v2), "");
}

// Builds a device result from its list position, label, status, elapsed ms, values read and engine
// ID; values and engine default to empty.
TDeviceResult Result(std::size_t aPosition, std::string aLabel, TDeviceStatus aStatus, double aMs,
                     std::vector<std::string> aValues = {}, std::string aEngine = "") {
    TDeviceResult r;
    r.position = aPosition;
    r.label = std::move(aLabel);
    r.status = aStatus;
    r.elapsedMs = aMs;
    r.values = std::move(aValues);
    r.engineId = std::move(aEngine);
    return r;
}

TEST(FleetReport, SummaryRecordAndTotalsOfDevices) {
    const TDeviceResult answered =
        Result(0, "192.0.2.1:1161", TDeviceStatus::dsAnswered, 12.4, {"862345", "1"}, "80AB");
    // Label, status and elapsed ms, two spaces apart, with the ms rounded (12.4 gives 12). Only
    // the first value follows, so "1" is not shown.
    EXPECT_EQ(DeviceSummaryLine(answered), "192.0.2.1:1161  answered  12 ms  862345");
    const TDeviceResult silent = Result(1, "192.0.2.2", TDeviceStatus::dsTimeout, 2000.6);
    // 2000.6 rounds up to 2001, and with no values the line ends after the ms.
    EXPECT_EQ(DeviceSummaryLine(silent), "192.0.2.2  timeout  2001 ms");
    EXPECT_EQ(DeviceSummaryLine(Result(2, "h", TDeviceStatus::dsAuthFailure, 3)),
              "h  auth failure  3 ms");
    // A value with a line break stays on its line.
    EXPECT_EQ(DeviceSummaryLine(Result(3, "i", TDeviceStatus::dsAnswered, 3, {"a\nb\x01"})),
              "i  answered  3 ms  a b\\x01");

    // The row record has five fields, device first, and elapsed_ms is marked as a number.
    const TResultRecord record = DeviceRecord(answered);
    EXPECT_EQ(record.kind, TRecordKind::rkRow);
    ASSERT_EQ(record.fields.size(), 5u);
    EXPECT_EQ(record.fields[0].first, "device");
    EXPECT_EQ(record.Find("device")->text, "192.0.2.1:1161");
    EXPECT_EQ(record.Find("status")->text, "answered");
    EXPECT_TRUE(record.Find("elapsed_ms")->isNumber);
    EXPECT_EQ(record.Find("elapsed_ms")->text, "12");
    EXPECT_EQ(record.Find("value")->text, "862345");
    EXPECT_EQ(record.Find("engine_id")->text, "80AB");
    const TResultRecord silentRecord = DeviceRecord(silent);
    EXPECT_EQ(silentRecord.Find("status")->text, "timeout");
    // A device without values or an engine ID still has both fields, set to null, so this row
    // keeps all five fields.
    ASSERT_NE(silentRecord.Find("value"), nullptr);
    EXPECT_TRUE(silentRecord.Find("value")->isNull);
    ASSERT_NE(silentRecord.Find("engine_id"), nullptr);
    EXPECT_TRUE(silentRecord.Find("engine_id")->isNull);

    TFleetTally tally;
    // In the order the devices ended, not the list's.
    tally.Add(Result(4, "e", TDeviceStatus::dsAnswered, 1, {}, "80AB"));
    // Position 1, the timeout; it has no engine ID and so joins no shared-engine line.
    tally.Add(silent);
    tally.Add(answered);
    tally.Add(Result(3, "d", TDeviceStatus::dsAnswered, 1, {}, "80CD"));
    tally.Add(Result(2, "c", TDeviceStatus::dsAnswered, 1, {}, "80AB"));
    // 5 devices, 4 answered and 1 failed; 2345.4 ms rounds to 2345.
    EXPECT_EQ(tally.TotalLine(2345.4), "Total: 5 devices, 4 answered, 1 failed, wall time 2345 ms");
    // Engine 80AB is shared by positions 0, 2 and 4, which are listed in position order. 80CD
    // belongs to d alone and gets no line.
    EXPECT_EQ(tally.SharedEngineLines(),
              std::vector<std::string>{"Same SNMPv3 engine ID 80AB: 192.0.2.1:1161, c, e"});
}

TEST(FleetReport, OpenMetricsHasOneFamilyPerValueKindWithTheDevicesAsLabels) {
    // Results of an uptime request, added out of list order.
    TOpenMetricsReport report(TRequestKind::rkUptime);
    TFleetTally tally;
    // Label "b\"\\\n" holds a quote, a backslash and a line break, to test label escaping.
    const TDeviceResult results[] = {
        Result(1, "b\"\\\n", TDeviceStatus::dsTimeout, 2000),
        Result(0, "192.0.2.1:1161", TDeviceStatus::dsAnswered, 12.5, {"862345", "9"}),
        Result(2, "c", TDeviceStatus::dsAnswered, 3, {"5"}),
        Result(3, "d", TDeviceStatus::dsAuthFailure, 4),
    };
    for (const TDeviceResult& r : results) {
        report.Add(r);
        tally.Add(r);
    }
    // Within each family the samples follow list position, and the odd label comes out as b\"\\\n.
    // Durations are in seconds with three decimals: 12.5 ms gives 0.013 and 2000 gives 2.000.
    // Uptime comes from the first value in hundredths and only for answered devices: 862345 gives
    // 8623.45 and 5 gives 0.05. The run's 2010 ms gives 2.010.
    EXPECT_EQ(report.Text(tally, 2010),
              "# TYPE snmpwex_device_up gauge\n"
              "# HELP snmpwex_device_up Whether the device answered every read of the request "
              "(1) or not (0).\n"
              "snmpwex_device_up{device=\"192.0.2.1:1161\"} 1\n"
              "snmpwex_device_up{device=\"b\\\"\\\\\\n\"} 0\n"
              "snmpwex_device_up{device=\"c\"} 1\n"
              "snmpwex_device_up{device=\"d\"} 0\n"
              "# TYPE snmpwex_device_status gauge\n"
              "# HELP snmpwex_device_status How the request ended for the device: 1 for its "
              "status (answered, timeout, auth_failure, other_error).\n"
              "snmpwex_device_status{device=\"192.0.2.1:1161\",status=\"answered\"} 1\n"
              "snmpwex_device_status{device=\"b\\\"\\\\\\n\",status=\"timeout\"} 1\n"
              "snmpwex_device_status{device=\"c\",status=\"answered\"} 1\n"
              "snmpwex_device_status{device=\"d\",status=\"auth_failure\"} 1\n"
              "# TYPE snmpwex_device_request_duration_seconds gauge\n"
              "# UNIT snmpwex_device_request_duration_seconds seconds\n"
              "# HELP snmpwex_device_request_duration_seconds Time the request took for the "
              "device.\n"
              "snmpwex_device_request_duration_seconds{device=\"192.0.2.1:1161\"} 0.013\n"
              "snmpwex_device_request_duration_seconds{device=\"b\\\"\\\\\\n\"} 2.000\n"
              "snmpwex_device_request_duration_seconds{device=\"c\"} 0.003\n"
              "snmpwex_device_request_duration_seconds{device=\"d\"} 0.004\n"
              "# TYPE snmpwex_device_uptime_seconds gauge\n"
              "# UNIT snmpwex_device_uptime_seconds seconds\n"
              "# HELP snmpwex_device_uptime_seconds The device's sysUpTime.\n"
              "snmpwex_device_uptime_seconds{device=\"192.0.2.1:1161\"} 8623.45\n"
              "snmpwex_device_uptime_seconds{device=\"c\"} 0.05\n"
              "# TYPE snmpwex_poll_devices gauge\n"
              "# HELP snmpwex_poll_devices Devices the request ran against.\n"
              "snmpwex_poll_devices 4\n"
              "# TYPE snmpwex_poll_answered_devices gauge\n"
              "# HELP snmpwex_poll_answered_devices Devices that answered every read.\n"
              "snmpwex_poll_answered_devices 2\n"
              "# TYPE snmpwex_poll_duration_seconds gauge\n"
              "# UNIT snmpwex_poll_duration_seconds seconds\n"
              "# HELP snmpwex_poll_duration_seconds Wall time of the whole run.\n"
              "snmpwex_poll_duration_seconds 2.010\n"
              "# EOF\n");
}

// A value gets a sample only when it is a plain number the request's value family accepts.
TEST(FleetReport, OpenMetricsTakesOnlyNumbersAsValues) {
    // family names the family that must carry the sample; empty means none may.
    const struct {
        TRequestKind request;
        std::vector<std::string> values;
        std::string family;  // empty: no value sample
        std::string sample;
    } cases[] = {
        {TRequestKind::rkCustomOid, {"-42"}, "snmpwex_device_value", "-42"},
        {TRequestKind::rkCustomOid, {"0.25"}, "snmpwex_device_value", "0.25"},
        {TRequestKind::rkCustomOid, {"snmpwex-agent"}, "", ""},
        {TRequestKind::rkCustomOid, {"1.3.6.1"}, "", ""},
        {TRequestKind::rkCustomOid, {"12."}, "", ""},
        {TRequestKind::rkUptime, {"-5"}, "", ""},
        {TRequestKind::rkCounter64,
         {"18446744073709551615", "n/a"},
         "snmpwex_device_if_in_octets",
         "18446744073709551615"},
        {TRequestKind::rkCounter32, {"x", "7"}, "snmpwex_device_if_out_octets", "7"},
        {TRequestKind::rkWalk, {"5"}, "", ""},
    };
    // Integers with a sign and decimals pass for a custom OID, but text, an OID and "12." do not,
    // and a negative uptime gets no sample. For both counter requests the first value feeds
    // if_in_octets and the second if_out_octets, and a non-number of the pair gets no sample. A
    // walk gets none.
    for (const auto& c : cases) {
        // Each case is traced by its first value.
        SCOPED_TRACE(c.values.front());
        TOpenMetricsReport report(c.request);
        TFleetTally tally;
        const TDeviceResult r = Result(0, "dev", TDeviceStatus::dsAnswered, 1, c.values);
        report.Add(r);
        tally.Add(r);
        const std::string text = report.Text(tally, 1);
        // Each of the four value families must appear exactly when the case names it; "family{"
        // matches only samples, not TYPE or HELP lines.
        for (const char* family :
             {"snmpwex_device_value", "snmpwex_device_if_in_octets", "snmpwex_device_if_out_octets",
              "snmpwex_device_uptime_seconds"}) {
            const bool expected = c.family == family;
            EXPECT_EQ(text.find(std::string(family) + "{") != std::string::npos, expected)
                << family << "\n"
                << text;
        }
        // The sample must carry the value unchanged, such as all digits of 18446744073709551615.
        if (!c.family.empty()) {
            EXPECT_NE(text.find(c.family + "{device=\"dev\"} " + c.sample + "\n"),
                      std::string::npos)
                << text;
        }
    }
}

}  // namespace
}  // namespace snmpwex
