/*
 * Looks up the list text of an SNMP version choice and turns a spin field's double into a 64-bit
 * integer.
 */
#include "app/RunnerSettings.h"

#include <cmath>

namespace snmpwex {

const char* SnmpVersionText(TSnmpVersionChoice aVersion) {
    for (const TVersionChoiceEntry& entry : kVersionChoices) {
        if (entry.choice == aVersion) {
            return entry.label.data();
        }
    }
    return "";
}

// NaN gives 0, and values beyond ±9.2e18 are clamped first because the cast is undefined outside
// 64 bits; 3.9 gives 3 and -3.9 gives -3.
std::int64_t SpinValue(double aValue) {
    if (std::isnan(aValue)) {
        return 0;
    }
    constexpr double kLimit = 9.2e18;
    if (aValue >= kLimit) {
        return static_cast<std::int64_t>(kLimit);
    }
    if (aValue <= -kLimit) {
        return -static_cast<std::int64_t>(kLimit);
    }
    return static_cast<std::int64_t>(std::trunc(aValue));
}

}  // namespace snmpwex
