/*
 * Checks three parts of the number formatting module: the shape of FloatToText output, the strict
 * integer and float parsers, and the process-wide default settings override with its resolve and
 * clear calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "values/FormatSettings.h"

namespace {

TEST(FormatSettings, FloatTextUsesFifteenDigitsGeneralForm) {
    struct Case {
        double value;
        std::string expected;
    };
    // The cases trace each switch point. 123456789012345 still prints in full, but 1e15 moves to
    // exponent form. 0.00001 stays positional while 1.5e-7 does not. 1/3 stops after fifteen
    // significant digits.
    const std::vector<Case> cases = {
        {0, "0"},
        {2.5, "2.5"},
        {-0.25, "-0.25"},
        {100, "100"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {18446744073709551615.0, "1.84467440737096E19"},
        {0.00001, "0.00001"},
        {0.000015, "0.000015"},
        {1.5e-7, "1.5E-7"},
        {1.0 / 3, "0.333333333333333"},
        {0.1, "0.1"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    const TFormatSettings dot{};
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToText(c.value, dot), c.expected) << c.expected;
    }
    // With settings {',', '.'} the first field becomes the decimal separator, so -1.5e-7 prints as
    // -1,5E-7.
    EXPECT_EQ(FloatToText(-1.5e-7, TFormatSettings{',', '.'}), "-1,5E-7");
}

TEST(FormatSettings, StrictNumberParsers) {
    EXPECT_EQ(ParseInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(ParseInt64("+42"), 42);
    EXPECT_FALSE(ParseInt64("9223372036854775808"));
    EXPECT_FALSE(ParseInt64("-9223372036854775809"));
    // Every malformed string goes to both integer parsers, so each one refuses surrounding
    // whitespace, lone signs, decimals, hex and exponents.
    for (const char* bad : {"", "-", "+", " 1", "1 ", "1.0", "0x1", "--1", "1e3"}) {
        EXPECT_FALSE(ParseInt64(bad)) << bad;
        EXPECT_FALSE(ParseUInt64(bad)) << bad;
    }
    EXPECT_EQ(ParseUInt64("18446744073709551615"), UINT64_MAX);
    EXPECT_FALSE(ParseUInt64("18446744073709551616"));
    EXPECT_FALSE(ParseUInt64("-1"));
    EXPECT_EQ(ParseFloat("1.", TFormatSettings{}), 1.0);
    EXPECT_EQ(ParseFloat("+2e-1", TFormatSettings{}), 0.2);
    EXPECT_FALSE(ParseFloat("1e", TFormatSettings{}));
    EXPECT_FALSE(ParseFloat(".", TFormatSettings{}));
}

TEST(FormatSettings, OverrideReplacesTheDefaultUntilCleared) {
    EXPECT_EQ(DefaultFormatSettings(), TFormatSettings{});
    const TFormatSettings german{',', '.'};
    // The override is global state, so the test clears it before ending; otherwise later tests
    // would still see comma formatting.
    SetDefaultFormatSettingsOverride(german);
    EXPECT_EQ(DefaultFormatSettings(), german);
    EXPECT_EQ(ResolveFormatSettings(nullptr), german);
    const TFormatSettings own{'#', ' '};
    EXPECT_EQ(ResolveFormatSettings(&own), own);
    ClearDefaultFormatSettingsOverride();
    EXPECT_EQ(DefaultFormatSettings(), TFormatSettings{});
}

}  // namespace
