#pragma once

#include <string>
#include <string_view>

// Which bytes count as blank when a text is trimmed. Settings, table cells, values read
// from a device and the environment treat every control character as blank; texts shown as
// messages keep control characters other than the line breaks; names in a file split into
// lines at LF keep every line-break byte.
enum class TBlankSet {
    // Every byte up to 32 (kLastBlankOrControl): blank, tab, line breaks, other control
    // characters and NUL.
    BlankOrControl,
    // Only the bytes of kBlankOrLineBreak.
    BlankOrLineBreak,
    // Only the bytes of kSpaceOrTab.
    SpaceOrTab,
};

inline constexpr unsigned char kLastBlankOrControl = 32;
inline constexpr std::string_view kBlankOrLineBreak = " \t\r\n";
inline constexpr std::string_view kSpaceOrTab = " \t";

bool IsBlank(char aChar, TBlankSet aSet = TBlankSet::BlankOrControl);

// aText without its blank bytes at both ends (TrimText), at the end only (TrimTextRight).
std::string_view TrimText(std::string_view aText, TBlankSet aSet = TBlankSet::BlankOrControl);
std::string_view TrimTextRight(std::string_view aText, TBlankSet aSet = TBlankSet::BlankOrControl);

// TrimText's result as a string of its own.
std::string Trimmed(std::string_view aText, TBlankSet aSet = TBlankSet::BlankOrControl);

// Trimmed, and without the spaces (' ') inside either: how table cells are compared with a
// searched value.
std::string WithoutBlanks(std::string_view aText, TBlankSet aSet = TBlankSet::BlankOrControl);
