// Subtree membership by OID arcs and the value text conversions of the SNMP check.
#include <gtest/gtest.h>

#include <string>

#include "checks/OidSubtree.h"
#include "checks/QorCheckSNMP.h"
#include "framework/QorExceptions.h"

namespace snmpwex {
namespace {

// Each case gives an OID, a root, whether the OID lies strictly below the root, and the suffix
// SubtreeSuffix must return; every case outside the root expects an empty suffix.
TEST(OidSubtree, MembershipNeedsTheDotAndMoreArcs) {
    struct Case {
        const char* oid;
        const char* root;
        bool inside;
        const char* suffix;
    };
    // Membership goes by whole arcs: ".60.3" is outside root ".6" although its text starts the
    // same. The root itself, the root with a trailing dot, a shorter OID, an empty root and an
    // empty OID are all outside. Leading and trailing dots are ignored on both sides, so
    // "...2.7.1" below ".1...2." gives the suffix "7.1".
    const Case cases[] = {
        {"1.3.6.1.2.1.31.1.1.1.6.3", "1.3.6.1.2.1.31.1.1.1.6", true, "3"},
        {"1.3.6.1.2.1.31.1.1.1.60.3", "1.3.6.1.2.1.31.1.1.1.6", false, ""},
        {"1.3.6.1.2.1.31.1.1.1.6", "1.3.6.1.2.1.31.1.1.1.6", false, ""},
        {"1.3.6.1.2.1.31.1.1.1.6.", "1.3.6.1.2.1.31.1.1.1.6", false, ""},
        {"1.3.6.1.2.1.31.1.1.1", "1.3.6.1.2.1.31.1.1.1.6", false, ""},
        {"1.3.6.1.2.1.2.2.1.2.7", "1.3.6.1.2.1.2.2.1.2", true, "7"},
        {".1.3.6.1.2.1.2.2.1.2.7", "1.3.6.1.2.1.2.2.1.2", true, "7"},
        {"1.3.6.1.2.1.2.2.1.2.7.1", ".1.3.6.1.2.1.2.2.1.2.", true, "7.1"},
        {"9", "1.3.6.1.2.1.2.2.1.2", false, ""},
        {"1.3.6.1", "", false, ""},
        {"", "1.3", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oid) + " below " + c.root);
        EXPECT_EQ(IsInSubtree(c.oid, c.root), c.inside);
        EXPECT_EQ(SubtreeSuffix(c.oid, c.root), c.suffix);
    }
}

TEST(SnmpValueText, IntegersAreWholeDecimalNumbers) {
    struct Case {
        const char* text;
        bool valid;
        std::int64_t value;
    };
    // Accepted texts have at most one sign, may carry surrounding blanks and must fit int64:
    // INT64_MAX plus one and the unsigned 64-bit maximum throw TQorException, as do an empty text,
    // a lone sign, trailing letters, a decimal point and doubled signs.
    const Case cases[] = {
        {"0", true, 0},
        {"-42", true, -42},
        {"+42", true, 42},
        {" 17 ", true, 17},
        {"9223372036854775807", true, INT64_MAX},
        {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775808", false, 0},
        {"18446744073709551615", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"12a", false, 0},
        {"1.5", false, 0},
        {"++1", false, 0},
        {"+-1", false, 0},
        {"#N-2003", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.valid) {
            EXPECT_EQ(SnmpTextToInt64(c.text), c.value);
        } else {
            EXPECT_THROW(SnmpTextToInt64(c.text), TQorException);
        }
    }
}

TEST(SnmpValueText, FloatsUseThePointWhateverTheLocale) {
    struct Case {
        const char* raw;
        const char* kept;
        bool valid;
        double value;
    };
    // SnmpFloatCharsOnly drops every character a number cannot use, and the comma is dropped too,
    // not read as a point: "23,5 C" keeps "235" and "-1.5e3" loses its "e" to become "-1.53". A
    // kept text that is still malformed ("1.2.3", "5-", "--1") or empty makes SnmpTextToFloat
    // throw.
    const Case cases[] = {
        {"23,5 C", "235", true, 235.0},
        {"-1.5e3", "-1.53", true, -1.53},
        {"+7.25 V", "+7.25", true, 7.25},
        {"0.001", "0.001", true, 0.001},
        {"temp: 21.5°C", "21.5", true, 21.5},
        {"n/a", "", false, 0},
        {"1.2.3", "1.2.3", false, 0},
        {"5-", "5-", false, 0},
        {"--1", "--1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        const std::string kept = SnmpFloatCharsOnly(c.raw);
        EXPECT_EQ(kept, c.kept);
        if (c.valid) {
            EXPECT_DOUBLE_EQ(SnmpTextToFloat(kept), c.value);
        } else {
            EXPECT_THROW(SnmpTextToFloat(kept), TQorException);
        }
    }
}

}  // namespace
}  // namespace snmpwex
