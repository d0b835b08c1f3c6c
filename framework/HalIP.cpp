/*
 * Converts IP addresses between text, socket addresses and THalIP, and resolves host names to one
 * address. Parse and FromSockaddr fill the bytes and family and set Assigned only on success.
 * ToString reverses them, and ResolveHostAddress passes getaddrinfo's results through
 * FromSockaddr.
 */
#include "framework/HalIP.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "framework/QorExceptions.h"

namespace snmpwex {

// Text after "%" is the zone, and a zone rules out IPv4: "fe80::1%eth0" gives zone "eth0", an IPv4
// text with a zone gives nothing, and a "%" with nothing after it gives nothing.
std::optional<THalIP> THalIP::Parse(std::string_view aText) {
    THalIP ip;
    const std::size_t percent = aText.find('%');
    if (percent != std::string_view::npos) {
        ip.Zone = std::string(aText.substr(percent + 1));
        aText = aText.substr(0, percent);
        if (ip.Zone.empty()) {
            return std::nullopt;
        }
    }
    const std::string text(aText);
    in_addr v4{};
    if (ip.Zone.empty() && ::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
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

// The address is copied into a local struct of its family's size, so aAddr must point to at least
// that many bytes. A scope id becomes the interface name; an id with no matching interface leaves
// the zone empty.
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
        char zone[IF_NAMESIZE] = {};
        if (in6.sin6_scope_id != 0 && ::if_indextoname(in6.sin6_scope_id, zone) != nullptr) {
            ip.Zone = zone;
        }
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
    return Zone.empty() ? std::string(buf) : std::string(buf) + "%" + Zone;
}

THalIP ResolveHostAddress(const std::string& aHost, bool aIpv6) {
    addrinfo hints{};
    hints.ai_family = aIpv6 ? AF_INET6 : AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    // errno is cleared so that, for EAI_SYSTEM, the exception carries this call's error.
    errno = 0;
    const int rc = ::getaddrinfo(aHost.c_str(), nullptr, &hints, &result);
    if (rc != 0) {
        throw TResolveException::FromGaiError(rc, errno, aHost);
    }
    std::optional<THalIP> ip;
    // The first entry of a supported family wins.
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
