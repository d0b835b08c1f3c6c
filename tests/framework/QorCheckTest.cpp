/*
 * Exercises the check base class TQorCheck and its meta variant, covering these areas: message
 * delivery tracked through lastmsg, turning errors and exceptions into one error record with a
 * coded text, host settings, and the settings dump; DoWork's guard settings and exception
 * handling; persistent settings and channel ids; and the coded texts, probe options and clock.
 * CheckBase fixes the clock in SetUp so record times can be compared exactly. TearDown puts back
 * both the clock and the resend switch. ScriptedCheck lets DoWork tests run a chosen body inside
 * Work and count how often Work runs.
 */
#include "framework/QorCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/QorCodes.h"
#include "framework/QorDebugSwitches.h"
#include "framework/QorExceptions.h"
#include "framework/QorMetaCheck.h"
#include "framework/QorOptionsProbe.h"
#include "framework/QorTime.h"

using namespace snmpwex;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A TDateTime counts days, so the .25 fraction is six hours into the day.
constexpr TDateTime kFixedNow = 46000.25;

class CheckBase : public ::testing::Test {
  protected:
    void SetUp() override { QorTime().FixTime(kFixedNow); }
    // The clock and the resend switch keep their state beyond one test, so both are reset here.
    void TearDown() override {
        QorTime().SetClock({});
        SetDebugResendMessage(false);
    }
    TQorCheck check;
    THalPropertyMap data;
    TQorCheckResultMessage msg;
};

// Sets only the fields the tests compare; all other fields keep their default values.
TQorData Record(std::uint16_t event, std::int32_t channel, std::int64_t value) {
    TQorData r;
    r.Event = event;
    r.ChannelID = channel;
    r.ValueI = value;
    return r;
}

}  // namespace

TEST_F(CheckBase, SendMsgOnceDeliversOnlyNewTexts) {
    struct Case {
        std::optional<std::string> lastmsg;  // nullopt: key absent
        std::string text;
        std::string expectedMsg;
        std::string expectedLast;
    };
    // Each case seeds lastmsg, sends a text and checks both the delivered FMsg and the stored
    // lastmsg. A CR LF or LF CR pair becomes one blank, and a lone CR or LF becomes one blank
    // each. So "a", CR, CR, "b", LF, "c" gives "a  b c", with two blanks for the two CRs.
    const std::vector<Case> cases = {
        {"#N5", "#N5", "", "#N5"},               // repeated text: nothing new
        {"#N5", "#P1", "#P1", "#P1"},            // changed text is delivered
        {"", "#N5", "#N5", "#N5"},               // after clearing, the same text comes again
        {"#N5", "%%nochange%%", "", "#N5"},      // explicit "no new text"
        {"#N5", "", "\n", ""},                   // an emptied text is delivered as a line feed
        {std::nullopt, "", "", ""},              // nothing before, nothing now
        {std::nullopt, "a\r\nb", "a b", "a b"},  // line breaks become one blank each
        {std::nullopt, "a\n\rb", "a b", "a b"},
        {std::nullopt, "a\r\rb\nc", "a  b c", "a  b c"},
        {"a b", "a\r\nb", "", "a b"},  // compared after the line breaks are replaced
    };
    for (const auto& c : cases) {
        THalPropertyMap map;
        if (c.lastmsg) {
            map.GetItem("lastmsg").SetAsString(*c.lastmsg);
        }
        TQorCheckResultMessage result;
        // Preset so each case shows that FMsg is overwritten, with empty text when nothing new is
        // delivered.
        result.FMsg = "stale";
        check.SendMsgOnce(c.text, result, map);
        EXPECT_EQ(result.FMsg, c.expectedMsg) << "text '" << c.text << "'";
        EXPECT_EQ(QorSettingText(map, "lastmsg"), c.expectedLast) << "text '" << c.text << "'";
    }
}

TEST_F(CheckBase, SendMsgOnceSuccessClearsCheckFailedAndResendDeliversRepeats) {
    data.GetItem("checkfailed").SetAsBoolean(true);
    data.GetItem("lastmsg").SetAsString("#P1");
    // The text equals lastmsg, so nothing is delivered, yet the success code still clears
    // checkfailed.
    check.SendMsgOnce("#P1", msg, data);
    EXPECT_EQ(msg.FMsg, "");
    EXPECT_FALSE(data.GetItem("checkfailed").AsBoolean());

    data.GetItem("checkfailed").SetAsBoolean(true);
    check.SendMsgOnce("#N5", msg, data);
    EXPECT_TRUE(data.GetItem("checkfailed").AsBoolean());  // only success clears it

    // With the debug resend switch on, a repeat of lastmsg is delivered again.
    SetDebugResendMessage(true);
    check.SendMsgOnce("#N5", msg, data);
    EXPECT_EQ(msg.FMsg, "#N5");
}

TEST_F(CheckBase, OnErrorLeavesExactlyOneErrorRecord) {
    // Three records, with extra fields set on the first, show which parts OnError keeps.
    msg.FData = {Record(202, 0, 7), Record(201, 0, 8), Record(203, 0, 9)};
    msg.FData[0].SensorID = 12;
    msg.FData[0].Flags = 3;
    // OnError cuts the list to one record and keeps the first record's other fields. It sets
    // Event, ChannelID -1, the value widened with its sign, and the fixed time.
    check.OnError(102, msg, "#N-2003", -2003, data);
    ASSERT_EQ(msg.Count(), 1);
    const TQorData& r = msg.FData[0];
    EXPECT_EQ(r.Event, 102);
    EXPECT_EQ(r.ChannelID, -1);
    EXPECT_EQ(r.ValueI, -2003);  // widened with its sign
    EXPECT_EQ(r.Time, kFixedNow);
    EXPECT_EQ(r.SensorID, 12);  // the first record is kept, only its error fields change
    EXPECT_EQ(msg.FMsg, "#N-2003");
    EXPECT_TRUE(msg.isError());

    TQorCheckResultMessage empty;
    // With no record to keep, a zeroed record is added before the error fields are set.
    check.OnError(102, empty, "#N5", 5, data);
    ASSERT_EQ(empty.Count(), 1);
    EXPECT_EQ(empty.FData[0].SensorID, 0);  // a new first record starts zeroed
}

TEST_F(CheckBase, OnExceptionMapsExceptionKinds) {
    struct Case {
        std::function<void()> raise;
        std::uint16_t event;
        std::string text;
        std::int64_t id;
    };
    // Socket exceptions get event 104 and a #S text that repeats the code, followed by the
    // system's error text. Every other kind uses the event passed in, 102 here. Reply errors get
    // #C, TQorException gets #E plus its code, and plain std::exception gets #E0.
    const std::vector<Case> cases = {
        {[] { throw TSocketException::FromErrno(ECONNREFUSED); }, 104,
         "#S" + std::to_string(ECONNREFUSED) + " Socket Error # " + std::to_string(ECONNREFUSED) +
             " Connection refused",
         ECONNREFUSED},
        {[] { throw TReplyException(550, "denied"); }, 102, "#C550 denied", 550},
        {[] { throw TQorException("with context", 7); }, 102, "#E7 with context", 7},
        {[] { throw std::runtime_error("plain"); }, 102, "#E0 plain", 0},
    };
    for (const auto& c : cases) {
        THalPropertyMap map;
        TQorCheckResultMessage result;
        try {
            c.raise();
            FAIL() << "no exception";
        } catch (const std::exception& e) {
            // The exception arrives as std::exception, so OnException must tell the concrete kind
            // apart itself.
            check.OnException(102, result, map, e);
        }
        ASSERT_EQ(result.Count(), 1);
        EXPECT_EQ(result.FData[0].Event, c.event);
        EXPECT_EQ(result.FData[0].ValueI, c.id);
        EXPECT_EQ(result.FMsg, c.text);
    }
}

TEST_F(CheckBase, UnresolvableHostTakesTheSocketErrorPath) {
    // An empty host name cannot be resolved, so GetHostIP throws TSocketException.
    check.SetHost("");
    try {
        check.GetHostIP();
        FAIL() << "an empty name resolved";
    } catch (const TSocketException& e) {
        check.OnException(102, msg, data, e);
        EXPECT_EQ(msg.FData[0].Event, 104);
        EXPECT_EQ(msg.FData[0].ValueI, e.LastError());
        // rfind at position 0 tests for a prefix, since the error text after it comes from the
        // resolver.
        EXPECT_EQ(msg.FMsg.rfind("#S" + std::to_string(e.LastError()) + " Socket Error # ", 0), 0u)
            << msg.FMsg;
    }
    check.SetHost("127.0.0.1");
    EXPECT_EQ(check.GetHostIP().ToString(), "127.0.0.1");
    // After switching to IPv6, ::1 resolves to a sixteen-byte address whose last byte is 1.
    check.SetIPVersion(TIPVersion::IPv6);
    check.SetHost("::1");
    const THalIP v6 = check.GetHostIP();
    EXPECT_TRUE(v6.IsIPv6);
    EXPECT_EQ(v6.Bytes[15], 1);
}

TEST(ResultMessage, IsErrorFollowsTheFirstRecord) {
    struct Case {
        std::vector<std::uint16_t> events;
        bool error;
    };
    // Only the first record decides. No records count as an error, and so does a first event from
    // 100 to 199; first events 99, 200, 203 and 403 do not.
    const std::vector<Case> cases = {
        {{}, true},    {{203}, false}, {{102}, true},  {{99}, false},       {{100}, true},
        {{199}, true}, {{200}, false}, {{403}, false}, {{203, 102}, false}, {{104, 203}, true},
    };
    for (const auto& c : cases) {
        TQorCheckResultMessage m;
        for (auto e : c.events) {
            m.FData.push_back(Record(e, 0, 0));
        }
        EXPECT_EQ(m.isError(), c.error) << (c.events.empty() ? 0 : c.events[0]);
    }
}

TEST(MetaCheck, ReportProgressRoundsAndCapsAt99) {
    struct Case {
        std::int64_t act, count;
        int percent;
        std::string text;
    };
    // A count of zero or less, and any act that reaches count, give the cap of 99. Halves round to
    // even, so 1/8 = 12.5 gives 12 and 3/8 = 37.5 gives 38, while 2/3 gives 67. The text is always
    // the percent as digits.
    const std::vector<Case> cases = {
        {1, 0, 99, "99"}, {5, -3, 99, "99"},   {150, 100, 99, "99"}, {1, 100, 1, "1"},
        {0, 10, 0, "0"},  {1, 3, 33, "33"},    {2, 3, 67, "67"},     {1, 8, 12, "12"},
        {3, 8, 38, "38"}, {99, 100, 99, "99"}, {100, 100, 99, "99"},
    };
    for (const auto& c : cases) {
        TQorCheckMeta meta;
        std::vector<std::pair<int, std::string>> calls;
        meta.SetOnQorCheckStatus([&](int p, const std::string& m) { calls.emplace_back(p, m); });
        meta.ReportProgress(c.act, c.count);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].first, c.percent) << c.act << "/" << c.count;
        EXPECT_EQ(calls[0].second, c.text) << c.act << "/" << c.count;
    }
    TQorCheckMeta silent;  // without a callback nothing happens
    // Must return quietly when no status callback is set.
    silent.ReportProgress(1, 2);
}

TEST(CheckBaseHost, LoadHostDefaults) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> settings;
        TIPVersion version;
        std::string host;
    };
    // An absent or empty host falls back to 127.0.0.1. ipversion 1 selects hostv6, falling back to
    // ::1 when that is empty even if host is set. A non-numeric ipversion selects IPv4, and 2 is
    // treated as IPv4 using host.
    const std::vector<Case> cases = {
        {{}, TIPVersion::IPv4, "127.0.0.1"},
        {{{"host", ""}, {"ipversion", "0"}}, TIPVersion::IPv4, "127.0.0.1"},
        {{{"host", "10.1.2.3"}}, TIPVersion::IPv4, "10.1.2.3"},
        {{{"ipversion", "1"}, {"hostv6", ""}, {"host", "10.1.2.3"}}, TIPVersion::IPv6, "::1"},
        {{{"ipversion", "1"}, {"hostv6", "fe80::1"}}, TIPVersion::IPv6, "fe80::1"},
        {{{"ipversion", "abc"}, {"hostv6", "fe80::1"}}, TIPVersion::IPv4, "127.0.0.1"},
        {{{"ipversion", "2"}, {"host", "dev"}}, TIPVersion::IPv4, "dev"},
    };
    for (const auto& c : cases) {
        THalPropertyMap map;
        for (const auto& [k, v] : c.settings) {
            map.GetItem(k).SetAsString(v);
        }
        const auto before = map.Count();
        TQorCheck check;
        check.loadHost(map);
        EXPECT_EQ(check.IPVersion(), c.version) << c.host;
        EXPECT_EQ(check.Host(), c.host);
        EXPECT_EQ(map.Count(), before);  // reading settings adds no entries
    }
}

TEST(CodedTexts, FormsOfTheCodes) {
    // Coded texts are # plus a kind letter and the number, with an optional text after a blank.
    // QorCodeMessageParam adds a leading @ and the parameter in brackets.
    EXPECT_EQ(kQorCodeSuccess, "#P1");
    EXPECT_EQ(kQorNoChange, "%%nochange%%");
    EXPECT_EQ(QorCodeSnmpResult(-2003), "#N-2003");
    EXPECT_EQ(QorCodeSnmpResult(5), "#N5");
    EXPECT_EQ(QorCodeSocketError(111), "#S111");
    EXPECT_EQ(QorCodeSocketError(111, "refused"), "#S111 refused");
    EXPECT_EQ(QorCodeException(0, "boom"), "#E0 boom");
    EXPECT_EQ(QorCodeReplyError(550, "denied"), "#C550 denied");
    EXPECT_EQ(QorCodeMessage(49), "#O49");
    EXPECT_EQ(QorCodeMessage(244), "#O244");
    EXPECT_EQ(QorCodeMessageParam(7, "1.3.6.1"), "@#O7[1.3.6.1]");
    // A parameter keeps its separators and brackets as escaped characters.
    EXPECT_EQ(QorCodeMessageParam(7, "a,b]c\\d"), "@#O7[a\\,b\\]c\\\\d]");
}

TEST(SettingsDump, MasksSecretsWhateverTheirKeyCase) {
    // Matching ignores case, as the mixed-case keys show.
    for (const char* key : {"snmpauthpass", "SNMPEncPass", "snmpCommV1", "snmpcommv2", "Community",
                            "windowspassword", "SSH_PassPhrase", "apiSecret"}) {
        EXPECT_TRUE(TQorCheck::IsSecretSetting(key)) << key;
    }
    for (const char* key : {"host", "snmpuser", "snmpauthmode", "oid", "timeout"}) {
        EXPECT_FALSE(TQorCheck::IsSecretSetting(key)) << key;
    }

    THalPropertyMap map;
    map.GetItem("host").SetAsString("10.0.0.5");
    map.GetItem("SNMPAuthPass").SetAsString("authsecret1");
    map.GetItem("snmpencpass").SetAsString("privsecret2");
    map.GetItem("snmpcommv2").SetAsString("commsecret3");
    // A value stored as a password is hidden even though its key is not a secret name.
    map.GetItem("token").SetAsPassword("cipheredsecret4");
    map.GetItem("exeparamscache").SetAsString("skipped");
    map.GetItem("note").SetAsString("line1\r\nline2");
    const std::string dump = TQorCheck::SettingsDumpText(map);
    for (const char* secret : {"authsecret1", "privsecret2", "commsecret3", "cipheredsecret4"}) {
        EXPECT_THAT(dump, Not(HasSubstr(secret)));
    }
    // Each entry becomes an assignment line ending in CR LF, with the key in lower case and
    // secrets shown as asterisks.
    EXPECT_THAT(dump, HasSubstr("Data['host'].asString := '10.0.0.5';\r\n"));
    EXPECT_THAT(dump, HasSubstr("Data['snmpauthpass'].asString := '*********';\r\n"));
    // A line break inside a value splits it into quoted parts joined by #$D#$A, with a +
    // continuation.
    EXPECT_THAT(dump, HasSubstr("Data['note'].asString := 'line1'#$D#$A + \r\n'line2';\r\n"));
    // This key is left out of the dump entirely.
    EXPECT_THAT(dump, Not(HasSubstr("exeparamscache")));
}

TEST(SettingsDump, WorkWritesAPrivateDumpOnlyWhenAsked) {
    // The dump goes below Temppath, so a fresh temporary folder is set as Temppath and the
    // previous one is restored at the end.
    std::string tmpl = (std::filesystem::temp_directory_path() / "qordump-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const std::string previous = QorOptionsProbe().Temppath();
    QorOptionsProbe().SetTemppath(tmpl);

    struct Case {
        std::string key, value;
        bool written;
    };
    // A dump is written for a writeresult other than 0, for ptfwriteresult, for a non-empty
    // resultfile, or for vmwarewriteresult; other keys write nothing.
    const std::vector<Case> cases = {
        {"writeresult", "1", true},       {"writeresult", "2", true},
        {"writeresult", "0", false},      {"ptfwriteresult", "1", true},
        {"resultfile", "x.txt", true},    {"resultfile", "", false},
        {"vmwarewriteresult", "1", true}, {"other", "1", false},
    };
    int sensor = 0;
    for (const auto& c : cases) {
        THalPropertyMap map;
        // A new sensor id per case gives each case its own file name, so a file left by an earlier
        // case cannot satisfy a later check.
        map.GetItem("sensorid").SetAsInteger(++sensor);
        map.GetItem("snmpcommv1").SetAsString("topsecret");
        map.GetItem(c.key).SetAsString(c.value);
        TQorCheck check;
        TQorCheckResultMessage result;
        check.Work(map, result);
        const std::string path =
            tmpl + "/Logs/sensors/Result of Sensor " + std::to_string(sensor) + ".Data.txt";
        EXPECT_EQ(TQorCheck::SettingsDumpPath(map), path);
        ASSERT_EQ(std::filesystem::exists(path), c.written) << c.key << "=" << c.value;
        if (c.written) {
            struct stat st {};
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            // The dump is readable by its owner only, and the community string under snmpcommv1
            // must be masked in it.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            std::ifstream in(path);
            std::stringstream text;
            text << in.rdbuf();
            EXPECT_THAT(text.str(), Not(HasSubstr("topsecret")));
            EXPECT_THAT(text.str(), HasSubstr("Data['sensorid'].asString := '" +
                                              std::to_string(sensor) + "';"));
        }
    }
    QorOptionsProbe().SetTemppath(previous);
    std::filesystem::remove_all(tmpl);
}

TEST(CheckBaseWork, ReadsTheDnsSwitchAndClearsTheTimeoutMark) {
    struct Case {
        std::optional<std::string> value;
        bool expected;
    };
    // usednstime reads True in any letter case and non-zero numbers as true. An absent value,
    // FALSE, 0, empty text and words such as yes read as false.
    const std::vector<Case> cases = {
        {std::nullopt, false}, {"True", true}, {"FALSE", false}, {"0", false},
        {"5", true},           {"yes", false}, {"", false},
    };
    for (const auto& c : cases) {
        THalPropertyMap map;
        if (c.value) {
            map.GetItem("usednstime").SetAsString(*c.value);
        }
        TQorCheck check;
        TQorCheckResultMessage result;
        check.Work(map, result);
        EXPECT_EQ(check.UseDNSTime(), c.expected) << c.value.value_or("(absent)");
        // Each Work run leaves the timeout mark cleared.
        EXPECT_FALSE(check.HasTimedOut());
        // With the switch the name is used as given; without it, resolved to IPv4 text.
        EXPECT_EQ(check.ResolveHost("localhost"), c.expected ? "localhost" : "127.0.0.1");
    }
}

namespace {

class RequirementCheck : public TQorCheckMeta {
  public:
    bool ok = true;
    // Lets a test decide whether MetaWork finds its requirements met.
    bool checkRequirements(THalPropertyMap&) override { return ok; }
};

class ScriptedCheck : public TQorCheck {
  public:
    std::function<void(TQorCheckResultMessage&)> body;
    int calls = 0;
    // Runs the base Work first so its setting reads take effect, then counts the call and runs the
    // scripted body, which may fill the result or throw.
    void Work(THalPropertyMap& Data, TQorCheckResultMessage& ResultMsg) override {
        TQorCheck::Work(Data, ResultMsg);
        ++calls;
        if (body) {
            body(ResultMsg);
        }
    }
};

}  // namespace

TEST(MetaCheck, MetaWorkRaisesForIncompleteSettings) {
    THalPropertyMap map;
    TQorMetaCheckResultMessage result;
    TQorCheckMeta base;
    // With no override, requirements pass and the default host is loaded.
    EXPECT_NO_THROW(base.MetaWork(map, result));
    EXPECT_EQ(base.Host(), "127.0.0.1");

    RequirementCheck strict;
    strict.ok = false;
    try {
        strict.MetaWork(map, result);
        FAIL() << "no exception";
    } catch (const TQorMetaIncompleteConnSettingsException& e) {
        EXPECT_STREQ(e.what(), "Incomplete connection settings or credentials.");
    }
    // A failed requirement check throws before any result is written.
    EXPECT_FALSE(result.Data().Exists("metaresult"));
    EXPECT_EQ(result.ErrorCode(), 0);
}

TEST_F(CheckBase, DoWorkGuardsAndConvertsExceptions) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> settings;
        std::function<void(TQorCheckResultMessage&)> body;
        int workCalls;
        std::vector<std::uint16_t> events;
        std::string text;
        std::int64_t id;
    };
    // The first six cases are guard settings that end DoWork before Work runs, each with its own
    // #O code in FMsg and ValueI. ipver any passes the guard and, with no body, yields no records.
    // Thrown texts that already carry a code (#N, @#O) stay as FMsg with event 102 and value -1.
    // Other texts become #E0 with event 103, and socket errors get event 104.
    const std::vector<Case> cases = {
        {{{"simulate", "1"}}, nullptr, 0, {102}, "#O34", 34},
        {{{"ipver", "v6"}}, nullptr, 0, {102}, "#O113", 113},
        {{{"ipver", "v4"}}, nullptr, 0, {102}, "#O114", 114},
        {{{"ipver", "any"}}, nullptr, 0, {}, "", 0},
        {{{"blockedsens", "true"}}, nullptr, 0, {108}, "#O55", 55},
        {{{"notonpod", "1"}}, nullptr, 0, {102}, "#O261", 261},
        {{{"simulate", "0"}},
         [](TQorCheckResultMessage& m) { m.FData = {Record(202, 0, 5)}; },
         1,
         {202},
         "",
         5},
        {{},
         [](TQorCheckResultMessage&) { throw std::runtime_error("#N-2003"); },
         1,
         {102},
         "#N-2003",
         -1},
        {{},
         [](TQorCheckResultMessage&) { throw std::runtime_error("@#O7[x]"); },
         1,
         {102},
         "@#O7[x]",
         -1},
        {{},
         [](TQorCheckResultMessage&) { throw std::runtime_error("broken"); },
         1,
         {103},
         "#E0 broken",
         0},
        {{},
         [](TQorCheckResultMessage&) { throw TSocketException(111, "refused"); },
         1,
         {104},
         "#S111 Socket Error # 111 refused",
         111},
    };
    for (const auto& c : cases) {
        THalPropertyMap map;
        std::int32_t position = 0;
        // The position registered with InitPosition must end between 100 and 110 after DoWork.
        map.InitPosition(&position);
        for (const auto& [k, v] : c.settings) {
            map.GetItem(k).SetAsString(v);
        }
        ScriptedCheck scripted;
        scripted.body = c.body;
        const auto result = scripted.DoWork(map);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(scripted.calls, c.workCalls);
        ASSERT_EQ(result->Count(), static_cast<std::int32_t>(c.events.size())) << c.text;
        if (!c.events.empty()) {
            EXPECT_EQ(result->FData[0].Event, c.events[0]) << c.text;
            EXPECT_EQ(result->FData[0].ValueI, c.id) << c.text;
        }
        EXPECT_EQ(result->FMsg, c.text);
        EXPECT_GE(position, 100);
        EXPECT_LE(position, 110);
    }
}

TEST_F(CheckBase, DoWorkWithFailoverDropsFailoverRecords) {
    // Failover is switched off right after DoWork, before any assertion can end the test early.
    QorOptionsProbe().SetFailover(true);
    ScriptedCheck scripted;
    scripted.body = [](TQorCheckResultMessage& m) {
        // While failover is on, the record on channel -1003 is dropped and the others keep their
        // order.
        m.FData = {Record(202, 0, 1), Record(202, -1003, 2), Record(202, 5, 3)};
    };
    const auto result = scripted.DoWork(data);
    QorOptionsProbe().SetFailover(false);
    ASSERT_EQ(result->Count(), 2);
    EXPECT_EQ(result->FData[0].ValueI, 1);
    EXPECT_EQ(result->FData[1].ValueI, 3);
}

TEST_F(CheckBase, SendWaitResponseAndStoreValuePersistent) {
    data.GetItem("lastmsg").SetAsString("#N5");
    msg.FData = {Record(202, 0, 1), Record(202, 0, 2)};
    // All records are replaced by one event 403 on channel -1 at the current time. FMsg becomes a
    // line feed, as when an emptied text follows a stored lastmsg.
    check.SendWaitResponse(msg, data);
    ASSERT_EQ(msg.Count(), 1);
    EXPECT_EQ(msg.FData[0].Event, 403);
    EXPECT_EQ(msg.FData[0].ChannelID, -1);
    EXPECT_EQ(msg.FData[0].Time, kFixedNow);
    EXPECT_EQ(msg.FMsg, "\n");

    std::vector<std::unique_ptr<THalMessage>> sent;
    check.SetOnSendMessage([&](std::unique_ptr<THalMessage> m) { sent.push_back(std::move(m)); });
    try {
        // An empty key is refused with an exception.
        check.StoreValuePersistent("", "x", data);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Error storing data: missing key");
    }
    check.StoreValuePersistent("lastuptime", "100", data);
    check.StoreValuePersistent("lastuptime", "100", data);  // unchanged: nothing sent
    // Only the first and third calls change the value, so two messages are sent and the second
    // carries 200.
    check.StoreValuePersistent("lastuptime", "200", data);
    ASSERT_EQ(sent.size(), 2u);
    const auto* store = dynamic_cast<TQorStoreSettingMessage*>(sent[1].get());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->FKey, "lastuptime");
    EXPECT_EQ(store->FValue, "200");
    EXPECT_EQ(data.GetItem("lastuptime").AsString(), "200");

    TQorCheck unconnected;  // without a receiver the setting is still stored
    unconnected.StoreValuePersistent("k", "v", data);
    EXPECT_EQ(data.GetItem("k").AsString(), "v");
}

TEST_F(CheckBase, ChannelBookkeeping) {
    auto expectError = [](const std::function<void()>& f, const std::string& text) {
        try {
            f();
            ADD_FAILURE() << "no exception, expected " << text;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), text);
        }
    };
    // Without channelinfos in the data, both lookups fail with the same text.
    expectError([&] { check.getChannelCount(data); }, "Missing Channel Names");
    expectError([&] { check.GetChannelName(data, 2); }, "Missing Channel Names");

    std::vector<std::pair<std::string, std::int32_t>> announced;
    check.SetOnQorNewChannel([&](const TQorNewChannelInfo& ch, std::int32_t id, std::int32_t) {
        announced.emplace_back(ch.FName, id);
    });
    TQorNewChannelInfo traffic("Traffic In");
    traffic.SetCustomUnits("kbit", false);
    // Unknown channels get ids counting up from 2 and are announced once each through the
    // callback; the custom unit is saved in the channelinfos JSON.
    EXPECT_EQ(check.GetChannelId(data, traffic), 2);
    EXPECT_EQ(check.GetChannelId(data, TQorNewChannelInfo("Traffic Out")), 3);
    EXPECT_EQ(check.GetChannelId(data, traffic), 2);  // known channels are not added again
    EXPECT_EQ(announced, (std::vector<std::pair<std::string, std::int32_t>>{{"Traffic In", 2},
                                                                            {"Traffic Out", 3}}));
    EXPECT_EQ(check.getChannelCount(data), 2);
    EXPECT_EQ(check.FindChannelId(data, "Traffic Out"), 3);
    EXPECT_EQ(check.FindChannelId(data, "nothing"), -1);
    EXPECT_EQ(check.GetChannelName(data, 2), "Traffic In");
    expectError([&] { check.GetChannelName(data, 9); }, "Missing ChannelId: 9");
    EXPECT_THAT(data.GetItem("channelinfos").AsString(), HasSubstr("\"customunit\":\"kbit\""));

    // channelinfos must hold JSON of the expected shape; an array of numbers is rejected.
    data.GetItem("channelinfos").SetAsString("[1,2]");
    expectError([&] { check.GetChannelId(data, TQorNewChannelInfo("New")); },
                "Error in TQorCheck.GetChannelId, invalid JSOn in channelinfos");
}

TEST(ProbeOptions, TemppathFollowsTheCacheFolderAndProgramName) {
    struct Case {
        std::string cache, program, expected;
    };
    // The result is the cache folder plus a fixed folder name, without a doubled slash. A
    // subfolder is added from the text after the first underscore, with any extension removed, so
    // snmpwex_test.bin gives test. No subfolder is added when the underscore is the first
    // character or the suffix is "..".
    const std::vector<Case> cases = {
        {"/home/u/.cache", "snmpwex", "/home/u/.cache/halvern-zyqo/"},
        {"/c/", "snmpwex_test.bin", "/c/halvern-zyqo/test/"},
        {"/c", "snmpwex_beta", "/c/halvern-zyqo/beta/"},
        {"/c", "_leading", "/c/halvern-zyqo/"},  // "_" must come after the first character
        {"/c", "a_..", "/c/halvern-zyqo/"},      // never leaves the cache folder
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TQorOptionsProbe::TemppathFor(c.cache, c.program), c.expected) << c.program;
    }
    TQorOptionsProbe defaults;
    EXPECT_EQ(defaults.LocalIPv6(), "::");
    EXPECT_FALSE(defaults.Failover());
    EXPECT_EQ(defaults.CorePort(), "23560");
    EXPECT_THAT(defaults.Temppath(), HasSubstr("/halvern-zyqo/"));
}

TEST(Clock, FixedAndInternalClock) {
    TQorTime clock;
    clock.FixTime(45000.5);
    // FixTime makes NowUTC return exactly the given value; SetClock with an empty function goes
    // back to the system's UTC time.
    EXPECT_EQ(clock.NowUTC(), 45000.5);
    clock.SetClock({});
    const TDateTime now = clock.NowUTC();
    const TDateTime system = DateTimeFromTimePoint(std::chrono::system_clock::now());
    EXPECT_NEAR(now, system, 1.0 / 86400.0);  // within a second of the system's UTC time

    clock.SetTime(40000.0);
    // The internal clock starts from the value given to SetTime and runs forward, so it stays
    // within a day of that value during the test.
    clock.SetUseInternalClock(true);
    EXPECT_GE(clock.NowUTC(), 40000.0);
    EXPECT_LT(clock.NowUTC(), 40001.0);
    // The system clock's zero point converts to day 25569.0.
    EXPECT_EQ(DateTimeFromTimePoint(std::chrono::system_clock::time_point{}), 25569.0);
}
