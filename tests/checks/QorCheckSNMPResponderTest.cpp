// The SNMP single check against scripted devices: value conversions, failure results,
// GET-NEXT mode, the change report and the restart detection, with answers chosen per test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "checks/QorCheckSNMP.h"
#include "checks/SnmpDebug.h"
#include "framework/QorData.h"
#include "framework/QorExceptions.h"
#include "framework/QorOptionsProbe.h"
#include "snmpclient/QorSNMPException.h"
#include "tests/checks/CheckTestSupport.h"
#include "values/ValueErrors.h"

namespace snmpwex::test {
namespace {

// Adds the library environment to gtest's global environments before any test runs.
[[maybe_unused]] ::testing::Environment* const kLibrary =
    ::testing::AddGlobalTestEnvironment(new SnmpLibraryEnvironment);

constexpr const char* kValueOid = "1.3.6.1.4.1.4242.1.0";
// The sysUpTime instance, which the check reads after the value to detect restarts.
constexpr const char* kUptimeOid = "1.3.6.1.2.1.1.3.0";

class CheckOnScriptedDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        // FData is given the address of FPosition; the tests check the value that Work leaves
        // there.
        FData.InitPosition(&FPosition);
        FillReadSettings(FData, FDevice.Port(), "public", kValueOid, "integer");
        // The device answers sysUpTime with 5000 ticks unless a test changes it, so a normal read
        // gives FUptime 5000.
        FDevice.Set(VarBind::timeTicks(kUptimeOid, 5000));
    }

    // One measurement as the tester makes it: "lastmsg" cleared, a fresh check and message.
    TQorCheckResultMessage Measure() {
        // Clearing "lastmsg" makes the text independent of the last measurement, while
        // "lastvalue", "lastuptime" and "uptimecount" carry over.
        FData.Delete("lastmsg");
        TQorCheckSNMPCustom check;
        TQorCheckResultMessage message;
        check.Work(FData, message);
        return message;
    }

    TableDevice FDevice;
    THalPropertyMap FData;
    std::int32_t FPosition = 0;
};

// --- conversions ----------------------------------------------------------------------------

struct ConversionCase {
    const char* name;
    VarBind binding;
    const char* type;
    // With nullptr the "unsigned" key is never written, so the check's default applies.
    const char* unsignedSetting;  // nullptr: absent
    std::uint16_t event;
    std::int64_t valueI;  // for event 203 unused
    double valueF;        // for event 203
    const char* message;  // exact FMsg; for "#E" results the prefix
    // "datatype" when it is not the binding's type (an Opaque reports its inner type).
    std::uint8_t datatype = 0;
};

// Lets gtest print a case by its name instead of the bytes of the struct.
void PrintTo(const ConversionCase& aCase, std::ostream* aOut) {
    *aOut << aCase.name;
}

class Conversion : public CheckOnScriptedDevice,
                   public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(Conversion, GivesRecordAndText) {
    const ConversionCase& c = GetParam();
    VarBind binding = c.binding;
    // The table leaves OIDs empty; the copy gets kValueOid, so the device serves each case at the
    // OID the settings read.
    binding.oid = kValueOid;
    FDevice.Set(binding);
    FData["snmptype"].SetAsString(c.type);
    if (c.unsignedSetting != nullptr) {
        FData["unsigned"].SetAsString(c.unsignedSetting);
    }
    // A text other than the expected one, so that SendMsgOnce delivers every text.
    FData["lastmsg"].SetAsString("previous");

    TQorCheckSNMPCustom check;
    TQorCheckResultMessage message;
    check.Work(FData, message);

    // Every case gives exactly one record, whether it succeeds or fails.
    ASSERT_EQ(message.FData.size(), 1u) << message.ToString();
    const TQorData& record = message.FData.front();
    EXPECT_EQ(record.Event, c.event);
    const std::string expected = c.message;
    // For "#E" results only the prefix is fixed, because the rest is exception text; such a record
    // has channel -1 and value 0.
    if (expected.starts_with("#E")) {
        EXPECT_TRUE(message.FMsg.starts_with(expected)) << message.FMsg;
        EXPECT_EQ(record.ChannelID, -1);
        EXPECT_EQ(record.ValueI, 0);
    } else {
        EXPECT_EQ(message.FMsg, expected);
        EXPECT_EQ(record.ChannelID, 0);
        // Float cases compare ValueF(), and their valueI is unused.
        if (c.event == qeFloat) {
            EXPECT_DOUBLE_EQ(record.ValueF(), c.valueF);
        } else {
            EXPECT_EQ(record.ValueI, c.valueI);
        }
    }
    EXPECT_NE(record.Time, 0.0);
    // "datatype" is the binding's tag unless the case names another one, as for the inner type of
    // an Opaque.
    EXPECT_EQ(FData["datatype"].AsInteger(), c.datatype != 0 ? c.datatype : binding.type);
    // The uptime request follows each of these reads, including the failed conversions.
    EXPECT_EQ(message.FUptime, 5000u);
    // In every case Work leaves FPosition at 315.
    EXPECT_EQ(FPosition, 315);
}

// A negative INTEGER read as unsigned takes the smallest width that holds it: -1 gives 256 - 1 =
// 255, -200 gives 65536 - 200 = 65336, -40000 gives 2^32 - 40000 = 4294927296, and INT32_MIN gives
// 2^31. For "float" only sign, point and digits are kept, so "23,5 C" becomes 235 and "-1.5e3"
// becomes -1.53; a text with two points, or with nothing left, fails.
const ConversionCase kConversions[] = {
    // Negative integers read as unsigned unless "unsigned" is false.
    {"MinusOneUnsignedByDefault", VarBind::integer("", -1), "integer", nullptr, qeInteger, 255, 0,
     "#P1"},
    {"MinusOneUnsignedTrue", VarBind::integer("", -1), "integer", "1", qeInteger, 255, 0, "#P1"},
    {"MinusOneUnsignedFalse", VarBind::integer("", -1), "integer", "0", qeInteger, -1, 0, "#P1"},
    {"Minus200As16Bit", VarBind::integer("", -200), "integer", nullptr, qeInteger, 65336, 0, "#P1"},
    {"Minus40000As32Bit", VarBind::integer("", -40000), "integer", nullptr, qeInteger, 4294927296,
     0, "#P1"},
    {"Int32MinAs32Bit", VarBind::integer("", std::numeric_limits<std::int32_t>::min()), "integer",
     nullptr, qeInteger, 2147483648, 0, "#P1"},
    {"PositiveUnchanged", VarBind::integer("", 1234), "integer", nullptr, qeInteger, 1234, 0,
     "#P1"},
    // Any type text other than string, float and diff is an integer read.
    {"UnknownTypeIsInteger", VarBind::gauge32("", 4294967295u), "whatever", nullptr, qeInteger,
     4294967295, 0, "#P1"},
    {"TimeTicks", VarBind::timeTicks("", 360000), "integer", nullptr, qeInteger, 360000, 0, "#P1"},
    {"Counter64Max63Bit", VarBind::counter64("", 9223372036854775807ULL), "integer", nullptr,
     qeInteger, 9223372036854775807LL, 0, "#P1"},
    // Counter64 beyond the signed 64-bit range, a text and a negative 64-bit number below
    // -2^31 read as unsigned cannot be held by ValueI.
    {"Counter64Beyond63Bit", VarBind::counter64("", 18446744073709551615ULL), "integer", nullptr,
     qeError, 0, 0, "#E0 "},
    {"TextAsInteger", VarBind::octets("", "twelve"), "integer", nullptr, qeError, 0, 0, "#E0 "},
    {"Opaque64BelowInt32Unsigned",
     VarBind::opaque("", ber::tag::kOpaqueInteger64, {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}),
     "integer", nullptr, qeError, 0, 0, "#E0 ", ber::tag::kOpaqueInteger64},
    {"Opaque64BelowInt32Signed",
     VarBind::opaque("", ber::tag::kOpaqueInteger64, {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}),
     "integer", "0", qeInteger, -1099511627776LL, 0, "#P1", ber::tag::kOpaqueInteger64},
    // "diff" is a counter record and never reinterprets.
    {"DiffCounter32", VarBind::counter32("", 4000000000u), "diff", nullptr, qeCounter, 4000000000,
     0, "#P1"},
    {"DiffNegativeStaysSigned", VarBind::integer("", -5), "diff", nullptr, qeCounter, -5, 0, "#P1"},
    {"DiffText", VarBind::octets("", "12a"), "diff", nullptr, qeError, 0, 0, "#E0 "},
    // "float" keeps only sign, point and digits of the value text.
    {"FloatCommaIsDropped", VarBind::octets("", "23,5 C"), "float", nullptr, qeFloat, 0, 235.0,
     "#P1"},
    {"FloatExponentLetterIsDropped", VarBind::octets("", "-1.5e3"), "float", nullptr, qeFloat, 0,
     -1.53, "#P1"},
    {"FloatPlainInteger", VarBind::integer("", 42), "float", nullptr, qeFloat, 0, 42.0, "#P1"},
    {"FloatLeadingPlus", VarBind::octets("", "+7.25"), "float", nullptr, qeFloat, 0, 7.25, "#P1"},
    {"FloatNothingLeft", VarBind::octets("", "n/a"), "float", nullptr, qeError, 0, 0, "#E0 "},
    {"FloatTwoPoints", VarBind::octets("", "1.2.3"), "float", nullptr, qeError, 0, 0, "#E0 "},
    // "string" delivers the text with line breaks as blanks; an empty text as a line feed.
    {"StringText", VarBind::octets("", "line one\nline two"), "string", nullptr, qeInteger, 0, 0,
     "line one line two"},
    {"StringEmpty", VarBind::octets("", ""), "string", nullptr, qeInteger, 0, 0, "\n"},
    {"StringOfInteger", VarBind::integer("", -3), "string", nullptr, qeInteger, 0, 0, "-3"},
};

// Each test is named after its case's name field, so a failing row shows by name.
INSTANTIATE_TEST_SUITE_P(Table, Conversion, ::testing::ValuesIn(kConversions),
                         [](const auto& aInfo) { return std::string(aInfo.param.name); });

// --- failed reads ---------------------------------------------------------------------------

TEST_F(CheckOnScriptedDevice, NoResponseGivesOneRecordAndNoUptimeRequest) {
    // The device stays silent on the value OID, so the read ends with -2003.
    FDevice.SetSilent(kValueOid, true);
    // A remembered uptime of 777 that survives shows the restart check was skipped.
    FData["lastuptime"].SetAsInteger(777);

    const TQorCheckResultMessage message = Measure();

    EXPECT_EQ(Records(message), (std::vector<RecordView>{{qeError, -1, -2003}}));
    EXPECT_EQ(message.FMsg, "#N-2003");
    EXPECT_EQ(message.FUptime, 0u);
    // GetCount counts the requests for the uptime OID; zero means it was never asked.
    EXPECT_EQ(FDevice.GetCount(kUptimeOid), 0u);
    EXPECT_EQ(FData["lastuptime"].AsInteger(), 777) << "the restart check must not run";
}

struct FailureCase {
    const char* name;
    Reply reply;  // answer to the value request
    std::int64_t result;
    const char* message;
};

void PrintTo(const FailureCase& aCase, std::ostream* aOut) {
    *aOut << aCase.name;
}

class ReadFailure : public CheckOnScriptedDevice,
                    public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReadFailure, GivesCodedTextAndStillAsksForUptime) {
    const FailureCase& c = GetParam();
    // Only the value request gets the scripted reply; the uptime request that follows still gets
    // the device's 5000.
    FDevice.Responder().enqueue(c.reply);

    const TQorCheckResultMessage message = Measure();

    // The error record's value is the reply's error status, or the code of its exception value.
    EXPECT_EQ(Records(message), (std::vector<RecordView>{{qeError, -1, c.result}}));
    EXPECT_EQ(message.FMsg, c.message);
    // Unlike a silent device, a device that answered is still asked for its uptime, exactly once.
    EXPECT_EQ(FDevice.GetCount(kUptimeOid), 1u);
    EXPECT_EQ(message.FUptime, 5000u);
    EXPECT_EQ(FData["lastuptime"].AsInteger(), 5000);
}

// SNMP error statuses keep their numbers, for example tooBig 1, noSuchName 2 and genErr 5. The v2
// exception values noSuchObject and noSuchInstance become 222 and 223.
const FailureCase kFailures[] = {
    {"GenErr", Reply::error(5, 1, {VarBind::null(kValueOid)}), 5, "#N5"},
    // The variables of a noSuchName answer are still decoded, but the message is the status
    // alone, never the value text with the status after it.
    {"NoSuchName", Reply::error(2, 1, {VarBind::null(kValueOid)}), 2, "#N2"},
    {"NoSuchNameWithAValue", Reply::error(2, 1, {VarBind::counter64(kValueOid, 1000000000001ULL)}),
     2, "#N2"},
    {"TooBig", Reply::error(1, 0, {VarBind::null(kValueOid)}), 1, "#N1"},
    {"NoSuchObject", Reply::values({VarBind::noSuchObject(kValueOid)}), 222, "#N222"},
    {"NoSuchInstance", Reply::values({VarBind::noSuchInstance(kValueOid)}), 223, "#N223"},
};

INSTANTIATE_TEST_SUITE_P(Table, ReadFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& aInfo) { return std::string(aInfo.param.name); });

TEST_F(CheckOnScriptedDevice, UnresolvableHostGivesSocketCodeFromTheResolver) {
    // The ".invalid" top-level domain never resolves, so the failure does not depend on the local
    // network.
    FData["host"].SetAsString("no-such-device.invalid");

    const TQorCheckResultMessage message = Measure();

    ASSERT_EQ(message.FData.size(), 1u);
    const TQorData& record = message.FData.front();
    EXPECT_EQ(record.Event, qeError);
    EXPECT_NE(record.ValueI, 0);
    // The resolver's code varies, so the test only ties the "#S" text to the record's value.
    EXPECT_EQ(message.FMsg, "#S" + std::to_string(record.ValueI));
    // Nothing reaches the device when the host cannot be resolved.
    EXPECT_EQ(FDevice.Responder().requestCount(), 0u) << "nothing may be sent";
}

TEST_F(CheckOnScriptedDevice, BadClientSettingBecomesExceptionText) {
    // A non-numeric port makes the client setup throw before any read, which gives the generic
    // "#E0 " text.
    FData["snmpport"].SetAsString("not-a-port");

    const TQorCheckResultMessage message = Measure();

    EXPECT_EQ(Records(message), (std::vector<RecordView>{{qeError, -1, 0}}));
    EXPECT_TRUE(message.FMsg.starts_with("#E0 ")) << message.FMsg;
    // "datatype" is written only after a value has arrived.
    EXPECT_FALSE(FData.Exists("datatype")) << "nothing was read";
}

// Exposes the failure handling for exceptions no device can provoke.
class FailureProbe : public TQorCheckSNMPCustom {
  public:
    TQorCheckResultMessage Report(const std::exception& E, THalPropertyMap& Data) {
        // The message gets one default record for ReportReadFailure to work on; the tests expect
        // exactly one record afterwards.
        TQorCheckResultMessage message;
        message.FData.assign(1, TQorData{});
        ReportReadFailure(E, message, Data);
        return message;
    }
};

// The message of a failed read is the failure's code, with the library's own description
// where there is one; a value left in the variable never becomes part of it.
TEST(CheckReadFailureText, FailedReadMessageNeverJoinsValueAndStatus) {
    struct Case {
        const char* valueText;
        std::int32_t result;
        const char* message;
    };
    // Placeholder texts such as "#N", "#N SNMP_EXCEPTION_..." or a leftover value become "#N" plus
    // the result. A text that already carries "#N<code> ..." is kept whole. A library text without
    // a code is trimmed and prefixed, so "Timeout " with -24 gives "#N-24 Timeout", and an empty
    // text with -1 gives "#N-1".
    const Case cases[] = {
        {"#N", -2003, "#N-2003"},
        {"#N SNMP_EXCEPTION_NOSUCHOBJECT", 222, "#N222"},
        {"NULL", 2, "#N2"},
        {"1000000000001", 2, "#N2"},
        {"#N SNMP_EXCEPTION_ENDOFMIBVIEW", 224, "#N224"},
        // the client's coded description stays whole
        {"#N-2006 Unknown host (x)", -3, "#N-2006 Unknown host (x)"},
        {"#N-1001 153", -1001, "#N-1001 153"},
        // a library error text goes with the library's number
        {"Timeout ", -24, "#N-24 Timeout"},
        {"", -1, "#N-1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FailedReadMessage(c.valueText, c.result), c.message) << c.valueText;
    }
}

TEST(CheckReadFailureText, SocketErrorsTakeTheirNumber) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        std::uint16_t event;
        std::int64_t id;
        std::string message;
    };
    // Socket and resolver exceptions give "#S" with their number. A runtime_error with "socket
    // error" and "#" in either case takes the digits after "#", here 10061; with no digits it
    // gives value -1 and text "#S0". Without "#" the error is a plain failure: "#E0 " with line
    // breaks as blanks. A TQorException puts its help context 7 in both the value and the text.
    const Case cases[] = {
        {"socket exception with text", [] { throw TSocketException(111, "Connection refused"); },
         qeError, 111, "#S111"},
        {"resolver exception", [] { throw TResolveException(-2, "Name or service not known"); },
         qeError, -2, "#S-2"},
        {"socket text with message after the number",
         [] { throw std::runtime_error("Socket Error # 10061\r\nConnection refused."); }, qeError,
         10061, "#S10061"},
        {"socket text without number", [] { throw std::runtime_error("socket error #abc"); },
         qeError, -1, "#S0"},
        {"socket text without hash", [] { throw std::runtime_error("Socket Error 5"); }, qeError, 0,
         "#E0 Socket Error 5"},
        {"plain failure", [] { throw std::runtime_error("plain\nfailure"); }, qeError, 0,
         "#E0 plain failure"},
        {"help context", [] { throw TQorException("with context", 7); }, qeError, 7,
         "#E7 with context"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh map and probe for each case, so no state passes from one case to the next.
        THalPropertyMap data;
        FailureProbe check;
        try {
            c.raise();
            FAIL() << "no exception";
        } catch (const std::exception& e) {
            const TQorCheckResultMessage message = check.Report(e, data);
            EXPECT_EQ(Records(message), (std::vector<RecordView>{{c.event, -1, c.id}}));
            EXPECT_EQ(message.FMsg, c.message);
        }
    }
}

// --- GET-NEXT mode --------------------------------------------------------------------------

TEST_F(CheckOnScriptedDevice, GetNextReadsTheFollowingOidAndItsType) {
    // GET-NEXT of ...4242.2 reaches ...4242.2.0, and GET-NEXT of ...4242.2.0 reaches ...4242.3.0.
    FDevice.Set(VarBind::octets("1.3.6.1.4.1.4242.2.0", "next value"));
    FDevice.Set(VarBind::counter32("1.3.6.1.4.1.4242.3.0", 9));
    FData["oid"].SetAsString("1.3.6.1.4.1.4242.2");
    FData["usegetnext"].SetAsBoolean(true);
    FData["snmptype"].SetAsString("string");

    TQorCheckResultMessage message = Measure();
    EXPECT_EQ(message.FMsg, "next value");
    // "datatype" is the type of the object GET-NEXT reached, not of the configured OID.
    EXPECT_EQ(FData["datatype"].AsInteger(), ber::tag::kOctetString);

    FData["oid"].SetAsString("1.3.6.1.4.1.4242.2.0");
    FData["snmptype"].SetAsString("integer");
    message = Measure();
    EXPECT_EQ(Records(message), (std::vector<RecordView>{{qeInteger, 0, 9}}));
    EXPECT_EQ(FData["datatype"].AsInteger(), ber::tag::kCounter32);
}

// Past the last object the client answers with its end mark and a success; the read has no
// value there and fails with the end of the MIB view.
TEST_F(CheckOnScriptedDevice, GetNextPastTheLastObjectIsAFailedRead) {
    // ...4242.2.0 is the last OID the device holds, because the uptime OID under 1.3.6.1.2 sorts
    // before it.
    FDevice.Set(VarBind::octets("1.3.6.1.4.1.4242.2.0", "last value"));
    FData["oid"].SetAsString("1.3.6.1.4.1.4242.2.0");
    FData["usegetnext"].SetAsBoolean(true);
    FData["snmptype"].SetAsString("string");
    const TQorCheckResultMessage message = Measure();
    EXPECT_EQ(Records(message), (std::vector<RecordView>{{qeError, -1, 224}}));
    EXPECT_EQ(message.FMsg, "#N224");
}

TEST_F(CheckOnScriptedDevice, GetNextThatDoesNotAdvanceIsAnExceptionResult) {
    FData["usegetnext"].SetAsBoolean(true);
    // The scripted answer repeats the requested OID, so GET-NEXT did not advance; the check raises
    // its own error, which shows as "#E0 " text.
    FDevice.Responder().enqueue(Reply::values({VarBind::integer(kValueOid, 1)}));

    const TQorCheckResultMessage message = Measure();

    EXPECT_EQ(Records(message), (std::vector<RecordView>{{qeError, -1, 0}}));
    EXPECT_TRUE(message.FMsg.starts_with("#E0 Error: GetNext returned same OID")) << message.FMsg;
}

// --- change report --------------------------------------------------------------------------

TEST_F(CheckOnScriptedDevice, ChangeReportOnlyForAChangedTextAfterAFirstRead) {
    // "monitorchange" is read from text; "true" here and "1" in the next test both switch it on.
    FData["monitorchange"].SetAsString("true");
    FData["snmptype"].SetAsString("string");
    FDevice.Set(VarBind::octets(kValueOid, "up"));

    TQorCheckResultMessage first = Measure();
    EXPECT_EQ(Records(first), (std::vector<RecordView>{{qeInteger, 0, 0}}));
    EXPECT_EQ(first.FMsg, "up");
    EXPECT_EQ(FData["lastvalue"].AsString(), "up");

    TQorCheckResultMessage same = Measure();
    // An unchanged text adds no change record.
    EXPECT_EQ(same.FData.size(), 1u);

    FDevice.Set(VarBind::octets(kValueOid, "down"));
    TQorCheckResultMessage changed = Measure();
    EXPECT_EQ(Records(changed),
              (std::vector<RecordView>{{qeInteger, 0, 0}, {qeTextChanged, -1, 0}}));
    ASSERT_EQ(changed.FData.size(), 2u);
    // The change record shares the value record's time stamp.
    EXPECT_EQ(changed.FData[1].Time, changed.FData[0].Time);
    EXPECT_EQ(changed.FMsg, "Content changed: down");
    EXPECT_EQ(FData["lastvalue"].AsString(), "down");
}

TEST_F(CheckOnScriptedDevice, ChangeReportOfANumberKeepsPlaceholderTextWhenUnchanged) {
    FData["monitorchange"].SetAsString("1");
    FDevice.Set(VarBind::integer(kValueOid, 10));
    Measure();
    TQorCheckResultMessage same = Measure();
    EXPECT_EQ(Records(same), (std::vector<RecordView>{{qeInteger, 0, 10}}));
    // An unchanged number keeps "#P1"; only a change replaces it with "Content changed: " and the
    // value text.
    EXPECT_EQ(same.FMsg, "#P1");

    FDevice.Set(VarBind::integer(kValueOid, 11));
    TQorCheckResultMessage changed = Measure();
    EXPECT_EQ(Records(changed),
              (std::vector<RecordView>{{qeInteger, 0, 11}, {qeTextChanged, -1, 0}}));
    EXPECT_EQ(changed.FMsg, "Content changed: 11");
}

TEST_F(CheckOnScriptedDevice, NoChangeReportWhenSwitchedOff) {
    // With "monitorchange" off, a differing "lastvalue" gives no change record, yet "lastvalue" is
    // still updated to "3".
    FData["lastvalue"].SetAsString("something else");
    FDevice.Set(VarBind::integer(kValueOid, 3));
    const TQorCheckResultMessage message = Measure();
    EXPECT_EQ(Records(message), (std::vector<RecordView>{{qeInteger, 0, 3}}));
    EXPECT_EQ(FData["lastvalue"].AsString(), "3");
}

TEST_F(CheckOnScriptedDevice, FailedReadLeavesLastValue) {
    FData["monitorchange"].SetAsString("true");
    FData["lastvalue"].SetAsString("kept");
    // A genErr answer; the failed read must leave the remembered value as it was.
    FDevice.Responder().enqueue(Reply::error(5, 1, {VarBind::null(kValueOid)}));
    Measure();
    EXPECT_EQ(FData["lastvalue"].AsString(), "kept");
}

// --- restart detection ----------------------------------------------------------------------

TEST_F(CheckOnScriptedDevice, SmallerUptimeReportsRestartBeforeTheValue) {
    FDevice.Set(VarBind::integer(kValueOid, 77));
    TQorCheckResultMessage first = Measure();
    EXPECT_EQ(Records(first), (std::vector<RecordView>{{qeInteger, 0, 77}}));
    EXPECT_EQ(FData["lastuptime"].AsInteger(), 5000);

    // The uptime falls from 5000 to 100 ticks, below the remembered "lastuptime".
    FDevice.Set(VarBind::timeTicks(kUptimeOid, 100));
    TQorCheckResultMessage restarted = Measure();
    EXPECT_EQ(Records(restarted),
              (std::vector<RecordView>{{qeRestarted, 0, 0}, {qeInteger, 0, 77}}));
    ASSERT_EQ(restarted.FData.size(), 2u);
    // The restart record comes first, and both records share one time stamp.
    EXPECT_EQ(restarted.FData[0].Time, restarted.FData[1].Time);
    EXPECT_EQ(restarted.FUptime, 100u);
    EXPECT_EQ(FData["lastuptime"].AsInteger(), 100);

    // 200 is above the newly remembered 100, so there is no second restart record.
    FDevice.Set(VarBind::timeTicks(kUptimeOid, 200));
    EXPECT_EQ(Measure().FData.size(), 1u);
}

TEST_F(CheckOnScriptedDevice, RestartIsReportedAlsoAfterAFailedRead) {
    // 9000 is above the device's 5000, so the next uptime read counts as a restart.
    FData["lastuptime"].SetAsInteger(9000);
    FDevice.Responder().enqueue(Reply::error(5, 1, {VarBind::null(kValueOid)}));
    const TQorCheckResultMessage message = Measure();
    // The restart check still runs after a failed value read, because the device answered.
    EXPECT_EQ(Records(message), (std::vector<RecordView>{{qeRestarted, 0, 0}, {qeError, -1, 5}}));
}

TEST_F(CheckOnScriptedDevice, UnreadableUptimeNeverReportsRestart) {
    FData["lastuptime"].SetAsInteger(9000);
    // With no uptime object the uptime read fails; "lastuptime" ends at 0 and "uptimecount" stays
    // at 0.
    FDevice.Remove(kUptimeOid);
    FDevice.Set(VarBind::integer(kValueOid, 1));
    const TQorCheckResultMessage message = Measure();
    EXPECT_EQ(message.FData.size(), 1u);
    EXPECT_EQ(message.FUptime, 0u);
    EXPECT_EQ(FData["lastuptime"].AsInteger(), 0);
    EXPECT_EQ(FData["uptimecount"].AsInteger(), 0);
}

TEST_F(CheckOnScriptedDevice, UptimeIsNotAskedAfterFiveFailures) {
    // At "uptimecount" 5 the check no longer asks for the uptime at all.
    FData["uptimecount"].SetAsInteger(5);
    FDevice.Set(VarBind::integer(kValueOid, 1));
    const TQorCheckResultMessage message = Measure();
    EXPECT_EQ(FDevice.GetCount(kUptimeOid), 0u);
    EXPECT_EQ(message.FUptime, 0u);
    EXPECT_EQ(message.FData.size(), 1u);
}

TEST_F(CheckOnScriptedDevice, UptimeThatIsNoTimeTicksSkipsTheRestartCheckAndKeepsTheValue) {
    FData["lastuptime"].SetAsInteger(9000);
    // 2^33 = 8589934592 as Counter64 is not TimeTicks; the check writes "uptimenote" and keeps
    // "lastuptime" at 9000 instead of throwing.
    FDevice.Set(VarBind::counter64(kUptimeOid, 1ULL << 33));
    FDevice.Set(VarBind::integer(kValueOid, 4));
    TQorCheckSNMPCustom check;
    TQorCheckResultMessage message;
    EXPECT_NO_THROW(check.Work(FData, message));
    EXPECT_EQ(Records(message), (std::vector<RecordView>{{qeInteger, 0, 4}}));
    EXPECT_EQ(message.FUptime, 0u);
    EXPECT_EQ(FData["lastuptime"].AsInteger(), 9000) << "no uptime to remember";
    EXPECT_EQ(FData["uptimenote"].AsString(),
              "Device uptime (1.3.6.1.2.1.1.3.0) is ASN_COUNTER64 8589934592, not 32-bit "
              "TimeTicks: restart detection skipped");
}

TEST_F(CheckOnScriptedDevice, ReadInt64FallsBackToTheDefault) {
    FDevice.Set(VarBind::octets("1.3.6.1.4.1.4242.9.0", "text"));
    FDevice.Set(VarBind::integer("1.3.6.1.4.1.4242.10.0", -12));
    TQorCheckSNMPCustom check;
    TQorCheckResultMessage message;
    check.Work(FData, message);  // configures the client
    // ReadInt64 returns the default for a text value (99) and for a missing OID (98); for
    // TimeTicks and INTEGER it returns the number.
    EXPECT_EQ(check.ReadInt64("1.3.6.1.4.1.4242.9.0", 99), 99);
    EXPECT_EQ(check.ReadInt64("1.3.6.1.4.1.4242.404.0", 98), 98);
    EXPECT_EQ(check.ReadInt64(kUptimeOid, 0), 5000);
    // The text of an INTEGER keeps its sign.
    EXPECT_EQ(check.ReadInt64("1.3.6.1.4.1.4242.10.0", 0), -12);
}

// --- base work ------------------------------------------------------------------------------

TEST_F(CheckOnScriptedDevice, BaseWorkClearsClientOptionsAndSetsPositions) {
    TQorCheckSNMPCustom check;
    // An option set before the base Work must be cleared by it.
    check.SNMPObject().SetOption("bulkwalkmaxfetch", "5");
    ASSERT_TRUE(check.SNMPObject().HasOptions());
    TQorCheckResultMessage message;
    // The qualified call runs only TQorCheckSNMP's Work, passing over the override in
    // TQorCheckSNMPCustom.
    check.TQorCheckSNMP::Work(FData, message);
    EXPECT_FALSE(check.SNMPObject().HasOptions());
    EXPECT_EQ(FPosition, 302);
    // "logfile" exists exactly when the trace switch is on.
    EXPECT_EQ(FData.Exists("logfile"), SnmpTraceSwitchOn());
}

// A logger that fails: the only way the framework's base work can raise here is a failing
// diagnostic on the way (a settings dump that cannot be written, reported to this logger).
class FailingLogger : public IHalLogger {
  public:
    void Log(const std::string&, THalLogContext, THalLogLevel) override {
        // Every log call throws, so the diagnostic that reports to this logger becomes the
        // exception under test.
        throw std::runtime_error("logger down");
    }
};

TEST_F(CheckOnScriptedDevice, BaseWorkFailureLeavesAsSnmpException) {
    const std::string savedTemppath = QorOptionsProbe().Temppath();
    // No folder can be created under /proc, so writing the result dump fails and is reported to
    // the logger.
    QorOptionsProbe().SetTemppath("/proc/no-such-folder/");
    FData["writeresult"].SetAsString("1");
    TQorCheckSNMPCustom check(0, std::make_shared<FailingLogger>());
    TQorCheckResultMessage message;
    try {
        check.Work(FData, message);
        ADD_FAILURE() << "no exception";
    } catch (const TQorSNMPException& e) {
        EXPECT_STREQ(e.what(), "logger down");
    }
    // Restores the process-wide temporary path for the tests that follow.
    QorOptionsProbe().SetTemppath(savedTemppath);
    EXPECT_TRUE(message.FData.empty());
    EXPECT_EQ(FDevice.Responder().requestCount(), 0u);
    // Work stopped with FPosition at 300, before any request was sent or any record was made.
    EXPECT_EQ(FPosition, 300);
}

// --- row search -----------------------------------------------------------------------------

class RowSearch : public CheckOnScriptedDevice {
  protected:
    void SetUp() override {
        CheckOnScriptedDevice::SetUp();
        // Column 1 and its neighbour column 10, whose OIDs share the text prefix.
        FDevice.Set(VarBind::octets("1.3.6.1.4.1.4242.5.1.1.1", "eth 0"));
        FDevice.Set(VarBind::octets("1.3.6.1.4.1.4242.5.1.1.2", "eth1"));
        // Column 10's OID begins with the text of kColumn, so a plain text-prefix test would take
        // wlan0 as part of column 1.
        FDevice.Set(VarBind::octets("1.3.6.1.4.1.4242.5.1.10.1", "wlan0"));
        TQorCheckResultMessage message;
        // Work configures FCheck's client for the searches.
        FCheck.Work(FData, message);
    }
    static constexpr const char* kColumn = "1.3.6.1.4.1.4242.5.1.1";
    TQorCheckSNMPCustom FCheck;
};

TEST_F(RowSearch, FindsRowIgnoringBlanksAndRemembersIt) {
    // Blanks in both the searched value and the cell are ignored, so " eth0 " matches "eth 0".
    EXPECT_EQ(FCheck.FindIndexByValue(kColumn, " eth0 ", FData, -1), "1");
    EXPECT_EQ(FData["index"].AsString(), "1");
    EXPECT_EQ(FCheck.FindIndexByValue(kColumn, "eth1", FData, -1), "2");
    EXPECT_EQ(FData["index"].AsString(), "2");
}

TEST_F(RowSearch, RememberedIndexAnswersWithOneGet) {
    FData["index"].SetAsString("2");
    const std::size_t before = FDevice.Responder().requestCount();
    EXPECT_EQ(FCheck.FindIndexByValue(kColumn, "eth1", FData, -1), "2");
    // A remembered index that still matches costs exactly one GET instead of a walk.
    EXPECT_EQ(FDevice.Responder().requestCount(), before + 1);
}

TEST_F(RowSearch, StaleRememberedIndexIsDroppedAndSearched) {
    FData["index"].SetAsString("9");
    // Row 9 has no cell, so the remembered index is dropped, the column is searched, and the found
    // index 2 is stored.
    EXPECT_EQ(FCheck.FindIndexByValue(kColumn, "eth1", FData, -1), "2");
    EXPECT_EQ(FData["index"].AsString(), "2");
}

TEST_F(RowSearch, NeighbourColumnWithSamePrefixIsNotPartOfTheColumn) {
    try {
        // With error code -1 the text is "Could not find data for <value>"; with 244 it becomes
        // "@#O244[<value>]" and ErrorCode() returns 244.
        FCheck.FindIndexByValue(kColumn, "wlan0", FData, -1);
        FAIL() << "a cell of column 10 was taken for column 1";
    } catch (const TQorSNMPException& e) {
        EXPECT_STREQ(e.what(), "Could not find data for wlan0");
    }
    try {
        FCheck.FindIndexByValue(kColumn, "wlan0", FData, 244);
        FAIL() << "no exception";
    } catch (const TQorSNMPException& e) {
        EXPECT_STREQ(e.what(), "@#O244[wlan0]");
        EXPECT_EQ(e.ErrorCode(), 244);
    }
}

TEST_F(RowSearch, FailedReadRaisesTheResult) {
    // The silent column makes the search read end with -2003, and the search throws that result
    // with the same code.
    FDevice.SetSilent(kColumn, true);
    try {
        FCheck.FindIndexByValue(kColumn, "eth1", FData, -1);
        FAIL() << "no exception";
    } catch (const TQorSNMPException& e) {
        EXPECT_STREQ(e.what(), "#N-2003");
        EXPECT_EQ(e.ErrorCode(), -2003);
    }
}

// --- operations for framework sensors -------------------------------------------------------

TEST(CheckSensorName, ResolvedNameIsStoredOnlyWhenItChanged) {
    THalPropertyMap data;
    TQorCheckSNMPCustom check;
    std::vector<std::string> stored;
    // Records only store-setting messages, as "key=value".
    check.SetOnSendMessage([&stored](std::unique_ptr<THalMessage> aMessage) {
        if (auto* setting = dynamic_cast<TQorStoreSettingMessage*>(aMessage.get())) {
            stored.push_back(setting->FKey + "=" + setting->FValue);
        }
    });
    int calls = 0;
    check.SetSensorNameResolver([&calls](const std::string& aName, THalPropertyMap&, TSNMPObject&,
                                         const TOIDValueList*, const std::string& aSuffix) {
        ++calls;
        // Replaces the placeholder name with "Port " plus the suffix and returns any other name
        // unchanged.
        return aName == "Port [index]" ? "Port " + aSuffix : aName;
    });

    data["name"].SetAsString("Port 3");
    check.updateSensorName(data, check.SNMPObject(), nullptr, "3");
    // The resolver is only called for a name containing ']'.
    EXPECT_EQ(calls, 0) << "a name without ']' is not resolved";

    data["name"].SetAsString("Port [index]");
    TQorCheckResultMessage message;
    // PostWork resolves the name, writes it back into data and stores it once through a
    // store-setting message.
    check.PostWork(data, message, nullptr, "3");
    EXPECT_EQ(data["name"].AsString(), "Port 3");
    EXPECT_EQ(stored, std::vector<std::string>{"name=Port 3"});

    data["name"].SetAsString("Fixed [x]");
    // The resolver returns "Fixed [x]" unchanged, so nothing new is stored.
    check.updateSensorName(data, check.SNMPObject(), nullptr, "3");
    EXPECT_EQ(stored.size(), 1u) << "an unchanged name is not stored";
}

TEST(CheckSensorName, PostWorkLogsClientOptions) {
    THalPropertyMap data;
    TQorCheckSNMPCustom check;
    check.SensorLog().Enabled = true;
    TQorCheckResultMessage message;
    check.PostWork(data, message, nullptr, "");
    // With the sensor log on, PostWork writes no line while the client has no options, and a line
    // naming them once one is set.
    EXPECT_TRUE(check.SensorLog().Lines.empty());
    check.SNMPObject().SetOption("bulkwalkmaxfetch", "12");
    check.PostWork(data, message, nullptr, "");
    EXPECT_EQ(check.SensorLogSuffix(), ".Data");
    ASSERT_FALSE(check.SensorLog().Lines.empty());
    EXPECT_NE(check.SensorLog().Lines.back().find("bulkwalkmaxfetch"), std::string::npos);
}

TEST(CheckCreate, VirtualConstructorKeepsTheClass) {
    TQorCheckSNMPCustom custom;
    // Create gives a new object of the dynamic class, TQorCheckSNMPCustom, behind a TQorCheck
    // pointer.
    const std::unique_ptr<TQorCheck> copy = custom.Create();
    EXPECT_NE(dynamic_cast<TQorCheckSNMPCustom*>(copy.get()), nullptr);
    TQorCheckSNMP base;
    EXPECT_FALSE(base.DoTimeout());
}

}  // namespace
}  // namespace snmpwex::test
