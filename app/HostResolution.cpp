#include "app/HostResolution.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <optional>

#include "framework/QorExceptions.h"
#include "values/TextTrim.h"

namespace snmpwex {

THalIP ResolveHost(const std::string& aHost, bool aIpv6) {
    const std::string host = Trimmed(aHost);
    addrinfo hints{};
    hints.ai_family = aIpv6 ? AF_INET6 : AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    errno = 0;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &result);
    if (rc != 0) {
        throw TResolveException::FromGaiError(rc, errno, host);
    }
    std::optional<THalIP> ip;
    for (addrinfo* a = result; a != nullptr && !ip; a = a->ai_next) {
        ip = THalIP::FromSockaddr(a->ai_addr);
    }
    ::freeaddrinfo(result);
    if (!ip) {
        throw TResolveException::FromGaiError(EAI_NONAME, 0, host);
    }
    return *ip;
}

}  // namespace snmpwex
