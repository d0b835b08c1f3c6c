/*
 * Sets the local address choice before DoConfig, which configures aNet for the resolved device
 * address and the runner's data.
 */
#include "app/TestClient.h"

#include "app/HostResolution.h"
#include "app/Runner.h"
#include "snmpclient/LocalIpChoice.h"
#include "snmpclient/SNMPNet.h"

namespace snmpwex {

void ConfigureForTest(TRunner& aRunner, TSNMPNet& aNet) {
    const TRunnerSettings& settings = aRunner.Settings();
    ApplyLocalIpChoice(aNet, settings.localIp);
    aNet.DoConfig(ResolveHost(settings.address, settings.ipv6), aRunner.Data());
}

}  // namespace snmpwex
