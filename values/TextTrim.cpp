/*
 * Trims blank bytes from text ends as string_view slices or copies, with IsBlank deciding by the
 * chosen blank set.
 */
#include "values/TextTrim.h"

#include <algorithm>

bool IsBlank(char aChar, TBlankSet aSet) {
    switch (aSet) {
        case TBlankSet::BlankOrLineBreak:
            return kBlankOrLineBreak.find(aChar) != std::string_view::npos;
        case TBlankSet::SpaceOrTab:
            return kSpaceOrTab.find(aChar) != std::string_view::npos;
        case TBlankSet::BlankOrControl:
            break;
    }
    // BlankOrControl, and any value outside the enum, lands here; the unsigned cast keeps bytes
    // from 128 upward non-blank.
    return static_cast<unsigned char>(aChar) <= kLastBlankOrControl;
}

std::string_view TrimTextRight(std::string_view aText, TBlankSet aSet) {
    while (!aText.empty() && IsBlank(aText.back(), aSet)) {
        aText.remove_suffix(1);
    }
    return aText;
}

std::string_view TrimText(std::string_view aText, TBlankSet aSet) {
    while (!aText.empty() && IsBlank(aText.front(), aSet)) {
        aText.remove_prefix(1);
    }
    return TrimTextRight(aText, aSet);
}

std::string Trimmed(std::string_view aText, TBlankSet aSet) {
    return std::string(TrimText(aText, aSet));
}

std::string WithoutBlanks(std::string_view aText, TBlankSet aSet) {
    std::string out = Trimmed(aText, aSet);
    // Only space bytes go from the inside; tabs and control bytes in the middle stay, whatever
    // aSet is.
    out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
    return out;
}
