// Requests of the SNMP client answered by the scripted responder (answers a sane agent never
// sends) or failing before anything is sent.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "framework/HalIP.h"
#include "snmpclient/OIDValue.h"
#include "snmpclient/OIDValueList.h"
#include "snmpclient/QorSNMPException.h"
#include "snmpclient/SNMPNet.h"
#include "snmpclient/SNMPSessionCache.h"
#include "snmpconst/SnmpResultCodes.h"
#include "tests/snmpclient/SessionTestSupport.h"
#include "tests/support/ScriptedResponder.h"
#include "wrapper/HalvernSNMPWrapper.h"

namespace snmpwex::test {
namespace {

using namespace std::chrono_literals;

// Registers the environment once for the whole test binary; GoogleTest takes ownership of the
// object, and the constant only exists so the registration runs during static initialisation.
[[maybe_unused]] ::testing::Environment* const kWrapper =
    ::testing::AddGlobalTestEnvironment(new WrapperLibraryEnvironment);

// A 0.3 s time-out keeps the cases that wait for an answer that never comes short; the trace of
// one GET shows the same 300000 being handed to the session.
constexpr std::int32_t kShortTimeout = 300000;  // microseconds

// Each test gets its own scripted responder and trace recorder, so queued replies, handlers,
// request counts and trace lines never carry over from another test.
class SNMPSessionResponder : public ::testing::Test {
  protected:
    // Builds a client aimed at this test's responder with community "public", for v1 or v2c only,
    // and with the short time-out. Each call makes a new client, but all of them write into the
    // same recorder FTrace.
    std::unique_ptr<TSNMPNet> Client(SnmpVersion aVersion = SnmpVersion::V2c) {
        Credentials credentials =
            aVersion == SnmpVersion::V1 ? Credentials::v1("public") : Credentials::v2c("public");
        // The responder's port is the only thing tying the client to the scripted answers below.
        auto net = MakeClient(credentials, FResponder.port());
        SetTimeoutMicroseconds(*net, kShortTimeout);
        // Attached before the first request, so the trace begins with the request's first line;
        // TraceOfOneGet and LongListsGoInBlocksOfTwenty depend on that first line.
        FTrace.Attach(*net);
        return net;
    }

    // Replies are queued with enqueue or produced by a handler set with setHandler; every request
    // that reaches it is recorded for requestCount and requests.
    ScriptedResponder FResponder;
    TraceRecorder FTrace;
};

// A client that has only been given a TSNMPConfig makes no attempts. Every Get and GetNext
// overload must then report a time-out without touching the network.
TEST_F(SNMPSessionResponder, WithoutRetriesEveryWrapperReturnsTimeoutAndSendsNothing) {
    TSNMPNet net;  // configured by assigning Config only: no attempts
    TSNMPConfig config;
    config.Port = FResponder.port();
    config.Version = snmpverV2c;
    net.SetConfig(config);
    // Guards the premise: if SetConfig ever gave a retry count above zero, the time-out results
    // below would mean something else.
    ASSERT_EQ(net.GetRetry(), 0);

    std::string value = "untouched";
    // The string result is not checked here, only the code; the value passed in just has to
    // survive the call.
    EXPECT_EQ(net.Get("1.3.6.1.2.1.1.5.0", value, false), kSNMPResultTimeout);
    TOIDValue single("n", "1.3.6.1.2.1.1.5.0", 1);
    EXPECT_EQ(net.Get(single, false), kSNMPResultTimeout);
    std::string oid = "1.3.6.1.2.1.1";
    EXPECT_EQ(net.GetNext(oid, value, false, true), kSNMPResultTimeout);
    EXPECT_EQ(net.GetNext(single, false, true), kSNMPResultTimeout);
    TOIDValueList list;
    list.AddOid("1.3.6.1.2.1.1.5.0", 0);
    EXPECT_EQ(net.Get(list, false), kSNMPResultTimeout);
    // The list form of GetNext takes the bulk arguments 10 and 0, the same order as DoRequest's
    // maximum repetitions and non-repeaters in the bulk test further down.
    EXPECT_EQ(net.GetNext(list, 10, 0, false, true), kSNMPResultTimeout);
    std::vector<std::string> values, results;
    EXPECT_EQ(net.Get({"1.3.6.1.2.1.1.5.0"}, values, results, false, false, false),
              kSNMPResultTimeout);
    // Zero requests proves that the time-outs above came from having no attempts, not from a
    // responder that stayed silent.
    EXPECT_EQ(FResponder.requestCount(), 0u);
}

// Every value type as it comes off the wire, through Net-SNMP's parser and the client's
// decoding, into the value's text, result and data type. Values Net-SNMP itself refuses to
// parse (an unknown tag, an IpAddress of 3 bytes, an over-long Counter64) make it drop the
// whole answer: the request ends as a time-out, never as data.
TEST_F(SNMPSessionResponder, EveryValueTypeDecodesEndToEnd) {
    // Result codes the client reports for the two v2 exceptions, as the table's expectations show.
    constexpr std::int32_t kNoSuchObject = 222;
    constexpr std::int32_t kNoSuchInstance = 223;
    const std::string oid = "1.3.6.1.4.1.99999.7.0";
    using B = ber::Bytes;
    // Each row gives the bound value, the expected result, the text and the type tag. Integer
    // encodings are read big-endian. The 6-byte Counter64 {1,2,3,4,5,6} is 2^40 + 2·2^32 + 3·2^24
    // + 4·2^16 + 5·2^8 + 6 = 1108152157446. The 5-byte Counter32 starts with a 0 sign byte,
    // leaving 0xFFFFFFFE = 4294967294. The 9-byte opaque unsigned value uses its leading 0 to keep
    // 2^63 positive.
    const struct {
        const char* what;
        VarBind bind;
        std::int32_t result;
        std::string text;
        std::uint8_t type;  // unchecked for a time-out
    } cases[] = {
        {"INTEGER", VarBind::integer(oid, -42), 0, "-42", 0x02},
        {"INTEGER of 1 byte", VarBind::raw(oid, 0x02, B{0x05}), 0, "5", 0x02},
        {"OCTET STRING", VarBind::octets(oid, "abc"), 0, "abc", 0x04},
        {"empty OCTET STRING", VarBind::octets(oid, ""), 0, "", 0x04},
        {"NULL", VarBind::null(oid), 0, "NULL", 0x05},
        {"OBJECT IDENTIFIER", VarBind::objectId(oid, "1.3.6.1.4.1.99999.42"), 0,
         "1.3.6.1.4.1.99999.42", 0x06},
        {"IpAddress", VarBind::ipAddress(oid, 10, 0, 0, 1), 0, "10.0.0.1", 0x40},
        {"IpAddress of 3 bytes", VarBind::raw(oid, 0x40, B{10, 0, 0}), kSNMPResultTimeout, "#N", 0},
        {"Counter32", VarBind::counter32(oid, 4294967295U), 0, "4294967295", 0x41},
        {"Counter32 of 5 bytes", VarBind::raw(oid, 0x41, B{0, 0xFF, 0xFF, 0xFF, 0xFE}), 0,
         "4294967294", 0x41},
        {"Gauge32", VarBind::gauge32(oid, 42), 0, "42", 0x42},
        {"TimeTicks", VarBind::timeTicks(oid, 360000), 0, "360000", 0x43},
        {"UInteger32 of 1 byte", VarBind::raw(oid, 0x47, B{7}), 0, "7", 0x47},
        {"Counter64 2^63", VarBind::counter64(oid, 1ULL << 63), 0, "9223372036854775808", 0x46},
        {"Counter64 2^64-1", VarBind::counter64(oid, ~0ULL), 0, "18446744073709551615", 0x46},
        {"Counter64 of 6 bytes", VarBind::raw(oid, 0x46, B{1, 2, 3, 4, 5, 6}), 0, "1108152157446",
         0x46},
        {"Counter64 of 10 bytes", VarBind::raw(oid, 0x46, B{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         kSNMPResultTimeout, "#N", 0},
        {"opaque Float", VarBind::opaque(oid, ber::tag::kOpaqueFloat, B{0x3F, 0xC0, 0, 0}), 0,
         "1.5", 0x78},
        {"opaque Double",
         VarBind::opaque(oid, ber::tag::kOpaqueDouble, B{0x40, 0x04, 0, 0, 0, 0, 0, 0}), 0, "2.5",
         0x79},
        {"opaque signed 64-bit",
         VarBind::opaque(oid, ber::tag::kOpaqueInteger64,
                         B{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}),
         0, "-2", 0x7A},
        {"opaque unsigned 64-bit 2^63",
         VarBind::opaque(oid, ber::tag::kOpaqueUnsigned64, B{0, 0x80, 0, 0, 0, 0, 0, 0, 0}), 0,
         "9223372036854775808", 0x7B},
        {"opaque Counter64 2^64-1",
         VarBind::opaque(oid, ber::tag::kOpaqueCounter64,
                         B{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         0, "18446744073709551615", 0x76},
        {"noSuchObject", VarBind::noSuchObject(oid), kNoSuchObject,
         "#N SNMP_EXCEPTION_NOSUCHOBJECT", 0x80},
        {"noSuchInstance", VarBind::noSuchInstance(oid), kNoSuchInstance,
         "#N SNMP_EXCEPTION_NOSUCHINSTANCE", 0x81},
        {"endOfMibView", VarBind::endOfMibView(oid), kSNMPResultEndOfMibView,
         "#N SNMP_EXCEPTION_ENDOFMIBVIEW", 0x82},
        {"unknown type 0x99", VarBind::raw(oid, 0x99, B{1, 2}), kSNMPResultTimeout, "#N", 0},
        {"Float outside an Opaque", VarBind::raw(oid, 0x48, B{0x3F, 0xC0, 0, 0}),
         kSNMPResultTimeout, "#N", 0},
    };
    // One queued reply per case, answered by a new client each time, so getvartype can only
    // reflect this case's answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FResponder.enqueue(Reply::values({c.bind}));
        auto net = Client();
        TOIDValue value("v", oid, 0);
        // The return value and the value's own snmpresult must agree, including the time-out and
        // exception codes.
        EXPECT_EQ(net->Get(value, false), c.result);
        EXPECT_EQ(value.snmpresult(), c.result);
        EXPECT_EQ(value.getStringOldSchool(), c.text);
        // A time-out decodes no value, so the type checks are skipped; both the value's type and
        // the session's last variable type are compared.
        if (c.result != kSNMPResultTimeout) {
            EXPECT_EQ(value.dataType(), c.type);
            EXPECT_EQ(net->getvartype(), c.type);
        }
    }
}

// The answer carries real values, yet the request's result is the raw error status and both values
// must stay at "#N". Statuses above 17 and negative ones get the same treatment as valid error
// statuses.
TEST_F(SNMPSessionResponder, ErrorStatusesFailTheWholeRequest) {
    // 1 and 3..17 are the protocol's error statuses; anything outside 0..17 is no valid status
    // and must not read as success either.
    for (const std::int64_t status : {5, 17, 18, 1000, -1, -5}) {
        SCOPED_TRACE(status);
        auto net = Client();
        // Error index 0 singles out no variable, so the status falls on every value in the list.
        FResponder.enqueue(Reply::error(status, 0,
                                        {VarBind::integer("1.3.6.1.2.1.1.7.0", 72),
                                         VarBind::octets("1.3.6.1.2.1.1.5.0", "name")}));
        TOIDValueList list;
        list.AddOid("1.3.6.1.2.1.1.7.0", 0);
        list.AddOid("1.3.6.1.2.1.1.5.0", 1);
        // The status comes back unchanged, so for -5 the request returns -5.
        EXPECT_EQ(net->Get(list, false), status);
        for (const TOIDValue& value : list) {
            EXPECT_EQ(value.snmpresult(), status);
            EXPECT_EQ(value.getStringOldSchool(), "#N");
        }
    }
}

// With noSuchName (2) and error index 2, only the second binding is blamed, since the index counts
// from 1. So list item 1 carries status 2, while items 0 and 2 still decode to 72 and "name".
TEST_F(SNMPSessionResponder, NoSuchNameWithIndexDecodesAllAndMarksOneValue) {
    auto net = Client();
    FResponder.enqueue(Reply::error(
        2, 2,
        {VarBind::integer("1.3.6.1.2.1.1.7.0", 72), VarBind::null("1.3.6.1.2.1.1.99.0"),
         VarBind::octets("1.3.6.1.2.1.1.5.0", "name")}));
    TOIDValueList list;
    list.AddOid("1.3.6.1.2.1.1.7.0", 0);
    list.AddOid("1.3.6.1.2.1.1.99.0", 1);
    list.AddOid("1.3.6.1.2.1.1.5.0", 2);
    // The whole request still reports the status, even though two of the three values are good.
    EXPECT_EQ(net->Get(list, false), 2);
    EXPECT_EQ(list.GetItem(0)->snmpresult(), 0);
    EXPECT_EQ(list.GetItem(0)->getStringOldSchool(), "72");
    EXPECT_EQ(list.GetItem(1)->snmpresult(), 2);
    EXPECT_EQ(list.GetItem(2)->snmpresult(), 0);
    EXPECT_EQ(list.GetItem(2)->getStringOldSchool(), "name");
    // Once the request failed, the answers are logged as statuses.
    EXPECT_TRUE(
        FTrace.Contains("DoRequest[ 0].Response[1]  Status: No Such Name "
                        "1.3.6.1.2.1.1.99.0[1.3.6.1.2.1.1.99.0]"))
        << FTrace.Joined();
}

// A GET's answer must name the OID asked for; the value of some other object is not the one
// the user asked to read, whatever it holds.
TEST_F(SNMPSessionResponder, GetAnsweredForAnotherOidFails) {
    // An answer for the asked OID's sibling, parent or child must yield kSNMPResultOtherOid and
    // "#N". Only an exact match is accepted, and a leading dot on the asked OID still counts as a
    // match.
    const std::string asked = "1.3.6.1.2.1.1.5.0";
    // asked is kept per case so that the leading-dot case can differ from the answered OID in its
    // text.
    const struct {
        const char* name;
        std::string answered;
        std::string asked;
        std::int32_t result;
    } cases[] = {
        {"sibling object", "1.3.6.1.2.1.1.6.0", asked, kSNMPResultOtherOid},
        {"the OID's parent", "1.3.6.1.2.1.1.5", asked, kSNMPResultOtherOid},
        {"a longer OID", asked + ".1", asked, kSNMPResultOtherOid},
        {"the OID itself", asked, asked, kSNMPResultSuccess},
        {"the OID itself, asked with a leading dot", asked, "." + asked, kSNMPResultSuccess},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto net = Client();
        // "forged" marks the value, so the check below shows whether the wrong answer's text
        // leaked into the result.
        FResponder.enqueue(Reply::values({VarBind::octets(c.answered, "forged")}));
        std::string text;
        EXPECT_EQ(net->Get(c.asked, text, false), c.result);
        EXPECT_EQ(text, c.result == kSNMPResultSuccess ? "forged" : "#N");
    }

    // In a list, the value asked for is not taken from an answer for another OID either.
    auto net = Client();
    // The second binding answers 1.3.6.1.2.1.1.6.0 where 1.3.6.1.2.1.1.5.0 was asked, while the
    // first binding matches.
    FResponder.enqueue(Reply::values({VarBind::integer("1.3.6.1.2.1.1.7.0", 72),
                                      VarBind::octets("1.3.6.1.2.1.1.6.0", "forged")}));
    TOIDValueList list;
    list.AddOid("1.3.6.1.2.1.1.7.0", 0);
    list.AddOid(asked, 1);
    // The list's overall result is deliberately not checked; only the per-item outcome matters
    // here.
    net->Get(list, false);
    EXPECT_EQ(list.GetItem(0)->getStringOldSchool(), "72");
    // Item 0 still decodes; only item 1, which got another OID's answer, must not end as success.
    EXPECT_NE(list.GetItem(1)->snmpresult(), kSNMPResultSuccess);
    EXPECT_NE(list.GetItem(1)->getStringOldSchool(), "forged");
}

// Every request is answered with the asked OID itself, so a GetNext makes no progress. With sanity
// checks on this must throw, naming the value and its OID.
TEST_F(SNMPSessionResponder, GetNextReturningTheSameOidFailsTheSanityCheck) {
    const std::string oid = "1.3.6.1.2.1.1.5.0";
    // The handler, unlike enqueue, answers any number of requests, which the three GetNext calls
    // below need.
    FResponder.setHandler(
        [&](const SnmpRequest&) { return Reply::values({VarBind::octets(oid, "same")}); });
    auto net = Client();
    TOIDValue value("sysName", oid, 1);
    try {
        // The last argument turns sanity checks on for this call.
        net->GetNext(value, false, true);
        ADD_FAILURE() << "no exception";
    } catch (const TQorSNMPException& e) {
        EXPECT_STREQ(e.what(),
                     "Error: GetNext returned same OID: sysName (1.3.6.1.2.1.1.5.0), Please "
                     "contact device manufacturer for support");
    }
    EXPECT_TRUE(FTrace.Contains(
        "GET BULK[TOIDVals]: Sanity Check failed OID did not change: 1.3.6.1.2.1.1.5.0"));

    // Without sanity checks the answer is taken as it is.
    TOIDValue unchecked("sysName", oid, 1);
    // With sanity checks off, the same answer is accepted as result 0 and the value reads "same".
    EXPECT_EQ(net->GetNext(unchecked, false, false), 0);
    EXPECT_EQ(unchecked.getStringOldSchool(), "same");

    // The configuration's switch works as well.
    TSNMPConfig config = net->GetConfig();
    // The config's SanityChecks switch enables the check even though the call below passes false
    // for it.
    config.SanityChecks = true;
    net->SetConfig(config);
    std::string text = oid, shown;
    EXPECT_THROW(net->GetNext(text, shown, false, false), TQorSNMPException);
}

// A v1 agent signals the end of a walk with noSuchName. For v1, GetNext turns status 2 into
// success and sets the OID to "9", the same marker that the bulk test sees for end-of-MIB. For
// v2c, the status is returned as an error and the OID is left as it was.
TEST_F(SNMPSessionResponder, NoSuchNameEndsTheWalkOnlyForV1) {
    const std::string oid = "1.3.6.1.2.1.99";
    // Status 2 with index 1 blames the only binding.
    FResponder.setHandler(
        [&](const SnmpRequest&) { return Reply::error(2, 1, {VarBind::null(oid)}); });
    auto v1 = Client(SnmpVersion::V1);
    std::string next = oid, value;
    EXPECT_EQ(v1->GetNext(next, value, false, true), 0);
    // "9" is the end marker written in place of the next OID.
    EXPECT_EQ(next, "9");
    EXPECT_TRUE(FTrace.Contains("GET BULK[TOIDVals]:  SNMP_LAST_OID_OF_MIB_TREE"));

    auto v2 = Client(SnmpVersion::V2c);
    next = oid;
    // Under v2c the same answer is a plain error: status 2 is returned and the OID keeps its
    // value.
    EXPECT_EQ(v2->GetNext(next, value, false, true), 2);
    EXPECT_EQ(next, oid);
}

// One bulk answer holds two values, then endOfMibView, then a binding after it. The list ends with
// three items: the original one renamed to its answer, one appended item, and an item with OID "9"
// carrying the end code. The binding after the end is not kept.
TEST_F(SNMPSessionResponder, BulkEndOfMibViewRenamesAppendsAndEndsTheWalk) {
    FResponder.setHandler([](const SnmpRequest&) {
        // The end marker is bound to 1.3.6.1.2.1.1.8.0, the same OID as the value before it, yet
        // the third item ends up as "9".
        return Reply::values(
            {VarBind::integer("1.3.6.1.2.1.1.7.0", 72), VarBind::octets("1.3.6.1.2.1.1.8.0", "x"),
             VarBind::endOfMibView("1.3.6.1.2.1.1.8.0"), VarBind::integer("1.3.6.1.2.1.1.9.0", 1)});
    });
    auto net = Client();
    TOIDValueList list;
    // Named "start" with channel 5; the checks below show that both the name and the OID are
    // replaced by the answer's OID.
    list.AddOid("start", "1.3.6.1.2.1.1.7", 5, ovsGlobal);
    // Passed straight to DoRequest, so the raw end-of-MIB code is returned rather than being
    // turned into success.
    EXPECT_EQ(net->DoRequest(list, kSNMPMsgGetBulk, false, 7, 0), kSNMPResultEndOfMibView);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0)->name(), "1.3.6.1.2.1.1.7.0");
    EXPECT_EQ(list.GetItem(0)->oid(), "1.3.6.1.2.1.1.7.0");
    EXPECT_EQ(list.GetItem(0)->getStringOldSchool(), "72");
    EXPECT_EQ(list.GetItem(1)->oid(), "1.3.6.1.2.1.1.8.0");
    // Values appended from the answer get channel -1, not the channel of the item they follow.
    EXPECT_EQ(list.GetItem(1)->channel(), -1);
    EXPECT_EQ(list.GetItem(2)->oid(), "9");
    EXPECT_EQ(list.GetItem(2)->snmpresult(), kSNMPResultEndOfMibView);
    ASSERT_EQ(FResponder.requestCount(), 1u);
    const SnmpRequest request = FResponder.requests()[0];
    EXPECT_EQ(request.pduType, ber::tag::kGetBulkRequest);
    EXPECT_EQ(request.maxRepetitions(), 7);
    EXPECT_EQ(request.nonRepeaters(), 0);

    // The same answer through GetNext's bulk walk also gives three items, but GetNext reports 0:
    // reaching the end of the MIB is success for a walk.
    TOIDValueList walk;
    walk.AddOid("1.3.6.1.2.1.1.7", -1);
    EXPECT_EQ(net->GetNext(walk, 7, 0, false, true), 0);
    ASSERT_EQ(walk.Count(), 3);
    EXPECT_EQ(walk.GetItem(2)->oid(), "9");
}

// The handler answers the first requested OID with itself, so the bulk walk never advances. Unlike
// the single GetNext case, this throws even though the call passes false for sanity checks.
TEST_F(SNMPSessionResponder, BulkAnswerRepeatingTheRequestedOidRaises) {
    FResponder.setHandler(
        [](const SnmpRequest& r) { return Reply::values({VarBind::integer(r.oids.at(0), 1)}); });
    auto net = Client();
    TOIDValueList walk;
    walk.AddOid("1.3.6.1.2.1.1.7.0", -1);
    try {
        // The fifth argument is false, yet the exception is expected.
        net->GetNext(walk, 5, 0, false, false);
        ADD_FAILURE() << "no exception";
    } catch (const TQorSNMPException& e) {
        EXPECT_STREQ(e.what(),
                     "Error: GET BULK returned same OID: 1.3.6.1.2.1.1.7.0 (1.3.6.1.2.1.1.7.0), "
                     "Please contact device manufacturer for support");
    }
}

// An answer with no bindings at all gives kSNMPResultNoVariables, and the value keeps the "#N"
// text.
TEST_F(SNMPSessionResponder, AnswerWithoutVariablesIsAnError) {
    FResponder.enqueue(Reply::values({}));
    auto net = Client();
    TOIDValue value("v", "1.3.6.1.2.1.1.5.0", 0);
    EXPECT_EQ(net->Get(value, false), kSNMPResultNoVariables);
    EXPECT_EQ(value.getStringOldSchool(), "#N");
    EXPECT_EQ(value.snmpresult(), kSNMPResultNoVariables);
}

// GETBULK does not exist in v1, so the request is refused before any session sends. Its value is
// only reset: the text is empty, not "#N".
TEST_F(SNMPSessionResponder, BulkOnV1IsRefusedWithoutSending) {
    auto net = Client(SnmpVersion::V1);
    TOIDValueList list;
    list.AddOid("1.3.6.1.2.1.1", -1);
    // Maximum repetitions 10 and non-repeaters 0 never reach the wire; the request count below
    // stays 0.
    EXPECT_EQ(net->DoRequest(list, kSNMPMsgGetBulk, false, 10, 0), kSNMPResultBulkNeedsV2);
    EXPECT_EQ(list.GetItem(0)->snmpresult(), kSNMPResultReset);
    EXPECT_EQ(list.GetItem(0)->getStringOldSchool(), "");
    EXPECT_TRUE(FTrace.Contains("DoRequest[ 0] BulkWalk: Requires v2c or v3 "));
    // GetNext's bulk form is refused with the same code.
    EXPECT_EQ(net->GetNext(list, 10, 0, false, false), kSNMPResultBulkNeedsV2);
    EXPECT_EQ(FResponder.requestCount(), 0u);
}

// One OID that cannot be parsed fails the whole request before sending. The bad item gets the
// conversion code and "#N", and the good item is left reset rather than being asked alone.
TEST_F(SNMPSessionResponder, UnparsableOidFailsItsValueAndSendsNothing) {
    auto net = Client();
    TOIDValueList list;
    // "1.3.six.1" has a non-numeric part; the fourth argument follows the same AddOid form as the
    // bulk test.
    list.AddOid("bad", "1.3.six.1", 0, ovsGlobal);
    list.AddOid("good", "1.3.6.1.2.1.1.5.0", 1, ovsGlobal);
    EXPECT_EQ(net->Get(list, false), kSNMPResultConvertOid);
    EXPECT_EQ(list.GetItem(0)->snmpresult(), kSNMPResultConvertOid);
    EXPECT_EQ(list.GetItem(0)->getStringOldSchool(), "#N");
    // kSNMPResultReset shows the good OID was never requested at all.
    EXPECT_EQ(list.GetItem(1)->snmpresult(), kSNMPResultReset);
    EXPECT_EQ(FResponder.requestCount(), 0u);
}

// Port 70000 exceeds 65535, the largest value in 16 bits. The open stops with a range error
// reported as an exception, and both the value text and the trace carry the message with State=2.
// Only the v3 client makes a second attempt, so only its trace has a "DoRequest[ 1] Init Session"
// line.
TEST_F(SNMPSessionResponder, PortBeyond16BitsEndsEveryAttemptAtState2) {
    for (const SnmpVersion version : {SnmpVersion::V2c, SnmpVersion::V3}) {
        THalPropertyMap map;
        // The port passed here is overwritten by the "snmpport" setting just below.
        FillSettings(
            map,
            version == SnmpVersion::V3 ? Credentials::v3(kUserShaAes) : Credentials::v2c("public"),
            0);
        map["snmpport"].SetAsInteger(70000);
        TSNMPNet net;
        TraceRecorder trace;
        trace.Attach(net);
        // The target is configured through DoConfig from the property map, not through Client(),
        // so the bad port comes from the settings.
        net.DoConfig(*THalIP::Parse("127.0.0.1"), map);
        std::string value;
        EXPECT_EQ(net.Get("1.3.6.1.2.1.1.5.0", value, false), kSNMPResultException);
        // The text is "#N" followed by the number and message, as opposed to the bare "#N" of a
        // time-out.
        EXPECT_EQ(value, "#N-2008 Range check error: port 70000 does not fit 16 bits (State=2)");
        EXPECT_TRUE(
            trace.Contains("DoRequest[ 0] SNMPERR_EXCEPTION: Range check error: port "
                           "70000 does not fit 16 bits (State=2)"));
        // SNMPv3 tries a second time on a reloaded instance.
        EXPECT_EQ(trace.Contains("DoRequest[ 1] Init Session"), version == SnmpVersion::V3);
    }
}

// A pass phrase that is too short fails key generation before anything is sent. The auth phrase is
// checked first: a short auth phrase reports kSNMPResultGenerateAuth even when the priv phrase is
// fine, and only a good auth phrase with a short priv phrase reports kSNMPResultGeneratePriv.
TEST_F(SNMPSessionResponder, ShortPassPhrasesFailKeyGeneration) {
    const struct {
        const char* auth;
        const char* priv;
        std::int32_t result;
    } cases[] = {{"short", "", kSNMPResultGenerateAuth},
                 {"short", "long-enough-priv", kSNMPResultGenerateAuth},
                 {"long-enough-auth", "short", kSNMPResultGeneratePriv}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.auth) + "/" + c.priv);
        Credentials credentials = Credentials::v3(kUserShaAes);
        credentials.authPass = c.auth;
        credentials.privPass = c.priv;
        // MakeClient is used directly, because Client() only builds v1 or v2c credentials.
        auto net = MakeClient(credentials, FResponder.port());
        TraceRecorder trace;
        trace.Attach(*net);
        TOIDValue value("v", "1.3.6.1.2.1.1.5.0", 0);
        EXPECT_EQ(net->Get(value, false), c.result);
        EXPECT_EQ(value.snmpresult(), c.result);
        EXPECT_EQ(value.getStringOldSchool(), "#N");
        // The error shows up for attempt 0 and again for attempt 1, so the failure is retried and
        // not cached as a session.
        EXPECT_TRUE(trace.Contains("DoRequest[ 0] Init: Error " + std::to_string(c.result)));
        EXPECT_TRUE(trace.Contains("DoRequest[ 1] Init: Error " + std::to_string(c.result)));
    }
}

// Keys come from memory only for exactly the same pass phrase and hash protocol, and equal
// what the library derives itself.
TEST_F(SNMPSessionResponder, CachedKeysEqualTheLibrarysAndAreKeptPerPassPhraseAndHash) {
    // The hash protocol OIDs are passed with their length of 10 subidentifiers.
    static const oid kMd5[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 2};
    static const oid kSha[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 3};
    // Empties the key cache so that the counts below start from 0, whatever an earlier test left
    // in it.
    ClearSessionCaches();
    // Derives a key either through the cache or directly from the wrapper library, so the two
    // results can be compared byte for byte. length goes in as the buffer size and comes back as
    // the key size.
    const auto derived = [](const oid* aHash, const std::string& aPass, bool aCached) {
        // Sized for the largest key; it is trimmed to the returned length below.
        std::vector<u_char> key(USM_AUTH_KU_LEN);
        std::size_t length = key.size();
        const int result =
            aCached ? CachedGenerateKu(0, aHash, 10, aPass, key.data(), &length)
                    : hsw_generate_Ku(0, aHash, 10, reinterpret_cast<const u_char*>(aPass.data()),
                                      aPass.size(), key.data(), &length);
        EXPECT_EQ(result, 0) << aPass;
        key.resize(length);
        return key;
    };
    const std::vector<u_char> sha = derived(kSha, "pass phrase one", true);
    // A SHA-1 digest is 20 bytes and an MD5 digest is 16 bytes.
    EXPECT_EQ(sha.size(), 20u);
    EXPECT_EQ(sha, derived(kSha, "pass phrase one", false));
    // The repeated cached call must return the same key and add no entry; the count stays 1.
    EXPECT_EQ(derived(kSha, "pass phrase one", true), sha);
    // Three calls have been made, but only the first cached call stores an entry.
    EXPECT_EQ(CachedKeyCount(), 1u);

    // Pass phrases are matched exactly: a change in case alone gives a different key and its own
    // cache entry.
    const std::vector<u_char> otherCase = derived(kSha, "Pass phrase one", true);
    EXPECT_NE(otherCase, sha);
    EXPECT_EQ(otherCase, derived(kSha, "Pass phrase one", false));
    const std::vector<u_char> md5 = derived(kMd5, "pass phrase one", true);
    EXPECT_EQ(md5.size(), 16u);
    EXPECT_EQ(md5, derived(kMd5, "pass phrase one", false));
    // One entry each for the two SHA-1 phrases, plus one for the MD5 key of the first phrase.
    EXPECT_EQ(CachedKeyCount(), 3u);

    // A refused pass phrase is refused every time and never kept.
    u_char key[USM_AUTH_KU_LEN];
    // The same short phrase fails on both tries; the count below proves it was never stored.
    for (int i = 0; i < 2; ++i) {
        std::size_t length = sizeof key;
        EXPECT_NE(CachedGenerateKu(0, kSha, 10, "short", key, &length), 0);
    }
    EXPECT_EQ(CachedKeyCount(), 3u);
    // Cleared again so that later tests do not see these entries.
    ClearSessionCaches();
    EXPECT_EQ(CachedKeyCount(), 0u);
}

// With the library stopped, a request cannot open a session and reports kSNMPResultNoSession with
// its text.
TEST_F(SNMPSessionResponder, StoppedLibraryGivesNoSession) {
    auto net = Client();
    // The client already exists, so the stop affects only the session opened by the request below.
    FreeSNMP();
    TOIDValue value("v", "1.3.6.1.2.1.1.5.0", 0);
    const std::int32_t result = net->Get(value, false);
    const std::string text = value.getStringOldSchool();
    // Restarted before any check, so that the shared library is usable again whatever the
    // expectations below find.
    ASSERT_EQ(WrapperLibraryEnvironment::Restart(), 0);
    EXPECT_EQ(result, kSNMPResultNoSession);
    EXPECT_EQ(text, "Could not create SNMP Session (-3000)");
}

// Nothing is queued and no handler is set, so the first Get gets no answer. With "retrysnmp" on,
// the client makes three attempts, giving a request count of 3 and a "Try 3" trace line. The
// second Get drops two requests and answers the third, so it succeeds on attempt 3 and the count
// reaches 6.
TEST_F(SNMPSessionResponder, NoAnswerIsATimeoutAndRetriesFollowTheSetting) {
    THalPropertyMap map;
    FillSettings(map, Credentials::v2c("public"), FResponder.port());
    // These settings are what make the three attempts; the same client built with Client() is not
    // used here.
    map["retrysnmp"].SetAsBoolean(true);
    map["snmpdelay"].SetAsInteger(5);
    TSNMPNet net;
    net.DoConfig(*THalIP::Parse("127.0.0.1"), map);
    // Applied after DoConfig, so the short time-out is not replaced by the configured one.
    SetTimeoutMicroseconds(net, kShortTimeout);
    TraceRecorder trace;
    trace.Attach(net);
    TOIDValue value("v", "1.3.6.1.2.1.1.5.0", 0);
    EXPECT_EQ(net.Get(value, false), kSNMPResultTimeout);
    EXPECT_EQ(value.getStringOldSchool(), "#N");
    EXPECT_EQ(FResponder.requestCount(), 3u);
    EXPECT_TRUE(trace.Contains("GET[OIDVal]: Try 3"));
    EXPECT_TRUE(trace.Contains("DoRequest[ 0] Timeout"));

    // The third attempt answers: the loop stops there.
    FResponder.enqueue(Reply::drop());
    FResponder.enqueue(Reply::drop());
    FResponder.enqueue(Reply::values({VarBind::octets("1.3.6.1.2.1.1.5.0", "late")}));
    EXPECT_EQ(net.Get(value, false), 0);
    EXPECT_EQ(value.getStringOldSchool(), "late");
    // Exactly three more requests: the loop stops at the answer and makes no fourth attempt.
    EXPECT_EQ(FResponder.requestCount(), 6u);
}

// Answers every requested OID with an INTEGER equal to its last subidentifier, so "1.3.6.1.9.7"
// reads 7. This lets a test check every position of a list without scripting each answer.
// std::stoi throws if the last part is not a number.
Reply EchoLastSubId(const SnmpRequest& aRequest) {
    std::vector<VarBind> binds;
    for (const std::string& oid : aRequest.oids) {
        binds.push_back(VarBind::integer(oid, std::stoi(oid.substr(oid.rfind('.') + 1))));
    }
    return Reply::values(binds);
}

TEST_F(SNMPSessionResponder, LocalAddressIsBoundAndAnUnusableOneFailsTheOpen) {
    FResponder.setHandler(EchoLastSubId);
    THalPropertyMap map;
    FillSettings(map, Credentials::v2c("public"), FResponder.port());
    TSNMPNet bound;
    // Set before DoConfig; the next check shows DoConfig keeps it in LocalIp.
    bound.SetLocalIp("127.0.0.1");
    bound.DoConfig(*THalIP::Parse("127.0.0.1"), map);
    EXPECT_EQ(bound.GetConfig().LocalIp, "127.0.0.1");
    TOIDValue value("v", "1.3.6.1.9.7", 0);
    EXPECT_EQ(bound.Get(value, false), 0);
    EXPECT_EQ(value.getStringOldSchool(), "7");

    // An address of no local interface cannot be bound: the open fails with Net-SNMP's
    // error number and the value carries the open error's text.
    TSNMPNet unusable;
    // The address alone is changed; the map and target are the same as for the bound client.
    unusable.SetLocalIp("192.0.2.1");
    unusable.DoConfig(*THalIP::Parse("127.0.0.1"), map);
    const std::int32_t result = unusable.Get(value, false);
    // A negative result that is not the time-out code separates a failed open from a silent agent.
    EXPECT_LT(result, 0);
    EXPECT_NE(result, kSNMPResultTimeout);
    EXPECT_EQ(value.snmpresult(), result);
    EXPECT_TRUE(value.getStringOldSchool().starts_with("#N-2006 ")) << value.getStringOldSchool();
    // Still 1, the request of the bound client, so the failed open sent nothing.
    EXPECT_EQ(FResponder.requestCount(), 1u);
}

// The packet log lands in the file named by the "logfile" setting. In "dump-%s-%d-%%.log" the "%s"
// becomes "0" and "%d" stays as written, giving "dump-0-%d-%.log".
TEST_F(SNMPSessionResponder, PacketLogGoesToTheNamedFileOfTheInstance) {
    FResponder.setHandler(EchoLastSubId);
    // The folder name includes the responder's port, so runs using different ports do not write
    // into the same folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("snmpwex-packets-" + std::to_string(FResponder.port()));
    std::filesystem::create_directories(folder);
    THalPropertyMap map;
    FillSettings(map, Credentials::v2c("public"), FResponder.port());
    // Only the first "%s" is filled in; nothing else of the setting is a format.
    map["logfile"].SetAsString((folder / "dump-%s-%d-%%.log").string());
    TSNMPNet net;
    net.DoConfig(*THalIP::Parse("127.0.0.1"), map);
    TOIDValue value("v", "1.3.6.1.9.3", 0);
    EXPECT_EQ(net.Get(value, false), 0);
    // This name is the traced result of the pattern set above.
    const std::filesystem::path expected = folder / "dump-0-%d-%.log";
    EXPECT_TRUE(std::filesystem::exists(expected));
    EXPECT_GT(std::filesystem::file_size(expected), 0u);
    // The error_code form of remove_all does not throw, so a failed cleanup cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A Get of 45 OIDs goes out as three requests of 20, 20 and 5. Every item is filled in order, and
// each block writes a trace line with its index range.
TEST_F(SNMPSessionResponder, LongListsGoInBlocksOfTwenty) {
    FResponder.setHandler(EchoLastSubId);
    auto net = Client();
    TOIDValueList list;
    // The last subidentifiers run from 100 to 144, so the echoed value of item i is i + 100.
    for (int i = 0; i < 45; ++i) {
        list.AddOid("1.3.6.1.4.1.99999.3." + std::to_string(i + 100), i);
    }
    EXPECT_EQ(net->Get(list, false), 0);
    const auto requests = FResponder.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].oids.size(), 20u);
    EXPECT_EQ(requests[1].oids.size(), 20u);
    EXPECT_EQ(requests[2].oids.size(), 5u);
    // The third block starts at item 40, whose OID ends in 140.
    EXPECT_EQ(requests[2].oids.front(), "1.3.6.1.4.1.99999.3.140");
    for (int i = 0; i < 45; ++i) {
        EXPECT_EQ(list.GetItem(i)->getStringOldSchool(), std::to_string(i + 100));
    }
    const std::string first = FTrace.Lines().at(0);
    EXPECT_TRUE(
        first.starts_with("GET part List (0-19): 1.3.6.1.4.1.99999.3.100=1.3.6.1.4.1."
                          "99999.3.100, "))
        << first;
    // The leading "\n" requires these lines to start a trace line past the first one.
    EXPECT_TRUE(std::regex_search(FTrace.Joined(), std::regex("\nGET part List \\(20-39\\): ")));
    EXPECT_TRUE(std::regex_search(FTrace.Joined(), std::regex("\nGET part List \\(40-44\\): ")));

    // A block that times out makes the whole list fail, even if later blocks answer.
    int seen = 0;
    // seen counts requests across the whole Get, so only the second block (items 20 to 39) gets no
    // answer.
    FResponder.setHandler(
        [&](const SnmpRequest& r) { return ++seen == 2 ? Reply::drop() : EchoLastSubId(r); });
    EXPECT_EQ(net->Get(list, false), kSNMPResultTimeout);
    // The third block was still sent and answered: item 44 succeeds while the list as a whole
    // reports a time-out.
    EXPECT_EQ(list.GetItem(44)->snmpresult(), 0);
    EXPECT_EQ(list.GetItem(20)->snmpresult(), kSNMPResultTimeout);
}

// With single GET on, each distinct OID gets its own request. The repeated OID is asked once, and
// its value fills both positions in the output.
TEST_F(SNMPSessionResponder, SingleGetSendsOneRequestPerOidAndFillsEveryPosition) {
    FResponder.setHandler(EchoLastSubId);
    auto net = Client();
    std::vector<std::string> values, results;
    const std::vector<std::string> oids = {"1.3.6.1.9.1", "1.3.6.1.9.2", "1.3.6.1.9.1"};
    // The fifth argument turns single GET on, and the next line shows that it is stored in the
    // client's config.
    EXPECT_EQ(net->Get(oids, values, results, false, true, false), 0);
    EXPECT_TRUE(net->GetConfig().UseSingleGet);
    EXPECT_EQ(FResponder.requestCount(), 2u);  // the repeated OID is one value
    // Results are returned as text, one per input position, with "0" for success.
    EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "1"}));
    EXPECT_EQ(results, (std::vector<std::string>{"0", "0", "0"}));
}

// The trace of a successful GET, line by line: the call, the attempt, session init with host,
// time-out and version, open, send, the synchronous wait with its status, and the decoded answer
// with its type.
TEST_F(SNMPSessionResponder, TraceOfOneGet) {
    FResponder.enqueue(Reply::values({VarBind::octets("1.3.6.1.2.1.1.5.0", "agent")}));
    auto net = Client();
    TOIDValue value("sysName", "1.3.6.1.2.1.1.5.0", 0);
    EXPECT_EQ(net->Get(value, false), 0);
    const std::string port = std::to_string(FResponder.port());
    const std::vector<std::string> expected = {
        "GET[OIDVal]: 1.3.6.1.2.1.1.5.0",
        "GET[OIDVal]: Try 1",
        "DoRequest[ 0] Init Session",
        "DoRequest[ 0] Init; Host: 127.0.0.1:" + port + ", Timeout: 300000, Version: 2",
        "DoRequest[ 0] Session: Open",
        "DoRequest[ 0] Session: Send Request",
        "DoRequest[ 0] Session: Send Done",
        "DoRequest[ 0] SynchResponse[#] Start ",
        "DoRequest[ 0] SynchResponse[#] Done:  Status=0",
        "DoRequest[ 0].Response[ 0]  \"agent\" [ASN_OCTET_STR] sysName[1.3.6.1.2.1.1.5.0]",
    };
    std::vector<std::string> lines = FTrace.Lines();
    // The number after SynchResponse changes from run to run, so it is replaced by "#" before
    // comparing.
    for (std::string& line : lines) {
        line =
            std::regex_replace(line, std::regex("SynchResponse\\[[0-9]+\\]"), "SynchResponse[#]");
    }
    EXPECT_EQ(lines, expected);
    // 0x04 is the OCTET STRING tag, the same type the decoding table expects for "abc".
    EXPECT_EQ(net->getvartype(), 0x04);
}

}  // namespace
}  // namespace snmpwex::test
