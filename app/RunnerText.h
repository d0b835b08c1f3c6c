// Texts the single reads build from values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace snmpwex {

// Every byte as two upper-case hexadecimal digits, joined by "-" ("ABC" -> "41-42-43").
std::string HexBytes(std::string_view aBytes);

// A number of seconds in words ("25 hours 1 minute", "8 days 2 hours").
std::string DurationText(std::int64_t aSeconds);

}  // namespace snmpwex
