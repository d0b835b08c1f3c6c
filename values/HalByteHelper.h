#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class StringValueMode { eDecimal, eHex };

enum class TEndian { Big, Little };

using TBytes = std::vector<uint8_t>;
using TIntegers = std::vector<int32_t>;

// Rendering and parsing of byte strings, and byte-order swaps. Texts are byte strings in
// UTF-8 (the system code page); bytes are kept as they are, NUL included.
class ByteHelper {
  public:
    // Copies cpyLen bytes from srcPtr + startOffset to target; returns cpyLen, or 0 without
    // copying when a pointer is null, the source range does not lie within srclen, or
    // tgtlen < cpyLen.
    static size_t copyTo(uint8_t* target, size_t tgtlen, const uint8_t* srcPtr, size_t srclen,
                         size_t cpyLen, size_t startOffset);

    // For arrLen > 0 sets target to the bytes (NUL bytes stay); returns arrLen. For 0 (or a
    // null srcPtr) leaves target unchanged and returns 0.
    static size_t BytestoString(std::string& target, const uint8_t* srcPtr, size_t arrLen);

    // "1.2.255" style: every byte in decimal, joined by sep.
    static std::string getByteDecString(const uint8_t* arrval, size_t len, std::string_view sep);

    // Upper-case hex, two digits per byte (one minimum with skipleadingZeros); with
    // skipnullbytes a zero byte gives no digits but its separator is still written.
    static std::string getByteHexString(const uint8_t* arrval, size_t len, std::string_view sep,
                                        bool skipleadingZeros = false, bool skipnullbytes = false);

    // True when a byte is below 32.
    static bool ContainsNonPrintable(const uint8_t* bytes, size_t len);
    static bool ContainsNonPrintable(std::string_view bytes);

    // Splits at delim (an empty delim keeps one piece); each trimmed piece is a decimal
    // (optionally signed, 32-bit) or hex (up to 8 digits) number giving its low 8 bits.
    // An empty text gives no bytes; a piece that is no number raises TValueConversionError.
    static TBytes DecodeStrToTByte(std::string_view aString, StringValueMode mode,
                                   std::string_view delim);
    static std::string EncodeStrToByteStr(std::string_view aString, StringValueMode mode,
                                          std::string_view delim);
    // As DecodeStrToTByte with 32-bit integers (hex pieces are taken as their 32 bits).
    static TIntegers DecodeStrToTInt(std::string_view aString, StringValueMode mode,
                                     std::string_view delim);
    // The integers' bytes, 4 per integer, least significant first.
    static std::string EncodeStrToIntStr(std::string_view aString, StringValueMode mode,
                                         std::string_view delim);

    // Swaps each element of aByteCount bytes in place; aDataSz is a variant type code:
    // 2/18 swap 16-bit units, 3/4/19 32-bit units, 5/20/21 64-bit units; a buffer shorter
    // than one unit falls back to the next smaller unit; trailing bytes stay; other codes
    // and a null buffer change nothing.
    static void ByteSwap(uint8_t* aBuffer, uint16_t aDataSz, size_t aByteCount);
    // As above for Big; nothing for Little.
    static void ByteSwap(TEndian aDataEndian, uint8_t* aBuffer, uint16_t aDataSz,
                         size_t aByteCount);

    // "le", "little", "littleendian", "little-endian" -> Little; "be", "big", "bigendian",
    // "big-endian", "nbo", "network" -> Big (any case); anything else -> Little.
    static TEndian toEndian(std::string_view aVal);

    // Text for a person: invalid UTF-8 sequences become U+FFFD, NUL and all valid bytes stay.
    static std::string ToDisplayText(std::string_view aBytes);
    // Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points
    // above U+10FFFF); NUL and control characters are well-formed.
    static bool IsValidUtf8(std::string_view aBytes);
};

// SNMPv2 SMI BITS values: bit 0 is the most significant bit of the first byte.
class TSMIv2BitStringUtility {
  public:
    struct tIndexStru {
        uint32_t byteOfBit = 0;
        uint8_t bitOfByte = 0;  // counted from the most significant bit

        bool exists() const { return !(byteOfBit == 4294967295u && bitOfByte == 255); }
        bool operator==(const tIndexStru&) const = default;
    };
    static constexpr tIndexStru kNoBit{4294967295u, 255};

    // aByteCount * 8; TValueRangeError when that does not fit 32 bits.
    static uint32_t getBitCount(uint32_t aByteCount);
    // Byte and bit of aBitIndex, or kNoBit when the bit lies beyond aByteCount bytes.
    static tIndexStru getIndexStruct(uint32_t aBitIndex, uint32_t aByteCount);

    // The byte, or 0 when the index is not below the length (or there is no source).
    static uint8_t getByte(const uint8_t* aSrcPtr, size_t aSrclen, size_t aByteIdx);
    static uint8_t getByte(std::span<const uint8_t> aSrc, size_t aByteIdx);
    static uint8_t getByte(std::span<const uint8_t> aSrc, const tIndexStru& aBitIdx);

    // Whether the SMI bit is set; false beyond the data.
    static bool getBit(std::span<const uint8_t> aSrc, uint32_t aBitIdx);
    static bool getBit(std::span<const uint8_t> aSrc, const tIndexStru& aIndex);

    // SMI bits aStartBit..aEndBit of aByte mirrored: SMI bit k (mask 0x80 >> k) becomes
    // result bit k (mask 1 << k); bits outside the range are 0. Positions above 7 count as
    // 8; aEndBit < aStartBit gives 0.
    static uint8_t bitStringToByte(uint8_t aByte, uint32_t aStartBit, uint32_t aEndBit);

    // Converts aBits SMI bits from bit aOffsetBits on into mirrored target bytes. False
    // without target or source, or when either is shorter than (offset + bits) / 8 bytes,
    // or the bits reach beyond byte 255. An offset that is not a whole byte raises
    // TValueError "BitString: Partial bit not yet supported".
    static bool bitStringToBytes(const uint8_t* aSrcPtr, size_t aSrclen, uint32_t aBits,
                                 uint8_t* aTgtPtr, size_t aTgtLen, uint32_t aOffsetBits);
    static bool bitStringToBytes(std::span<const uint8_t> aSrc, uint32_t aBits,
                                 std::span<uint8_t> aTgt, uint32_t aOffsetBits);
    // Resizes aTgt to the bytes needed for aBits (at least one) and converts into it.
    static bool bitStringToBytes(std::span<const uint8_t> aSrc, uint32_t aBits, TBytes& aTgt,
                                 uint32_t aOffsetBits);

    // The converted bits as a number, converted byte i at bit 8*i (at most 8 bytes count; a
    // last byte that is only partly in the field counts with the field's bits of it);
    // 18446744073709551615 without data, when aSrclen < aOffsetBits / 8, or on failure.
    static uint64_t bitStringToUInt64(const uint8_t* aSrcPtr, size_t aSrclen, uint32_t aBits,
                                      uint32_t aOffsetBits);
    static uint64_t bitStringToUInt64(std::span<const uint8_t> aSrc, uint32_t aBits,
                                      uint32_t aOffsetBits);
};
