#include "app/RunnerSettings.h"

#include <cmath>

namespace snmpwex {

const char* SnmpVersionText(TSnmpVersionChoice aVersion) {
    switch (aVersion) {
        case TSnmpVersionChoice::svV1:
            return "SNMP v1";
        case TSnmpVersionChoice::svV2c:
            return "SNMP v2c";
        case TSnmpVersionChoice::svV3:
            return "SNMP v3";
        case TSnmpVersionChoice::svNone:
            break;
    }
    return "";
}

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
