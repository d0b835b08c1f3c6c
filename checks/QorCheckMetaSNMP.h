// Base of the SNMP scans: owns the SNMP client and decides whether the settings suffice for an
// SNMP connection.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "checks/CheckKeys.h"
#include "framework/QorMetaCheck.h"
#include "snmpclient/SNMPNet.h"

namespace snmpwex {

// Why a scan ended before the device's tables did.
enum class TScanCut { scNone, scRowLimit, scStopped };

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

    // Asked between a scan's requests, from the scan's thread; true ends the scan with what it
    // found so far, as if the device's tables ended there.
    void SetStopQuery(std::function<bool()> aQuery) { FStopQuery = std::move(aQuery); }
    void SetRowLimit(std::int64_t aRows) { FRowLimit = aRows; }
    std::int64_t RowLimit() const { return FRowLimit; }
    // Why the last scan ended early, if it did.
    TScanCut Cut() const { return FCut; }

  protected:
    // Whether the scan ends before taking more rows than aRows: Stop was asked, or aRows
    // reached the limit. Once true, it stays true for the rest of the scan.
    bool CutScanAt(std::int64_t aRows);
    void ResetCut() { FCut = TScanCut::scNone; }

    std::unique_ptr<TSNMPNet> FSNMPObject;

  private:
    std::function<bool()> FStopQuery;
    std::int64_t FRowLimit = kScanRowLimit;
    TScanCut FCut = TScanCut::scNone;
};

}  // namespace snmpwex
