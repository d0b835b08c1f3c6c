/*
 * Keeps an optional program-wide number format behind one mutex and converts between doubles,
 * 64-bit integers and text. DefaultFormatSettings copies the override under the lock, or returns
 * the built-in defaults when none is set, and ResolveFormatSettings falls back to it for a null
 * pointer. FloatToText rebuilds fixed or exponent notation from snprintf's scientific digits. The
 * parsers accept only whole, strictly shaped text and return nullopt for anything else.
 */
#include "values/FormatSettings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex& overrideMutex() {
    static std::mutex m;
    return m;
}

std::optional<TFormatSettings>& overrideSlot() {
    static std::optional<TFormatSettings> slot;
    return slot;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

TFormatSettings DefaultFormatSettings() {
    // The lock covers only the copy; a later Set or Clear cannot change settings a caller already
    // holds.
    std::lock_guard<std::mutex> lock(overrideMutex());
    if (overrideSlot()) {
        return *overrideSlot();
    }
    return TFormatSettings{};
}

void SetDefaultFormatSettingsOverride(const TFormatSettings& aFmt) {
    std::lock_guard<std::mutex> lock(overrideMutex());
    overrideSlot() = aFmt;
}

void ClearDefaultFormatSettingsOverride() {
    std::lock_guard<std::mutex> lock(overrideMutex());
    overrideSlot().reset();
}

TFormatSettings ResolveFormatSettings(TFormatSettingsPtr aFmt) {
    return aFmt ? *aFmt : DefaultFormatSettings();
}

std::string FloatToText(double aValue, const TFormatSettings& aFmt) {
    if (std::isnan(aValue)) {
        return "NAN";
    }
    if (std::isinf(aValue)) {
        return aValue < 0 ? "-INF" : "INF";
    }
    if (aValue == 0) {
        return "0";
    }
    // 15 significant digits, split into sign, digit string and decimal exponent.
    char buf[64];
    // "%.14e" gives one leading digit, 14 fractional digits and the exponent: 1234.5 prints as
    // "1.23450000000000e+03".
    std::snprintf(buf, sizeof buf, "%.14e", aValue);
    std::string_view text(buf);
    std::string result;
    if (text.front() == '-') {
        result.push_back('-');
        text.remove_prefix(1);
    }
    const size_t ePos = text.find('e');
    std::string digits;
    // Keeping only digits drops the decimal point snprintf printed, whatever character the C
    // locale uses for it.
    for (char c : text.substr(0, ePos)) {
        if (isDigit(c)) {
            digits.push_back(c);
        }
    }
    const int exponent = std::atoi(std::string(text.substr(ePos + 1)).c_str());
    // Trailing zeros go but one digit always stays: "123450000000000" becomes "12345".
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    // 1.8446744073709552E19 gives digits "184467440737096" and exponent 19, so
    // "1.84467440737096E19"; a single digit, as for 1E20, gets no separator.
    if (exponent >= 15 || exponent < -5) {
        result.push_back(digits[0]);
        if (digits.size() > 1) {
            result.push_back(aFmt.DecimalSeparator);
            result.append(digits, 1);
        }
        result.push_back('E');
        result.append(std::to_string(exponent));
        return result;
    }
    // 1200 has digits "12" and exponent 3, so intDigits is 4 and two zeros are padded on: "1200".
    if (exponent >= 0) {
        const size_t intDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            result.append(digits);
            result.append(intDigits - digits.size(), '0');
        } else {
            result.append(digits, 0, intDigits);
            result.push_back(aFmt.DecimalSeparator);
            result.append(digits, intDigits);
        }
        return result;
    }
    // Exponents from -1 to -5: 0.00125 has digits "125" and exponent -3, giving "0", the
    // separator, two zeros and "125".
    result.push_back('0');
    result.push_back(aFmt.DecimalSeparator);
    result.append(static_cast<size_t>(-exponent - 1), '0');
    result.append(digits);
    return result;
}

std::optional<uint64_t> ParseUInt64(std::string_view aText) {
    // After one optional '+', the text must start with a digit and from_chars must consume all of
    // it; values above UINT64_MAX give an error code and so nullopt.
    if (!aText.empty() && aText.front() == '+') {
        aText.remove_prefix(1);
    }
    if (aText.empty() || !isDigit(aText.front())) {
        return std::nullopt;
    }
    uint64_t value = 0;
    const auto [ptr, ec] = std::from_chars(aText.data(), aText.data() + aText.size(), value);
    if (ec != std::errc() || ptr != aText.data() + aText.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<int64_t> ParseInt64(std::string_view aText) {
    bool negative = false;
    // The sign is stripped here, so "-+5" fails the digit check below instead of reaching
    // ParseUInt64's own '+' handling.
    if (!aText.empty() && (aText.front() == '-' || aText.front() == '+')) {
        negative = aText.front() == '-';
        aText.remove_prefix(1);
    }
    if (aText.empty() || !isDigit(aText.front())) {
        return std::nullopt;
    }
    const auto magnitude = ParseUInt64(aText);
    if (!magnitude) {
        return std::nullopt;
    }
    constexpr uint64_t kMaxPositive = static_cast<uint64_t>(INT64_MAX);
    if (negative) {
        // A magnitude of 2^63 is allowed only when negative and maps straight to INT64_MIN,
        // because negating it as int64_t would overflow.
        if (*magnitude > kMaxPositive + 1) {
            return std::nullopt;
        }
        return *magnitude == kMaxPositive + 1 ? INT64_MIN : -static_cast<int64_t>(*magnitude);
    }
    if (*magnitude > kMaxPositive) {
        return std::nullopt;
    }
    return static_cast<int64_t>(*magnitude);
}

std::optional<double> ParseFloat(std::string_view aText, const TFormatSettings& aFmt) {
    // Validate the shape first so that only digits, one separator and an exponent pass;
    // from_chars would otherwise accept "inf", "nan" and hexadecimal forms.
    std::string normalized;
    size_t i = 0;
    if (i < aText.size() && (aText[i] == '+' || aText[i] == '-')) {
        if (aText[i] == '-') {
            normalized.push_back('-');
        }
        ++i;
    }
    size_t mantissaDigits = 0;
    while (i < aText.size() && isDigit(aText[i])) {
        normalized.push_back(aText[i++]);
        ++mantissaDigits;
    }
    // Only the configured separator opens a fraction; with ',' as separator "1.5" stops at '.',
    // and the trailing-text check rejects it.
    if (i < aText.size() && aText[i] == aFmt.DecimalSeparator) {
        normalized.push_back('.');
        ++i;
        while (i < aText.size() && isDigit(aText[i])) {
            normalized.push_back(aText[i++]);
            ++mantissaDigits;
        }
    }
    // Digits are needed on at least one side of the separator: "5." and ".5" pass, "." and "-" do
    // not.
    if (mantissaDigits == 0) {
        return std::nullopt;
    }
    if (i < aText.size() && (aText[i] == 'e' || aText[i] == 'E')) {
        normalized.push_back('e');
        ++i;
        if (i < aText.size() && (aText[i] == '+' || aText[i] == '-')) {
            normalized.push_back(aText[i++]);
        }
        size_t expDigits = 0;
        while (i < aText.size() && isDigit(aText[i])) {
            normalized.push_back(aText[i++]);
            ++expDigits;
        }
        // An 'e' must be followed by digits, so "1e" and "1e+" are rejected.
        if (expDigits == 0) {
            return std::nullopt;
        }
    }
    if (i != aText.size()) {
        return std::nullopt;
    }
    double value = 0;
    const char* first = normalized.data();
    const char* last = first + normalized.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last) {
        return std::nullopt;
    }
    return value;
}
