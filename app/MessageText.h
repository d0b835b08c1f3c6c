// Display text of the coded result texts that the checks write ("#P1", "#N-2003 ...",
// "@#O12[param]"): the readable English form the log shows.
#pragma once

#include <cstdint>
#include <string>

namespace snmpwex {

// The expanded text; texts without codes come back unchanged.
std::string MessageDisplayText(const std::string& aText);

// The display text of an SNMP client result code, as a single read shows a failure with it
// ("No such object (SNMP error # 222)").
std::string SnmpResultDisplayText(std::int64_t aResult);

// The readable text of one code kind ("P", "N", "S", "E", "C", "O") for the number aNumber;
// aRest is the message text that follows the code (or the code's first parameter). For other
// kind letters aKnown becomes false and the code stays as it is.
std::string CodeDisplayText(char aKind, std::int64_t aNumber, const std::string& aRest,
                            bool& aKnown);

// Texts of SNMP error numbers and socket error numbers as the log shows them.
std::string SnmpErrorDisplayText(std::int64_t aNumber, const std::string& aRest);
// Empty for a number without a text.
std::string SocketErrorText(std::int64_t aNumber);

}  // namespace snmpwex
