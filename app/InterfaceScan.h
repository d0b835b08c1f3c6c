// The "Scan Interfaces" and "Multiget Test:" request kinds: the interface scan check with its
// found interfaces and their counter reads, and the multi-OID get of one interface's counters
// in several request layouts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace snmpwex {

class TRunner;

// ifOperStatus as the log shows it: 0 "Undefined" to 7 "No Response", other numbers in
// decimal.
std::string ifOperStatusName(std::int64_t aStatus);
// ifType as the log shows it: the names of the types 0 to 196, other numbers in decimal.
std::string ifTypeName(std::int64_t aType);
inline constexpr int kIfTypeNameCount = 197;

// The progress callback of the scans: a plain line of local date and time, a blank and the
// text; then the host handles what is pending.
void scanProgress(TRunner& aRunner, const std::string& aText);

// "Scan Interfaces": the scan's result, the found interfaces and one counter pair read per
// interface.
void scanInterfaces(TRunner& aRunner);

// The OIDs of the multiget test for interface index aIndex, in request order.
struct TMultigetRound {
    std::string title;
    std::vector<std::string> oids;
    // A blank line and this line come before the round (the reverse rounds' heading).
    std::string heading;
};
std::vector<TMultigetRound> multigetRounds(std::int64_t aIndex);

// "Multiget Test:" on interface index aIndex.
void multigetTest(TRunner& aRunner, std::int64_t aIndex);

// The spin field "Multiget Test:" as an interface index (truncated toward zero).
std::int64_t multigetIndexOf(double aSpinValue);

}  // namespace snmpwex
