/*
 * Table-driven tests of the text helpers: trimming by blank set, ASCII case folding and
 * comparison, boolean parsing and writing, and splitting at a separator. Each table row gives one
 * input with the expected result of every function under test. The loops check each row against
 * all of them, with SCOPED_TRACE naming the input so a failing row can be found.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "values/BooleanText.h"
#include "values/TextCase.h"
#include "values/TextSplit.h"
#include "values/TextTrim.h"

namespace {

using namespace std::string_literals;

TEST(TextTrim, EachBlankSetRemovesOnlyItsOwnBytesAtBothEnds) {
    struct Case {
        std::string text;
        TBlankSet set;
        std::string both;
        // Expected result when only the trailing end is trimmed. The leading bytes stay, as in
        // "\r\n a b".
        std::string right;
    };
    // The "s" suffix makes a std::string that keeps its embedded NUL bytes. A plain literal would
    // end at the first NUL, and the case would test something else.
    const std::vector<Case> cases = {
        {"", TBlankSet::BlankOrControl, "", ""},
        {" \t\r\n", TBlankSet::BlankOrControl, "", ""},
        {"\0 \t x y \n\0"s, TBlankSet::BlankOrControl, "x y", "\0 \t x y"s},
        {"\x01\x1f"
         "a\x7f\x20",
         TBlankSet::BlankOrControl, "a\x7f",
         "\x01\x1f"
         "a\x7f"},
        // Bytes above 127 (UTF-8 sequences) are never blank.
        {"\xc2\xa0x\xc2\xa0", TBlankSet::BlankOrControl, "\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0"},
        {" \t\r\n", TBlankSet::BlankOrLineBreak, "", ""},
        {"\r\n a b \t", TBlankSet::BlankOrLineBreak, "a b", "\r\n a b"},
        // Other control characters and NUL stay.
        {"\0 x \v\f"s, TBlankSet::BlankOrLineBreak, "\0 x \v\f"s, "\0 x \v\f"s},
        {"\x01 x\x1b", TBlankSet::BlankOrLineBreak, "\x01 x\x1b", "\x01 x\x1b"},
        {" \t", TBlankSet::SpaceOrTab, "", ""},
        {"\t a b  ", TBlankSet::SpaceOrTab, "a b", "\t a b"},
        // Line breaks, NUL and other control characters stay.
        {"\r x \n", TBlankSet::SpaceOrTab, "\r x \n", "\r x \n"},
        {"\0 x\v"s, TBlankSet::SpaceOrTab, "\0 x\v"s, "\0 x\v"s},
    };
    for (const Case& c : cases) {
        // PrintToString escapes NUL and control bytes, so the trace stays readable for these
        // inputs.
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(TrimText(c.text, c.set), c.both);
        // Trimmed must agree with TrimText on every case.
        EXPECT_EQ(Trimmed(c.text, c.set), c.both);
        EXPECT_EQ(TrimTextRight(c.text, c.set), c.right);
    }
}

TEST(TextTrim, WithoutBlanksTrimsThenDropsInnerSpacesOnly) {
    // The default set trims tab and newline at the ends, but the inner tab survives. Only inner
    // spaces are dropped: "\t 1 2\t3 \n" becomes "12\t3".
    EXPECT_EQ(WithoutBlanks("\t 1 2\t3 \n"), "12\t3");
    // BlankOrLineBreak does not treat \x01 and \x02 as blanks, so they stay at the ends while the
    // inner spaces go.
    EXPECT_EQ(WithoutBlanks("\x01 a b\x02", TBlankSet::BlankOrLineBreak),
              "\x01"
              "ab\x02");
    // Input made only of blanks gives an empty string.
    EXPECT_EQ(WithoutBlanks("   "), "");
}

TEST(TextCase, AsciiCaseLeavesEveryOtherByteAlone) {
    EXPECT_EQ(AsciiLowerText("AbZ@[`{09"), "abz@[`{09");
    EXPECT_EQ(AsciiUpperText("aBz@[`{09"), "ABZ@[`{09");
    // UTF-8 letters are not ASCII letters.
    EXPECT_EQ(AsciiLowerText("\xC3\x84X"), "\xC3\x84x");
    EXPECT_EQ(AsciiUpperText("\xC3\xA4x"), "\xC3\xA4X");
    EXPECT_TRUE(EqualsNoCase("MkTable", "mKtABLE"));
    EXPECT_TRUE(EqualsNoCase("", ""));
    EXPECT_FALSE(EqualsNoCase("Table", "Tables"));
    // Only letters fold, not every byte pair that differs by the case bit.
    EXPECT_FALSE(EqualsNoCase("@", "`"));  // 0x40 and 0x60 differ by the case bit only
    EXPECT_EQ(LocaleLowerText("IfAlias"), "ifalias");
}

TEST(BooleanText, EachParserReadsItsOwnFormsWholeAndNothingElse) {
    // An empty optional stands for "not a boolean" in either column.
    const std::optional<bool> none;
    struct Case {
        std::string text;
        std::optional<bool> integerRule;   // ParseBooleanText
        std::optional<bool> fractionRule;  // ParseBooleanOrFractionText
    };
    // A number counts as true unless it is zero, so "-0" is false and "+5" is true.
    const std::vector<Case> cases = {
        {"true", true, true},
        {"TRUE", true, true},
        {"False", false, false},
        {"fAlSe", false, false},
        {"0", false, false},
        {"-0", false, false},
        {"-1", true, true},
        {"+5", true, true},
        {"17", true, true},
        {"", none, none},
        {"yes", none, none},
        {"1x", none, none},
        {"truex", none, none},
        // Not trimmed: callers trim where their source has blanks.
        {" 1", none, none},
        {"true ", none, none},
        {"+-5", none, none},
        // Fractions and integers beyond 64 bits only by the fraction rule, with "." only.
        {"0.0", none, false},
        {"1.5", none, true},
        {"-.5", none, true},
        {"2E3", none, true},
        {"99999999999999999999", none, true},
        {"1,5", none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(ParseBooleanText(c.text), c.integerRule);
        EXPECT_EQ(ParseBooleanOrFractionText(c.text), c.fractionRule);
    }
}

TEST(BooleanText, WrittenTextsReadBackByBothParsers) {
    for (const bool value : {true, false}) {
        SCOPED_TRACE(value);
        // True is written as "-1". The next two checks show that both parsers read each written
        // form back.
        EXPECT_EQ(BooleanText(value), value ? "-1" : "0");
        EXPECT_EQ(ParseBooleanText(BooleanText(value)), value);
        EXPECT_EQ(ParseBooleanOrFractionText(BooleanText(value)), value);
    }
}

TEST(TextSplit, EverySeparatorCutsAndEmptyPiecesStay) {
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    const std::vector<Case> cases = {
        {"", {""}},
        {"1.3.6", {"1", "3", "6"}},
        {".1.", {"", "1", ""}},
        {"a..b", {"a", "", "b"}},
        {" a , b ", {" a , b "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No trimming and no other separator: " a , b " comes back whole as one piece.
        EXPECT_EQ(SplitAtEvery(c.text, '.'), c.pieces);
    }
}

}  // namespace
