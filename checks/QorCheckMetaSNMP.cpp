/*
 * Sets up the base of the SNMP scans: one client whose requests share a session, a test that the
 * settings name a positive port, a known version and that version's credential, and a record of
 * why a scan was cut. CutScanAt sets that record during a scan, and MetaWork clears it before the
 * next one.
 */
#include "checks/QorCheckMetaSNMP.h"

#include "checks/SnmpDebug.h"
#include "snmpclient/SnmpKeys.h"

namespace snmpwex {

TQorCheckMetaSNMP::TQorCheckMetaSNMP() : FSNMPObject(std::make_unique<TSNMPNet>()) {
    // A scan walks tables: its requests share one session instead of opening one each.
    FSNMPObject->KeepSession(true);
}

TQorCheckMetaSNMP::~TQorCheckMetaSNMP() = default;

std::unique_ptr<TQorCheck> TQorCheckMetaSNMP::Create() const {
    return std::make_unique<TQorCheckMetaSNMP>();
}

bool TQorCheckMetaSNMP::checkRequirements(THalPropertyMap& Data) {
    if (!TQorCheckMeta::checkRequirements(Data)) {
        return false;
    }
    if (!Data.Exists(kKeySnmpPort) || !Data.Exists(kKeySnmpVersion)) {
        return false;
    }
    try {
        if (Data.GetItem(kKeySnmpPort).AsInteger() <= 0) {
            return false;
        }
    } catch (const std::exception&) {
        // A port text without a number is as good as no port.
        return false;
    }
    const std::string version = Data.GetItem(kKeySnmpVersion).AsString();
    const char* credential = nullptr;
    if (version == kSnmpVersionV1) {
        credential = kKeySnmpCommunityV1;
    } else if (version == kSnmpVersionV2) {
        credential = kKeySnmpCommunityV2;
    } else if (version == kSnmpVersionV3) {
        credential = kKeySnmpUser;
    } else {
        return false;
    }
    return Data.Exists(credential) && !Data.GetItem(credential).AsString().empty();
}

bool TQorCheckMetaSNMP::CutScanAt(std::int64_t aRows) {
    if (FCut == TScanCut::scNone) {
        // The stop query is asked before the row limit, so when both hold, the cut reads
        // scStopped.
        if (FStopQuery && FStopQuery()) {
            FCut = TScanCut::scStopped;
        } else if (aRows >= FRowLimit) {
            FCut = TScanCut::scRowLimit;
        }
    }
    return FCut != TScanCut::scNone;
}

void TQorCheckMetaSNMP::MetaWork(THalPropertyMap& Data, TQorMetaCheckResultMessage& ResultMsg) {
    TQorCheckMeta::MetaWork(Data, ResultMsg);
    // Clearing after the base work means each scan starts uncut and Cut() reports only this scan.
    ResetCut();
    const std::string traceFile = SnmpTraceFile("metasnmptrace %s.log");
    // An empty name means tracing is off, and "logfile" is left as it was.
    if (!traceFile.empty()) {
        Data.GetItem(kKeyLogfile).SetAsString(traceFile);
    }
}

}  // namespace snmpwex
