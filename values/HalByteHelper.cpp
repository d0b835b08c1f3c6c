/*
 * Converts between byte buffers, delimited integer text, hex and decimal dumps, UTF-8 display text
 * and SMIv2 bit strings. The decoders split text on a delimiter and parse each piece as decimal or
 * as one to eight hex digits into 32 bits, throwing TValueConversionError on a bad piece. The
 * encoders then pack these values into a std::string, as single bytes or as little-endian 32-bit
 * words. ByteSwap reverses fixed-size units in place, chosen by a data-size code. The bit-string
 * helpers count bits from the top of each byte and mirror the selected bits of each byte into the
 * result, and bitStringToUInt64 builds on bitStringToBytes.
 */
#include "values/HalByteHelper.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "values/FormatSettings.h"
#include "values/TextTrim.h"
#include "values/ValueErrors.h"

namespace {

// Empty text gives no pieces, and an empty delimiter keeps the whole text as one piece; "1,,2"
// split on "," gives "1", "" and "2", and the empty middle piece later fails to parse.
std::vector<std::string_view> splitPieces(std::string_view aString, std::string_view delim) {
    std::vector<std::string_view> pieces;
    if (aString.empty()) {
        return pieces;
    }
    if (delim.empty()) {
        pieces.push_back(aString);
        return pieces;
    }
    size_t start = 0;
    while (true) {
        const size_t pos = aString.find(delim, start);
        if (pos == std::string_view::npos) {
            pieces.push_back(aString.substr(start));
            break;
        }
        pieces.push_back(aString.substr(start, pos - start));
        start = pos + delim.size();
    }
    return pieces;
}

[[noreturn]] void throwNotAnInteger(std::string_view piece) {
    throw TValueConversionError("'" + std::string(piece) + "' is not a valid integer value");
}

// One piece as a 32-bit integer: signed decimal, or 1 to 8 hex digits taken as 32 bits.
int32_t parsePiece(std::string_view rawPiece, StringValueMode mode) {
    // Blanks around a piece are trimmed before parsing, but the error message quotes the untrimmed
    // piece.
    const std::string_view piece = TrimText(rawPiece);
    if (mode == StringValueMode::eDecimal) {
        const auto value = ParseInt64(piece);
        // Decimal pieces must fit int32_t: "2147483648" is rejected and "-2147483648" is accepted.
        if (!value || *value < INT32_MIN || *value > INT32_MAX) {
            throwNotAnInteger(rawPiece);
        }
        return static_cast<int32_t>(*value);
    }
    // Hex pieces take no sign or prefix; eight digits fill all 32 bits, so "FFFFFFFF" becomes -1
    // as int32_t.
    if (piece.empty() || piece.size() > 8) {
        throwNotAnInteger(rawPiece);
    }
    uint32_t value = 0;
    for (char c : piece) {
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else {
            throwNotAnInteger(rawPiece);
        }
        value = (value << 4) | digit;
    }
    return static_cast<int32_t>(value);
}

void swapUnits(uint8_t* aBuffer, size_t aByteCount, size_t unit) {
    // Only whole units are reversed; with 5 bytes and unit 2 the last byte stays where it is.
    for (size_t i = 0; i + unit <= aByteCount; i += unit) {
        std::reverse(aBuffer + i, aBuffer + i + unit);
    }
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

// Returns the number of bytes copied, or 0 when a pointer is null or when the source range or the
// target is too short; memmove lets source and target overlap.
size_t ByteHelper::copyTo(uint8_t* target, size_t tgtlen, const uint8_t* srcPtr, size_t srclen,
                          size_t cpyLen, size_t startOffset) {
    if (target == nullptr || srcPtr == nullptr) {
        return 0;
    }
    if (startOffset > srclen || cpyLen > srclen - startOffset || tgtlen < cpyLen) {
        return 0;
    }
    if (cpyLen > 0) {
        std::memmove(target, srcPtr + startOffset, cpyLen);
    }
    return cpyLen;
}

// Target is replaced only for non-empty input; with null or zero length it is left as it was and 0
// is returned.
size_t ByteHelper::BytestoString(std::string& target, const uint8_t* srcPtr, size_t arrLen) {
    if (srcPtr == nullptr || arrLen == 0) {
        return 0;
    }
    target.assign(reinterpret_cast<const char*>(srcPtr), arrLen);
    return arrLen;
}

std::string ByteHelper::getByteDecString(const uint8_t* arrval, size_t len, std::string_view sep) {
    std::string result;
    if (arrval == nullptr) {
        return result;
    }
    for (size_t i = 0; i < len; ++i) {
        if (i > 0) {
            result.append(sep);
        }
        result.append(std::to_string(arrval[i]));
    }
    return result;
}

// Separators are written even for skipped null bytes, so {0x00, 0x0A} with ":" and both flags set
// gives ":A".
std::string ByteHelper::getByteHexString(const uint8_t* arrval, size_t len, std::string_view sep,
                                         bool skipleadingZeros, bool skipnullbytes) {
    std::string result;
    if (arrval == nullptr) {
        return result;
    }
    for (size_t i = 0; i < len; ++i) {
        if (i > 0) {
            result.append(sep);
        }
        const uint8_t b = arrval[i];
        if (b == 0 && skipnullbytes) {
            continue;
        }
        if (!(skipleadingZeros && b < 16)) {
            result.push_back(kHexDigits[b >> 4]);
        }
        result.push_back(kHexDigits[b & 15]);
    }
    return result;
}

bool ByteHelper::ContainsNonPrintable(const uint8_t* bytes, size_t len) {
    if (bytes == nullptr) {
        return false;
    }
    // Only control bytes below 32 count; 127 and bytes from 128 up are treated as printable.
    return std::any_of(bytes, bytes + len, [](uint8_t b) { return b < 32; });
}

bool ByteHelper::ContainsNonPrintable(std::string_view bytes) {
    return ContainsNonPrintable(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TBytes ByteHelper::DecodeStrToTByte(std::string_view aString, StringValueMode mode,
                                    std::string_view delim) {
    TBytes result;
    for (std::string_view piece : splitPieces(aString, delim)) {
        // Each piece keeps only its low 8 bits, so "256" becomes 0 and "-1" becomes 255.
        result.push_back(static_cast<uint8_t>(static_cast<uint32_t>(parsePiece(piece, mode))));
    }
    return result;
}

TIntegers ByteHelper::DecodeStrToTInt(std::string_view aString, StringValueMode mode,
                                      std::string_view delim) {
    TIntegers result;
    for (std::string_view piece : splitPieces(aString, delim)) {
        result.push_back(parsePiece(piece, mode));
    }
    return result;
}

std::string ByteHelper::EncodeStrToByteStr(std::string_view aString, StringValueMode mode,
                                           std::string_view delim) {
    const TBytes bytes = DecodeStrToTByte(aString, mode, delim);
    std::string result;
    BytestoString(result, bytes.data(), bytes.size());
    if (result.size() != bytes.size()) {
        throw TValueAbortError("ByteHelper.EncodeStrToIntStr: Error converting size wrong");
    }
    return result;
}

std::string ByteHelper::EncodeStrToIntStr(std::string_view aString, StringValueMode mode,
                                          std::string_view delim) {
    const TIntegers ints = DecodeStrToTInt(aString, mode, delim);
    TBytes bytes;
    bytes.reserve(ints.size() * 4);
    // Each integer becomes four bytes, least significant first: 258 gives 02 01 00 00.
    for (int32_t v : ints) {
        const auto u = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<uint8_t>(u >> shift));
        }
    }
    std::string result;
    BytestoString(result, bytes.data(), bytes.size());
    if (result.size() != bytes.size()) {
        throw TValueAbortError("ByteHelper.EncodeStrToIntStr: Error converting size wrong");
    }
    return result;
}

void ByteHelper::ByteSwap(uint8_t* aBuffer, uint16_t aDataSz, size_t aByteCount) {
    if (aBuffer == nullptr) {
        return;
    }
    // Codes 2 and 18 swap 2-byte units; 3, 4 and 19 swap 4-byte units, or 2-byte units when fewer
    // than 4 bytes are given; 5, 20 and 21 use the largest of 8, 4 or 2 that the count allows; any
    // other code leaves the buffer unchanged.
    switch (aDataSz) {
        case 2:
        case 18:
            swapUnits(aBuffer, aByteCount, 2);
            break;
        case 3:
        case 4:
        case 19:
            swapUnits(aBuffer, aByteCount, aByteCount >= 4 ? 4 : 2);
            break;
        case 5:
        case 20:
        case 21:
            swapUnits(aBuffer, aByteCount, aByteCount >= 8 ? 8 : (aByteCount >= 4 ? 4 : 2));
            break;
        default:
            break;
    }
}

void ByteHelper::ByteSwap(TEndian aDataEndian, uint8_t* aBuffer, uint16_t aDataSz,
                          size_t aByteCount) {
    if (aDataEndian == TEndian::Big) {
        ByteSwap(aBuffer, aDataSz, aByteCount);
    }
}

// Letters are folded to lower case, so "BigEndian" and "NBO" match; any other text, the empty one
// included, gives Little.
TEndian ByteHelper::toEndian(std::string_view aVal) {
    std::string lower(aVal);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    static constexpr std::array<std::string_view, 6> kBig = {"be",         "big", "bigendian",
                                                             "big-endian", "nbo", "network"};
    if (std::find(kBig.begin(), kBig.end(), lower) != kBig.end()) {
        return TEndian::Big;
    }
    return TEndian::Little;
}

namespace {

// The length of the well-formed UTF-8 sequence at aBytes[i]; 0 when none starts there.
size_t Utf8SequenceAt(std::string_view aBytes, size_t i) {
    auto byteAt = [&](size_t k) { return static_cast<uint8_t>(aBytes[k]); };
    const uint8_t b = byteAt(i);
    size_t len = 0;
    uint8_t lo = 0x80;
    uint8_t hi = 0xBF;  // allowed range of the second byte
    if (b < 0x80) {
        return 1;
    }
    // C0, C1, F5 to FF and lone continuation bytes 80 to BF start no sequence, so len stays 0 for
    // them.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        lo = b == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        hi = b == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        lo = b == 0xF0 ? 0x90 : 0x80;
        hi = b == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    }
    // A sequence cut off by the end of the text counts as invalid.
    if (len == 0 || i + len > aBytes.size()) {
        return 0;
    }
    // Only the second byte gets the narrowed range set above; every later byte must be a plain
    // continuation byte 80 to BF.
    for (size_t k = 1; k < len; ++k) {
        const uint8_t c = byteAt(i + k);
        if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) {
            return 0;
        }
    }
    return len;
}

}  // namespace

std::string ByteHelper::ToDisplayText(std::string_view aBytes) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string result;
    result.reserve(aBytes.size());
    size_t i = 0;
    while (i < aBytes.size()) {
        // Each invalid byte is replaced on its own, so a truncated E2 82 at the end becomes two
        // U+FFFD marks.
        if (const size_t len = Utf8SequenceAt(aBytes, i); len > 0) {
            result.append(aBytes.substr(i, len));
            i += len;
        } else {
            result.append(kReplacement);
            ++i;
        }
    }
    return result;
}

bool ByteHelper::IsValidUtf8(std::string_view aBytes) {
    for (size_t i = 0; i < aBytes.size();) {
        const size_t len = Utf8SequenceAt(aBytes, i);
        if (len == 0) {
            return false;
        }
        i += len;
    }
    return true;
}

// ---------------------------------------------------------------------------------------

uint32_t TSMIv2BitStringUtility::getBitCount(uint32_t aByteCount) {
    // The product is taken in 64 bits, so counts above 536870911 bytes raise an error instead of
    // wrapping.
    const uint64_t bits = static_cast<uint64_t>(aByteCount) * 8;
    if (bits > UINT32_MAX) {
        throw TValueRangeError("Bit count of " + std::to_string(aByteCount) +
                               " bytes is out of range for unsigned 32-bit integer");
    }
    return static_cast<uint32_t>(bits);
}

TSMIv2BitStringUtility::tIndexStru TSMIv2BitStringUtility::getIndexStruct(uint32_t aBitIndex,
                                                                          uint32_t aByteCount) {
    // A bit index equal to the bit count already lies beyond the data.
    if (static_cast<uint64_t>(aBitIndex) >= static_cast<uint64_t>(aByteCount) * 8) {
        return kNoBit;
    }
    // Bit 11 of a 2-byte string lies in byte 1, at bit 3 of that byte.
    return tIndexStru{aBitIndex / 8, static_cast<uint8_t>(aBitIndex % 8)};
}

uint8_t TSMIv2BitStringUtility::getByte(const uint8_t* aSrcPtr, size_t aSrclen, size_t aByteIdx) {
    if (aSrcPtr == nullptr || aByteIdx >= aSrclen) {
        return 0;
    }
    return aSrcPtr[aByteIdx];
}

uint8_t TSMIv2BitStringUtility::getByte(std::span<const uint8_t> aSrc, size_t aByteIdx) {
    return getByte(aSrc.data(), aSrc.size(), aByteIdx);
}

uint8_t TSMIv2BitStringUtility::getByte(std::span<const uint8_t> aSrc, const tIndexStru& aBitIdx) {
    if (!aBitIdx.exists()) {
        return 0;
    }
    return getByte(aSrc.data(), aSrc.size(), aBitIdx.byteOfBit);
}

bool TSMIv2BitStringUtility::getBit(std::span<const uint8_t> aSrc, uint32_t aBitIdx) {
    // The byte count is capped so that its product with 8 in getIndexStruct stays within 32 bits
    // even for very large spans.
    const uint32_t byteCount = static_cast<uint32_t>(std::min<size_t>(aSrc.size(), UINT32_MAX / 8));
    return getBit(aSrc, getIndexStruct(aBitIdx, byteCount));
}

bool TSMIv2BitStringUtility::getBit(std::span<const uint8_t> aSrc, const tIndexStru& aIndex) {
    if (!aIndex.exists() || aIndex.bitOfByte > 7 || aIndex.byteOfBit >= aSrc.size()) {
        return false;
    }
    // Bit 0 is the most significant bit of its byte: the mask is 0x80 shifted right by the bit
    // number.
    return (aSrc[aIndex.byteOfBit] & (0x80u >> aIndex.bitOfByte)) != 0;
}

// Bit k counted from the top moves to bit k counted from the bottom, for k from aStartBit to
// aEndBit inclusive: 0x80 over 0..7 gives 0x01 and 0xC0 gives 0x03.
uint8_t TSMIv2BitStringUtility::bitStringToByte(uint8_t aByte, uint32_t aStartBit,
                                                uint32_t aEndBit) {
    aStartBit = std::min<uint32_t>(aStartBit, 8);
    aEndBit = std::min<uint32_t>(aEndBit, 8);
    if (aEndBit < aStartBit) {
        return 0;
    }
    unsigned result = 0;
    for (uint32_t k = aStartBit; k <= aEndBit; ++k) {
        if ((aByte & (0x80u >> k)) != 0) {
            result |= 1u << k;
        }
    }
    return static_cast<uint8_t>(result);
}

bool TSMIv2BitStringUtility::bitStringToBytes(const uint8_t* aSrcPtr, size_t aSrclen,
                                              uint32_t aBits, uint8_t* aTgtPtr, size_t aTgtLen,
                                              uint32_t aOffsetBits) {
    if (aTgtPtr == nullptr || aSrcPtr == nullptr || aTgtLen == 0) {
        return false;
    }
    // The target only receives the converted bits, so only the source has to cover the
    // offset as well.
    const uint64_t endBit = static_cast<uint64_t>(aOffsetBits) + aBits;
    // Only whole bytes are checked: 12 bits from offset 0 need just one source byte, and the
    // missing bits then read as 0 through getByte.
    if (aSrclen < endBit / 8) {
        return false;
    }
    // An offset that is not a whole number of bytes throws instead of returning false.
    if (aOffsetBits % 8 != 0) {
        throw TValueError("BitString: Partial bit not yet supported");
    }
    // Bits beyond the target's capacity are dropped, not refused: a 2-byte target takes at most 16
    // bits.
    const uint64_t n = std::min<uint64_t>(aBits, static_cast<uint64_t>(aTgtLen) * 8);
    if (n == 0) {
        return true;
    }
    const uint64_t firstByte = aOffsetBits / 8;
    const uint64_t lastBit = aOffsetBits + n - 1;
    const uint64_t lastByte = lastBit / 8;
    // A field that reaches byte 256 or beyond is refused with false.
    if (lastByte >= 256) {
        return false;
    }
    for (uint64_t b = firstByte; b <= lastByte; ++b) {
        const uint64_t t = b - firstByte;
        if (t >= aTgtLen) {
            break;
        }
        // Only the last byte is cut short: 12 bits from offset 0 convert byte 0 over bits 0 to 7
        // and byte 1 over bits 0 to 3.
        const uint32_t startBit = b == firstByte ? aOffsetBits % 8 : 0;
        const uint32_t stopBit = b == lastByte ? static_cast<uint32_t>(lastBit % 8) : 7;
        aTgtPtr[t] = bitStringToByte(getByte(aSrcPtr, aSrclen, b), startBit, stopBit);
    }
    return true;
}

bool TSMIv2BitStringUtility::bitStringToBytes(std::span<const uint8_t> aSrc, uint32_t aBits,
                                              std::span<uint8_t> aTgt, uint32_t aOffsetBits) {
    return bitStringToBytes(aSrc.data(), aSrc.size(), aBits, aTgt.data(), aTgt.size(), aOffsetBits);
}

bool TSMIv2BitStringUtility::bitStringToBytes(std::span<const uint8_t> aSrc, uint32_t aBits,
                                              TBytes& aTgt, uint32_t aOffsetBits) {
    // The target is resized and zero-filled to hold every bit, rounded up to whole bytes, and at
    // least one byte even for 0 bits.
    aTgt.assign(std::max<size_t>(1, (static_cast<size_t>(aBits) + 7) / 8), 0);
    return bitStringToBytes(aSrc.data(), aSrc.size(), aBits, aTgt.data(), aTgt.size(), aOffsetBits);
}

uint64_t TSMIv2BitStringUtility::bitStringToUInt64(const uint8_t* aSrcPtr, size_t aSrclen,
                                                   uint32_t aBits, uint32_t aOffsetBits) {
    constexpr uint64_t kNoValue = UINT64_MAX;
    // Failure is reported as UINT64_MAX, the same value a field of 64 set bits produces.
    if (aSrcPtr == nullptr || aSrclen == 0 || aSrclen < aOffsetBits / 8) {
        return kNoValue;
    }
    const uint64_t bits = std::min<uint64_t>(aBits, static_cast<uint64_t>(aSrclen) * 8);
    std::array<uint8_t, 16> buffer{};
    // The 16-byte buffer takes up to 128 bits, and bitStringToBytes truncates wider fields to it;
    // of those bytes, only the first 8 are used below.
    if (!bitStringToBytes(aSrcPtr, aSrclen, static_cast<uint32_t>(bits), buffer.data(),
                          buffer.size(), aOffsetBits)) {
        return kNoValue;
    }
    // A field that ends inside a byte still owns that byte's bits; a 64-bit result holds at
    // most 8 converted bytes.
    const size_t count = std::clamp<size_t>(static_cast<size_t>((bits + 7) / 8), 1, 8);
    uint64_t result = 0;
    for (size_t i = 0; i < count; ++i) {
        // Converted byte i lands at bits 8*i and up, so the first source byte is least
        // significant: {0x80, 0x00} over 16 bits gives 0x0001.
        result |= static_cast<uint64_t>(buffer[i]) << (8 * i);
    }
    return result;
}

uint64_t TSMIv2BitStringUtility::bitStringToUInt64(std::span<const uint8_t> aSrc, uint32_t aBits,
                                                   uint32_t aOffsetBits) {
    return bitStringToUInt64(aSrc.data(), aSrc.size(), aBits, aOffsetBits);
}
