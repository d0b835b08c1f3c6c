// The "Multiget Test:" request kind: the multi-OID get of one interface's counters in several
// request layouts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace snmpwex {

class TRunner;

// The OIDs of the multiget test for interface index aIndex, in request order.
struct TMultigetRound {
    std::string title;
    std::vector<std::string> oids;
    // A blank line and this line come before the round (the reverse rounds' heading).
    std::string heading;
};
std::vector<TMultigetRound> MultigetRounds(std::int64_t aIndex);

// "Multiget Test:" on interface index aIndex.
void multigetTest(TRunner& aRunner, std::int64_t aIndex);

// The spin field "Multiget Test:" as an interface index (truncated toward zero).
std::int64_t MultigetIndexOf(double aSpinValue);

}  // namespace snmpwex
