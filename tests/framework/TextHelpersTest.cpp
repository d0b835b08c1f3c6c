/*
 * Checks three text helpers: SplitLines and SplitLineViews must split the same way on LF, CR and
 * CR LF, AppendUtf8 must append the right byte sequence at each UTF-8 length boundary, and
 * LocalDateTimeText must give a date followed by a time.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "framework/QorTime.h"
#include "framework/TextLines.h"
#include "framework/Utf8.h"

using namespace snmpwex;

namespace {

TEST(TextLines, EachLineBreakKindEndsALineAndAFinalBreakAddsNoEmptyLine) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"one", {"one"}},
        {"one\n", {"one"}},
        {"one\r\ntwo\rthree\nfour", {"one", "two", "three", "four"}},
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
        // LF CR is two breaks, CR CR LF too.
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"tail\r", {"tail"}},
        {std::string("nul\0inside", 10), {std::string("nul\0inside", 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(SplitLines(c.text), c.lines);
        // The views point into c.text, which lives for the whole loop step, so copying them into
        // strings compares their content with SplitLines.
        const std::vector<std::string_view> views = SplitLineViews(c.text);
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.lines);
    }
}

TEST(Utf8, CodePointsAtEachLengthBoundary) {
    struct Case {
        char32_t code;
        std::string bytes;
    };
    // Each pair is the first or last code point of a 1-, 2-, 3- or 4-byte encoding.
    const std::vector<Case> cases = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.code));
        // Starting from "x" also shows that AppendUtf8 adds to the string instead of replacing it.
        std::string out = "x";
        AppendUtf8(out, c.code);
        EXPECT_EQ(out, "x" + c.bytes);
    }
}

TEST(QorTime, LocalDateTimeTextIsDateThenTime) {
    const std::string text = LocalDateTimeText();
    // Only the shape is checked, since the time itself changes between calls.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")))
        << text;
}

}  // namespace
