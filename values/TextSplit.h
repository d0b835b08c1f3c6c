#pragma once

#include <string>
#include <string_view>
#include <vector>

// The pieces of aText between its separators, empty ones included: n separators give n + 1
// pieces, an empty text one empty piece. No quoting, no trimming.
std::vector<std::string> SplitAtEvery(std::string_view aText, char aSeparator);
