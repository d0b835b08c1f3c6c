/*
 * Converts text between UTF-8 strings and the UTF-16 units of the wire form, and writes or reads
 * little-endian integers and length-prefixed texts on byte buffers. Bytes that are no valid UTF-8
 * are kept: each travels as a unit from 0xDC80 to 0xDCFF, and Utf16ToUtf8 turns such a unit back
 * into the same byte, so text written by WriteText reads back byte for byte. WriteText encodes
 * with Utf8ToUtf16 and prefixes the byte count; ReadText checks that count before decoding. The
 * reader raises THalStreamException on short or malformed data instead of reading past the end.
 */
#include "framework/HalStream.h"

#include <cstring>
#include <limits>

#include "framework/Utf8.h"

namespace snmpwex {

namespace {

// DecodeUtf8 never yields surrogates, so these units cannot clash with units of valid text.
constexpr char16_t kEscapeBase = 0xDC00;  // invalid byte b travels as 0xDC00 + b (b >= 0x80)

// Decodes one UTF-8 sequence at aText[i]; returns the code point and its length, or length 0
// when the bytes there are no valid sequence (overlong forms, surrogates and values above
// U+10FFFF are invalid).
std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view aText, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(aText[i]);
    if (b0 < 0x80)
        return {b0, 1};
    std::size_t len;
    char32_t cp;
    char32_t min;
    // min is the smallest code point that needs this length; a smaller result is an overlong form.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return {0, 0};
    }
    // A sequence cut off by the end of the text is invalid.
    if (i + len > aText.size())
        return {0, 0};
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(aText[i + k]);
        // Every following byte must have the form 10xxxxxx.
        if ((b & 0xC0) != 0x80)
            return {0, 0};
        cp = (cp << 6) | (b & 0x3F);
    }
    // Example: C0 80 gives 0, below 0x80, so it is rejected as overlong.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {0, 0};
    return {cp, len};
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view aText) {
    std::u16string out;
    // A UTF-8 sequence never yields more units than it has bytes, so this reserve is always large
    // enough.
    out.reserve(aText.size());
    for (std::size_t i = 0; i < aText.size();) {
        auto [cp, len] = DecodeUtf8(aText, i);
        if (len == 0) {
            // Only the first byte is escaped (0xFF becomes 0xDCFF); decoding restarts at the next
            // byte.
            out += static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(aText[i]));
            ++i;
            continue;
        }
        // Example: U+1F600 minus 0x10000 is 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00
        // + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

// Counts the units Utf8ToUtf16 would produce without building them.
std::size_t Utf16Length(std::string_view aText) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < aText.size();) {
        auto [cp, len] = DecodeUtf8(aText, i);
        if (len == 0) {
            ++n, ++i;
        } else {
            n += cp >= 0x10000 ? 2 : 1;
            i += len;
        }
    }
    return n;
}

std::string Utf16ToUtf8(std::u16string_view aText) {
    std::string out;
    out.reserve(aText.size());
    for (std::size_t i = 0; i < aText.size(); ++i) {
        const char16_t u = aText[i];
        // A valid pair is checked first. Escape units lie inside the low-surrogate range, so they
        // are tested before lone surrogates, which become U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < aText.size() && aText[i + 1] >= 0xDC00 &&
            aText[i + 1] <= 0xDFFF) {
            const char32_t cp =
                0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (aText[i + 1] - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
            out += static_cast<char>(u - kEscapeBase);
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

void THalStreamWriter::WriteByte(std::uint8_t aValue) {
    FBytes.push_back(aValue);
}

// Least significant byte first.
void THalStreamWriter::WriteUInt32(std::uint32_t aValue) {
    for (int k = 0; k < 4; ++k)
        FBytes.push_back(static_cast<std::uint8_t>(aValue >> (8 * k)));
}

void THalStreamWriter::WriteInt32(std::int32_t aValue) {
    WriteUInt32(static_cast<std::uint32_t>(aValue));
}

void THalStreamWriter::WriteInt64(std::int64_t aValue) {
    const auto v = static_cast<std::uint64_t>(aValue);
    for (int k = 0; k < 8; ++k)
        FBytes.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

void THalStreamWriter::WriteText(std::string_view aText) {
    const std::u16string units = Utf8ToUtf16(aText);
    // The prefix holds the byte count, two per unit, and it must fit an int32.
    if (units.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2))
        throw THalStreamException("THalStreamWriter.WriteText: text too long");
    // Example: "é" is one unit, so the prefix is 2.
    WriteInt32(static_cast<std::int32_t>(units.size() * 2));
    FBytes.reserve(FBytes.size() + units.size() * 2);
    for (char16_t u : units) {
        FBytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        FBytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
}

void THalStreamWriter::WriteBytes(std::span<const std::uint8_t> aBytes) {
    FBytes.insert(FBytes.end(), aBytes.begin(), aBytes.end());
}

void THalStreamReader::ReadBytes(std::span<std::uint8_t> aTarget) {
    // The check runs before the copy, so a failed read leaves the position unchanged.
    if (aTarget.size() > Remaining())
        throw THalStreamException("THalStreamReader: unexpected end of data at byte " +
                                  std::to_string(FPos));
    if (!aTarget.empty())
        std::memcpy(aTarget.data(), FBytes.data() + FPos, aTarget.size());
    FPos += aTarget.size();
}

std::uint8_t THalStreamReader::ReadByte() {
    std::uint8_t b;
    ReadBytes({&b, 1});
    return b;
}

std::uint32_t THalStreamReader::ReadUInt32() {
    std::uint8_t b[4];
    ReadBytes(b);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::int32_t THalStreamReader::ReadInt32() {
    return static_cast<std::int32_t>(ReadUInt32());
}

std::int64_t THalStreamReader::ReadInt64() {
    std::uint8_t b[8];
    ReadBytes(b);
    std::uint64_t v = 0;
    // b[0] is the least significant byte, so the loop shifts in from b[7] down.
    for (int k = 7; k >= 0; --k)
        v = (v << 8) | b[k];
    return static_cast<std::int64_t>(v);
}

std::string THalStreamReader::ReadText() {
    const std::size_t at = FPos;
    const std::int32_t len = ReadInt32();
    // A negative or odd length, or one beyond the remaining bytes, is rejected; after this the
    // loop reads without further bounds checks.
    if (len < 0 || len % 2 != 0 || static_cast<std::size_t>(len) > Remaining())
        throw THalStreamException("THalStreamReader: invalid text length " + std::to_string(len) +
                                  " at byte " + std::to_string(at));
    std::u16string units(static_cast<std::size_t>(len) / 2, u'\0');
    for (auto& u : units) {
        const std::uint8_t lo = FBytes[FPos++];
        const std::uint8_t hi = FBytes[FPos++];
        u = static_cast<char16_t>(lo | (hi << 8));
    }
    return Utf16ToUtf8(units);
}

}  // namespace snmpwex
