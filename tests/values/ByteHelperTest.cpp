/*
 * Checks ByteHelper's byte utilities through tables of inputs and expected outputs. These cover
 * rendering bytes as hex, decimal or display text, and parsing delimited number lists into bytes
 * or 32-bit integers. They also cover swapping byte order in units, reading endianness names and
 * bounded copying. Most cases pin down what happens on null pointers, empty input, too-short
 * buffers and values that do not fit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "values/HalByteHelper.h"
#include "values/ValueErrors.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the string byte by byte so embedded NULs and bytes above 0x7F survive, where a string
// literal would end at the first NUL.
std::string bytesOf(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) {
        s.push_back(static_cast<char>(v));
    }
    return s;
}

TEST(ByteHelperRender, HexStringFlagsControlDigitsAndNullBytes) {
    struct Case {
        Bytes bytes;
        std::string sep;
        bool skipLeading;
        bool skipNull;
        std::string expected;
    };
    // skipLeading writes one digit for a byte below 0x10 (00 -> 0, 05 -> 5). skipNull leaves a
    // zero byte out entirely but keeps its separator, and it wins when both flags are set.
    const std::vector<Case> cases = {
        {{0x00, 0x1A, 0xF3}, ":", false, false, "00:1A:F3"},
        {{0x00, 0x1A, 0xF3}, ":", true, false, "0:1A:F3"},
        {{0x00, 0x1A, 0xF3}, ":", false, true, ":1A:F3"},
        {{0x00, 0x1A, 0xF3}, ":", true, true, ":1A:F3"},
        {{0x05, 0xAB}, " ", true, false, "5 AB"},
        {{0xFF, 0x00}, "", false, false, "FF00"},
        {{}, ":", false, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ByteHelper::getByteHexString(c.bytes.data(), c.bytes.size(), c.sep, c.skipLeading,
                                               c.skipNull),
                  c.expected)
            << c.expected;
    }
    EXPECT_EQ(ByteHelper::getByteDecString(Bytes{10, 0, 0, 255}.data(), 4, "."), "10.0.0.255");
    EXPECT_EQ(ByteHelper::getByteHexString(nullptr, 3, ":"), "");
}

TEST(ByteHelperRender, NonPrintableMeansBelow32) {
    EXPECT_FALSE(ByteHelper::ContainsNonPrintable("abc"));
    EXPECT_TRUE(ByteHelper::ContainsNonPrintable(std::string("a\nb")));
    EXPECT_TRUE(ByteHelper::ContainsNonPrintable(bytesOf({'x', 0})));
    EXPECT_TRUE(ByteHelper::ContainsNonPrintable(bytesOf({0x1F})));
    // 0x80 and 0xFF must count as printable, so bytes have to be compared as unsigned; only values
    // below 32 fail.
    EXPECT_FALSE(ByteHelper::ContainsNonPrintable(bytesOf({' ', 0x80, 0xFF})));
    EXPECT_FALSE(ByteHelper::ContainsNonPrintable(""));
    EXPECT_FALSE(ByteHelper::ContainsNonPrintable(nullptr, 5));
}

TEST(ByteHelperRender, BytesToStringKeepsNulAndLeavesTargetForNoData) {
    std::string target = "keep";
    const Bytes data = {'A', 0, 'B'};
    // A zero length returns 0 and leaves the target untouched; otherwise the target becomes
    // exactly the given bytes, NUL included.
    EXPECT_EQ(ByteHelper::BytestoString(target, data.data(), 0), 0u);
    EXPECT_EQ(target, "keep");
    EXPECT_EQ(ByteHelper::BytestoString(target, data.data(), 3), 3u);
    EXPECT_EQ(target, bytesOf({'A', 0, 'B'}));
}

TEST(ByteHelperRender, DisplayTextReplacesInvalidUtf8Only) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string r = "\xEF\xBF\xBD";
    // Each invalid byte becomes one U+FFFD (EF BF BD): an overlong two-byte NUL gives two, a
    // surrogate three, and a four-byte sequence above U+10FFFF four. Valid multibyte text and NUL
    // pass unchanged.
    const std::vector<Case> cases = {
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {bytesOf({'a', 0, 'b'}), bytesOf({'a', 0, 'b'})},
        {"a\xFF"
         "b",
         "a" + r + "b"},
        {"\xC3", r},                          // truncated sequence
        {"\xC0\x80", r + r},                  // overlong NUL
        {"\xED\xA0\x80", r + r + r},          // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ByteHelper::ToDisplayText(c.in), c.out);
    }
}

TEST(ByteHelperParse, DecodeTakesLowBitsOfEachPiece) {
    struct Case {
        std::string text;
        StringValueMode mode;
        std::string delim;
        Bytes expected;
    };
    // Each piece is read as a 32-bit number and only its low byte is kept, so 256 -> 0 and -1 ->
    // 255. Spaces around a piece are allowed, and the delimiter may be several characters long.
    const std::vector<Case> cases = {
        {"1,255,256", StringValueMode::eDecimal, ",", {1, 255, 0}},
        {"FF,10", StringValueMode::eHex, ",", {255, 16}},
        {"ff:0a", StringValueMode::eHex, ":", {255, 10}},
        {"-1", StringValueMode::eDecimal, ",", {255}},
        {" 7 , 8 ", StringValueMode::eDecimal, ",", {7, 8}},
        {"1--2--3", StringValueMode::eDecimal, "--", {1, 2, 3}},
        {"12", StringValueMode::eHex, "", {0x12}},  // no delimiter: one piece
        {"", StringValueMode::eDecimal, ",", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ByteHelper::DecodeStrToTByte(c.text, c.mode, c.delim), c.expected) << c.text;
    }
    EXPECT_EQ(ByteHelper::DecodeStrToTInt("-2,2147483647", StringValueMode::eDecimal, ","),
              (TIntegers{-2, 2147483647}));
    // FFFFFFFF fits in 32 bits and comes back as the signed value -1.
    EXPECT_EQ(ByteHelper::DecodeStrToTInt("FFFFFFFF,10", StringValueMode::eHex, ","),
              (TIntegers{-1, 16}));
}

TEST(ByteHelperParse, PieceThatIsNoNumberIsConversionErrorNamingIt) {
    struct Case {
        std::string text;
        StringValueMode mode;
        std::string badPiece;
    };
    // Hex pieces take no 0x prefix, and nine hex digits or eleven decimal digits exceed 32 bits;
    // the error message must quote the offending piece.
    const std::vector<Case> cases = {
        {"1,x7,3", StringValueMode::eDecimal, "x7"},
        {"1,2.5", StringValueMode::eDecimal, "2.5"},
        {"0x10", StringValueMode::eHex, "0x10"},
        {"G1", StringValueMode::eHex, "G1"},
        {"123456789", StringValueMode::eHex, "123456789"},          // more than 32 bits
        {"99999999999", StringValueMode::eDecimal, "99999999999"},  // more than 32 bits
    };
    for (const auto& c : cases) {
        try {
            ByteHelper::DecodeStrToTByte(c.text, c.mode, ",");
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const TValueConversionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.badPiece), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(ByteHelper::DecodeStrToTByte("1,,2", StringValueMode::eDecimal, ","),
                 TValueConversionError);
    // An empty delimiter makes "1,2" a single piece, which is not a number.
    EXPECT_THROW(ByteHelper::DecodeStrToTByte("1,2", StringValueMode::eDecimal, ""),
                 TValueConversionError);
}

TEST(ByteHelperParse, EncodeGivesRawBytesIntegersLeastSignificantFirst) {
    EXPECT_EQ(ByteHelper::EncodeStrToByteStr("41,0,42", StringValueMode::eHex, ","),
              bytesOf({'A', 0, 'B'}));
    // Each integer becomes four bytes, least significant first: 258 = 0x0102 -> 02 01 00 00, and
    // -1 -> FF FF FF FF.
    EXPECT_EQ(ByteHelper::EncodeStrToIntStr("1,258,-1", StringValueMode::eDecimal, ","),
              bytesOf({1, 0, 0, 0, 2, 1, 0, 0, 255, 255, 255, 255}));
    EXPECT_EQ(ByteHelper::EncodeStrToIntStr("", StringValueMode::eDecimal, ","), "");
}

TEST(ByteHelperSwap, SwapsWholeUnitsAndFallsBackToSmallerUnits) {
    struct Case {
        Bytes in;
        uint16_t code;
        Bytes expected;
    };
    // Whole units are reversed, and trailing bytes that do not fill a unit stay put, so six bytes
    // in 4-byte units leave 5, 6 alone. A buffer shorter than the unit falls back to the next
    // smaller unit, and codes 17, 256 and 0 leave the data unchanged.
    const std::vector<Case> cases = {
        {{1, 2, 3, 4, 5, 6}, 19, {4, 3, 2, 1, 5, 6}},
        {{1, 2, 3, 4, 5, 6}, 2, {2, 1, 4, 3, 6, 5}},
        {{1, 2, 3, 4, 5}, 18, {2, 1, 4, 3, 5}},
        {{1, 2, 3}, 3, {2, 1, 3}},  // below 4 bytes: 16-bit rule
        {{1, 2, 3, 4}, 4, {4, 3, 2, 1}},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 5, {8, 7, 6, 5, 4, 3, 2, 1}},
        {{1, 2, 3, 4, 5, 6}, 21, {4, 3, 2, 1, 5, 6}},  // below 8 bytes: 32-bit rule
        {{1, 2, 3}, 20, {2, 1, 3}},                    // and below 4: 16-bit rule
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
         20,
         {8, 7, 6, 5, 4, 3, 2, 1, 16, 15, 14, 13, 12, 11, 10, 9, 17}},
        {{1}, 2, {1}},
        {{1, 2, 3, 4}, 17, {1, 2, 3, 4}},
        {{1, 2, 3, 4}, 256, {1, 2, 3, 4}},
        {{1, 2, 3, 4}, 0, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        Bytes buf = c.in;
        ByteHelper::ByteSwap(buf.data(), c.code, buf.size());
        EXPECT_EQ(buf, c.expected) << "code " << c.code << " size " << c.in.size();
    }
    ByteHelper::ByteSwap(nullptr, 19, 8);  // no buffer: nothing happens

    Bytes little = {1, 2, 3, 4};
    // With TEndian::Little the buffer stays as it is; with TEndian::Big the same code reverses it.
    ByteHelper::ByteSwap(TEndian::Little, little.data(), 19, little.size());
    EXPECT_EQ(little, (Bytes{1, 2, 3, 4}));
    ByteHelper::ByteSwap(TEndian::Big, little.data(), 19, little.size());
    EXPECT_EQ(little, (Bytes{4, 3, 2, 1}));
}

TEST(ByteHelperSwap, EndianNamesIgnoreCaseAndDefaultToLittle) {
    for (const char* big : {"be", "BIG", "bigendian", "Big-Endian", "nbo", "Network"}) {
        EXPECT_EQ(ByteHelper::toEndian(big), TEndian::Big) << big;
    }
    // Names are matched without regard to case but are not trimmed, so " be" falls back to Little,
    // as do unknown and empty names.
    for (const char* little : {"le", "Little", "LITTLEENDIAN", "little-endian", "xyz", "", " be"}) {
        EXPECT_EQ(ByteHelper::toEndian(little), TEndian::Little) << little;
    }
}

TEST(ByteHelperCopy, CopiesOnlyWhenSourceAndTargetHoldTheRange) {
    const Bytes src = {1, 2, 3, 4, 5};
    struct Case {
        size_t tgtLen;
        size_t srcLen;
        size_t cpyLen;
        size_t offset;
        size_t expected;
    };
    // copyTo copies cpyLen bytes, starting at offset in the source, to the start of the target and
    // returns the count. It returns 0 and leaves the target untouched when either side is too
    // short. The SIZE_MAX cases check that offset plus length cannot wrap past that check.
    const std::vector<Case> cases = {
        {8, 5, 3, 2, 3},         // bytes 3, 4, 5
        {8, 5, 3, 3, 0},         // source too short
        {2, 5, 3, 0, 0},         // target too short
        {8, 5, 1, SIZE_MAX, 0},  // offset far beyond the source
        {8, 5, SIZE_MAX, 1, 0},  // length that would wrap around
        {8, 5, 0, 5, 0},
    };
    for (const auto& c : cases) {
        Bytes tgt(8, 0);
        EXPECT_EQ(
            ByteHelper::copyTo(tgt.data(), c.tgtLen, src.data(), c.srcLen, c.cpyLen, c.offset),
            c.expected);
        if (c.expected == 3) {
            EXPECT_EQ(tgt, (Bytes{3, 4, 5, 0, 0, 0, 0, 0}));
        } else {
            EXPECT_EQ(tgt, Bytes(8, 0));
        }
    }
    Bytes tgt(4, 0);
    // A null target or source copies nothing.
    EXPECT_EQ(ByteHelper::copyTo(nullptr, 4, src.data(), 5, 1, 0), 0u);
    EXPECT_EQ(ByteHelper::copyTo(tgt.data(), 4, nullptr, 5, 1, 0), 0u);
}

}  // namespace
