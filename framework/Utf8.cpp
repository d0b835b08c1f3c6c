/*
 * Encodes one code point as UTF-8, choosing one to four bytes from the range it falls in; for
 * example U+00E9 becomes C3 A9.
 */
#include "framework/Utf8.h"

namespace snmpwex {

void AppendUtf8(std::string& aOut, char32_t aCode) {
    if (aCode < 0x80) {
        aOut += static_cast<char>(aCode);
    } else if (aCode < 0x800) {
        aOut += static_cast<char>(0xC0 | (aCode >> 6));
        aOut += static_cast<char>(0x80 | (aCode & 0x3F));
    } else if (aCode < 0x10000) {
        aOut += static_cast<char>(0xE0 | (aCode >> 12));
        aOut += static_cast<char>(0x80 | ((aCode >> 6) & 0x3F));
        aOut += static_cast<char>(0x80 | (aCode & 0x3F));
    } else {
        // Four-byte form for code points from U+10000 on: U+1F600 gives lead F0, then 9F, 98 and
        // 80 from the lower six-bit groups.
        aOut += static_cast<char>(0xF0 | (aCode >> 18));
        aOut += static_cast<char>(0x80 | ((aCode >> 12) & 0x3F));
        aOut += static_cast<char>(0x80 | ((aCode >> 6) & 0x3F));
        aOut += static_cast<char>(0x80 | (aCode & 0x3F));
    }
}

}  // namespace snmpwex
