/*
 * Checks UTF-8 one sequence at a time. SequenceLength decodes the sequence at a position and
 * returns its length, or 0 when it is invalid. ValidUtf8 copies valid sequences whole; on 0 it
 * writes the replacement and moves on by a single byte. IsValidUtf8 stops at the first 0.
 */
#include "app/Utf8Text.h"

#include <cstddef>
#include <cstdint>

namespace snmpwex {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at aPos, or 0 when the bytes there are none.
std::size_t SequenceLength(std::string_view aBytes, std::size_t aPos) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(aBytes[aPos + i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    // A lead byte whose sequence would run past the end is invalid, which also keeps byte(i)
    // inside aBytes.
    if (aPos + length > aBytes.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // Example: C0 80 decodes to 0, below the smallest value 0x80 for two bytes, so the overlong
    // form is rejected.
    if (code < smallest || surrogate || code > 0x10FFFF) {
        return 0;
    }
    return length;
}

}  // namespace

std::string ValidUtf8(std::string_view aBytes) {
    std::string text;
    text.reserve(aBytes.size());
    for (std::size_t pos = 0; pos < aBytes.size();) {
        const std::size_t length = SequenceLength(aBytes, pos);
        if (length == 0) {
            text += kReplacement;
            // Moving on by one byte means a three-byte sequence cut to two bytes at the end gives
            // two replacements.
            ++pos;
        } else {
            text.append(aBytes.substr(pos, length));
            pos += length;
        }
    }
    return text;
}

bool IsValidUtf8(std::string_view aBytes) {
    for (std::size_t pos = 0; pos < aBytes.size();) {
        const std::size_t length = SequenceLength(aBytes, pos);
        if (length == 0) {
            return false;
        }
        pos += length;
    }
    return true;
}

}  // namespace snmpwex
