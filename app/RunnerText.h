// Texts the single reads build from values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace snmpwex {

// Every byte as two upper-case hexadecimal digits, joined by "-" ("ABC" -> "41-42-43").
std::string HexBytes(std::string_view aBytes);

// The line that ends a walk on the result code of its last request: "End of MIB subtree." for
// noSuchInstance, "Error: " and the code's display text for other failures, nothing for 0.
// Every way of reading a walk's variables ends through it.
std::optional<std::string> WalkEndLine(std::int32_t aCode);

// aText as one log line that shows itself and nothing else: line breaks become blanks, other
// control characters (C0, DEL and the C1 range U+0080..U+009F) are shown as \xHH or \u00HH.
// Devices put any bytes into their values; none may start a line of its own or drive a
// terminal.
std::string PrintableLogText(std::string_view aText);

// A number of seconds in words ("25 hours 1 minute", "8 days 2 hours").
std::string DurationText(std::int64_t aSeconds);

}  // namespace snmpwex
