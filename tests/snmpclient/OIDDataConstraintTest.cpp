// Value constraints and the constraint list.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "snmpclient/OIDDataConstraint.h"
#include "values/ValueErrors.h"

namespace snmpwex {
namespace {

// A constraint of the base class reports the type and description it was built with, but
// CheckConstraint returns eNone even for a value that is listed; only the typed subclasses below
// ever match.
TEST(TOIDDataConstraint, BaseClassMatchesNothing) {
    const TOIDDataConstraint none;
    EXPECT_EQ(none.ConstraintType(), eNone);
    EXPECT_EQ(none.getDescription(), "None");
    TOIDDataConstraint suppression(eSuppression, "1,2");
    EXPECT_EQ(suppression.getDescription(), "Suppression");
    TOIDValue v;
    v.dataValue().setInteger(1);
    EXPECT_EQ(suppression.CheckConstraint(&v), eNone);
    suppression.setConstraint(eNone, "");
    EXPECT_EQ(suppression.ConstraintType(), eNone);
}

TEST(TOIDDataConstraint, FactoryPicksTheClassByVariantType) {
    struct Row {
        uint16_t vtype;
        std::string values;
        std::string description;  // empty: no constraint
    };
    // Rows with a description get a constraint whose listed values appear sorted ascending, for
    // example "7,-3" shows as Int(-3,7); the other variant types get no constraint from the
    // factory, and the 64-bit rows reach both ends of their range.
    const std::vector<Row> rows = {
        {3, "7,-3", "Suppression in Int(-3,7)"},
        {19, "7,3", "Suppression in UInt(3,7)"},
        {20, "-9223372036854775808,0", "Suppression in Int64(-9223372036854775808,0)"},
        {21, "18446744073709551615,1", "Suppression in UInt64(1,18446744073709551615)"},
        {8, "1", ""},
        {8193, "1", ""},
        {2, "1", ""},
        {0, "1", ""},
    };
    for (const Row& r : rows) {
        const auto c = TOIDDataConstraint::ConstraintFactory(eSuppression, r.vtype, r.values);
        if (r.description.empty()) {
            EXPECT_EQ(c, nullptr) << r.vtype;
            continue;
        }
        ASSERT_NE(c, nullptr) << r.vtype;
        EXPECT_EQ(c->getDescription(), r.description);
        EXPECT_EQ(c->ConstraintType(), eSuppression);
    }
    // The factory picks the class by variant type alone: a constraint of type eNone still comes
    // back as the typed subclass; the temporary unique_ptr lives until the end of the full
    // expression, so the cast sees a live object.
    EXPECT_NE(dynamic_cast<TOIDValueConstraintInteger*>(
                  TOIDDataConstraint::ConstraintFactory(eNone, 3, "1").get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TOIDValueConstraintUInt64*>(
                  TOIDDataConstraint::ConstraintFactory(eNone, 21, "1").get()),
              nullptr);
}

TEST(TOIDValueConstraint, ValueTextsAreSplitTrimmedAndSorted) {
    struct Row {
        std::string text;
        std::vector<uint32_t> values;
    };
    // Items are split at the given separator and also at '|', trimmed of spaces, empty items are
    // dropped and the rest sorted: " 4 , 2 | 3 " gives {2, 3, 4} and "1,,2|" gives {1, 2}.
    const std::vector<Row> rows = {
        {"5", {5}},           {"7,3", {3, 7}},
        {"9|1|5", {1, 5, 9}}, {" 4 , 2 | 3 ", {2, 3, 4}},
        {"1,,2|", {1, 2}},    {"0,4294967295", {0, 4294967295U}},
    };
    for (const Row& r : rows) {
        const TOIDValueConstraintUInteger c(eSuppression, r.text, ',');
        EXPECT_EQ(c.values(), r.values) << r.text;
    }
    const TOIDValueConstraintInteger semicolons(eSuppression, "3;-1", ';');
    EXPECT_EQ(semicolons.values(), (std::vector<int32_t>{-1, 3}));
}

TEST(TOIDValueConstraint, AnItemThatIsNoNumberOfTheTypeIsAConversionError) {
    // Each lambda builds a temporary constraint; a non-number, trailing garbage, a fraction, a
    // negative for an unsigned type or a value one past the type's range, such as 2147483648 for
    // Int, throws TValueConversionError.
    const std::vector<std::function<void()>> bad = {
        [] { TOIDValueConstraintInteger(eSuppression, "abc", ','); },
        [] { TOIDValueConstraintInteger(eSuppression, "1,2x", ','); },
        [] { TOIDValueConstraintInteger(eSuppression, "2147483648", ','); },
        [] { TOIDValueConstraintInteger(eSuppression, "1.5", ','); },
        [] { TOIDValueConstraintUInteger(eSuppression, "-1", ','); },
        [] { TOIDValueConstraintUInteger(eSuppression, "4294967296", ','); },
        [] { TOIDValueConstraintInt64(eSuppression, "9223372036854775808", ','); },
        [] { TOIDValueConstraintUInt64(eSuppression, "18446744073709551616", ','); },
        [] { TOIDValueConstraintUInt64(eSuppression, "-5", ','); },
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        // The index is printed so a failing lambda can be told apart.
        EXPECT_THROW(bad[i](), TValueConversionError) << "case " << i;
    }
}

TEST(TOIDValueConstraint, CheckConstraintMatchesConvertedValuesInTheSet) {
    const TOIDValueConstraintInteger ints(eSuppression, "-1,7,2147483647", ',');
    const TOIDValueConstraintUInteger uints(eSuppression, "0,4294967295", ',');
    const TOIDValueConstraintInt64 int64s(eSuppression, "-1", ',');
    const TOIDValueConstraintUInt64 uint64s(eSuppression, "9223372036854775809", ',');

    struct Row {
        const char* label;
        const TOIDDataConstraint* constraint;
        std::function<void(TOIDValue&)> fill;  // null: no value at all
        TConstraintType expected;
    };
    // CheckConstraint first converts the value to the constraint's own type; a value that cannot
    // be converted, such as the text "abc", an empty value or 3000000000 for Int, gives eNone and
    // is never treated as zero.
    const std::vector<Row> rows = {
        {"int in set", &ints, [](TOIDValue& v) { v.dataValue().setInteger(7); }, eSuppression},
        {"int not in set", &ints, [](TOIDValue& v) { v.dataValue().setInteger(8); }, eNone},
        {"int from text", &ints, [](TOIDValue& v) { v.setString("-1"); }, eSuppression},
        {"text that is no number is not the default", &ints,
         [](TOIDValue& v) { v.setString("abc"); }, eNone},
        {"empty value is not the default", &ints, [](TOIDValue&) {}, eNone},
        {"uint too big for int", &ints,
         [](TOIDValue& v) { v.dataValue().setUInteger(3000000000U); }, eNone},
        {"uint max", &uints, [](TOIDValue& v) { v.dataValue().setUInteger(4294967295U); },
         eSuppression},
        {"uint64 beyond 32 bits", &uints,
         [](TOIDValue& v) { v.dataValue().setUInt64(4294967296ULL); }, eNone},
        {"int64 from int", &int64s, [](TOIDValue& v) { v.dataValue().setInteger(-1); },
         eSuppression},
        {"uint64 above 2^63", &uint64s,
         [](TOIDValue& v) { v.dataValue().setUInt64(9223372036854775809ULL); }, eSuppression},
        {"bit string read as SMI bits", &uint64s,
         [](TOIDValue& v) {
             // Data type 0x03 makes the eight bytes read as one big-endian number,
             // 0x8000000000000001, which is 9223372036854775809 and so lies in the UInt64 set.
             v.setDataType(0x03);
             v.dataValue().setPAnsiCharLen("\x80\0\0\0\0\0\0\x01", 8);
         },
         eSuppression},
        {"no value", &ints, nullptr, eNone},
    };
    for (const Row& r : rows) {
        if (!r.fill) {
            // A row without a fill passes a null pointer, which must give eNone rather than crash.
            EXPECT_EQ(r.constraint->CheckConstraint(nullptr), r.expected) << r.label;
            continue;
        }
        TOIDValue v;
        r.fill(v);
        EXPECT_EQ(r.constraint->CheckConstraint(&v), r.expected) << r.label;
    }

    // A match returns the constraint's own type, so a constraint of type eNone returns eNone even
    // for a value it lists.
    const TOIDValueConstraintInteger noneType(eNone, "7", ',');
    TOIDValue seven;
    seven.dataValue().setInteger(7);
    EXPECT_EQ(noneType.CheckConstraint(&seven), eNone);
}

TEST(TOIDDataConstraintList, AddConstraintByVariantTypeAndByTypeName) {
    TOIDDataConstraintList list;
    // By variant type: a type without a constraint class, or an empty value text, returns null and
    // adds nothing to the list.
    EXPECT_EQ(list.AddConstraint(uint16_t{8}, eSuppression, "1"), nullptr) << "a string type";
    EXPECT_EQ(list.AddConstraint(uint16_t{3}, eSuppression, ""), nullptr) << "no values";
    EXPECT_EQ(list.Count(), 0);

    ASSERT_NE(list.AddConstraint(uint16_t{3}, eSuppression, "5"), nullptr);
    struct Row {
        std::string typeName;
        std::string values;
        std::string description;  // empty: nothing added
    };
    // Type names are matched regardless of case, as "asn_gauge" shows; counter and gauge give
    // UInt, integer gives Int, and the 64-bit names give UInt64 and Int64, while an octet string,
    // an empty or unknown name, or empty values add nothing.
    const std::vector<Row> rows = {
        {"ASN_COUNTER", "0", "Suppression in UInt(0)"},
        {"asn_gauge", "1|2", "Suppression in UInt(1,2)"},
        {"ASN_INTEGER", "-1", "Suppression in Int(-1)"},
        {"ASN_COUNTER64", "10", "Suppression in UInt64(10)"},
        {"ASN_INTEGER64", "-10", "Suppression in Int64(-10)"},
        {"ASN_OCTET_STR", "1", ""},
        {"", "1", ""},
        {"ASN_INTEGER", "", ""},
        {"NO_SUCH_TYPE", "1", ""},
    };
    for (const Row& r : rows) {
        const int before = list.Count();
        TOIDDataConstraint* added = list.AddConstraint(r.typeName, eSuppression, r.values);
        if (r.description.empty()) {
            EXPECT_EQ(added, nullptr) << r.typeName;
            EXPECT_EQ(list.Count(), before) << r.typeName;
        } else {
            ASSERT_NE(added, nullptr) << r.typeName;
            EXPECT_EQ(added->getDescription(), r.description);
            // A new constraint is appended at the end, so it sits at the count taken before
            // adding.
            EXPECT_EQ(list.GetItem(before), added);
        }
    }
    // One constraint from the variant type plus five from the named rows make six.
    EXPECT_EQ(list.Count(), 6);
    EXPECT_THROW(list.GetItem(6), std::out_of_range);
    // A conversion error propagates out of AddConstraint and leaves the list as it was.
    EXPECT_THROW(list.AddConstraint("ASN_INTEGER", eSuppression, "x"), TValueConversionError);
    EXPECT_EQ(list.Count(), 6);

    TOIDValue ten;
    ten.dataValue().setUInt64(10);
    int matches = 0;
    // Iterating the list yields pointer-like entries; of the six constraints only UInt64(10) lists
    // 10, since the others hold 5, 0, 1, 2, -1 or -10.
    for (const auto& c : list) {
        matches += c->CheckConstraint(&ten) == eSuppression ? 1 : 0;
    }
    EXPECT_EQ(matches, 1) << "only UInt64(10) holds 10";
}

}  // namespace
}  // namespace snmpwex
