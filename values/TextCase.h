#pragma once

#include <string>
#include <string_view>

// Letter case of ASCII texts. Names, keys and type words are ASCII; every other byte (UTF-8
// sequences included) passes unchanged, whatever the process's locale.
constexpr char AsciiLower(char aChar) {
    return aChar >= 'A' && aChar <= 'Z' ? static_cast<char>(aChar - 'A' + 'a') : aChar;
}
constexpr char AsciiUpper(char aChar) {
    return aChar >= 'a' && aChar <= 'z' ? static_cast<char>(aChar - 'a' + 'A') : aChar;
}
std::string AsciiLowerText(std::string_view aText);
std::string AsciiUpperText(std::string_view aText);
// Equal but for the case of ASCII letters.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Lower case by std::tolower, so by the process's C locale: texts that come from a device
// or from a person and are compared the way the checks always compared them.
std::string LocaleLowerText(std::string_view aText);
