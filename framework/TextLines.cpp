/*
 * Splits text into lines in one pass over its characters: SplitLineViews returns views into the
 * caller's text, which must outlive them, and SplitLines copies those views into owned strings.
 */
#include "framework/TextLines.h"

namespace snmpwex {

std::vector<std::string_view> SplitLineViews(std::string_view aText) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < aText.size(); ++i) {
        if (aText[i] != '\r' && aText[i] != '\n') {
            continue;
        }
        lines.push_back(aText.substr(start, i - start));
        // A CR right before an LF is a single break, so "a\r\nb" gives two lines and no empty one
        // between them.
        if (aText[i] == '\r' && i + 1 < aText.size() && aText[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < aText.size()) {
        lines.push_back(aText.substr(start));
    }
    return lines;
}

std::vector<std::string> SplitLines(std::string_view aText) {
    const std::vector<std::string_view> views = SplitLineViews(aText);
    return std::vector<std::string>(views.begin(), views.end());
}

}  // namespace snmpwex
