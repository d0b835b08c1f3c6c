// The local address a request is sent from, as a person picks it: "Any" leaves the choice to
// the system, any other text is the address to bind to.
#pragma once

#include <string>
#include <string_view>

namespace snmpwex {

inline constexpr const char* kLocalIpAny = "Any";

inline bool BindsLocalIp(std::string_view aLocalIp) {
    return aLocalIp != kLocalIpAny;
}

// Hands aLocalIp to aTarget (a TSNMPNet, or a check with SetLocalIp) unless it is "Any", so
// that "Any" leaves aTarget's own setting in place.
template <class TTarget>
void ApplyLocalIpChoice(TTarget& aTarget, const std::string& aLocalIp) {
    if (BindsLocalIp(aLocalIp)) {
        aTarget.SetLocalIp(aLocalIp);
    }
}

}  // namespace snmpwex
