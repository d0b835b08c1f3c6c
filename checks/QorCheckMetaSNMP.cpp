#include "checks/QorCheckMetaSNMP.h"

#include "checks/SnmpDebug.h"

namespace snmpwex {

TQorCheckMetaSNMP::TQorCheckMetaSNMP() : FSNMPObject(std::make_unique<TSNMPNet>()) {}

TQorCheckMetaSNMP::~TQorCheckMetaSNMP() = default;

std::unique_ptr<TQorCheck> TQorCheckMetaSNMP::Create() const {
    return std::make_unique<TQorCheckMetaSNMP>();
}

bool TQorCheckMetaSNMP::checkRequirements(THalPropertyMap& Data) {
    if (!TQorCheckMeta::checkRequirements(Data)) {
        return false;
    }
    if (!Data.Exists("snmpport") || !Data.Exists("snmpversion")) {
        return false;
    }
    try {
        if (Data.GetItem("snmpport").AsInteger() <= 0) {
            return false;
        }
    } catch (const std::exception&) {
        // A port text without a number is as good as no port.
        return false;
    }
    const std::string version = Data.GetItem("snmpversion").AsString();
    const char* credential = nullptr;
    if (version == "V1") {
        credential = "snmpcommv1";
    } else if (version == "V2") {
        credential = "snmpcommv2";
    } else if (version == "V3") {
        credential = "snmpuser";
    } else {
        return false;
    }
    return Data.Exists(credential) && !Data.GetItem(credential).AsString().empty();
}

void TQorCheckMetaSNMP::MetaWork(THalPropertyMap& Data, TQorMetaCheckResultMessage& ResultMsg) {
    TQorCheckMeta::MetaWork(Data, ResultMsg);
    const std::string traceFile = SnmpTraceFile("metasnmptrace %s.log");
    if (!traceFile.empty()) {
        Data.GetItem("logfile").SetAsString(traceFile);
    }
}

}  // namespace snmpwex
