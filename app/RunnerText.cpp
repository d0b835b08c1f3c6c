/*
 * Builds log texts from device values: hex dumps of raw bytes, control characters escaped onto one
 * line, the closing line of a walk from its result code, and a number of seconds in words. Each
 * function stands alone and keeps no state.
 */
#include "app/RunnerText.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/MessageText.h"
#include "snmpconst/SnmpResultCodes.h"

namespace snmpwex {

// Each byte takes two digits plus a dash before every byte but the first, so size*3 is one more
// than needed; an empty input gives an empty text.
std::string HexBytes(std::string_view aBytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(aBytes.size() * 3);
    for (const char c : aBytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (!text.empty()) {
            text += '-';
        }
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

namespace {

// Tab is the only C0 byte kept as it is.
bool IsC0OrDel(unsigned char aByte) {
    return (aByte < 0x20 && aByte != '\t') || aByte == 0x7F;
}

// The UTF-8 form of U+0080..U+009F: 0xC2 followed by 0x80..0x9F.
bool IsC1At(std::string_view aText, std::size_t aPos) {
    return static_cast<unsigned char>(aText[aPos]) == 0xC2 && aPos + 1 < aText.size() &&
           static_cast<unsigned char>(aText[aPos + 1]) >= 0x80 &&
           static_cast<unsigned char>(aText[aPos + 1]) <= 0x9F;
}

}  // namespace

// A first pass finds the first byte that needs escaping, and a text with none is copied unchanged.
// Example: 'a', byte 0x01, 'b', CR, LF gives a, \x01, b and two blanks.
std::string PrintableLogText(std::string_view aText) {
    std::size_t first = 0;
    while (first < aText.size() && !IsC0OrDel(static_cast<unsigned char>(aText[first])) &&
           !IsC1At(aText, first)) {
        ++first;
    }
    if (first == aText.size()) {
        return std::string(aText);
    }
    std::string out(aText.substr(0, first));
    char code[8];
    for (std::size_t i = first; i < aText.size(); ++i) {
        const auto byte = static_cast<unsigned char>(aText[i]);
        if (byte == '\r' || byte == '\n') {
            out += ' ';
        } else if (IsC0OrDel(byte)) {
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            out += code;
        } else if (IsC1At(aText, i)) {
            std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned char>(aText[i + 1]));
            out += code;
            ++i;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::optional<std::string> WalkEndLine(std::int32_t aCode) {
    if (aCode == kSNMPResultSuccess) {
        return std::nullopt;
    }
    if (aCode == kSNMPResultNoSuchInstance) {
        return "End of MIB subtree.";
    }
    return "Error: " + SnmpResultDisplayText(aCode);
}

namespace {

std::string Part(std::uint64_t aCount, const char* aSingular, const char* aPlural) {
    return std::to_string(aCount) + " " + (aCount == 1 ? aSingular : aPlural);
}

// The words for a non-negative number of seconds; unsigned so that the magnitude of the most
// negative input fits.
std::string DurationWords(std::uint64_t aSeconds) {
    // Example: 90061 seconds splits into 1 day, 1 hour, 1 minute and 1 second; the day folds into
    // 25 hours, and because hours are set the seconds are dropped, giving "25 hours 1 minute".
    std::uint64_t days = aSeconds / 86400;
    std::uint64_t hours = aSeconds % 86400 / 3600;
    std::uint64_t minutes = aSeconds % 3600 / 60;
    std::uint64_t seconds = aSeconds % 60;
    // Short spans stay in seconds (200 seconds, not 3 minutes 20 seconds).
    if (days == 0 && hours == 0 && minutes < 4) {
        seconds += minutes * 60;
        minutes = 0;
    }
    // One day reads as hours (26 hours, not 1 day 2 hours).
    if (days == 1) {
        hours += 24;
        days = 0;
    }
    std::vector<std::string> parts;
    if (days > 0) {
        parts.push_back(Part(days, "day", "days"));
    }
    // From 10 days on, hours are left out, and from 7 days on, minutes too. Seconds show only when
    // days and hours are both 0, and 0 gives "0 seconds" because parts is still empty.
    if (days < 10 && (hours > 0 || (days > 0 && (minutes != 0 || seconds != 0)))) {
        parts.push_back(Part(hours, "hour", "hours"));
    }
    if (days < 7 && (minutes > 0 || ((days != 0 || hours != 0) && seconds > 0))) {
        parts.push_back(Part(minutes, "minute", "minutes"));
    }
    if (days == 0 && hours == 0 && (seconds > 0 || parts.empty())) {
        parts.push_back(Part(seconds, "second", "seconds"));
    }
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) {
            text += ' ';
        }
        text += part;
    }
    return text;
}

}  // namespace

std::string DurationText(std::int64_t aSeconds) {
    if (aSeconds < 0) {
        // Negating after the cast to unsigned keeps even the most negative int64 in range; -5
        // gives "-5 seconds".
        return "-" + DurationWords(0 - static_cast<std::uint64_t>(aSeconds));
    }
    return DurationWords(static_cast<std::uint64_t>(aSeconds));
}

}  // namespace snmpwex
