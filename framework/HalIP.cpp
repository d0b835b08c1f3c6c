#include "framework/HalIP.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "framework/QorExceptions.h"

namespace snmpwex {

std::optional<THalIP> THalIP::Parse(std::string_view aText) {
    const std::string text(aText);
    THalIP ip;
    in_addr v4{};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        std::memcpy(ip.Bytes.data(), &v4, 4);
        ip.Assigned = true;
        return ip;
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        std::memcpy(ip.Bytes.data(), &v6, 16);
        ip.IsIPv6 = true;
        ip.Assigned = true;
        return ip;
    }
    return std::nullopt;
}

std::optional<THalIP> THalIP::FromSockaddr(const sockaddr* aAddr) {
    if (aAddr == nullptr) {
        return std::nullopt;
    }
    THalIP ip;
    if (aAddr->sa_family == AF_INET) {
        sockaddr_in in{};
        std::memcpy(&in, aAddr, sizeof in);
        std::memcpy(ip.Bytes.data(), &in.sin_addr, 4);
    } else if (aAddr->sa_family == AF_INET6) {
        sockaddr_in6 in6{};
        std::memcpy(&in6, aAddr, sizeof in6);
        std::memcpy(ip.Bytes.data(), &in6.sin6_addr, 16);
        ip.IsIPv6 = true;
    } else {
        return std::nullopt;
    }
    ip.Assigned = true;
    return ip;
}

std::string THalIP::ToString() const {
    if (!Assigned) {
        return {};
    }
    char buf[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(IsIPv6 ? AF_INET6 : AF_INET, Bytes.data(), buf, sizeof buf);
    return buf;
}

THalIP ResolveHostAddress(const std::string& aHost, bool aIpv6) {
    addrinfo hints{};
    hints.ai_family = aIpv6 ? AF_INET6 : AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    errno = 0;
    const int rc = ::getaddrinfo(aHost.c_str(), nullptr, &hints, &result);
    if (rc != 0) {
        throw TResolveException::FromGaiError(rc, errno, aHost);
    }
    std::optional<THalIP> ip;
    for (addrinfo* a = result; a != nullptr && !ip; a = a->ai_next) {
        ip = THalIP::FromSockaddr(a->ai_addr);
    }
    ::freeaddrinfo(result);
    if (!ip) {
        throw TResolveException::FromGaiError(EAI_NONAME, 0, aHost);
    }
    return *ip;
}

}  // namespace snmpwex
