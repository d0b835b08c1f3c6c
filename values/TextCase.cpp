/*
 * Builds case-changed copies of texts and compares texts case-blind; the ASCII functions use the
 * header's AsciiLower and AsciiUpper, LocaleLowerText uses std::tolower.
 */
#include "values/TextCase.h"

#include <algorithm>
#include <cctype>

std::string AsciiLowerText(std::string_view aText) {
    std::string out(aText);
    std::transform(out.begin(), out.end(), out.begin(), AsciiLower);
    return out;
}

std::string AsciiUpperText(std::string_view aText) {
    std::string out(aText);
    std::transform(out.begin(), out.end(), out.begin(), AsciiUpper);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

std::string LocaleLowerText(std::string_view aText) {
    std::string out(aText);
    // Each byte goes through unsigned char, since std::tolower of a negative char other than EOF
    // is undefined.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
