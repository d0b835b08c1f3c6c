// Coded message texts. Checks write these into result messages instead of sentences; the
// displaying side expands them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace snmpwex {

// A message text that means "no new text".
inline constexpr std::string_view kQorNoChange = "%%nochange%%";
// A read succeeded.
inline constexpr std::string_view kQorCodeSuccess = "#P1";

// "#N" + the SNMP client's result code.
std::string QorCodeSnmpResult(std::int64_t aResult);
// "#S" + socket error number + " " + text (the text is left out when empty).
std::string QorCodeSocketError(std::int64_t aError, std::string_view aText = {});
// "#E" + help context + " " + text.
std::string QorCodeException(std::int64_t aHelpContext, std::string_view aText);
// "#C" + reply code + " " + text.
std::string QorCodeReplyError(std::int64_t aReplyCode, std::string_view aText);
// "#O" + framework message number.
std::string QorCodeMessage(std::int64_t aNumber);
// "@#O" + framework message number + "[" + parameter + "]"; "\", "," and "]" in the
// parameter are escaped with "\" so that it stays one parameter.
std::string QorCodeMessageParam(std::int64_t aNumber, std::string_view aParameter);

}  // namespace snmpwex
