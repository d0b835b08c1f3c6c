#pragma once
// Helpers of the SNMP client's session tests: the wrapper library started once per test
// process, settings maps for the agent fixture's credentials and a trace recorder.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/HalProperty.h"
#include "snmpclient/SNMPNet.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex::test {

// Starts the wrapper library with halvernsnmp.so beside the test binary and a fresh
// temporary folder, and stops it after the last test. The pool allows kPoolLimit copies per
// security id, so an attempt that kept its instance makes the next exclusive request of the
// same security id wait and fail.
class WrapperLibraryEnvironment : public ::testing::Environment {
  public:
    static constexpr std::int32_t kPoolLimit = 2;

    void SetUp() override;
    void TearDown() override;

    // InitSNMP again (after a test freed the library); the result of InitSNMP.
    static std::int32_t Restart();

  private:
    static std::int32_t Start();
};

// Fills a settings map for these credentials towards port, with the time-out in seconds.
void FillSettings(THalPropertyMap& aMap, const Credentials& aCredentials, std::uint16_t aPort,
                  int aTimeoutSeconds = 2);

// A client configured from FillSettings, for the IPv4 or IPv6 loopback address.
std::unique_ptr<TSNMPNet> MakeClient(const Credentials& aCredentials, std::uint16_t aPort,
                                     Transport aTransport = Transport::Ipv4,
                                     int aTimeoutSeconds = 2);

// Sets the Net-SNMP time-out of a configured client (microseconds), for fast time-outs.
void SetTimeoutMicroseconds(TSNMPNet& aNet, std::int32_t aMicroseconds);

// Collects the client's trace lines.
class TraceRecorder {
  public:
    void Attach(TSNMPNet& aNet);
    const std::vector<std::string>& Lines() const { return FLines; }
    bool Contains(const std::string& aLine) const;
    std::string Joined() const;

  private:
    std::vector<std::string> FLines;
};

}  // namespace snmpwex::test
