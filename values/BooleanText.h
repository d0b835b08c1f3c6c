#pragma once

#include <optional>
#include <string_view>

// Booleans kept as text: settings, switches from the environment and the cells of OID library
// rows. A text is read whole, without trimming; the callers trim where their source has blanks.

// "true" or "false" in any ASCII letter case, or a decimal integer (ParseInt64's form: an
// optional sign and digits) where 0 is false and every other number true; nullopt otherwise.
std::optional<bool> ParseBooleanText(std::string_view aText);

// As ParseBooleanText, and also a decimal fraction with "." (ParseFloat's form, so "0.0",
// "1.5", "2E3"), 0 being false: the rule of OID library rows, whose Boolean cells are numbers
// of either form.
std::optional<bool> ParseBooleanOrFractionText(std::string_view aText);

// The text a Boolean is written as in OID library rows and files: "-1" for true, "0" for
// false. Both read back through either parser above.
std::string_view BooleanText(bool aValue);
