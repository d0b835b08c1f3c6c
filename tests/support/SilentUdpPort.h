// A UDP port on the IPv4 loopback that takes requests and never answers: a device that is
// switched off, for time-outs and for Stop while a request waits.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace snmpwex::test {

class SilentUdpPort {
  public:
    SilentUdpPort() : FSocket(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("no silent UDP port");
        }
        FPort = ntohs(address.sin_port);
    }
    ~SilentUdpPort() { ::close(FSocket); }
    SilentUdpPort(const SilentUdpPort&) = delete;
    SilentUdpPort& operator=(const SilentUdpPort&) = delete;
    std::uint16_t port() const { return FPort; }

  private:
    int FSocket;
    std::uint16_t FPort = 0;
};

}  // namespace snmpwex::test
