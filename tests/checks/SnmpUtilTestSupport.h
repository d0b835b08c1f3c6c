#pragma once
// Clients for the walk utility tests: v1 or v2c towards a loopback port, one attempt, a short
// Net-SNMP time-out, GETBULK switched on or off.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/HalIP.h"
#include "framework/HalProperty.h"
#include "snmpclient/SNMPNet.h"

namespace snmpwex::test {

struct WalkClientOptions {
    std::string community = "public";
    bool v1 = false;
    bool bulk = true;
    std::int32_t timeoutMs = 300;
};

inline std::unique_ptr<TSNMPNet> MakeWalkClient(std::uint16_t aPort,
                                                const WalkClientOptions& aOptions = {}) {
    THalPropertyMap map;
    map["snmpport"].SetAsInteger(aPort);
    map["timeout"].SetAsInteger(1);
    map["snmpversion"].SetAsString(aOptions.v1 ? "V1" : "V2");
    map[aOptions.v1 ? "snmpcommv1" : "snmpcommv2"].SetAsString(aOptions.community);
    map["usebulkgetnext"].SetAsBoolean(aOptions.bulk);
    auto net = std::make_unique<TSNMPNet>();
    net->DoConfig(*THalIP::Parse("127.0.0.1"), map);
    TSNMPConfig config = net->GetConfig();
    config.Timeout = aOptions.timeoutMs * 1000;
    net->SetConfig(config);
    return net;
}

}  // namespace snmpwex::test
