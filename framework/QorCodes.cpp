/*
 * Builds the short coded texts that checks put into result messages: a tag such as "#N", "#S",
 * "#E", "#C" or "#O", then the number in decimal, and for some kinds a blank and a free text.
 * QorCodeMessageParam also wraps one parameter in brackets and escapes it.
 */
#include "framework/QorCodes.h"

namespace snmpwex {

namespace {
std::string WithText(std::string code, std::string_view aText) {
    code += ' ';
    code += aText;
    return code;
}
}  // namespace

std::string QorCodeSnmpResult(std::int64_t aResult) {
    return "#N" + std::to_string(aResult);
}

std::string QorCodeSocketError(std::int64_t aError, std::string_view aText) {
    std::string code = "#S" + std::to_string(aError);
    // Only the socket code drops the blank when the text is empty. QorCodeException and
    // QorCodeReplyError always append it, so help context 5 with an empty text gives "#E5 ".
    return aText.empty() ? code : WithText(std::move(code), aText);
}

std::string QorCodeException(std::int64_t aHelpContext, std::string_view aText) {
    return WithText("#E" + std::to_string(aHelpContext), aText);
}

std::string QorCodeReplyError(std::int64_t aReplyCode, std::string_view aText) {
    return WithText("#C" + std::to_string(aReplyCode), aText);
}

std::string QorCodeMessage(std::int64_t aNumber) {
    return "#O" + std::to_string(aNumber);
}

std::string QorCodeMessageParam(std::int64_t aNumber, std::string_view aParameter) {
    std::string text = "@#O" + std::to_string(aNumber) + "[";
    for (char c : aParameter) {
        // The backslash is escaped too, so that an escaped comma or bracket stays unambiguous. For
        // example, number 7 with parameter a,b] gives @#O7[a\,b\]].
        if (c == '\\' || c == ',' || c == ']') {
            text += '\\';
        }
        text += c;
    }
    text += ']';
    return text;
}

}  // namespace snmpwex
