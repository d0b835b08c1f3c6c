/*
 * Exercises THalVariant, a tagged value that keeps data of up to eight bytes inline and longer
 * strings in an owned heap buffer, together with getters that convert it to each integer, float
 * and text form. Table-driven tests pair a Setter lambda with expected results. The read helper
 * turns each integer getter's outcome into text, or into the name of the error it raised, so one
 * table can mix values and failures. Other groups cover byte slicing, endian swapping, retyping,
 * setValue by numeric type code, and TCastHelper's choice of width for negative numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "values/HalVariant.h"

namespace {

using VT = THalVarType;
using Bytes = std::vector<uint8_t>;
using Setter = std::function<void(THalVariant&)>;

// Integer targets in the same order as the table in name, which indexes that table by the enum's
// ordinal.
enum class Tgt { I8, I16, I32, I64, U8, U16, U32, U64 };

const char* name(Tgt t) {
    static const char* names[] = {"i8", "i16", "i32", "i64", "u8", "u16", "u32", "u64"};
    // Valid only for the eight enumerators; a new Tgt needs a matching entry here.
    return names[static_cast<int>(t)];
}

// The getter's result as text, or which error it raised.
std::string read(const THalVariant& v, Tgt t) {
    // Only the two value errors are caught; any other exception propagates and fails the test.
    try {
        switch (t) {
            case Tgt::I8:
                return std::to_string(v.getShortInt());
            case Tgt::I16:
                return std::to_string(v.getSmallInt());
            case Tgt::I32:
                return std::to_string(v.getInteger());
            case Tgt::I64:
                return std::to_string(v.getInt64());
            case Tgt::U8:
                return std::to_string(v.getByte());
            case Tgt::U16:
                return std::to_string(v.getWord());
            case Tgt::U32:
                return std::to_string(v.getUInteger());
            case Tgt::U64:
                return std::to_string(v.getUInt64());
        }
    } catch (const TValueRangeError&) {
        return "range";
    } catch (const TValueConversionError&) {
        return "conversion";
    }
    // Reached only if t lies outside the enumerators, since the switch has no default.
    return "?";
}

Setter str(std::string s) {
    // The string is captured by value, so the setter stays usable after the argument is gone.
    return [s](THalVariant& v) { v.setString(s); };
}

TEST(HalVariantStorage, ShortStringsInlineLongOnesOnTheHeap) {
    struct Case {
        std::string text;
        uint16_t type;
    };
    // Eight bytes is the inline limit: "12345678" stays inline, while nine bytes, embedded NULs
    // included, go to the heap.
    const std::vector<Case> cases = {
        {"", VT::hvtInlineString},
        {"1", VT::hvtInlineString},
        {"12345678", VT::hvtInlineString},
        {"123456789", VT::hvtHeapString},
        {std::string("ab\0cd\0efgh", 10), VT::hvtHeapString},
        {std::string(1000, 'x'), VT::hvtHeapString},
    };
    for (const auto& c : cases) {
        THalVariant v;
        v.setString(c.text);
        EXPECT_EQ(v.asVarType(), c.type) << c.text.size();
        // A string's entry count equals its byte length, embedded NULs included.
        EXPECT_EQ(v.getEntryCount(), static_cast<int32_t>(c.text.size()));
        EXPECT_EQ(v.getString(), c.text);
        // Only heap strings report allocated memory; inline ones report zero.
        EXPECT_EQ(v.getMemAlloced() > 0, c.type == VT::hvtHeapString);
        if (c.type == VT::hvtHeapString) {
            EXPECT_EQ(v.getPAnsiChar()[c.text.size()], '\0');  // NUL follows heap data
        }
    }
    THalVariant v;
    v.setString("12345678");
    // Digit text parses as an integer whether it sits inline or on the heap.
    EXPECT_EQ(v.getInteger(), 12345678);
    v.setString("123456789");
    EXPECT_EQ(v.getInteger(), 123456789);
}

TEST(HalVariantStorage, ByteAndWordArraysAndPointerSetters) {
    THalVariant v;
    const Bytes eight = {1, 2, 3, 4, 5, 6, 7, 8};
    // Eight bytes fit inline as a byte array, but nine do not and are stored as a heap string.
    v.setBytes(eight);
    EXPECT_EQ(v.asVarType(), VT::hvtByteArray);
    const Bytes nine = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    v.setBytes(nine);
    EXPECT_EQ(v.asVarType(), VT::hvtHeapString);
    // A count of 100 is clipped to the nine stored bytes.
    EXPECT_EQ(v.getTBytes(100, 0), nine);

    const uint16_t words[] = {1, 2, 3, 4, 5};
    v.setWords(words, 5);
    EXPECT_EQ(v.asVarType(), VT::hvtWordArray);
    // Only four 16-bit words fit in 64 bits, so the fifth word is dropped.
    EXPECT_EQ(v.getEntryCount(), 4);
    EXPECT_EQ(v.getWords(), (TWordArrIn64Bits{1, 2, 3, 4}));
    // A word array has no text form and yields an empty string.
    EXPECT_EQ(v.getString(), "");

    // The C-string setter stops at the first NUL and returns the number of chars stored, here 3.
    EXPECT_EQ(v.setPAnsiChar("abc\0def"), 3u);
    EXPECT_EQ(v.getString(), "abc");
    // A null pointer stores nothing and returns 0, even with a nonzero length.
    EXPECT_EQ(v.setPAnsiCharLen(nullptr, 5), 0u);
    const std::string s = "hello";
    EXPECT_EQ(v.setPAnsiStringLen(&s, 99), 5u);  // never reads past the string
    EXPECT_EQ(v.getString(), "hello");
    EXPECT_EQ(v.setPAnsiStringLen(nullptr, 3), 0u);
}

TEST(HalVariantStorage, MissingDataAndImpossibleLengths) {
    THalVariant v;
    v.setInteger(3);
    const char small[] = "abc";
    // A length beyond the entry counter is refused before any byte is read.
    EXPECT_THROW(v.setChars(small, SIZE_MAX), TValueRangeError);
    // INT32_MAX + 1 is the smallest length the entry count cannot hold, so it is refused too.
    EXPECT_THROW(v.setChars(small, size_t{INT32_MAX} + 1), TValueRangeError);
    // The refused calls left the previous value in place.
    EXPECT_EQ(v.getInteger(), 3);
    // A null source with a length still sets the requested type, but with zero entries.
    v.setBytes(nullptr, 5);
    EXPECT_EQ(v.asVarType(), VT::hvtByteArray);
    EXPECT_EQ(v.getEntryCount(), 0);
    v.setWords(nullptr, 3);
    EXPECT_EQ(v.getEntryCount(), 0);
    v.setChars(nullptr, 12);
    EXPECT_EQ(v.getString(), "");
}

TEST(HalVariantStorage, HeapBufferIsKeptWhenLongEnough) {
    THalVariant v;
    v.setString(std::string(20, 'a'));
    const uint8_t* first = v.getDataPointer();
    // Twenty chars need 21 bytes: one per char plus the trailing NUL.
    EXPECT_EQ(v.getMemAlloced(), 21u);
    v.setString(std::string(12, 'b'));
    // Twelve chars fit the 21-byte buffer, so the same pointer is reused and the size stays 21.
    EXPECT_EQ(v.getDataPointer(), first);
    EXPECT_EQ(v.getMemAlloced(), 21u);
    EXPECT_EQ(v.getString(), std::string(12, 'b'));
    v.setString(std::string(40, 'c'));
    // Forty chars need 41 bytes, more than 21, so a new buffer replaces the old one.
    EXPECT_NE(v.getDataPointer(), first);
    EXPECT_EQ(v.getMemAlloced(), 41u);
    v.setInteger(7);
    // Storing a number releases the heap buffer.
    EXPECT_EQ(v.getMemAlloced(), 0u);
    EXPECT_EQ(v.getInteger(), 7);
}

TEST(HalVariantStorage, StoringPartOfItsOwnDataIsSafe) {
    // The later views point into the variant's own buffer, so setString must take the source bytes
    // before it reuses or releases that storage.
    THalVariant heap;
    heap.setString("0123456789abcdefghij");
    heap.setString(std::string_view(heap.getPAnsiChar() + 5, 12));  // overlapping, reused
    EXPECT_EQ(heap.getString(), "56789abcdefg");
    heap.setString(std::string_view(heap.getPAnsiChar() + 2, 4));  // heap to inline
    EXPECT_EQ(heap.getString(), "789a");
    heap.setString(std::string_view(heap.getPAnsiChar() + 1, 2));  // inline to inline
    EXPECT_EQ(heap.getString(), "89");
}

TEST(HalVariantStorage, CopiesAreDeepAndMovesLeaveEmpty) {
    THalVariant a;
    a.setString("a long heap string");
    THalVariant b(a);
    THalVariant c;
    c.setInteger(1);
    c = a;
    // The copy holds its own buffer rather than sharing a's.
    EXPECT_NE(b.getDataPointer(), a.getDataPointer());
    a.setString("changed and long enough");
    // Changing a afterwards leaves both copies intact.
    EXPECT_EQ(b.getString(), "a long heap string");
    EXPECT_EQ(c.getString(), "a long heap string");

    THalVariant d(std::move(b));
    EXPECT_EQ(d.getString(), "a long heap string");
    // A moved-from variant is left empty.
    EXPECT_EQ(b.asVarType(), VT::hvtEmpty);  // NOLINT(bugprone-use-after-move)
    c = std::move(d);
    EXPECT_EQ(c.getString(), "a long heap string");
    // Init clears the value to empty and releases any heap memory.
    c.Init();
    EXPECT_EQ(c.asVarType(), VT::hvtEmpty);
    EXPECT_EQ(c.getMemAlloced(), 0u);
    // Self-assignment of an empty value leaves it empty.
    c.Assign(c);
    EXPECT_EQ(c.asVarType(), VT::hvtEmpty);
}

TEST(HalVariantStorage, RecordsFromOutsideAreCopiedWithinTheirBounds) {
    THalVariantRec rec;
    rec.VType = VT::hvtInlineString;
    rec.VEntryCount = 1000;  // more entries than inline data
    std::memcpy(rec.VCharArr, "abcdefgh", 8);
    // Constructing from a raw record copies only the eight inline bytes, despite the entry count
    // of 1000.
    THalVariant v(rec);
    EXPECT_EQ(v.getString(), "abcdefgh");

    rec.VType = VT::hvtHeapString;
    rec.VPointer = nullptr;
    rec.VEntryCount = 50;
    // A heap record with a null pointer yields empty text instead of being read through.
    v.Assign(rec);
    EXPECT_EQ(v.getString(), "");

    char external[] = "external heap data";
    rec.VPointer = reinterpret_cast<uint8_t*>(external);
    rec.VEntryCount = 8;
    rec.VMemAlloced = 19;
    // Only VEntryCount bytes are taken, eight of the 19, so the text ends at "external".
    v.Assign(rec);
    external[0] = 'X';
    EXPECT_EQ(v.getString(), "external");  // duplicated, not borrowed
    EXPECT_NE(v.getPAnsiChar(), external);
}

// Each integer getter either converts, raises a range error or raises a conversion error,
// depending on source type and target width, and read names which one happened. In the rows shown,
// two raw bytes "\x01\x02" read as the little-endian i16 513, which is too large for u8.
// Non-numeric text such as "abc" raises a conversion error for i16, while the 32- and 64-bit
// targets give their maximum.
TEST(HalVariantConvert, IntegerTargetsFollowRangeAndSignExtensionRules) {
    struct Case {
        std::string name;
        Setter set;
        std::vector<std::pair<Tgt, std::string>> reads;
    };
    const std::string u64max = "18446744073709551615";
    // Each case sets one value and reads some targets. A negative i8 or i16 reads as u32 or u64 by
    // sign extension (i16 -1 gives 4294967295) but not as u8 or u16. Doubles truncate toward zero,
    // so -0.5 reads as u64 0 and -2.9 as -2. Text "5000000000" read as i32 keeps the low 32 bits:
    // 5000000000 - 4294967296 = 705032704. An empty value gives each type's maximum.
    const std::vector<Case> cases = {
        {"u32 3000000000",
         [](THalVariant& v) { v.setUInteger(3000000000u); },
         {{Tgt::I32, "range"},
          {Tgt::I64, "3000000000"},
          {Tgt::U32, "3000000000"},
          {Tgt::U64, "3000000000"},
          {Tgt::U16, "range"}}},
        {"i16 -1",
         [](THalVariant& v) { v.setSmallInt(-1); },
         {{Tgt::U32, "4294967295"},
          {Tgt::U64, u64max},
          {Tgt::U16, "range"},
          {Tgt::U8, "range"},
          {Tgt::I8, "-1"},
          {Tgt::I64, "-1"}}},
        {"i8 -1",
         [](THalVariant& v) { v.setShortInt(-1); },
         {{Tgt::U32, "4294967295"}, {Tgt::U64, u64max}, {Tgt::U8, "range"}}},
        {"i32 -1",
         [](THalVariant& v) { v.setInteger(-1); },
         {{Tgt::U32, "range"}, {Tgt::U64, u64max}, {Tgt::I16, "-1"}}},
        {"i32 70000",
         [](THalVariant& v) { v.setInteger(70000); },
         {{Tgt::I16, "range"}, {Tgt::U16, "range"}, {Tgt::U32, "70000"}}},
        {"i64 -1",
         [](THalVariant& v) { v.setInt64(-1); },
         {{Tgt::U64, u64max}, {Tgt::U32, "range"}, {Tgt::I32, "-1"}}},
        {"i64 min",
         [](THalVariant& v) { v.setInt64(INT64_MIN); },
         {{Tgt::I32, "range"}, {Tgt::U64, "9223372036854775808"}}},
        {"u64 max",
         [](THalVariant& v) { v.setUInt64(UINT64_MAX); },
         {{Tgt::I64, "-1"}, {Tgt::U32, "range"}, {Tgt::I32, "range"}}},
        {"u8 200",
         [](THalVariant& v) { v.setByte(200); },
         {{Tgt::I8, "range"}, {Tgt::I16, "200"}, {Tgt::U64, "200"}}},
        {"u16 65535",
         [](THalVariant& v) { v.setWord(65535); },
         {{Tgt::I16, "range"}, {Tgt::I32, "65535"}}},
        {"double 2.9",
         [](THalVariant& v) { v.setDouble(2.9); },
         {{Tgt::I32, "2"}, {Tgt::U8, "2"}, {Tgt::U64, "2"}}},
        {"double -2.9",
         [](THalVariant& v) { v.setDouble(-2.9); },
         {{Tgt::I32, "-2"},
          {Tgt::I64, "-2"},
          {Tgt::U32, "4294967294"},  // low bits, no range check
          {Tgt::U64, "range"},
          {Tgt::U16, "range"}}},
        {"double -0.5", [](THalVariant& v) { v.setDouble(-0.5); }, {{Tgt::U64, "0"}}},
        {"double 300.5",
         [](THalVariant& v) { v.setDouble(300.5); },
         {{Tgt::U8, "range"}, {Tgt::I16, "300"}}},
        {"double 1e30",
         [](THalVariant& v) { v.setDouble(1e30); },
         {{Tgt::I64, "range"}, {Tgt::U32, "range"}, {Tgt::U64, "range"}}},
        {"double NaN",
         [](THalVariant& v) { v.setDouble(std::nan("")); },
         {{Tgt::I32, "range"}, {Tgt::U64, "range"}}},
        {"float 3.5", [](THalVariant& v) { v.setFloat(3.5f); }, {{Tgt::I16, "3"}}},
        {"text 12345678", str("12345678"), {{Tgt::I32, "12345678"}, {Tgt::U8, "range"}}},
        {"text  -5 ",
         str(" -5 "),
         {{Tgt::I32, "-5"}, {Tgt::I8, "conversion"}, {Tgt::U32, "4294967295"}}},
        {"text abc",
         str("abc"),
         {{Tgt::I32, "2147483647"},
          {Tgt::I64, "9223372036854775807"},
          {Tgt::U32, "4294967295"},
          {Tgt::U64, u64max},
          {Tgt::I16, "conversion"}}},
        {"heap text abcdefghij",
         str("abcdefghij"),
         {{Tgt::U8, "conversion"}, {Tgt::I16, "conversion"}}},
        {"heap text 300", str("      300"), {{Tgt::U8, "range"}, {Tgt::I16, "300"}}},
        {"heap text 70000", str("     70000"), {{Tgt::I16, "range"}, {Tgt::I32, "70000"}}},
        {"text 5000000000",
         str("5000000000"),
         {{Tgt::I32, "705032704"}, {Tgt::U32, "705032704"}, {Tgt::I64, "5000000000"}}},
        {"text too big for 64 bits",
         str("99999999999999999999"),
         {{Tgt::I64, "9223372036854775807"}, {Tgt::U64, u64max}, {Tgt::I16, "conversion"}}},
        {"empty text", str(""), {{Tgt::I8, "127"}, {Tgt::U16, "65535"}, {Tgt::I32, "2147483647"}}},
        {"blank text", str("   "), {{Tgt::I8, "127"}, {Tgt::U8, "255"}}},
        {"binary text 01 02",
         str(std::string("\x01\x02", 2)),
         {{Tgt::I16, "513"}, {Tgt::U8, "range"}, {Tgt::I32, "2147483647"}}},
        {"binary text 05", str("\x05"), {{Tgt::U8, "5"}}},
        {"byte array",
         [](THalVariant& v) {
             // Bytes 1 to 8 read as a little-endian u64 give 0x0807060504030201, which is
             // 578437695752307201.
             v.setBytes(Bytes{1, 2, 3, 4, 5, 6, 7, 8});
         },
         {{Tgt::U64, "578437695752307201"}, {Tgt::I32, "2147483647"}, {Tgt::U8, "255"}}},
        {"word array",
         [](THalVariant& v) {
             // Words 1 and 2 read as a u64 give 1 + 2 × 65536 = 131073, while the i64 getter gives
             // its maximum instead.
             const uint16_t w[] = {1, 2};
             v.setWords(w, 2);
         },
         {{Tgt::U64, "131073"}, {Tgt::I64, "9223372036854775807"}}},
        {"empty",
         [](THalVariant&) {},
         {{Tgt::I8, "127"},
          {Tgt::I16, "32767"},
          {Tgt::I32, "2147483647"},
          {Tgt::I64, "9223372036854775807"},
          {Tgt::U8, "255"},
          {Tgt::U16, "65535"},
          {Tgt::U32, "4294967295"},
          {Tgt::U64, u64max}}},
    };
    for (const auto& c : cases) {
        THalVariant v;
        c.set(v);
        for (const auto& [target, expected] : c.reads) {
            EXPECT_EQ(read(v, target), expected) << c.name << " as " << name(target);
        }
    }
}

TEST(HalVariantConvert, DefaultArgumentReplacesOnlyMissingValues) {
    THalVariant v;
    // An empty variant is a missing value, so the given default is returned.
    EXPECT_EQ(v.getByte(7), 7);
    // Without a default, a missing float reads as NaN.
    EXPECT_TRUE(std::isnan(v.getFloat()));
    EXPECT_EQ(v.getDouble(1.5), 1.5);
    v.setString("abc");
    // Unparseable text also counts as missing and takes the default.
    EXPECT_EQ(v.getInteger(5), 5);
    EXPECT_EQ(v.getUInt64(9), 9u);
    v.setUInteger(3000000000u);
    EXPECT_THROW(v.getInteger(5), TValueRangeError);  // a range error is no missing value
    int32_t i = 0;
    THalVariant text;
    text.setString("x");
    // getValue reports success even for unparseable text, writing the i32 maximum and a NaN
    // double.
    EXPECT_TRUE(text.getValue(i));
    EXPECT_EQ(i, 2147483647);
    double d = 0;
    EXPECT_TRUE(text.getValue(d));
    EXPECT_TRUE(std::isnan(d));
}

TEST(HalVariantConvert, ErrorMessagesNameTheValue) {
    THalVariant v;
    v.setUInteger(3000000000u);
    try {
        v.getInteger();
        ADD_FAILURE() << "no range error";
    } catch (const TValueRangeError& e) {
        EXPECT_NE(std::string(e.what()).find("3000000000"), std::string::npos) << e.what();
    }
    v.setString("not-a-number");
    try {
        v.getByte();
        ADD_FAILURE() << "no conversion error";
    } catch (const TValueConversionError& e) {
        EXPECT_NE(std::string(e.what()).find("not-a-number"), std::string::npos) << e.what();
    }
}

TEST(HalVariantConvert, FloatTargets) {
    const TFormatSettings comma{',', '.'};
    THalVariant v;
    v.setUInt64(UINT64_MAX);
    // UINT64_MAX rounds to 2^64 as a double, 1.8446744073709552e19.
    EXPECT_DOUBLE_EQ(v.getDouble(), 1.8446744073709552e19);
    EXPECT_FLOAT_EQ(v.getFloat(), 1.8446744e19f);
    v.setInt64(-5);
    EXPECT_EQ(v.getDouble(), -5.0);

    struct Case {
        std::string text;
        TFormatSettingsPtr fmt;
        double expected;  // NaN: the default
    };
    const double nan = std::nan("");
    // Surrounding spaces are ignored and the decimal separator comes from the settings, a dot when
    // none are given. Thousands groups, inf, nan, hex, empty text and overflowing values such as
    // 1e999 all fall back to NaN.
    const std::vector<Case> cases = {
        {"3.25", nullptr, 3.25}, {" 3.25 ", nullptr, 3.25}, {"3,25", &comma, 3.25},
        {"3,25", nullptr, nan},  {"3.25", &comma, nan},     {"-1e3", nullptr, -1000},
        {".5", nullptr, 0.5},    {"1,000.5", nullptr, nan}, {"abc", nullptr, nan},
        {"inf", nullptr, nan},   {"nan", nullptr, nan},     {"0x10", nullptr, nan},
        {"1e999", nullptr, nan}, {"", nullptr, nan},
    };
    for (const auto& c : cases) {
        v.setString(c.text);
        const double got = v.getDouble(c.fmt);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got)) << c.text << " gave " << got;
        } else {
            EXPECT_DOUBLE_EQ(got, c.expected) << c.text;
        }
    }
    v.setString("1e300");
    EXPECT_EQ(v.getFloat(2.0f), 2.0f);  // too large for a single: default, no error
    v.setDouble(1e300);
    // A stored double outside float range raises a range error, unlike the same value given as
    // text.
    EXPECT_THROW(v.getFloat(), TValueRangeError);
    v.setBytes(Bytes{1, 2});
    // A byte array has no float form and gives NaN.
    EXPECT_TRUE(std::isnan(v.getDouble()));
}

TEST(HalVariantText, TextFormByType) {
    struct Case {
        std::string name;
        Setter set;
        std::string expected;
    };
    // Floats print through the fifteen-digit text form, so 0.1f widened to double shows as
    // 0.100000001490116. Byte arrays keep embedded NULs, while word arrays and empty values give
    // empty text.
    const std::vector<Case> cases = {
        {"i32", [](THalVariant& v) { v.setInteger(-5); }, "-5"},
        {"i8", [](THalVariant& v) { v.setShortInt(-128); }, "-128"},
        {"u8", [](THalVariant& v) { v.setByte(255); }, "255"},
        {"u64", [](THalVariant& v) { v.setUInt64(UINT64_MAX); }, "18446744073709551615"},
        {"double", [](THalVariant& v) { v.setDouble(2.5); }, "2.5"},
        {"double big", [](THalVariant& v) { v.setDouble(1.8446744073709552e19); },
         "1.84467440737096E19"},
        {"float", [](THalVariant& v) { v.setFloat(0.1f); }, "0.100000001490116"},
        {"bytes",
         [](THalVariant& v) {
             v.setBytes(Bytes{'A', 0, 'B'});
         },
         std::string("A\0B", 3)},
        {"words",
         [](THalVariant& v) {
             const uint16_t w[] = {65};
             v.setWords(w, 1);
         },
         ""},
        {"empty", [](THalVariant&) {}, ""},
    };
    for (const auto& c : cases) {
        THalVariant v;
        c.set(v);
        EXPECT_EQ(v.getString(), c.expected) << c.name;
        EXPECT_EQ(v.asString(), c.expected) << c.name;
    }
    THalVariant v;
    v.setDouble(2.5);
    // toString follows the global override, so the override is cleared before the test ends;
    // otherwise later tests would format with a comma.
    SetDefaultFormatSettingsOverride(TFormatSettings{',', '.'});
    EXPECT_EQ(v.toString(), "2,5");
    ClearDefaultFormatSettingsOverride();
    EXPECT_EQ(v.toString(), "2.5");
}

TEST(HalVariantBytes, TBytesTakesAtMostCountFromOffset) {
    struct Case {
        std::string name;
        Setter set;
        size_t count;
        size_t offset;
        Bytes expected;
    };
    // Each slice takes min(count, bytes left after offset). Offset 6 of eight bytes with count 4
    // yields only G and H, and any offset at or past the end yields nothing.
    const std::vector<Case> cases = {
        {"last two of eight", str("ABCDEFGH"), 4, 6, {'G', 'H'}},
        {"offset at end", str("ABCDEFGH"), 4, 8, {}},
        {"offset far out", str("ABCDEFGH"), 4, SIZE_MAX, {}},
        {"count zero", str("ABCDEFGH"), 0, 0, {}},
        {"heap middle", str("0123456789abcdefghij"), 5, 15, {'f', 'g', 'h', 'i', 'j'}},
        {"u32", [](THalVariant& v) { v.setUInteger(0x04030201); }, 4, 0, {1, 2, 3, 4}},
        {"word array",
         [](THalVariant& v) {
             // The two words lay out as bytes 1, 2, 3, 4, so offset 1 with count 8 is clipped to
             // the three bytes 2, 3, 4.
             const uint16_t w[] = {0x0201, 0x0403};
             v.setWords(w, 2);
         },
         8,
         1,
         {2, 3, 4}},
        {"empty", [](THalVariant&) {}, 4, 0, {}},
    };
    for (const auto& c : cases) {
        THalVariant v;
        c.set(v);
        EXPECT_EQ(v.getTBytes(c.count, c.offset), c.expected) << c.name;
    }
}

TEST(HalVariantBytes, BitStringAsNumber) {
    THalVariant v;
    EXPECT_EQ(v.reInterpretBitStrAsUInt64(8, 0, 77), 77u);  // no entries
    v.setBytes(Bytes{0x80, 0x01});
    // Count and offset are in bits, so these two bytes hold 16 bits.
    EXPECT_EQ(v.reInterpretBitStrAsUInt64(16, 0, 77), 0x8001u);
    EXPECT_EQ(v.reInterpretBitStrAsUInt64(8, 8, 77), 0x80u);
    EXPECT_EQ(v.reInterpretBitStrAsUInt64(72, 0, 77), 77u);  // count above 71
    EXPECT_EQ(v.reInterpretBitStrAsUInt64(8, 24, 77), 77u);  // offset beyond the entries
    v.setString(std::string(20, '\x80'));
    // Reading also works on heap strings, here at the last of twenty bytes.
    EXPECT_EQ(v.reInterpretBitStrAsUInt64(8, 19 * 8, 77), 1u);
}

TEST(HalVariantBytes, UnMarshallSwapsBigEndianData) {
    THalVariant v;
    v.setUInteger(0x01020304);
    // Little-endian data is left as stored.
    v.UnMarshallBytes(TEndian::Little, VT::hvtUInteger);
    EXPECT_EQ(v.getUInteger(), 0x01020304u);
    // For a 32-bit type, big-endian data has its first four bytes reversed, so 0x01020304 becomes
    // 0x04030201.
    v.UnMarshallBytes(TEndian::Big, VT::hvtUInteger);
    EXPECT_EQ(v.getUInteger(), 0x04030201u);

    v.setBytes(Bytes{1, 2, 3, 4, 5, 6});
    // Only the first four of six bytes are swapped for a 32-bit type; bytes 5 and 6 stay put.
    v.UnMarshallBytes(TEndian::Big, VT::hvtUInteger);
    EXPECT_EQ(v.getTBytes(8, 0), (Bytes{4, 3, 2, 1, 5, 6}));

    v.setString("0123456789");
    // For a 64-bit type the first eight of ten chars are reversed, "01234567" becoming "76543210",
    // and "89" stays.
    v.UnMarshallBytes(TEndian::Big, VT::hvtInt64);
    EXPECT_EQ(v.getString(), "7654321089");

    THalVariant empty;
    // An empty variant has nothing to swap and stays empty.
    empty.UnMarshallBytes(TEndian::Big, VT::hvtUInt64);
    EXPECT_EQ(empty.asVarType(), VT::hvtEmpty);
}

TEST(HalVariantBytes, ChangingTheTypeCodeKeepsTheBytes) {
    THalVariant v;
    v.setBytes(Bytes{1, 2, 3, 4});
    // Retyping keeps the bytes, so 1, 2, 3, 4 read as a little-endian u32 give 0x04030201, now
    // counted as one entry.
    v.setVarType(VT::hvtUInteger);
    EXPECT_EQ(v.getUInteger(), 0x04030201u);
    EXPECT_EQ(v.getEntryCount(), 1);

    v.setString("ABCDEFGHIJ");  // heap
    // The first eight bytes of a heap string survive retyping to a 64-bit number, and the heap
    // buffer is released.
    v.setVarType(VT::hvtUInt64);
    EXPECT_EQ(v.getMemAlloced(), 0u);
    EXPECT_EQ(v.getTBytes(8, 0), (Bytes{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}));

    v.setBytes(Bytes{'x', 'y', 'z'});
    // Going the other way allocates a heap buffer for the three bytes.
    v.setVarType(VT::hvtHeapString);
    EXPECT_GT(v.getMemAlloced(), 0u);
    EXPECT_EQ(v.getString(), "xyz");

    v.setBytes(Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    // The entry count follows the new element size: 8 bytes hold 4 words, and the data length is
    // unchanged.
    v.setVarType(VT::hvtWordArray);
    EXPECT_EQ(v.getEntryCount(), 4);
    EXPECT_EQ(v.dataByteLength(), 8u);
}

TEST(HalVariantSetValue, TextStoredByTypeCode) {
    const TFormatSettings comma{',', '.'};
    struct Case {
        uint16_t code;
        std::string text;
        TFormatSettingsPtr fmt;
        std::string outcome;  // "false", "range", or the stored type and text
    };
    // For code 2, 3000000000 makes setValue return false and leave the value alone, while 40000
    // raises a range error. Text for codes 0 and 256 is stored as 8193, with code 0 trimming "  hi
    // " to "hi", and code 11 is stored as 2.
    const std::vector<Case> cases = {
        {2, "123", nullptr, "2:123"},
        {11, " 5 ", nullptr, "2:5"},
        {2, "40000", nullptr, "range"},
        {2, "3000000000", nullptr, "false"},
        {3, " 42 ", nullptr, "3:42"},
        {3, "3000000000", nullptr, "false"},
        {3, "abc", nullptr, "false"},
        {4, "1.5", nullptr, "4:1.5"},
        {4, "1e300", nullptr, "range"},
        {5, "2,5", &comma, "5:2,5"},
        {5, "2,5", nullptr, "false"},
        {16, "-128", nullptr, "16:-128"},
        {16, "128", nullptr, "range"},
        {17, "-1", nullptr, "range"},
        {18, "65535", nullptr, "18:65535"},
        {19, "4294967295", nullptr, "19:4294967295"},
        {19, "4294967296", nullptr, "range"},
        {20, "-9223372036854775808", nullptr, "20:-9223372036854775808"},
        {21, "18446744073709551615", nullptr, "21:18446744073709551615"},
        {21, "-1", nullptr, "false"},
        {8209, "AB", nullptr, "8209:AB"},
        {8210, "ABCDEFGHIJ", nullptr, "256:ABCDEFGHIJ"},
        {0, "  hi ", nullptr, "8193:hi"},
        {256, "x", nullptr, "8193:x"},
        {99, "x", nullptr, "3:-7"},  // unknown code stores nothing
    };
    for (const auto& c : cases) {
        THalVariant v;
        // The value -7 marks whether a failed or unknown conversion left the old value in place.
        v.setInteger(-7);
        std::string outcome;
        try {
            const bool ok = v.setValue(c.code, c.text, c.fmt);
            if (ok) {
                // Floats are shown with the settings they were parsed with.
                const std::string text =
                    (v.asVarType() == VT::hvtDouble && c.fmt) ? "2,5" : v.getString();
                outcome = std::to_string(v.asVarType()) + ":" + text;
                if (c.code == 5 && c.fmt) {
                    EXPECT_EQ(v.getDouble(), 2.5);
                }
            } else {
                outcome = "false";
                EXPECT_EQ(v.getInteger(), -7) << "failed conversion changed the value";
            }
        } catch (const TValueRangeError&) {
            outcome = "range";
        }
        EXPECT_EQ(outcome, c.outcome) << c.code << " '" << c.text << "'";
    }
}

TEST(HalVariantSetValue, NumberStoredByTypeCode) {
    struct Case {
        uint16_t code;
        uint64_t value;
        std::string outcome;
    };
    // Numbers go through the same codes. UINT64_MAX is stored as-is under 21, reads as -1 under
    // 20, and under 0 is stored as 8193 showing -1. Codes 8209 and 8210 store the number under 21.
    const std::vector<Case> cases = {
        {0, UINT64_MAX, "8193:-1"},
        {256, 12345678901ull, "256:12345678901"},
        {2, 40000, "range"},
        {11, 7, "2:7"},
        {3, 2147483647, "3:2147483647"},
        {3, 2147483648ull, "range"},
        {16, 127, "16:127"},
        {17, 256, "range"},
        {18, 65535, "18:65535"},
        {19, 4294967296ull, "range"},
        {4, 16777216, "4:16777216"},
        {5, UINT64_MAX, "5:1.84467440737096E19"},
        {20, UINT64_MAX, "20:-1"},
        {21, UINT64_MAX, "21:18446744073709551615"},
        {8209, 5, "21:5"},
        {8210, 6, "21:6"},
        {99, 5, "3:-7"},
    };
    for (const auto& c : cases) {
        THalVariant v;
        v.setInteger(-7);
        std::string outcome;
        try {
            // Every case expects true: out-of-range values raise an error rather than returning
            // false.
            EXPECT_TRUE(v.setValue(c.code, c.value));
            outcome = std::to_string(v.asVarType()) + ":" + v.getString();
        } catch (const TValueRangeError& e) {
            outcome = "range";
            // The range error names the value in decimal.
            EXPECT_NE(std::string(e.what()).find(std::to_string(c.value)), std::string::npos);
        }
        EXPECT_EQ(outcome, c.outcome) << c.code << " " << c.value;
    }
}

TEST(CastHelper, NegativeValuesTakeTheSmallestWidthThatHoldsThem) {
    // reinterpretUnsigned uses the smallest unsigned width that holds the value, not the
    // argument's width, so int16 -1 fits in 8 bits and gives 255.
    EXPECT_EQ(TCastHelper::reinterpretUnsigned(int8_t{-1}), 255u);
    EXPECT_EQ(TCastHelper::reinterpretUnsigned(int8_t{-128}), 128u);
    EXPECT_EQ(TCastHelper::reinterpretUnsigned(int8_t{100}), 100u);
    EXPECT_EQ(TCastHelper::reinterpretUnsigned(int16_t{-1}), 255u);
    EXPECT_EQ(TCastHelper::reinterpretUnsigned(int16_t{-200}), 65336u);
    EXPECT_EQ(TCastHelper::reinterpretUnsigned(int16_t{1000}), 1000u);
    EXPECT_EQ(TCastHelper::reinterpretUnsigned(int32_t{-40000}), 4294927296u);
    EXPECT_EQ(TCastHelper::reinterpretUnsigned(int32_t{INT32_MIN}), 2147483648u);
    EXPECT_EQ(TCastHelper::reinterpretUnsigned(int32_t{70000}), 70000u);
    struct Case {
        int64_t in;
        uint64_t out;
    };
    // The width steps up at each signed limit. -128 still gives 128 in 8 bits. -129 needs 16 bits
    // and gives 65536 - 129 = 65407. -32769 needs 32 bits, giving 4294967296 - 32769 = 4294934527.
    // INT32_MIN - 1 needs all 64 bits. Non-negative values pass through unchanged.
    for (const Case c :
         {Case{-1, 255}, Case{-128, 128}, Case{-129, 65407}, Case{-200, 65336}, Case{-32768, 32768},
          Case{-32769, 4294934527u}, Case{-40000, 4294927296u}, Case{INT32_MIN, 2147483648u},
          Case{int64_t{INT32_MIN} - 1, 18446744071562067967ull},
          Case{INT64_MIN, 9223372036854775808ull}, Case{0, 0},
          Case{INT64_MAX, 9223372036854775807ull}}) {
        EXPECT_EQ(TCastHelper::reinterpretUnsigned(c.in), c.out) << c.in;
    }
}

}  // namespace
