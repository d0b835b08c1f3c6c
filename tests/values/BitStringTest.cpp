/*
 * Checks the SMI BITS helper TSMIv2BitStringUtility against tables of worked cases. Bit 0 is the
 * most significant bit of the first byte, and conversion to plain bytes and numbers mirrors each
 * byte, so SMI bit n lands on value bit n. The tests cover index records, reads past the end of
 * the data, and packing into a 64-bit number with the first byte lowest. They also check the rule
 * that a source offset must fall on a whole byte.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "values/HalByteHelper.h"
#include "values/ValueErrors.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Bits = TSMIv2BitStringUtility;

TEST(BitString, ByteConversionMirrorsTheSelectedBits) {
    struct Case {
        uint8_t in;
        uint32_t start;
        uint32_t end;
        uint8_t expected;
    };
    // 0x12 is 00010010, so SMI bits 3 and 6 are set and map to value bits 3 and 6, giving 0x48.
    // Limiting to bits 0..3 keeps only 0x08, and a start above the end yields 0.
    const std::vector<Case> cases = {
        {0x80, 0, 7, 0x01},
        {0x01, 0, 7, 0x80},
        {0xC0, 0, 0, 0x01},
        {0xC0, 1, 1, 0x02},
        {0xC0, 2, 7, 0x00},
        {0x12, 0, 7, 0x48},
        {0x12, 0, 3, 0x08},
        {0x40, 5, 3, 0x00},
        {0x01, 7, 20, 0x80},  // positions above 7 count as 8
        {0x00, 0, 7, 0x00},
        {0xFF, 0, 7, 0xFF},
        // Only the bits asked for, also of a byte with every bit set.
        {0xFF, 0, 0, 0x01},
        {0xFF, 0, 3, 0x0F},
        {0xFF, 4, 7, 0xF0},
        {0xFF, 2, 2, 0x04},
        {0xF0, 0, 3, 0x0F},
        {0x0F, 0, 3, 0x00},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Bits::bitStringToByte(c.in, c.start, c.end), c.expected)
            << std::hex << int(c.in) << " " << std::dec << c.start << ".." << c.end;
    }
}

TEST(BitString, IndexRecordsExistOnlyInsideTheData) {
    struct Case {
        uint32_t bit;
        uint32_t bytes;
        Bits::tIndexStru expected;
    };
    // A bit index splits into byte bit/8 and bit bit%8, so bit 9 is {1, 1}. The largest 32-bit
    // index still fits 0x20000000 bytes, while any bit at or past bytes*8 gives kNoBit.
    const std::vector<Case> cases = {
        {0, 1, {0, 0}},       {7, 1, {0, 7}},
        {9, 2, {1, 1}},       {8, 1, Bits::kNoBit},  // one past the last bit
        {0, 0, Bits::kNoBit}, {4294967295u, 0x20000000u, {536870911u, 7}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Bits::getIndexStruct(c.bit, c.bytes), c.expected) << c.bit << "/" << c.bytes;
    }
    EXPECT_FALSE(Bits::kNoBit.exists());
    EXPECT_EQ(Bits::getBitCount(3), 24u);
    // 0x1FFFFFFF bytes is 0xFFFFFFF8 bits. One byte more would need 2^32 bits, which does not fit
    // 32 bits, so it throws a range error instead of wrapping.
    EXPECT_EQ(Bits::getBitCount(0x1FFFFFFF), 0xFFFFFFF8u);
    EXPECT_THROW(Bits::getBitCount(0x20000000), TValueRangeError);
}

TEST(BitString, BitsAndBytesReadFalseOrZeroBeyondTheData) {
    const Bytes data = {0x80, 0x01};
    struct Case {
        uint32_t bit;
        bool set;
    };
    // Bit 0 is the top bit of 0x80 and bit 15 the bottom bit of 0x01; bits from 16 on lie past the
    // data and read false.
    for (const Case c : {Case{0, true}, Case{1, false}, Case{14, false}, Case{15, true},
                         Case{16, false}, Case{4000000000u, false}}) {
        EXPECT_EQ(Bits::getBit(data, c.bit), c.set) << c.bit;
    }
    EXPECT_TRUE(Bits::getBit(data, Bits::tIndexStru{1, 7}));
    // A bit index above 7 reads false even though byte 1 exists.
    EXPECT_FALSE(Bits::getBit(data, Bits::tIndexStru{1, 9}));
    EXPECT_FALSE(Bits::getBit(data, Bits::kNoBit));
    EXPECT_EQ(Bits::getByte(data, 1), 0x01);
    EXPECT_EQ(Bits::getByte(data, 2), 0);
    EXPECT_EQ(Bits::getByte(data, Bits::kNoBit), 0);
    EXPECT_EQ(Bits::getByte(nullptr, 5, 0), 0);
}

TEST(BitString, NumberFromBitsPutsFirstByteLowest) {
    Bytes wide(24, 0);
    wide[20] = 0x80;
    wide[21] = 0x40;
    const Bytes nine = {0x80, 0, 0, 0, 0, 0, 0, 0x01, 0xFF};
    struct Case {
        std::string name;
        Bytes src;
        uint32_t bits;
        uint32_t offset;
        uint64_t expected;
    };
    // For {0x80, 0x01} the first byte mirrors to 0x01 and the second to 0x80, one byte higher,
    // giving 0x8001. With nine bytes only the first eight are kept, and a source range that is not
    // all there returns UINT64_MAX.
    const std::vector<Case> cases = {
        {"one byte", {0x80}, 8, 0, 1},
        {"two bytes", {0x80, 0x01}, 16, 0, 0x8001},
        {"second byte", {0x80, 0x01}, 8, 8, 0x80},
        {"bits limited to the data", {0x80, 0x01}, 64, 0, 0x8001},
        {"partial byte counts as the first", {0xF0, 0xFF}, 4, 0, 0x0F},
        // Fields of less than a byte, or ending inside one, keep exactly their bits.
        {"4 bits of FF", {0xFF}, 4, 0, 0x0F},
        {"1 bit of FF", {0xFF}, 1, 0, 0x01},
        {"7 bits of FF", {0xFF}, 7, 0, 0x7F},
        {"12 bits of FF F0", {0xFF, 0xF0}, 12, 0, 0x0FFF},
        {"12 bits of FF 0F", {0xFF, 0x0F}, 12, 0, 0x00FF},
        {"4 bits of the second byte", {0x00, 0xFF}, 4, 8, 0x0F},
        {"20 bits of 80 01 F0", {0x80, 0x01, 0xF0}, 20, 0, 0x0F8001},
        {"3 bits of 00", {0x00}, 3, 0, 0},
        {"nine bytes keep eight", nine, 72, 0, 0x8000000000000001ull},
        {"offset beyond 16 bytes", wide, 16, 160, 0x0201},
        {"no data", {}, 8, 0, UINT64_MAX},
        {"offset beyond data", {0x80}, 8, 16, UINT64_MAX},
        {"bits beyond data after offset", {0x80, 0x01}, 16, 8, UINT64_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Bits::bitStringToUInt64(c.src, c.bits, c.offset), c.expected) << c.name;
    }
}

TEST(BitString, PartialByteOffsetIsAnError) {
    const Bytes src = {0xAA, 0x55};
    Bytes tgt(2, 0);
    try {
        // Offset 4 lies inside a byte; both the byte and the number conversions refuse it with
        // TValueError.
        Bits::bitStringToBytes(src, 8, std::span<uint8_t>(tgt), 4);
        ADD_FAILURE() << "no error";
    } catch (const TValueError& e) {
        EXPECT_STREQ(e.what(), "BitString: Partial bit not yet supported");
    }
    EXPECT_THROW(Bits::bitStringToUInt64(src, 8, 4), TValueError);
}

TEST(BitString, BytesConversionChecksLengthsAndStopsAtTheTarget) {
    const Bytes src = {0x80, 0x01, 0xC0};
    Bytes one(1, 0xEE);
    EXPECT_TRUE(Bits::bitStringToBytes(src, 24, std::span<uint8_t>(one), 0));
    EXPECT_EQ(one, Bytes{0x01});  // only as many bits as the target holds

    Bytes out;
    // The vector form grows to hold 10 bits: byte 1 (0x01) mirrors to 0x80, then the first two SMI
    // bits of 0xC0 give 0x03.
    EXPECT_TRUE(Bits::bitStringToBytes(src, 10, out, 8));
    EXPECT_EQ(out, (Bytes{0x80, 0x03}));  // bits 8..17: 0x01 mirrored, then SMI bits 0..1 of 0xC0

    Bytes tgt(4, 0);
    EXPECT_FALSE(Bits::bitStringToBytes(src.data(), src.size(), 8, nullptr, 4, 0));
    EXPECT_FALSE(Bits::bitStringToBytes(nullptr, 3, 8, tgt.data(), tgt.size(), 0));
    EXPECT_FALSE(Bits::bitStringToBytes(src, 32, std::span<uint8_t>(tgt), 0));  // source short

    const Bytes big(300, 0x80);
    // The 300-byte source holds both offsets, yet 256 bytes is refused and 255 accepted.
    EXPECT_FALSE(Bits::bitStringToBytes(big, 8, std::span<uint8_t>(tgt), 256 * 8));
    EXPECT_TRUE(Bits::bitStringToBytes(big, 8, std::span<uint8_t>(tgt), 255 * 8));
    EXPECT_EQ(tgt[0], 0x01);
}

}  // namespace
