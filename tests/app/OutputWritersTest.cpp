// The machine-readable writers: JSON Lines that every parser reads (hostile bytes included),
// RFC 4180 CSV, UTF-8 repair, and the value records' keys and types.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/CsvTableWriter.h"
#include "app/JsonLineWriter.h"
#include "app/Utf8Text.h"
#include "app/ValueRecords.h"
#include "snmpconst/SnmpTypeCodes.h"

namespace snmpwex {
namespace {

using nlohmann::json;

// RFC 4180 read back: rows of fields, CRLF between rows, quotes doubled inside quoted fields.
// Fails the test on anything the grammar does not allow.
std::vector<std::vector<std::string>> ParseCsv(const std::string& aText) {
    // Reads the text in one pass, keeping three pieces of state: `field` holds the current field,
    // `row` holds the finished fields of the current line, and `rows` holds the finished lines. An
    // empty input gives no rows and no failure.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    std::size_t i = 0;
    // This is set once the current field has a character or a closed quoted part, so a quote that
    // comes later in that field is rejected instead of opening a new quoted section.
    bool fieldStarted = false;
    while (i < aText.size()) {
        const char c = aText[i];
        // A quote opens a quoted field only at the very start of a field. Inside it, commas, CR
        // and LF are plain content, and only a quote needs special handling.
        if (c == '"' && !fieldStarted) {
            ++i;
            while (true) {
                if (i >= aText.size()) {
                    ADD_FAILURE() << "unterminated quoted field";
                    return rows;
                }
                if (aText[i] == '"') {
                    // Two quotes in a row stand for one literal quote and keep the field open. For
                    // example, `"a""b"` reads as the five-character text a"b after the closing
                    // quote.
                    if (i + 1 < aText.size() && aText[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += aText[i++];
            }
            fieldStarted = true;
            // After the closing quote, only a comma, a CR or the end of the text may follow, so
            // `"ab"c` fails here.
            if (i < aText.size() && aText[i] != ',' && aText[i] != '\r') {
                ADD_FAILURE() << "text after a closing quote at " << i;
                return rows;
            }
        } else if (c == ',') {
            // A comma ends the current field. An empty field is still pushed, so `1.3,5,` gives
            // three fields with the last one empty.
            row.push_back(field);
            field.clear();
            fieldStarted = false;
            ++i;
        } else if (c == '\r') {
            // Rows must end in CRLF. A lone CR fails here, and a lone LF fails in the branch
            // below.
            if (i + 1 >= aText.size() || aText[i + 1] != '\n') {
                ADD_FAILURE() << "CR without LF at " << i;
                return rows;
            }
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            fieldStarted = false;
            i += 2;
        } else if (c == '"' || c == '\n') {
            ADD_FAILURE() << "quote or LF in an unquoted field at " << i;
            return rows;
        } else {
            field += c;
            fieldStarted = true;
            ++i;
        }
    }
    // If a row or field is still open at the end, the last line had no closing CRLF.
    EXPECT_TRUE(row.empty() && field.empty()) << "last row without CRLF";
    return rows;
}

// Bytes devices send that break naive writers.
const std::vector<std::string> kHostileTexts{
    std::string("line\r\nbreak"),
    std::string("\x1b[31mred\x1b[0m"),
    std::string("nul\0inside", 10),
    std::string("invalid \xff\xfe utf-8"),
    std::string("truncated \xe2\x82"),
    std::string("overlong \xc0\xaf slash"),
    std::string("surrogate \xed\xa0\x80 half"),
    std::string("quote \" and backslash \\ and comma ,"),
    std::string("tab\tdel\x7f"),
    std::string("\xc2\x85 next line and \xe2\x80\xa8 line separator"),
    std::string(" blank ends "),
    std::string(""),
};

// Each hostile text is used both as a key and as its own value. The line must hold no raw newline,
// must be valid UTF-8, and must parse as an object with exactly two members, so nothing was split,
// merged or dropped.
TEST(JsonLineWriterTest, EveryHostileTextParsesBackAsValidUtf8) {
    for (const std::string& text : kHostileTexts) {
        TResultRecord record(TRecordKind::rkValue);
        record.Text(text, text).Text("plain", "x");
        const std::string line = TJsonLineWriter::Line(record);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_TRUE(IsValidUtf8(line)) << line;
        json parsed;
        ASSERT_NO_THROW(parsed = json::parse(line)) << line;
        ASSERT_TRUE(parsed.is_object());
        ASSERT_EQ(parsed.size(), 2U) << line;
        // Valid text survives exactly; invalid bytes become U+FFFD, nothing is dropped.
        ASSERT_TRUE(parsed.contains(ValidUtf8(text))) << line;
        EXPECT_EQ(parsed[ValidUtf8(text)].get<std::string>(), ValidUtf8(text));
        EXPECT_EQ(parsed["plain"], "x");
        // The original bytes can be looked up as a key only when they were valid to begin with.
        // Otherwise the key exists only in its repaired form.
        if (IsValidUtf8(text)) {
            EXPECT_EQ(parsed[text].get<std::string>(), text);
        }
    }
}

// Fields keep the order they were added in. `Number` takes its digits as text, and text that is
// not a JSON number (`"12abc"`) is written as a JSON string instead of breaking the line.
TEST(JsonLineWriterTest, FieldTypesAndOrder) {
    TResultRecord record(TRecordKind::rkValue);
    record.Text("oid", "1.3.6.1.2.1.1.5.0")
        .Number("counter", "18446744073709551615")
        .Number("negative", "-12")
        .Number("broken", "12abc")
        .Null("hex")
        .Bool("ok", true)
        .Bool("canceled", false);
    const std::string line = TJsonLineWriter::Line(record);
    // The exact match fixes both the key order and the rule that the largest 64-bit counter is
    // written as bare digits, with no quotes and no rounding.
    EXPECT_EQ(line, R"({"oid":"1.3.6.1.2.1.1.5.0","counter":18446744073709551615,"negative":-12,)"
                    R"("broken":"12abc","hex":null,"ok":true,"canceled":false})");
    const json parsed = json::parse(line);
    // 64-bit counters keep every digit.
    EXPECT_EQ(parsed["counter"].get<std::uint64_t>(), 18446744073709551615ULL);
    EXPECT_TRUE(parsed["hex"].is_null());
    EXPECT_TRUE(parsed["ok"].get<bool>());
}

// The rules below follow the JSON number grammar: no leading zero before other digits (`01`), no
// plus sign, digits on both sides of a decimal point, digits after an exponent, and no words, hex
// or inner blanks.
TEST(JsonLineWriterTest, NumberGrammar) {
    struct Case {
        const char* text;
        bool number;
    };
    const Case cases[] = {{"0", true},    {"-0", true},    {"12", true},    {"-12.5", true},
                          {"1e3", true},  {"1E-3", true},  {"0.25", true},  {"", false},
                          {"-", false},   {"01", false},   {"+1", false},   {".5", false},
                          {"1.", false},  {"1e", false},   {"NaN", false},  {"inf", false},
                          {"1 2", false}, {"0x10", false}, {"12abc", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(TJsonLineWriter::IsJsonNumber(c.text), c.number) << c.text;
    }
}

// The first record sets the header. Later records are placed by key under that header: a missing
// key gives an empty cell, a key the header lacks (`x`) is dropped, and the key order of the
// record does not matter.
TEST(CsvTableWriterTest, HeaderFromFirstRecordAndRowsByKey) {
    TCsvTableWriter writer;
    std::string out;
    // A null field is written as an empty cell, just like a missing key.
    out += writer.Write(TResultRecord().Text("oid", "1.3").Number("value", "5").Null("error"));
    // Keys in another order, one missing, one the header lacks.
    out += writer.Write(TResultRecord().Text("error", "Timeout").Text("oid", "1.4").Text("x", "y"));
    EXPECT_EQ(out, "oid,value,error\r\n1.3,5,\r\n1.4,,Timeout\r\n");
    const auto rows = ParseCsv(out);
    ASSERT_EQ(rows.size(), 3U);
    // The second record, parsed back: `oid`=1.4, `value` is missing so it is empty, and
    // `error`=Timeout.
    EXPECT_EQ(rows[2], (std::vector<std::string>{"1.4", "", "Timeout"}));
}

// Each hostile text goes in the middle column, between two fixed cells. Bad quoting would shift or
// swallow the `end` cell and fail the size or value checks.
TEST(CsvTableWriterTest, HostileTextsRoundTrip) {
    TCsvTableWriter writer;
    std::string out;
    for (const std::string& text : kHostileTexts) {
        out += writer.Write(TResultRecord().Text("n", "1").Text("value", text).Text("end", "e"));
    }
    EXPECT_TRUE(IsValidUtf8(out));
    const auto rows = ParseCsv(out);
    // One header row plus one row per text. A CRLF inside a quoted value must not start a new row.
    ASSERT_EQ(rows.size(), kHostileTexts.size() + 1);
    for (std::size_t i = 0; i < kHostileTexts.size(); ++i) {
        ASSERT_EQ(rows[i + 1].size(), 3U) << i;
        // The CSV writer applies the same UTF-8 repair as the JSON writer, so each cell reads back
        // as `ValidUtf8` of its input.
        EXPECT_EQ(rows[i + 1][1], ValidUtf8(kHostileTexts[i])) << i;
        EXPECT_EQ(rows[i + 1][2], "e");
    }
}

TEST(Utf8TextTest, RepairsOnlyWhatIsInvalid) {
    struct Case {
        std::string in;
        std::string out;
    };
    // This is the three-byte sequence that is expected in place of rejected bytes.
    const std::string r = "\xEF\xBF\xBD";
    // In these cases, each rejected byte becomes one `r`. A two-byte cut-off sequence gives two, a
    // three-byte rejected sequence gives three, and a four-byte one gives four. Valid multi-byte
    // text stays as it is.
    const std::vector<Case> cases{
        {"plain", "plain"},
        {"\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"\xff", r},
        {"a\x80"
         "b",
         "a" + r + "b"},
        {"\xe2\x82", r + r},
        {"\xc0\xaf", r + r},
        {"\xed\xa0\x80", r + r + r},
        {"\xf4\x90\x80\x80", r + r + r + r},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidUtf8(c.in), c.out) << c.in;
        // A text counts as valid exactly when repairing it changes nothing.
        EXPECT_EQ(IsValidUtf8(c.in), c.in == c.out) << c.in;
    }
}

// The ASN.1 type code decides the JSON shape of `value`. Integer, counter, gauge and timeticks
// types become numbers, other types stay strings. `hex` is filled only for OCTET STRING, and
// `type` carries the type's name.
TEST(ValueRecordsTest, NumbersForNumericTypesHexForStrings) {
    struct Case {
        std::uint8_t type;
        std::string value;
        json expectedValue;
        json expectedHex;
        std::string typeName;
    };
    // The largest Counter32 and Counter64 values check that no width is lost. The OCTET STRING
    // `"12"` stays a string even though it is all digits.
    const std::vector<Case> cases{
        {kAsnInteger, "-5", -5, nullptr, "INTEGER"},
        {kAsnCounter32, "4294967295", 4294967295ULL, nullptr, "Counter32"},
        {kAsnCounter64, "18446744073709551615", 18446744073709551615ULL, nullptr, "Counter64"},
        {kAsnTimeTicks, "12345", 12345, nullptr, "TimeTicks"},
        {kAsnGauge32, "7", 7, nullptr, "Gauge32"},
        {kAsnOctetString, "AB\x01", "AB\x01", "41-42-01", "OCTET STRING"},
        {kAsnOctetString, "12", "12", "31-32", "OCTET STRING"},
        {kAsnObjectId, "1.3.6.1", "1.3.6.1", nullptr, "OBJECT IDENTIFIER"},
        {kAsnIpAddress, "10.0.0.1", "10.0.0.1", nullptr, "IpAddress"},
        // A numeric type whose text is no number stays text rather than breaking the JSON.
        {kAsnInteger, "up(1)", "up(1)", nullptr, "INTEGER"},
    };
    for (const Case& c : cases) {
        const json parsed =
            json::parse(TJsonLineWriter::Line(ValueRecord("1.3.6.1.2.1.1.1.0", c.type, c.value)));
        EXPECT_EQ(parsed["value"], c.expectedValue) << c.typeName << " " << c.value;
        EXPECT_EQ(parsed["hex"], c.expectedHex) << c.typeName;
        EXPECT_EQ(parsed["type"], c.typeName);
        EXPECT_TRUE(parsed["error"].is_null());
    }
    // A failed read carries its numeric code and message, and its `value` is null.
    const json failed =
        json::parse(TJsonLineWriter::Line(FailedReadRecord("1.3.6", -2003, "Timeout")));
    EXPECT_EQ(failed["error_code"], -2003);
    EXPECT_EQ(failed["error"], "Timeout");
    EXPECT_TRUE(failed["value"].is_null());
    // Every value record has the same keys in the same order: one CSV header fits all.
    std::vector<std::string> keysOk;
    std::vector<std::string> keysFailed;
    // `fields` iterates as ordered key/value pairs. Only the keys are collected here.
    for (const auto& [key, value] : ValueRecord("1.3", kAsnInteger, "1").fields) {
        keysOk.push_back(key);
    }
    for (const auto& [key, value] : FailedReadRecord("1.3", -1, "x").fields) {
        keysFailed.push_back(key);
    }
    // Equal key lists mean a CSV header taken from a successful read also fits failed-read rows,
    // and the other way round.
    EXPECT_EQ(keysOk, keysFailed);
}

}  // namespace
}  // namespace snmpwex
