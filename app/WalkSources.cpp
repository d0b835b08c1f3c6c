#include "app/WalkSources.h"

#include <algorithm>
#include <utility>

#include "snmpclient/OIDValue.h"
#include "snmpclient/SNMPObject.h"
#include "snmpconst/SnmpResultCodes.h"

namespace snmpwex {

TGetNextWalkSource::TGetNextWalkSource(TSNMPObject& aNet, std::string aRoot)
    : FNet(aNet), FCurrent(std::move(aRoot)) {}

std::int32_t TGetNextWalkSource::Next(TWalkVariable& aVariable) {
    aVariable.value.clear();
    const std::int32_t code = FNet.GetNext(FCurrent, aVariable.value, true, true);
    aVariable.oid = FCurrent;
    aVariable.type = FNet.getvartype();
    return code;
}

TGetBulkWalkSource::TGetBulkWalkSource(TSNMPObject& aNet, std::string aRoot,
                                       std::int32_t aRepetitions)
    : FNet(aNet),
      FCurrent(std::move(aRoot)),
      FRepetitions(std::max<std::int32_t>(aRepetitions, 1)) {}

bool TGetBulkWalkSource::Possible(const TSNMPObject& aNet) {
    const TipnsnmpmgrSNMPVersions version = aNet.GetConfig().Version;
    return version == snmpverV2c || version == snmpverV3;
}

std::int32_t TGetBulkWalkSource::Next(TWalkVariable& aVariable) {
    if (FNext >= FAnswers.Count()) {
        const std::int32_t failed = Request();
        if (failed != kSNMPResultSuccess) {
            return failed;
        }
    }
    const TOIDValue& answer = *FAnswers.GetItem(FNext++);
    aVariable.oid = answer.oid();
    aVariable.value = answer.getStringOldSchool();
    aVariable.type = answer.dataType();
    FCurrent = aVariable.oid;
    // The client has already turned the end of the MIB view into its end-of-walk OID.
    const std::int32_t code = answer.snmpresult();
    return code == kSNMPResultEndOfMibView ? kSNMPResultSuccess : code;
}

std::int32_t TGetBulkWalkSource::Request() {
    for (;;) {
        FAnswers.Clear();
        FNext = 0;
        FAnswers.AddOid(FCurrent, FCurrent, -1, ovsGlobal);
        const std::int32_t code = FNet.GetNext(FAnswers, FRepetitions, 0, true, true);
        // A failed request leaves the OID it asked for in the list: no variable came back.
        // Otherwise the result is that of the last variable, which Next hands out in turn.
        const bool answered = FAnswers.Count() > 0 && FAnswers.GetItem(0)->oid() != FCurrent;
        if (answered || code == kSNMPResultSuccess) {
            return kSNMPResultSuccess;
        }
        if (code != kSNMPResultTooBig || FRepetitions == 1) {
            FAnswers.Clear();
            return code;
        }
        FRepetitions /= 2;
    }
}

}  // namespace snmpwex
