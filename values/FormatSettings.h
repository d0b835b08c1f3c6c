#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Number format used when floats are written as text or parsed from text.
struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';

    bool operator==(const TFormatSettings&) const = default;
};

// Borrowed, may be null: null means "the default format settings".
using TFormatSettingsPtr = const TFormatSettings*;

// The process's number format ("." decimal, "," thousands), or the program-wide override
// when one is set. Returns a copy; safe to call from any thread.
TFormatSettings DefaultFormatSettings();
void SetDefaultFormatSettingsOverride(const TFormatSettings& aFmt);
void ClearDefaultFormatSettingsOverride();

// Resolves a possibly null pointer to the settings to use.
TFormatSettings ResolveFormatSettings(TFormatSettingsPtr aFmt);

// General float text: up to 15 significant digits, fixed notation unless the exponent is
// >= 15 or the value is below 1E-5 ("1.84467440737096E19"); "NAN", "INF", "-INF".
std::string FloatToText(double aValue, const TFormatSettings& aFmt);

// Strict parsers: the whole text (no trimming) must be the number; nullopt otherwise.
// Decimal integers take an optional sign; floats take digits with the settings' decimal
// separator and an optional exponent, no thousands separators, no "inf"/"nan".
std::optional<int64_t> ParseInt64(std::string_view aText);
std::optional<uint64_t> ParseUInt64(std::string_view aText);
std::optional<double> ParseFloat(std::string_view aText, const TFormatSettings& aFmt);
