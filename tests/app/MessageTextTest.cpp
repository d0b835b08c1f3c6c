// Display text of coded result texts and the texts the single reads build from values.
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "app/MessageText.h"
#include "app/RunnerText.h"

namespace snmpwex {
namespace {

// One input of MessageDisplayText and the text it must give.
struct TextCase {
    std::string input;
    std::string expected;
};

// gtest finds this through argument-dependent lookup, so a failure names its case by the quoted
// input.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << '"' << c.input << '"';
}

// Each instantiation below runs ExpandsCodes once per TextCase.
class MessageDisplayTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(MessageDisplayTextTest, ExpandsCodes) {
    EXPECT_EQ(MessageDisplayText(GetParam().input), GetParam().expected);
}

// Table text of SNMP error -2003, reused wherever that code appears.
const std::string kNoResponse =
    "No response (check: firewalls, routing, snmp settings of device, IPs, SNMP version, "
    "community, passwords etc)";

// A code is '#', a kind letter and a number. The space after it is dropped, and the kind decides
// the suffix: '#N5' gives 'Generic Error (SNMP error # 5)'. A code inside text is replaced in
// place by the text that follows it, then the code.
INSTANTIATE_TEST_SUITE_P(
    DocumentedExamples, MessageDisplayTextTest,
    ::testing::Values(TextCase{"#P1 ", "OK"}, TextCase{"#P2 ", "System (# 2)"},
                      TextCase{"#N-2003 ", kNoResponse + " (SNMP error # -2003)"},
                      TextCase{"#N5", "Generic Error (SNMP error # 5)"},
                      TextCase{"#S10060 ", "Connection timed out (socket error # 10060)"},
                      TextCase{"Value: #E5 Timeout", "Value: Timeout (code: 5)"}));

// Text without a valid code passes through unchanged. That includes a code too short, a number not
// ended by a space, and a kind letter without a table.
INSTANTIATE_TEST_SUITE_P(TextsWithoutCodes, MessageDisplayTextTest,
                         ::testing::Values(TextCase{"", ""}, TextCase{"42", "42"},
                                           TextCase{"snmpwex test agent", "snmpwex test agent"},
                                           // too short, not a number: kept as they are
                                           TextCase{"#x", "#x"}, TextCase{"#Nabc", "#Nabc"},
                                           TextCase{"see #N12a here", "see #N12a here"},
                                           // a kind letter without a display text of its own
                                           TextCase{"#Q12 text", "#Q12 text"}));

// For a known SNMP error number the table text comes first, and any rest of the input goes in
// parentheses. For -2006 and -2008 the rest goes after a colon instead. An unknown number shows
// the rest alone, and '#N1-2 x' reads as number 0 with rest 'x'.
INSTANTIATE_TEST_SUITE_P(
    SnmpErrorTexts, MessageDisplayTextTest,
    ::testing::Values(
        TextCase{"#N1",
                 "Too Big. It might help to go to the device settings, \"SNMP Compatibility "
                 "Options\" and switch \"Request Mode\" to \"Use single get\" for this device. "
                 "(SNMP error # 1)"},
        TextCase{"#N2", "No Such Name (SNMP error # 2)"},
        TextCase{"#N2 ifIndex.7", "No Such Name (ifIndex.7) (SNMP error # 2)"},
        TextCase{"#N13", "Resource Unavailable (SNMP error # 13)"},
        TextCase{"#N17", "Not Writeable (SNMP error # 17)"},
        TextCase{"#N-1", "SNMPERR_GENERR (SNMP error # -1)"},
        TextCase{"#N223 ", "No such instance (SNMP error # 223)"},
        TextCase{"#N-24", "SNMPERR_TIMEOUT (from snmp_sess_error) (SNMP error # -24)"},
        TextCase{"#N-65", "SNMPERR_OID_NONINCREASING (SNMP error # -65)"},
        TextCase{"#N-1001 77", "Unknown data type (= 77 (SNMP error # -1001)"},
        TextCase{"#N-2006 refused", "Error opening snmp session: refused (SNMP error # -2006)"},
        TextCase{"#N-2008 boom", "SNMP exception: boom (SNMP error # -2008)"},
        TextCase{"#N-2009",
                 "Error in authentication password (at least 8 chars) (SNMP error # "
                 "-2009)"},
        TextCase{"#N-2010",
                 "Error in encryption password (at least 8 chars) (SNMP error # "
                 "-2010)"},
        // not in the table: the rest of the text stands for it
        TextCase{"#N999 raw text", "raw text (SNMP error # 999)"},
        // just outside the ranges of error statuses and Net-SNMP numbers
        TextCase{"#N0 raw text", "raw text (SNMP error # 0)"},
        TextCase{"#N18 raw text", "raw text (SNMP error # 18)"},
        TextCase{"#N-66 raw text", "raw text (SNMP error # -66)"},
        // a number that cannot be read counts as 0
        TextCase{"#N1-2 x", "x (SNMP error # 0)"}));

// A socket error uses the table text, else the message given, else the system's text for the
// number. '#E0' gives the text alone, a nonzero '#E' adds '(code: n)', and '#C' marks an RFC
// error.
INSTANTIATE_TEST_SUITE_P(
    OtherKinds, MessageDisplayTextTest,
    ::testing::Values(
        TextCase{"#S10061 from agent", "Connection refused from agent (socket error # 10061)"},
        TextCase{"#S0", "No Error (socket error # 0)"},
        // a system error number without a table text keeps the message that came with it
        TextCase{"#S111 Connection refused", "Connection refused (socket error # 111)"},
        // without a message the system's text stands for a system error number
        TextCase{"#S111", "Connection refused (socket error # 111)"},
        TextCase{"#S-2", "Name or service not known (socket error # -2)"},
        TextCase{"#E0 plain failure", "plain failure"},
        TextCase{"#E-3 negative", "negative (code: -3)"},
        TextCase{"#C550 Denied", "Denied (RFC error # 550)"},
        TextCase{"Read: #N-2003", "Read: " + kNoResponse + " (SNMP error # -2003)"}));

// A leading '@' drops itself and lets a code carry a bracketed parameter list split at commas; a
// backslash escapes the next character. '#E' shows the first parameter, so '[a,b]' gives 'a' but
// '[a\,b]' gives 'a,b'. '#S10061' has table text and ignores its parameter.
INSTANTIATE_TEST_SUITE_P(
    AtForm, MessageDisplayTextTest,
    ::testing::Values(TextCase{"@#N5", "Generic Error (SNMP error # 5)"},
                      TextCase{"@Port #N2[ifIndex.3] gone",
                               "Port No Such Name (ifIndex.3) (SNMP error # 2) gone"},
                      TextCase{"@#S10061[ignored]", "Connection refused (socket error # 10061)"},
                      TextCase{"@#E7[a\\,b]", "a,b (code: 7)"},
                      TextCase{"@#E7[a,b]", "a (code: 7)"}, TextCase{"@a\\#N5", "a#N5"},
                      TextCase{"@#C12[x\\]y]", "x]y (RFC error # 12)"},
                      TextCase{"@100% #x", "100% #x"}, TextCase{"@", ""},
                      // a backslash ends the number too, and escapes the "["
                      TextCase{"@#E7\\[x]", " (code: 7)[x]"},
                      // not codes: unknown kind, no number, number not ended
                      TextCase{"@#Q12[x] y", "#Q12[x] y"}, TextCase{"@#N[x]", "#N[x]"},
                      TextCase{"@#N5x", "#N5x"}, TextCase{"@a#", "a#"},
                      // a backslash that ends the text stands for nothing
                      TextCase{"@a\\", "a"},
                      // an unclosed list runs to the end; an empty one is one empty parameter
                      TextCase{"@#E7[abc", "abc (code: 7)"}, TextCase{"@#E7[]", " (code: 7)"},
                      TextCase{"@#N2[a] and #E5[b]",
                               "No Such Name (a) (SNMP error # 2) and b (code: 5)"},
                      // catalogue message 1 shows its first two parameters, others the first
                      TextCase{"@#O1[left,right]", "Message # 1: left,right"},
                      TextCase{"@#O7[a,b]", "Message # 7: a"},
                      TextCase{"@#O49[eth0,x]", "Nothing was found: eth0 (message # 49)"},
                      TextCase{"@#O244", "The device does not answer (message # 244)"}));

// Checks numbers and parameters by search, so the test holds whatever the catalogue wording is.
// Message 49 shows 'eth0' but not its second parameter.
TEST(MessageDisplayText, CatalogueMessagesNameTheirNumberAndParameters) {
    const std::string plain = MessageDisplayText("#O244");
    EXPECT_NE(plain.find("244"), std::string::npos) << plain;
    const std::string first = MessageDisplayText("@#O1[left,right]");
    EXPECT_NE(first.find("left,right"), std::string::npos) << first;
    const std::string other = MessageDisplayText("@#O49[eth0,x]");
    EXPECT_NE(other.find("49"), std::string::npos) << other;
    EXPECT_NE(other.find("eth0"), std::string::npos) << other;
    EXPECT_EQ(other.find("eth0,x"), std::string::npos) << other;
}

// --- DurationText and HexBytes -----------------------------------------------------------

struct DurationCase {
    std::int64_t seconds;
    std::string text;
};

void PrintTo(const DurationCase& c, std::ostream* out) {
    *out << c.seconds;
}

class DurationTextTest : public ::testing::TestWithParam<DurationCase> {};

TEST_P(DurationTextTest, InWords) {
    EXPECT_EQ(DurationText(GetParam().seconds), GetParam().text);
}

// Below 240 seconds only seconds show, then minutes with seconds. From 3600 come hours and minutes
// without seconds, and from 172800 days with hours and minutes. An even multiple names only the
// top unit: 604800 gives '7 days'. Larger counts drop the smaller units: 700000 gives '8 days 2
// hours', and 1000000 just '11 days'. A negative count gets its sign before the words.
INSTANTIATE_TEST_SUITE_P(
    Table, DurationTextTest,
    ::testing::Values(DurationCase{0, "0 seconds"}, DurationCase{1, "1 second"},
                      DurationCase{59, "59 seconds"}, DurationCase{200, "200 seconds"},
                      DurationCase{239, "239 seconds"}, DurationCase{240, "4 minutes"},
                      DurationCase{241, "4 minutes 1 second"},
                      DurationCase{301, "5 minutes 1 second"}, DurationCase{3600, "1 hour"},
                      DurationCase{3630, "1 hour 0 minutes"}, DurationCase{3661, "1 hour 1 minute"},
                      DurationCase{86400, "24 hours"}, DurationCase{86401, "24 hours 0 minutes"},
                      DurationCase{90061, "25 hours 1 minute"}, DurationCase{172800, "2 days"},
                      DurationCase{172801, "2 days 0 hours 0 minutes"},
                      DurationCase{200000, "2 days 7 hours 33 minutes"},
                      DurationCase{604800, "7 days"}, DurationCase{700000, "8 days 2 hours"},
                      DurationCase{1000000, "11 days"}, DurationCase{-59, "-59 seconds"},
                      DurationCase{-90061, "-25 hours 1 minute"}));

// int64 max divided by 86400 is 106751991167300 whole days. The minimum, whose magnitude exceeds
// the maximum by one, gives the same count with a minus sign.
TEST(DurationText, ExtremeValuesGiveWords) {
    EXPECT_EQ(DurationText(std::numeric_limits<std::int64_t>::max()), "106751991167300 days");
    EXPECT_EQ(DurationText(std::numeric_limits<std::int64_t>::min()), "-106751991167300 days");
}

// Each byte becomes two uppercase hex digits, joined by dashes. Bytes at or above 0x80 count like
// any other, and so does a NUL kept by the explicit length 3.
TEST(HexBytes, UpperCasePairsJoinedByDashes) {
    EXPECT_EQ(HexBytes("ABC"), "41-42-43");
    EXPECT_EQ(HexBytes("abc"), "61-62-63");
    EXPECT_EQ(HexBytes(""), "");
    EXPECT_EQ(HexBytes(std::string("\x00\xff\x0a", 3)), "00-FF-0A");
    EXPECT_EQ(HexBytes("\xc3\xa4"), "C3-A4");
}

}  // namespace
}  // namespace snmpwex
