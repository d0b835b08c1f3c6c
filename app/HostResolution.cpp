#include "app/HostResolution.h"

#include "framework/HalIP.h"
#include "values/TextTrim.h"

namespace snmpwex {

THalIP ResolveHost(const std::string& aHost, bool aIpv6) {
    return ResolveHostAddress(Trimmed(aHost), aIpv6);
}

}  // namespace snmpwex
