// Device values are bytes; machine-readable output must be valid UTF-8 whatever they hold.
#pragma once

#include <string>
#include <string_view>

namespace snmpwex {

// aBytes with every sequence that is not valid UTF-8 (stray continuation bytes, truncated or
// overlong sequences, surrogates, code points above U+10FFFF) replaced by U+FFFD, one
// replacement per invalid byte. Valid text comes back unchanged.
std::string ValidUtf8(std::string_view aBytes);

// Whether aBytes is valid UTF-8 as it stands.
bool IsValidUtf8(std::string_view aBytes);

}  // namespace snmpwex
