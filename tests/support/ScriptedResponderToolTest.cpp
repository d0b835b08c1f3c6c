// The scripted responder seen from Net-SNMP's own tools: they accept its answers, see the values
// and errors it was told to send, and time out when it stays silent.

#include <gtest/gtest.h>

#include "tests/support/ScriptedResponder.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex::test {
namespace {

// Net-SNMP options: no retries, a 2-second timeout and numeric OID output. A silent or failing
// case therefore ends after one try.
const std::vector<std::string> kQuick{"-r", "0", "-t", "2", "-On"};

// Runs the same check over v1 and v2c. A new responder in each pass keeps requests() limited to
// that pass. The value is the largest Counter64.
TEST(ScriptedResponderWithTools, SnmpgetReadsTheScriptedValueOverV1AndV2c) {
    for (const Credentials& credentials :
         {Credentials::v1("odd-comm"), Credentials::v2c("odd-comm")}) {
        SCOPED_TRACE(credentials.describe());
        ScriptedResponder responder;
        responder.enqueue(Reply::values(
            {VarBind::counter64("1.3.6.1.2.1.31.1.1.1.6.1", 18446744073709551615ULL)}));
        ProcessResult r = runSnmpTool("snmpget", credentials, responder.peer(), kQuick,
                                      {"1.3.6.1.2.1.31.1.1.1.6.1"});
        EXPECT_TRUE(r.ok()) << r.err;
        EXPECT_EQ(r.out, ".1.3.6.1.2.1.31.1.1.1.6.1 = Counter64: 18446744073709551615\n");
        auto seen = responder.requests();
        ASSERT_EQ(seen.size(), 1U);
        // On the wire the version field is 0 for v1 and 1 for v2c.
        EXPECT_EQ(seen[0].version, credentials.version == SnmpVersion::V1 ? 0 : 1);
        EXPECT_EQ(seen[0].community, "odd-comm");
        EXPECT_EQ(seen[0].pduType, ber::tag::kGetRequest);
        EXPECT_EQ(seen[0].oids, std::vector<std::string>{"1.3.6.1.2.1.31.1.1.1.6.1"});
    }
}

// -Cn0 and -Cr7 set non-repeaters to 0 and max-repetitions to 7. The scripted reply holds only two
// bindings, so the tool prints the integer and then the endOfMibView notice.
TEST(ScriptedResponderWithTools, BulkGetSeesEndOfMibView) {
    ScriptedResponder responder;
    responder.enqueue(Reply::values(
        {VarBind::integer("1.3.6.1.4.1.1.1", 5), VarBind::endOfMibView("1.3.6.1.4.1.1.1")}));
    ProcessResult r = runSnmpTool("snmpbulkget", Credentials::v2c(), responder.peer(),
                                  {"-r", "0", "-t", "2", "-On", "-Cn0", "-Cr7"}, {"1.3.6.1.4.1.1"});
    EXPECT_TRUE(r.ok()) << r.err;
    EXPECT_NE(r.out.find(".1.3.6.1.4.1.1.1 = INTEGER: 5"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("No more variables left in this MIB View"), std::string::npos) << r.out;
    auto seen = responder.requests();
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0].pduType, ber::tag::kGetBulkRequest);
    EXPECT_EQ(seen[0].nonRepeaters(), 0);
    EXPECT_EQ(seen[0].maxRepetitions(), 7);
}

// Error-status 2 with error-index 2 refers to the second variable, counting from 1. The tool names
// the status and reports that OID as failed.
TEST(ScriptedResponderWithTools, SnmpgetReportsTheScriptedErrorStatusAndIndex) {
    ScriptedResponder responder;
    responder.enqueue(Reply::error(
        2, 2, {VarBind::null("1.3.6.1.2.1.1.3.0"), VarBind::null("1.3.6.1.2.1.1.5.0")}));
    ProcessResult r = runSnmpTool("snmpget", Credentials::v1(), responder.peer(), kQuick,
                                  {"1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.1.5.0"});
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.err.find("(noSuchName)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Failed object: .1.3.6.1.2.1.1.5.0"), std::string::npos) << r.err;
}

// The handler answers every GETNEXT with the same OID. The walk's second request starts from .5,
// gets .5 again, and the tool stops because the OID did not increase, after exactly two requests.
TEST(ScriptedResponderWithTools, AGetNextAnsweredWithTheSameOidStopsAWalk) {
    ScriptedResponder responder(
        [](const SnmpRequest&) { return Reply::values({VarBind::integer("1.3.6.1.4.1.1.5", 1)}); });
    ProcessResult r =
        runSnmpTool("snmpwalk", Credentials::v2c(), responder.peer(), kQuick, {"1.3.6.1.4.1.1"});
    // snmpwalk shows the repeated variable once more before it gives up.
    EXPECT_EQ(r.out, ".1.3.6.1.4.1.1.5 = INTEGER: 1\n.1.3.6.1.4.1.1.5 = INTEGER: 1\n");
    EXPECT_NE(r.err.find("OID not increasing"), std::string::npos) << r.err;
    auto seen = responder.requests();
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[1].pduType, ber::tag::kGetNextRequest);
    EXPECT_EQ(seen[1].oids, std::vector<std::string>{"1.3.6.1.4.1.1.5"});
}

// drop() uses up one queued entry without answering. With no retries exactly one request is sent,
// and the tool reports a timeout after 2 s.
TEST(ScriptedResponderWithTools, ADroppedRequestTimesOut) {
    ScriptedResponder responder;
    responder.enqueue(Reply::drop());
    ProcessResult r =
        runSnmpTool("snmpget", Credentials::v2c(), responder.peer(), kQuick, {"1.3.6.1.2.1.1.3.0"});
    EXPECT_FALSE(r.ok());
    EXPECT_NE((r.out + r.err).find("Timeout"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(responder.requestCount(), 1U);
}

}  // namespace
}  // namespace snmpwex::test
