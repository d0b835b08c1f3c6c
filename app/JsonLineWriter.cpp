/*
 * Turns a result record into one line of JSON. Line walks the fields in order and writes each key
 * through Quoted. For each value it picks null, a bare true/false, a bare number or a quoted
 * string. Quoted first makes the text valid UTF-8, then escapes quotes, backslashes and control
 * bytes. IsJsonNumber, helped by SkipDigits, lets a number field go out unquoted only when its
 * text follows JSON's number grammar.
 */
#include "app/JsonLineWriter.h"

#include <cstdio>

#include "app/Utf8Text.h"

namespace snmpwex {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digits from aPos on; aPos is left behind the last. False when there is none.
bool SkipDigits(std::string_view aText, std::size_t& aPos) {
    const std::size_t start = aPos;
    while (aPos < aText.size() && IsDigit(aText[aPos])) {
        ++aPos;
    }
    return aPos > start;
}

}  // namespace

// Walks the grammar left to right: an optional minus, then either a single 0 or a nonzero digit
// with more digits, then an optional fraction and an optional exponent; any character left over
// fails. Example: "01" stops after the "0" with pos 1 of 2, so the result is false.
bool TJsonLineWriter::IsJsonNumber(std::string_view aText) {
    std::size_t pos = 0;
    if (pos < aText.size() && aText[pos] == '-') {
        ++pos;
    }
    if (pos < aText.size() && aText[pos] == '0') {
        ++pos;
    } else if (pos >= aText.size() || aText[pos] < '1' || aText[pos] > '9' ||
               !SkipDigits(aText, pos)) {
        return false;
    }
    if (pos < aText.size() && aText[pos] == '.') {
        ++pos;
        if (!SkipDigits(aText, pos)) {
            return false;
        }
    }
    if (pos < aText.size() && (aText[pos] == 'e' || aText[pos] == 'E')) {
        ++pos;
        if (pos < aText.size() && (aText[pos] == '+' || aText[pos] == '-')) {
            ++pos;
        }
        if (!SkipDigits(aText, pos)) {
            return false;
        }
    }
    return pos == aText.size();
}

std::string TJsonLineWriter::Quoted(std::string_view aText) {
    const std::string text = ValidUtf8(aText);
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
                    quoted += escaped;
                } else {
                    quoted += c;
                }
                break;
        }
    }
    quoted += '"';
    return quoted;
}

std::string TJsonLineWriter::Line(const TResultRecord& aRecord) {
    std::string line = "{";
    bool first = true;
    for (const auto& [key, value] : aRecord.fields) {
        if (!first) {
            line += ',';
        }
        first = false;
        line += Quoted(key);
        line += ':';
        if (value.isNull) {
            line += "null";
        } else if (value.isBool) {
            // Any text other than exactly "true" is written as false.
            line += value.text == "true" ? "true" : "false";
        } else if (value.isNumber && IsJsonNumber(value.text)) {
            line += value.text;
        } else {
            line += Quoted(value.text);
        }
    }
    line += '}';
    return line;
}

}  // namespace snmpwex
