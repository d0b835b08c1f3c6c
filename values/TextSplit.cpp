/*
 * Splits a text at one separator byte into copied pieces.
 */
#include "values/TextSplit.h"

std::vector<std::string> SplitAtEvery(std::string_view aText, char aSeparator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t next = aText.find(aSeparator, start);
        if (next == std::string_view::npos) {
            // Last piece: the rest after the final separator, so "a,b," ends with an empty piece.
            pieces.emplace_back(aText.substr(start));
            return pieces;
        }
        pieces.emplace_back(aText.substr(start, next - start));
        start = next + 1;
    }
}
