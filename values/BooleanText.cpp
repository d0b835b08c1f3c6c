/*
 * Reads Boolean text by trying integers first, then fractions (in the second parser only), then
 * the words "true" and "false", and writes Booleans back as "-1" or "0".
 */
#include "values/BooleanText.h"

#include "values/FormatSettings.h"
#include "values/TextCase.h"

namespace {

std::optional<bool> ParseBooleanWord(std::string_view aText) {
    if (EqualsNoCase(aText, "true")) {
        return true;
    }
    if (EqualsNoCase(aText, "false")) {
        return false;
    }
    return std::nullopt;
}

}  // namespace

std::optional<bool> ParseBooleanText(std::string_view aText) {
    // Integers are tried before the words, so "-1" and "5" are true and "0" is false without any
    // word match.
    if (const auto number = ParseInt64(aText)) {
        return *number != 0;
    }
    return ParseBooleanWord(aText);
}

std::optional<bool> ParseBooleanOrFractionText(std::string_view aText) {
    if (const auto number = ParseInt64(aText)) {
        return *number != 0;
    }
    if (const auto fraction = ParseFloat(aText, TFormatSettings{})) {
        return *fraction != 0.0;
    }
    return ParseBooleanWord(aText);
}

std::string_view BooleanText(bool aValue) {
    return aValue ? "-1" : "0";
}
