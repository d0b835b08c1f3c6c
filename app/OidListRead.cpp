/*
 * Reads a list of OIDs in one SNMP GET through a client set up from the runner's settings for this
 * call alone. When the agent answered variable by variable, each OID still in the list gets a
 * result record and an info line. Any result other than success counts as a failed read. A
 * whole-request failure also gets an error event record, except noSuchInstance, which only logs
 * the end of the subtree.
 */
#include "app/OidListRead.h"

#include <cstdint>
#include <memory>

#include "app/HostResolution.h"
#include "app/MessageText.h"
#include "app/Runner.h"
#include "app/ValueRecords.h"
#include "snmpclient/LocalIpChoice.h"
#include "snmpclient/OIDValue.h"
#include "snmpclient/OIDValueList.h"
#include "snmpclient/SNMPNet.h"
#include "snmpclient/VariableDecoder.h"
#include "snmpconst/SnmpResultCodes.h"

namespace snmpwex {

void ReadOidList(TRunner& aRunner, const std::vector<std::string>& aOids) {
    const TRunnerSettings& settings = aRunner.Settings();
    auto net = std::make_unique<TSNMPNet>();
    // The client's info lines go to the runner's log; the lambda holds aRunner by reference, which
    // is fine because net is destroyed when this call returns.
    net->SetOnInfo([&aRunner](const std::string& aLine) { aRunner.info(aLine); });
    ApplyLocalIpChoice(*net, settings.localIp);
    net->DoConfig(ResolveHost(settings.address, settings.ipv6), aRunner.Data());
    TOIDValueList list;
    for (const std::string& oid : aOids) {
        // Each entry is added under its OID as name, so GetItemByName(oid) finds it again after
        // the request.
        list.Add(oid, std::make_unique<TOIDValue>(oid, oid, -1));
    }
    const std::int32_t code = net->Get(list, true);
    // When the agent answered variable by variable (all fine, or some missing), every OID
    // shows what it got. A request that failed as a whole has nothing per OID to show; so has
    // noSuchName, whose answer carries the request's variables back without values.
    const bool answeredPerVariable =
        code == kSNMPResultSuccess ||
        (code >= kSNMPResultNoSuchObject && code <= kSNMPResultEndOfMibView);
    if (answeredPerVariable) {
        for (const std::string& oid : aOids) {
            const TOIDValue* entry = list.GetItemByName(oid);
            // An OID whose entry is not in the list after the request gets neither a record nor a
            // line.
            if (entry == nullptr) {
                continue;
            }
            const std::int32_t result = entry->snmpresult();
            // A successful entry records its data type and value; any other entry records its own
            // per-variable result code and that code's text.
            aRunner.Host().Record(
                result == kSNMPResultSuccess
                    ? ValueRecord(entry->oid(), entry->dataType(), entry->getStringOldSchool())
                    : FailedReadRecord(entry->oid(), result, SnmpResultDisplayText(result)));
            aRunner.info(entry->oid() + ": Result= " + std::to_string(result) + " Value=" +
                         (result == kSNMPResultSuccess ? DeviceText(entry->getStringOldSchool())
                                                       : SnmpResultDisplayText(result)));
        }
    }
    // Per-OID lines may already have been shown, yet any result other than success still counts
    // the whole read as failed.
    if (code != kSNMPResultSuccess) {
        aRunner.NoteFailedRead();
    }
    // noSuchInstance gets only this note and no error event record; every other failing code gets
    // both the record and the closing line.
    if (code == kSNMPResultNoSuchInstance) {
        aRunner.info("End of MIB subtree.");
    } else if (code != kSNMPResultSuccess) {
        aRunner.Host().Record(ErrorEventRecord("list_error", code, SnmpResultDisplayText(code)));
        aRunner.info("Get OID list returns: " + SnmpResultDisplayText(code));
    }
}

}  // namespace snmpwex
