// Records as JSON Lines: one object per record, keys in the record's order, one line each.
#pragma once

#include <string>
#include <string_view>

#include "app/ResultRecord.h"

namespace snmpwex {

class TJsonLineWriter {
  public:
    // The record as one JSON object without a line break. Text is written as valid UTF-8
    // (invalid bytes become U+FFFD) with every control character escaped; a number field
    // whose digits are no JSON number is written as text rather than as broken JSON.
    static std::string Line(const TResultRecord& aRecord);
    // aText as a JSON string, quotes included.
    static std::string Quoted(std::string_view aText);
    // Whether aText is a number by JSON's grammar ("-0.5", "1e3"; not "+1", "01", ".5", "NaN").
    static bool IsJsonNumber(std::string_view aText);
};

}  // namespace snmpwex
