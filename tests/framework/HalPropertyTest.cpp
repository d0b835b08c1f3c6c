/*
 * Exercises THalProperty, a table of text cells with a lookup list and a flag set, and
 * THalPropertyMap, which stores properties under case-folded keys, through their public calls. The
 * helpers build a property row by row from string vectors, read every data row back through
 * DataList, and print pugi nodes without formatting so XML can be compared as exact strings. The
 * tests cover value conversion, table shape, exact error texts, change tracking, copying between
 * maps, XML save and load with encryption, and the binary stream format written by IOWrite and
 * read by IORead, including damaged and truncated input.
 */
#include "framework/HalProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace snmpwex;

namespace {

// Runs aAction and returns the message of the THalPropertyException it raises ("" if none).
std::string ErrorOf(const std::function<void()>& aAction) {
    // Exceptions of any other type are not caught here and pass through to the caller.
    try {
        aAction();
    } catch (const THalPropertyException& e) {
        return e.what();
    }
    // An empty result means the action finished without a THalPropertyException; the error tests
    // rely on this, as in the AsJson case that expects no error.
    return {};
}

// A property with the given rows (all rows must have the same size).
std::unique_ptr<THalProperty> Table(const std::vector<std::vector<std::string>>& aRows) {
    auto p = std::make_unique<THalProperty>();
    // A new property already has one column, as NewPropertyIsEmptyUnusedAndHasOneColumn checks, so
    // only the extra columns are added: rows of three cells add two. An empty row list or one-cell
    // rows add none.
    if (!aRows.empty() && aRows[0].size() > 1)
        p->AddColumns(static_cast<std::int32_t>(aRows[0].size()) - 1);
    for (std::size_t r = 0; r < aRows.size(); ++r) {
        // Each row is added before its cells are set, since SetData raises for a row index past
        // the last row, as OutOfBoundsMessages shows.
        p->AddRow();
        for (std::size_t c = 0; c < aRows[r].size(); ++c)
            p->SetData(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c), aRows[r][c]);
    }
    return p;
}

// Collects every row of the data list through GetLine, so a whole table can be compared with one
// vector literal; the lookup list is not included.
std::vector<std::vector<std::string>> Cells(THalProperty& aProp) {
    std::vector<std::vector<std::string>> rows;
    for (std::int32_t r = 0; r < aProp.RowCount(); ++r)
        rows.push_back(aProp.DataList().GetLine(r));
    return rows;
}

std::string XmlText(const pugi::xml_node& aNode) {
    std::ostringstream out;
    // format_raw writes no indentation or line breaks and the empty indent adds nothing, so the
    // expected XML can be written on one line.
    aNode.print(out, "", pugi::format_raw);
    return out.str();
}

}  // namespace

TEST(HalPropertyMapKeys, KeysAreFoldedToLowerCaseButDeleteTakesTheKeyAsGiven) {
    THalPropertyMap map;
    // GetItem and operator[] both create on first use and return the same stored property for keys
    // that fold alike.
    THalProperty& a = map.GetItem("Host");
    THalProperty& b = map["host"];
    EXPECT_EQ(&a, &b);
    EXPECT_TRUE(map.Exists("HOST"));
    EXPECT_EQ(map.Count(), 1);
    // The stored key and the property's Name are the folded form, not the spelling used first.
    EXPECT_EQ(map.GetNameByIndex(0), "host");
    EXPECT_EQ(a.Name(), "host");

    // Only A..Z are folded.
    map.GetItem("Ä-Key_1");
    // The non-ASCII letter keeps its case and only the K is folded, so the lookup must still use
    // the Ä as written.
    EXPECT_TRUE(map.Exists("Ä-key_1"));

    // Delete does not fold its argument: "Host" matches no stored key, so the entry survives until
    // it is deleted as "host".
    map.Delete("Host");
    EXPECT_TRUE(map.Exists("host"));
    map.Delete("host");
    EXPECT_FALSE(map.Exists("host"));
    // Deleting a missing key is ignored without error; only the Ä entry remains, hence a count of
    // one.
    map.Delete("missing");
    EXPECT_EQ(map.Count(), 1);
}

TEST(HalPropertyMapKeys, NewPropertyIsEmptyUnusedAndHasOneColumn) {
    THalPropertyMap map;
    THalProperty& p = map.GetItem("x");
    // An entry created only by GetItem stays unused, and reading it gives defaults: empty text,
    // zero and false.
    EXPECT_TRUE(p.Unused());
    EXPECT_TRUE(p.HasNoData());
    EXPECT_EQ(p.ColCount(), 1);
    EXPECT_EQ(p.RowCount(), 0);
    EXPECT_EQ(p.AsString(), "");
    EXPECT_EQ(p.AsInteger(), 0);
    EXPECT_EQ(p.AsFloat(), 0);
    EXPECT_FALSE(p.AsBoolean());
    EXPECT_EQ(p.RowCount(), 0) << "reading must not add rows";
    EXPECT_EQ(p.Owner(), nullptr) << "GetItem does not make the map the owner";
}

TEST(HalPropertyMapKeys, SetItemReplacesAndOwns) {
    THalPropertyMap map;
    map.GetItem("k").SetAsString("old");
    auto fresh = std::make_unique<THalProperty>();
    fresh->SetAsString("new");
    // SetItem folds the key, replaces the property stored under "k" and takes ownership of the new
    // one; the returned reference is the stored object, whose owner is now the map, unlike a
    // property made by GetItem.
    THalProperty& stored = map.SetItem("K", std::move(fresh));
    EXPECT_EQ(&stored, &map.GetItem("k"));
    EXPECT_EQ(stored.AsString(), "new");
    EXPECT_EQ(stored.Owner(), &map);
    EXPECT_EQ(map.Count(), 1);
}

TEST(HalPropertyValues, SetAsReplacesAllRows) {
    auto p = Table({{"a"}, {"b"}});
    // Each SetAs call clears the table first, so two rows shrink to one row holding the new value.
    p->SetAsInteger(5);
    EXPECT_EQ(Cells(*p), (std::vector<std::vector<std::string>>{{"5"}}));

    p = Table({{"a"}, {"b"}});
    // An empty text still stores one row: the property counts as used, yet HasNoData is true
    // because that only cell is empty.
    p->SetAsString("");
    EXPECT_EQ(p->RowCount(), 1);
    EXPECT_EQ(p->AsString(), "");
    EXPECT_FALSE(p->Unused());
    EXPECT_TRUE(p->HasNoData());

    p = Table({{"a"}, {"b"}});
    p->SetAsBoolean(true);
    EXPECT_EQ(Cells(*p), (std::vector<std::vector<std::string>>{{"1"}}));
    p->SetAsFloat(2.5L);
    EXPECT_EQ(Cells(*p), (std::vector<std::vector<std::string>>{{"2.5"}}));
    // SetAsPassword also sets ppfEncrypted, while AsPassword returns the text as given.
    p->SetAsPassword("secret");
    EXPECT_EQ(p->AsPassword(), "secret");
    EXPECT_TRUE(p->FlagSet().Contains(ppfEncrypted));
}

TEST(HalPropertyValues, IntegerReadingTakesTheLeadingIntegerAndIgnoresTheRest) {
    // The cases show the rule: characters are skipped up to the first digit, the digits that
    // follow form the value, and a sign directly before that digit applies. So "port 0161" gives
    // 161, "x-9" gives -9 and "- 5" gives 5, while both int64 limits read exactly.
    const std::vector<std::pair<std::string, std::int64_t>> cases = {
        {"12 ms", 12},
        {"-7", -7},
        {"", 0},
        {"+42", 42},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"port 0161", 161},
        // Digits behind another character are never joined to the number.
        {"1.5", 1},
        {"-1.5", -1},
        {"0x1F", 0},
        {"1,000", 1},
        {"1-2", 1},
        {"10e3", 10},
        {"7 8", 7},
        {"1.99999999999999999999", 1},
        // The sign counts only directly before the first digit.
        {"- 5", 5},
        {"--5", -5},
        {"+-3", -3},
        {"5-", 5},
        {"x-9", -9},
        {"\t 33\n", 33}};
    // A fresh property per case keeps rows or flags from one case out of the next.
    for (const auto& [text, expected] : cases) {
        THalProperty p;
        p.SetAsString(text);
        EXPECT_EQ(p.AsInteger(), expected) << text;
    }
}

TEST(HalPropertyValues, TextsThatReadAsIntegersBeforeStillReadWithoutError) {
    // Texts that read as numbers when only the sign and the digits were kept: they keep
    // reading, now as their leading integer.
    const std::vector<std::pair<std::string, std::int64_t>> cases = {
        {"x5", 5},  {"abc-5", -5}, {"a-b5", 5}, {"(12)", 12}, {"$-3", -3}, {"1 000", 1},
        {"v2c", 2}, {"12ms", 12},  {" 0 ", 0},  {"-0", 0},    {"- 5", 5},  {"port: 161", 161}};
    for (const auto& [text, expected] : cases) {
        THalProperty p;
        p.SetAsString(text);
        // Starting at -1 makes a skipped assignment visible, since no case expects -1.
        std::int64_t value = -1;
        EXPECT_NO_THROW(value = p.AsInteger()) << text;
        EXPECT_EQ(value, expected) << text;
    }
}

TEST(HalPropertyValues, InvalidNumbersRaiseWithTheExactText) {
    // Each of these has either no digit at all or a leading integer outside int64, such as
    // 9223372036854775808, one past INT64_MAX; the message quotes the stored text exactly.
    const std::vector<std::string> badIntegers = {
        "abc", "--", "-", "+", ". ", "99999999999999999999", "x9223372036854775808 ms"};
    for (const auto& text : badIntegers) {
        THalProperty p;
        p.SetAsString(text);
        EXPECT_EQ(ErrorOf([&] { (void)p.AsInteger(); }),
                  "THalInternalList.GetIntegers: Invalid integer value: \"" + text + "\"");
    }
    // A comma, a trailing unit, hex notation and the lower-case words inf and nan all raise, even
    // though the upper-case INF and NAN written by SetAsFloat read back.
    const std::vector<std::string> badFloats = {"1,5", "abc", "inf", "nan", "0x10", "1.5 ms"};
    for (const auto& text : badFloats) {
        THalProperty p;
        p.SetAsString(text);
        EXPECT_EQ(ErrorOf([&] { (void)p.AsFloat(); }),
                  "THalInternalList.GetFloats: Invalid float value: \"" + text + "\"");
    }

    // With an owner map the key leads the message.
    THalPropertyMap map;
    // SetItem gives the property the map as owner; the key in the message is the folded one, not
    // the spelling passed to SetItem.
    map.SetItem("SnmpPort", std::make_unique<THalProperty>()).SetAsString("x");
    EXPECT_EQ(ErrorOf([&] { (void)map.GetItem("snmpport").AsInteger(); }),
              "Property \"snmpport\": THalInternalList.GetIntegers: Invalid integer value: \"x\"");
}

TEST(HalPropertyValues, FloatsReadWithPointAndWriteInShortestForm) {
    // Surrounding blanks, an exponent and a missing leading zero are accepted, and an empty text
    // reads as 0.
    const std::vector<std::pair<std::string, long double>> reads = {
        {"1.5", 1.5L}, {"-0.25", -0.25L}, {"1e3", 1000.0L},
        {" 2 ", 2.0L}, {"", 0.0L},        {".5", 0.5L}};
    for (const auto& [text, expected] : reads) {
        THalProperty p;
        p.SetAsString(text);
        EXPECT_EQ(p.AsFloat(), expected) << text;
    }
    // Output keeps at most 15 significant digits: 1/3 is cut to fifteen threes, and
    // 1234567890123456, with 16 digits, switches to exponent form with an upper-case E, rounded to
    // 1.23456789012346E15. Small values switch too: 0.00001 stays fixed while 0.0000015 becomes
    // 1.5E-6.
    const std::vector<std::pair<long double, std::string>> writes = {
        {1.5L, "1.5"},
        {0.1L, "0.1"},
        {100.0L, "100"},
        {-2.0L, "-2"},
        {1.0L / 3.0L, "0.333333333333333"},
        {123456789012345.0L, "123456789012345"},
        {1234567890123456.0L, "1.23456789012346E15"},
        {1e20L, "1E20"},
        {0.00001L, "0.00001"},
        {0.0000015L, "1.5E-6"}};
    for (const auto& [value, expected] : writes) {
        THalProperty p;
        p.SetAsFloat(value);
        EXPECT_EQ(p.AsString(), expected);
    }
}

TEST(HalPropertyValues, FloatsWithoutDigitsReadBackAsWritten) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const struct {
        long double value;
        const char* text;
    } cases[] = {
        {inf, "INF"}, {-inf, "-INF"}, {std::numeric_limits<long double>::quiet_NaN(), "NAN"}};
    for (const auto& c : cases) {
        THalProperty p;
        p.SetAsFloat(c.value);
        EXPECT_EQ(p.AsString(), c.text);
        const long double back = p.AsFloat();
        // NaN never compares equal to itself, so its round trip is checked with isnan instead of
        // EXPECT_EQ.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(back)) << c.text;
        } else {
            EXPECT_EQ(back, c.value) << c.text;
        }
        // Through a row of a table as well.
        THalProperty table;
        // Values and Floats then read the same row back as text and as a number, so the table path
        // must give the same INF, -INF and NAN texts.
        table.AddRow();
        table.SetFloats(0, c.value);
        EXPECT_EQ(table.Values(0), c.text);
        EXPECT_EQ(std::isnan(table.Floats(0)), std::isnan(c.value)) << c.text;
        if (!std::isnan(c.value)) {
            EXPECT_EQ(table.Floats(0), c.value);
        }
    }
    THalProperty blanks;
    // Blanks around INF are ignored just as they are around digits.
    blanks.SetAsString(" INF ");
    EXPECT_EQ(blanks.AsFloat(), inf);
}

TEST(HalPropertyValues, BooleanReadingRewritesTheText) {
    struct Case {
        std::string text;
        bool value;
        std::string after;
    };
    // Reading a boolean can store a normalized text: TRUE and True become 1, -1 becomes 1, and
    // texts that read as false become 0. Texts such as 5 or 12 ms that read as true are kept as
    // they are.
    const std::vector<Case> cases = {
        {"0", false, "0"},     {"-1", true, "1"},   {"5", true, "5"},    {"12 ms", true, "12 ms"},
        {"TRUE", true, "1"},   {"True", true, "1"}, {"yes", false, "0"}, {"", false, "0"},
        {"false", false, "0"}, {"-5", false, "0"},  {"abc", false, "0"}};
    for (const auto& c : cases) {
        THalProperty p;
        p.SetAsString(c.text);
        // Changed is reset so the check below sees only what AsBoolean did: the mark must be set
        // exactly when the text was rewritten.
        p.SetChanged(false);
        EXPECT_EQ(p.AsBoolean(), c.value) << c.text;
        EXPECT_EQ(p.AsString(), c.after) << c.text;
        EXPECT_EQ(p.Changed(), c.after != c.text) << c.text;
    }
}

TEST(HalPropertyValues, BooleanWritingKeepsTextsThatAlreadyMeanTheValue) {
    // SetBooleans leaves a text alone when it already reads as the requested value, as 5 and true
    // do for true and no does for false; otherwise it writes 1 or 0.
    const std::vector<std::tuple<std::string, bool, std::string>> cases = {
        {"5", true, "5"},  {"true", true, "true"}, {"0", true, "1"},   {"", true, "1"},
        {"0", false, "0"}, {"no", false, "no"},    {"-1", false, "0"}, {"", false, "0"}};
    for (const auto& [text, value, after] : cases) {
        THalProperty p;
        p.SetAsString(text);
        p.SetBooleans(0, value);
        EXPECT_EQ(p.AsString(), after) << text << " <- " << value;
    }
    THalProperty p;
    p.SetAsString("5");
    p.SetAsBoolean(true);
    EXPECT_EQ(p.AsString(), "1") << "SetAsBoolean clears first, so it always stores 1 or 0";
}

TEST(HalPropertyShape, ReadingColumnOneWidensAOneColumnTable) {
    THalProperty p;
    p.SetAsString("value");
    // On a one-column table Descriptions reads column 0, the same cell as the value.
    EXPECT_EQ(p.Descriptions(0), "value") << "one column: the description is column 0";
    EXPECT_EQ(p.ColCount(), 1);
    // Reading column 1 of a one-column table adds that column instead of raising, so a read
    // changes ColCount; the description then comes from the new empty column.
    EXPECT_EQ(p.Data(0, 1), "");
    EXPECT_EQ(p.ColCount(), 2);
    EXPECT_EQ(p.AsString(), "value");
    EXPECT_EQ(p.AsDescription(), "");

    THalProperty q;
    // On an empty property SetAsDescription creates the row and the second column and leaves the
    // value cell empty.
    q.SetAsDescription("desc");
    EXPECT_EQ(q.RowCount(), 1);
    EXPECT_EQ(q.ColCount(), 2);
    EXPECT_EQ(q.AsString(), "");
    EXPECT_EQ(q.AsDescription(), "desc");
}

TEST(HalPropertyShape, RowsAndColumns) {
    auto p = Table({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    // Writing row 0 of the empty lookup list creates its first row, so the test can see below that
    // AddColumn widens the lookup list along with the data.
    p->LookupList().SetData(0, 0, "x");
    p->AddColumn();
    EXPECT_EQ(p->ColCount(), 3);
    EXPECT_EQ(p->LookupList().ColCount(), 3) << "AddColumn widens the lookup list too";
    // Changed is cleared so the next assertion proves that DeleteRow itself sets the mark.
    p->SetChanged(false);
    p->DeleteRow(1);
    EXPECT_TRUE(p->Changed());
    EXPECT_EQ(Cells(*p), (std::vector<std::vector<std::string>>{{"a", "1", ""}, {"c", "3", ""}}));
    p->DeleteRow(0);
    p->DeleteRow(0);
    EXPECT_EQ(p->RowCount(), 0);
    EXPECT_EQ(p->ColCount(), 3) << "removing all rows keeps the columns";
    EXPECT_TRUE(p->IsSingleValue() == false);

    THalProperty single;
    single.SetAsString("v");
    EXPECT_TRUE(single.IsSingleValue());
    // A row in the lookup list is enough to stop a one-cell property counting as a single value.
    single.LookupList().AddRow();
    EXPECT_FALSE(single.IsSingleValue());
    single.Clear();
    EXPECT_EQ(single.RowCount(), 0);
    EXPECT_EQ(single.LookupList().RowCount(), 0);
}

TEST(HalPropertyErrors, OutOfBoundsMessages) {
    auto p = Table({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    THalProperty& t = *p;
    // In the row and list messages the number in parentheses is the last valid index, 2 for these
    // three rows. Integers reports under GetValues, and AsJson on a two-column table succeeds, so
    // its expected message is empty.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { t.Data(5, 0); }, "THalInternalList.GetData: Row index out of bounds: 5(2)"},
        {[&] { t.Data(0, 3); }, "THalInternalList.GetData: Col index out of bounds: 3(1-a)"},
        {[&] { t.Values(3); }, "THalInternalList.GetValues: List index out of bounds: 3(2)"},
        {[&] { t.Integers(-1); }, "THalInternalList.GetValues: List index out of bounds: -1(2)"},
        {[&] { t.Descriptions(3); },
         "THalInternalList.GetDescriptions: List index out of bounds: 3(2)"},
        {[&] { t.DataList().GetLine(4); },
         "THalInternalList.GetLine: Line index out of bounds: 4(2)"},
        {[&] { t.SetData(3, 0, "x"); }, "THalInternalList.SetData: Row index out of bounds: 3(2)"},
        {[&] { t.SetData(0, 2, "x"); }, "THalInternalList.SetData: Col index out of bounds: 2(1)"},
        {[&] { t.SetValues(-1, "x"); },
         "THalInternalList.SetValues: List index out of bounds: -1(2)"},
        {[&] { t.SetDescriptions(3, "x"); },
         "THalInternalList.SetDescriptions: List index out of bounds: 3(2)"},
        {[&] { t.SetBooleans(3, true); },
         "THalInternalList.SetBooleans: List index out of bounds: 3(2)"},
        {[&] { t.DataList().SetLine(3, {"x"}); },
         "THalInternalList.SetLine: Line index out of bounds: 3(2)"},
        {[&] { t.DeleteRow(3); }, "THalInternalList.Delete: index out of bounds (2)"},
        {[&] { (void)t.AsJson(); }, ""},
    };
    for (const auto& [action, expected] : cases)
        EXPECT_EQ(ErrorOf(action), expected);
    EXPECT_EQ(Cells(t), (std::vector<std::vector<std::string>>{{"a", "1"}, {"b", "2"}, {"c", "3"}}))
        << "failed operations leave the table as it was";

    // An empty list adds a row only for row 0 or -1, and a column only for column 1.
    THalProperty e;
    // The numbers in these messages come from the empty state, 0 for columns and -1 for rows, and
    // neither failed call adds a row.
    EXPECT_EQ(ErrorOf([&] { e.SetData(0, 2, "x"); }),
              "THalInternalList.SetData: Col index out of bounds: 2(0)");
    EXPECT_EQ(ErrorOf([&] { e.SetValues(1, "x"); }),
              "THalInternalList.SetValues: List index out of bounds: 1(-1)");
    EXPECT_EQ(e.RowCount(), 0);
    // Row -1 with column 1 on an empty list adds one row of two cells, leaving column 0 empty.
    e.SetData(-1, 1, "y");
    EXPECT_EQ(Cells(e), (std::vector<std::vector<std::string>>{{"", "y"}}));
}

TEST(HalPropertyErrors, MapIndexJsonAndCopyMessages) {
    THalPropertyMap map;
    for (const char* k : {"a", "b", "c"})
        map.GetItem(k).SetAsString(k);
    // Index 3 is one past the last of three entries; GetProperties applies a bound as well and
    // raises for -1.
    EXPECT_EQ(ErrorOf([&] { map.GetNameByIndex(3); }),
              "THalPropertyMap.getNameByIndex: index out of bounds: 3(3)");
    EXPECT_EQ(ErrorOf([&] { map.GetProperties(-1); }),
              "THalPropertyMap.GetProperties: Map key out of bounds: -1(3)");
    EXPECT_EQ(ErrorOf([&] { map.CopyNonInheritedTo(nullptr); }),
              "THalPropertyMap.CopyNonInherited: Target needs to be assigned)");
    auto wide = Table({{"a", "b", "c"}});
    // A three-column table cannot be turned into a key/value object, so AsJson raises.
    EXPECT_EQ(ErrorOf([&] { (void)wide->AsJson(); }),
              "GetAsJson only implemented for simple dictionary");

    std::vector<std::string> names;
    // The map's index order is not asserted, so names are sorted before comparing; each index must
    // reach the same property as its name.
    for (std::int32_t i = 0; i < map.Count(); ++i) {
        names.push_back(map.GetNameByIndex(i));
        EXPECT_EQ(&map.GetProperties(i), &map.GetItem(names.back()));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(HalPropertyText, TextJoinsValuesAndSplitsLines) {
    auto p = Table({{"a", "1"}, {"b", "2"}});
    // Text joins the column-0 values, ending each with a line feed, and ignores other columns.
    EXPECT_EQ(p->Text(), "a\nb\n");
    p->SetText("x\r\ny");  // same number of lines: values replaced, columns kept
    EXPECT_EQ(Cells(*p), (std::vector<std::vector<std::string>>{{"x", "1"}, {"y", "2"}}));
    p->SetText("one\ntwo\rthree\n");  // different number: cleared first
    // CR LF, LF and a lone CR all end a line, and a final line feed adds no empty row; the cleared
    // table keeps its two columns.
    EXPECT_EQ(Cells(*p),
              (std::vector<std::vector<std::string>>{{"one", ""}, {"two", ""}, {"three", ""}}));
    // An empty text leaves no rows rather than one empty row.
    p->SetText("");
    EXPECT_EQ(p->RowCount(), 0);
}

TEST(HalPropertyJson, TwoColumnTablesConvertBothWays) {
    THalProperty p;
    // An empty property converts to an empty JSON object.
    EXPECT_EQ(p.AsJson(), nlohmann::json::object());
    // Each member of the object becomes one row of a two-column table.
    p.SetAsJson(nlohmann::json{{"name", "eth0"}, {"speed", 100}, {"up", true}});
    EXPECT_EQ(p.ColCount(), 2);
    EXPECT_EQ(p.RowCount(), 3);
    // Values are kept as text, so numbers and booleans come back as strings: 100 as "100", true as
    // "true".
    EXPECT_EQ(p.AsJson(), (nlohmann::json{{"name", "eth0"}, {"speed", "100"}, {"up", "true"}}));
    // An array is rejected with an exception and the three rows from the object remain.
    EXPECT_THROW(p.SetAsJson(nlohmann::json::array({1, 2})), THalPropertyException);
    EXPECT_EQ(p.RowCount(), 3);
}

TEST(HalPropertyMapChanges, ChangeMarksAndChangeList) {
    THalPropertyMap map;
    map.GetItem("host").SetAsString("10.0.0.1");
    map.GetItem("community").SetAsPassword("private");
    map.GetItem("port").SetAsInteger(161);
    EXPECT_TRUE(map.Changed());
    // SetUnchanged clears the mark of every entry, so GetChanges has nothing to list.
    map.SetUnchanged();
    EXPECT_FALSE(map.Changed());
    EXPECT_EQ(map.GetChanges(), "");

    map.GetItem("port").SetValues(0, "161");  // same text: no change
    EXPECT_FALSE(map.Changed());
    map.GetItem("host").SetAsString("10.0.0.2");
    map.GetItem("community").SetAsPassword("public");
    EXPECT_TRUE(map.Changed());

    // GetChanges lists each changed entry as key:text joined by " | " in an order not relied on
    // here, so the parts are split and sorted. The encrypted value appears as asterisks, and port
    // is absent because writing its own text did not mark it.
    std::string changes = map.GetChanges();
    std::vector<std::string> parts;
    // When find returns npos, substr takes the rest of the string, and the loop ends after that
    // last part.
    for (std::size_t pos = 0;;) {
        const auto next = changes.find(" | ", pos);
        parts.push_back(changes.substr(pos, next - pos));
        if (next == std::string::npos)
            break;
        pos = next + 3;
    }
    std::sort(parts.begin(), parts.end());
    EXPECT_EQ(parts, (std::vector<std::string>{"community:*********", "host:10.0.0.2"}));
}

TEST(HalPropertyMapCopy, AssignMergeAndCopyNonInherited) {
    THalPropertyMap source;
    source.GetItem("a").SetAsString("1");
    // The table carries ppfDontSave so the test can see that Assign copies flags as well as cells.
    auto table = Table({{"x", "y"}, {"z", "w"}});
    table->IncludeFlag(ppfDontSave);
    source.SetItem("t", std::move(table));
    source.GetItem("inh").SetAsString("i");
    source.GetItem("inh").IncludeFlag(ppfInherited);
    // This entry stays unused; Assign keeps it, but CopyNonInheritedTo drops it.
    source.GetItem("unused");

    THalPropertyMap target;
    target.GetItem("old").SetAsString("gone");
    // Assign first removes the target's own entries, so old disappears and exactly the four source
    // keys remain.
    target.Assign(source);
    EXPECT_FALSE(target.Exists("old"));
    EXPECT_EQ(target.Count(), 4);
    EXPECT_EQ(Cells(target.GetItem("t")),
              (std::vector<std::vector<std::string>>{{"x", "y"}, {"z", "w"}}));
    EXPECT_TRUE(target.GetItem("t").FlagSet().Contains(ppfDontSave));
    EXPECT_TRUE(target.GetItem("unused").Unused());
    EXPECT_EQ(target.GetItem("a").Owner(), &target);
    // Changing the source after Assign must not reach the target.
    source.GetItem("a").SetAsString("changed");
    EXPECT_EQ(target.GetItem("a").AsString(), "1") << "a deep copy";

    THalPropertyMap merged;
    merged.GetItem("a").SetAsString("mine");
    merged.GetItem("keep").SetAsString("k");
    // Merge replaces keys both maps hold with the source's property and keeps keys only the target
    // has.
    merged.Merge(source);
    EXPECT_EQ(merged.GetItem("a").AsString(), "changed");
    EXPECT_EQ(merged.GetItem("keep").AsString(), "k");

    THalPropertyMap copy;
    copy.GetItem("a").SetAsString("present");
    // CopyNonInheritedTo adds only keys the target lacks and skips entries flagged ppfInherited or
    // still unused.
    source.CopyNonInheritedTo(&copy);
    EXPECT_EQ(copy.GetItem("a").AsString(), "present") << "existing keys are kept";
    EXPECT_TRUE(copy.Exists("t"));
    EXPECT_FALSE(copy.Exists("inh"));
    EXPECT_FALSE(copy.Exists("unused"));
}

TEST(HalPropertyMapPosition, BoundIntegerIsReadAndWritten) {
    THalPropertyMap map;
    EXPECT_EQ(map.Position(), 0);
    map.SetPosition(3);  // nothing bound: ignored
    std::int32_t position = 7;
    // InitPosition keeps the pointer: Position reads the integer through it and SetPosition writes
    // through it, so map and caller share one value, and that integer has to stay alive while the
    // map may use it.
    map.InitPosition(&position);
    EXPECT_EQ(map.Position(), 7);
    map.SetPosition(12);
    EXPECT_EQ(position, 12);
}

class HalPropertyXml : public ::testing::Test {
  protected:
    // The variable is set before each test, overwriting any earlier value, so values saved and
    // loaded within one test use the same setting.
    void SetUp() override { setenv("SNMPWEX_PROPERTY_KEY", "xml-test-pass-phrase", 1); }
    // Each test gets a fresh document to append its root nodes to.
    pugi::xml_document doc;
};

TEST_F(HalPropertyXml, SingleValueSavesAsElementText) {
    THalPropertyMap map;
    map.GetItem("Community").SetAsString("public");
    pugi::xml_node root = doc.append_child("settings");
    map.SaveToXml(root);
    // A single value saves as the text of an element named by the folded key, with no cell element
    // or attributes.
    EXPECT_EQ(XmlText(root), "<settings><community>public</community></settings>");
}

TEST_F(HalPropertyXml, AwkwardTextsSurviveADocumentRoundTrip) {
    // Each text is stored twice, as a single value and as the first cell of a one-row table, so
    // both saving paths meet blanks, markup characters, line breaks, a control character and
    // multibyte UTF-8.
    const std::vector<std::string> texts = {"  ",        " padded ", "a<b>&\"c'", "line1\nline2",
                                            "tab\there", "ctrl\x01", "Grüße €"};
    THalPropertyMap map;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        map.GetItem("v" + std::to_string(i)).SetAsString(texts[i]);
        map.SetItem("t" + std::to_string(i), Table({{texts[i], "x"}}));
    }
    map.SaveToXml(doc.append_child("m"));
    std::ostringstream file;
    // Writing to a stream and parsing it again tests the saved text rather than the in-memory
    // nodes.
    doc.save(file);

    pugi::xml_document reread;
    ASSERT_TRUE(
        reread.load_string(file.str().c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single));
    THalPropertyMap loaded;
    loaded.LoadFromXml(reread.child("m"));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(loaded.GetItem("v" + std::to_string(i)).AsString(), texts[i]);
        EXPECT_EQ(loaded.GetItem("t" + std::to_string(i)).Data(0, 0), texts[i]);
    }
}

TEST_F(HalPropertyXml, TableSavesNonEmptyCellsAndLoadsBack) {
    THalPropertyMap map;
    map.SetItem("tbl", Table({{"a", ""}, {"", "b"}, {"c", "d"}}));
    pugi::xml_node root = doc.append_child("m");
    map.SaveToXml(root);
    // Empty cells are left out and each written cell carries its row and column, so both are
    // needed on load to put the cells back in place.
    EXPECT_EQ(XmlText(root),
              "<m><tbl><cell row=\"0\" col=\"0\">a</cell><cell row=\"1\" col=\"1\">b</cell>"
              "<cell row=\"2\" col=\"0\">c</cell><cell row=\"2\" col=\"1\">d</cell></tbl></m>");

    THalPropertyMap loaded;
    // LoadFromXml replaces the map's content, so this entry is gone afterwards.
    loaded.GetItem("stale").SetAsString("x");
    loaded.LoadFromXml(root);
    EXPECT_FALSE(loaded.Exists("stale"));
    THalProperty& t = loaded.GetItem("tbl");
    EXPECT_EQ(Cells(t), (std::vector<std::vector<std::string>>{{"a", ""}, {"", "b"}, {"c", "d"}}));
    EXPECT_FALSE(t.Unused());
    // A loaded table counts as used but not as changed.
    EXPECT_FALSE(t.Changed());
}

TEST_F(HalPropertyXml, OneRowTableAndOneColumnListOmitTheirSingleAttribute) {
    THalPropertyMap map;
    map.SetItem("row", Table({{"x", "y"}}));
    map.SetItem("list", Table({{"p"}, {"q"}}));
    pugi::xml_node root = doc.append_child("m");
    map.SaveToXml(root);
    // With one row the row attribute is left out, with one column the col attribute; the round
    // trip below shows that loading reads a missing attribute as index 0.
    EXPECT_EQ(XmlText(root.child("row")),
              "<row><cell col=\"0\">x</cell><cell col=\"1\">y</cell></row>");
    EXPECT_EQ(XmlText(root.child("list")),
              "<list><cell row=\"0\">p</cell><cell row=\"1\">q</cell></list>");
    THalPropertyMap loaded;
    loaded.LoadFromXml(root);
    EXPECT_EQ(Cells(loaded.GetItem("row")), (std::vector<std::vector<std::string>>{{"x", "y"}}));
    EXPECT_EQ(Cells(loaded.GetItem("list")), (std::vector<std::vector<std::string>>{{"p"}, {"q"}}));
}

TEST_F(HalPropertyXml, SavingLeavesOutEntriesWithoutDataOrMarkedSo) {
    THalPropertyMap map;
    // unused, blank and blanktable have no non-empty cell, dontsave carries its flag, and skipped
    // is named in the skip list, so none of them is written.
    map.GetItem("unused");
    map.GetItem("blank").SetAsString("");
    map.SetItem("blanktable", Table({{"", ""}}));
    map.GetItem("dontsave").SetAsString("x");
    map.GetItem("dontsave").IncludeFlag(ppfDontSave);
    map.GetItem("skipped").SetAsString("x");
    map.GetItem("bundle").SetAsString("x");
    map.GetItem("bundle").IncludeFlag(ppfNotInBundle);
    map.GetItem("kept").SetAsString("x");

    pugi::xml_node masked = doc.append_child("masked");
    // The skip list is matched after folding, so SKIPPED excludes skipped; with the third argument
    // given, bundle, flagged ppfNotInBundle, is left out too, leaving only kept.
    map.SaveToXml(masked, {"SKIPPED"}, "Mask");
    std::vector<std::string> names;
    for (auto child : masked.children())
        names.emplace_back(child.name());
    EXPECT_EQ(names, std::vector<std::string>{"kept"});

    pugi::xml_node plain = doc.append_child("plain");
    // Without that argument bundle is written, its flags as empty child elements ahead of the
    // cell.
    map.SaveToXml(plain, {"skipped"});
    EXPECT_EQ(XmlText(plain.child("bundle")),
              "<bundle><flags><notinbundle/></flags><cell>x</cell></bundle>");
}

TEST_F(HalPropertyXml, FlagsAndEncryptedValuesRoundTrip) {
    THalPropertyMap map;
    map.GetItem("pass").SetAsPassword("s3cret €");
    // Adding and then removing ppfDontSave leaves ppfEncrypted as the only flag.
    map.GetItem("pass").IncludeFlag(ppfDontSave);
    map.GetItem("pass").ExcludeFlag(ppfDontSave);
    map.GetItem("flagged").SetAsString("v");
    map.GetItem("flagged").SetFlagSet({ppfInherited, ppfRevert});
    pugi::xml_node root = doc.append_child("m");
    map.SaveToXml(root);

    const pugi::xml_node pass = root.child("pass");
    EXPECT_TRUE(pass.child("flags").child("encrypted"));
    // The saved cell must be non-empty and must not contain the plain value.
    const std::string stored = pass.child("cell").text().get();
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("s3cret"), std::string::npos) << "the value must not be in clear";
    // Flags are written as lower-case empty elements, here inherited before revert.
    EXPECT_EQ(XmlText(root.child("flagged").child("flags")),
              "<flags><inherited/><revert/></flags>");

    THalPropertyMap loaded;
    loaded.LoadFromXml(root);
    // Loading deciphers the value again and restores ppfEncrypted as its only flag.
    EXPECT_EQ(loaded.GetItem("pass").AsPassword(), "s3cret €");
    EXPECT_EQ(loaded.GetItem("pass").FlagSet(), THalPropertyFlagSet{ppfEncrypted});
    EXPECT_EQ(loaded.GetItem("flagged").FlagSet(), (THalPropertyFlagSet{ppfInherited, ppfRevert}));
    EXPECT_EQ(loaded.GetItem("flagged").AsString(), "v");
}

TEST_F(HalPropertyXml, LoadingRules) {
    ASSERT_TRUE(
        doc.load_string("<m>"
                        "<Host>10.0.0.1</Host>"
                        "<host>later wins</host>"
                        "<T><flags><DontSave/><unknown/></flags><cell row='1' col='2'>x</cell>"
                        "<cell row='abc'>first</cell><other>ignored</other></T>"
                        "<onlyflags><flags><empty/></flags></onlyflags>"
                        "<masked><flags><encrypted/></flags></masked>"
                        "</m>"));
    THalPropertyMap map;
    // Element names are folded, so Host and host are one key and the later element wins. Flag
    // names match without regard to case, as DontSave shows, while unknown flags and children
    // other than flags and cell are ignored; the map ends with host, t, onlyflags and masked.
    map.LoadFromXml(doc.child("m"));
    EXPECT_EQ(map.Count(), 4);
    EXPECT_EQ(map.GetItem("host").AsString(), "later wins");
    THalProperty& t = map.GetItem("t");
    EXPECT_EQ(t.FlagSet(), THalPropertyFlagSet{ppfDontSave});
    // The row value abc reads as row 0 and, with no col, that cell lands at 0,0; the cell at row
    // 1, col 2 sizes the table to two rows of three columns.
    EXPECT_EQ(Cells(t), (std::vector<std::vector<std::string>>{{"first", "", ""}, {"", "", "x"}}));
    // An element holding only flags gives a property with no rows; its empty flag makes IsEmpty
    // true while HasNoData stays false.
    EXPECT_EQ(map.GetItem("onlyflags").RowCount(), 0);
    EXPECT_TRUE(map.GetItem("onlyflags").IsEmpty());
    EXPECT_FALSE(map.GetItem("onlyflags").HasNoData()) << "a flag counts as data";
}

// A table is as large as its highest indexes make it: up to four cells per listed cell, plus
// 4096.
TEST_F(HalPropertyXml, TablesUpToTheirCellLimitLoadFromTheirHighestIndexes) {
    // Against the limit of four cells per listed cell plus 4096: row 4099 gives 4100 x 1 cells
    // against 4 + 4096 = 4100; col 4095 gives 1 x 4096 against 8 + 4096; 800 rows x 5 columns give
    // 4000 against 8 + 4096.
    const std::vector<std::tuple<std::string, std::int32_t, std::int32_t>> cases = {
        {"<m><t><cell row='4099'>x</cell></t></m>", 4100, 1},
        {"<m><t><cell col='4095'>a</cell><cell col='7'>b</cell></t></m>", 1, 4096},
        {"<m><t><cell row='799' col='4'>a</cell><cell row='799' col='3'>b</cell></t></m>", 800, 5},
    };
    for (const auto& [xml, rows, cols] : cases) {
        pugi::xml_document d;
        ASSERT_TRUE(d.load_string(xml.c_str()));
        THalPropertyMap map;
        map.LoadFromXml(d.child("m"));
        EXPECT_EQ(map.GetItem("t").RowCount(), rows) << xml;
        EXPECT_EQ(map.GetItem("t").ColCount(), cols) << xml;
    }
}

TEST_F(HalPropertyXml, MalformedInputRaisesAndLeavesTheMapAsItWas) {
    THalPropertyMap map;
    map.GetItem("keep").SetAsString("k");
    // Each case breaks a limit: -1 is negative; row 4100 needs 4101 cells against 4100; row 1024
    // with col 1023 needs 1025 x 1024; col 4095 with row 1000 needs 1001 x 4096 against 4104.
    // Every such load is rejected as a whole, so keep survives each one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<m><t><cell row='-1'>x</cell></t></m>",
         "THalProperty.LoadFromXML: Wrong XML structure in Node: t, SubNode: cell"},
        {"<m><t><cell row='2000000000'>x</cell></t></m>",
         "THalProperty.LoadFromXML: Wrong XML structure in Node: t, SubNode: cell"},
        // Indexes each within its limit whose table is far larger than its cells.
        {"<m><t><cell row='4100'>x</cell></t></m>",
         "THalProperty.LoadFromXML: Wrong XML structure in Node: t, SubNode: cell"},
        {"<m><t><cell col='5'>a</cell><cell row='144444'>c</cell></t></m>",
         "THalProperty.LoadFromXML: Wrong XML structure in Node: t, SubNode: cell"},
        {"<m><t><cell row='1048575' col='1'>x</cell></t></m>",
         "THalProperty.LoadFromXML: Wrong XML structure in Node: t, SubNode: cell"},
        {"<m><t><cell row='1024' col='1023'>x</cell></t></m>",
         "THalProperty.LoadFromXML: Wrong XML structure in Node: t, SubNode: cell"},
        {"<m><t><cell col='4095'>a</cell><cell row='1000'>b</cell></t></m>",
         "THalProperty.LoadFromXML: Wrong XML structure in Node: t, SubNode: cell"},
    };
    for (const auto& [xml, message] : cases) {
        pugi::xml_document d;
        ASSERT_TRUE(d.load_string(xml.c_str()));
        EXPECT_EQ(ErrorOf([&] { map.LoadFromXml(d.child("m")); }), message);
        EXPECT_EQ(map.Count(), 1);
        EXPECT_EQ(map.GetItem("keep").AsString(), "k");
    }
    pugi::xml_document d;
    // An encrypted cell whose text cannot be deciphered raises; find is used because the message
    // need only contain this text and the node name.
    ASSERT_TRUE(d.load_string("<m><p><flags><encrypted/></flags><cell>not-base64!</cell></p></m>"));
    EXPECT_NE(ErrorOf([&] {
                  map.LoadFromXml(d.child("m"));
              }).find("THalProperty.LoadFromXML: Cannot decipher the value in Node: p"),
              std::string::npos);

    THalPropertyMap bad;
    // A key holding a NUL byte cannot become an element name, so saving raises and the message
    // shows the byte as backslash zero.
    bad.GetItem(std::string("a\0b", 3)).SetAsString("x");
    pugi::xml_node root = doc.append_child("m");
    EXPECT_EQ(ErrorOf([&] { bad.SaveToXml(root); }),
              "Error while saving to XML: PropertyMap name with null-bytes: a\\0b");
}

TEST(HalPropertyWire, ExactBytesOfASingleValue) {
    THalPropertyMap map;
    map.GetItem("A").SetAsString("hi");
    map.GetItem("A").IncludeFlag(ppfEncrypted);
    THalStreamWriter out;
    map.IOWrite(out);
    const std::vector<std::uint8_t> expected = {1, 0, 0, 0,                  // one entry
                                                2, 0, 0, 0, 'a', 0,          // key "a"
                                                1,                           // single value
                                                4, 0, 0, 0, 'h', 0, 'i', 0,  // "hi"
                                                1, 0, 0, 0};  // ppfEncrypted is bit 0
    EXPECT_EQ(out.Bytes(), expected);
    // 4 + (4 + 2 x key) + (10 + 2 x value): one byte more than written.
    EXPECT_EQ(map.IOSize(), 24);

    // A table counts 6 + both lists, a list 8 + (4 + 2 x text) per cell.
    THalPropertyMap tables;
    tables.SetItem("t", Table({{"ab", ""}}));
    // Here the key t adds 4 + 2, the data list adds 8 plus 4 + 4 for ab and 4 for the empty cell,
    // and the empty lookup list adds only its 8.
    EXPECT_EQ(tables.IOSize(), 4 + (4 + 2) + 6 + (8 + 4 + 4 + 4) + 8);
}

TEST(HalPropertyWire, MapRoundTripKeepsTablesLookupsFlagsAndTexts) {
    THalPropertyMap map;
    map.GetItem("single").SetAsString("Grüße €");
    map.GetItem("bytes").SetAsString(std::string("\xff\x00\xc3", 3));
    map.SetItem("table", Table({{"a", ""}, {"b", "c"}}));
    // The lookup cell and the flag pair check that the stream carries more than the data list.
    map.GetItem("table").LookupList().SetData(0, 0, "choice");
    map.GetItem("table").SetFlagSet({ppfNotInBundle, ppfEmpty});
    map.GetItem("emptylist");
    // An entry with an extra column but no rows must still come back as used with two columns.
    map.GetItem("emptylist").AddColumn();

    THalStreamWriter out;
    map.IOWrite(out);
    // IOSize is an upper bound on the written size, not an exact count.
    EXPECT_GE(map.IOSize(), static_cast<std::int64_t>(out.Size()));

    THalPropertyMap back;
    // IORead replaces the map's content, so the stale entry must be gone and exactly the four
    // written entries remain.
    back.GetItem("stale");
    THalStreamReader in(out.Bytes());
    back.IORead(in);
    // Every written byte must be consumed.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(back.Count(), 4);
    EXPECT_EQ(back.GetItem("single").AsString(), "Grüße €");
    EXPECT_EQ(back.GetItem("bytes").AsString(), std::string("\xff\x00\xc3", 3));
    THalProperty& t = back.GetItem("table");
    EXPECT_EQ(Cells(t), (std::vector<std::vector<std::string>>{{"a", ""}, {"b", "c"}}));
    EXPECT_EQ(t.LookupList().GetData(0, 0), "choice");
    EXPECT_EQ(t.FlagSet(), (THalPropertyFlagSet{ppfNotInBundle, ppfEmpty}));
    EXPECT_EQ(t.Owner(), &back);
    EXPECT_FALSE(back.GetItem("emptylist").Unused());
    EXPECT_EQ(back.GetItem("emptylist").ColCount(), 2);
}

TEST(HalPropertyWire, DamagedInputRaisesInsteadOfReadingOrAllocatingWildly) {
    THalPropertyMap map;
    map.SetItem("table", Table({{"a", "b"}}));
    THalStreamWriter out;
    map.IOWrite(out);
    const auto& bytes = out.Bytes();
    // Every proper prefix of a valid stream, down to zero bytes, must raise rather than yield a
    // partial map.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        THalPropertyMap back;
        THalStreamReader in(std::span(bytes.data(), cut));
        EXPECT_THROW(back.IORead(in), THalPropertyException) << "cut at " << cut;
    }
    const std::vector<std::vector<std::uint8_t>> damaged = {
        {0xff, 0xff, 0xff, 0x7f},                            // absurd entry count
        {1, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0x0f,  // 268 million rows
         1, 0, 0, 0, 0, 0, 0, 0},
        {1, 0, 0, 0, 3, 0, 0, 0, 'a', 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // odd text length
        {1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0},                // unknown value kind
    };
    // Each damaged stream must raise, and the failed read must leave the entry already in the map
    // as it was.
    for (const auto& d : damaged) {
        THalPropertyMap back;
        back.GetItem("keep").SetAsString("k");
        THalStreamReader in(d);
        EXPECT_THROW(back.IORead(in), THalPropertyException);
        EXPECT_EQ(back.GetItem("keep").AsString(), "k");
    }
}
