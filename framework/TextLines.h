// Line splitting shared by every reader of multi-line texts (settings tables, channel lists,
// script files, packet dumps).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace snmpwex {

// The lines of aText. A line ends at CR LF, a lone CR or a lone LF; a line break at the very
// end ends the last line and starts no empty one. The views point into aText.
std::vector<std::string_view> SplitLineViews(std::string_view aText);
std::vector<std::string> SplitLines(std::string_view aText);

}  // namespace snmpwex
