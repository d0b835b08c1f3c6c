#pragma once

#include <string>

namespace snmpwex {

// Appends the UTF-8 form of aCode (one to four bytes) to aOut. aCode is not checked: a
// surrogate or a value above U+10FFFF is encoded as it is.
void AppendUtf8(std::string& aOut, char32_t aCode);

}  // namespace snmpwex
