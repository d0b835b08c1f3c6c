// The "Scan Interfaces" request kind: the interface scan check with its found interfaces and
// their counter reads.
#pragma once

#include <cstdint>
#include <string>

namespace snmpwex {

class TRunner;

// ifOperStatus as the log shows it: 0 "Undefined" to 7 "No Response", other numbers in
// decimal.
std::string ifOperStatusName(std::int64_t aStatus);
// ifType as the log shows it: the names of the types 0 to 196, other numbers in decimal.
std::string ifTypeName(std::int64_t aType);
inline constexpr int kIfTypeNameCount = 197;

// "Scan Interfaces": the scan's result, the found interfaces and one counter pair read per
// interface.
void scanInterfaces(TRunner& aRunner);

}  // namespace snmpwex
