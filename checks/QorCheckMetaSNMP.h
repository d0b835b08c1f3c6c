// Base of the SNMP scans: owns the SNMP client and decides whether the settings suffice for an
// SNMP connection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/QorMetaCheck.h"
#include "snmpclient/SNMPNet.h"

namespace snmpwex {

class TQorCheckMetaSNMP : public TQorCheckMeta {
  public:
    // The client's info callback is left unset.
    TQorCheckMetaSNMP();
    ~TQorCheckMetaSNMP() override;

    std::unique_ptr<TQorCheck> Create() const override;
    // The base answer, and "snmpport" above 0, and "snmpversion" "V1", "V2" or "V3" (exact
    // case) with a non-empty "snmpcommv1", "snmpcommv2" or "snmpuser" respectively.
    bool checkRequirements(THalPropertyMap& Data) override;
    // The base meta work; with the SNMP trace switch on, "logfile" names a trace file in the
    // debug folder (a failure to create that folder is ignored).
    void MetaWork(THalPropertyMap& Data, TQorMetaCheckResultMessage& ResultMsg) override;

    void SendProgressMessage(std::int64_t act, std::int64_t count) { ReportProgress(act, count); }

    const std::string& LocalIp() const { return FSNMPObject->GetLocalIp(); }
    void SetLocalIp(const std::string& aValue) { FSNMPObject->SetLocalIp(aValue); }
    const std::string& LocalIpV6() const { return FSNMPObject->GetLocalIpV6(); }
    void SetLocalIpV6(const std::string& aValue) { FSNMPObject->SetLocalIpV6(aValue); }

    TSNMPNet& SNMPObject() { return *FSNMPObject; }

  protected:
    std::unique_ptr<TSNMPNet> FSNMPObject;
};

}  // namespace snmpwex
