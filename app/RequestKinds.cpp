#include "app/RequestKinds.h"

namespace snmpwex {

std::map<TRequestKind, TRequestHandler> BuiltInRequestKinds() {
    return {
        {TRequestKind::rkUptime, RunSingleReadRequest},
        {TRequestKind::rkCounter32, RunSingleReadRequest},
        {TRequestKind::rkCounter64, RunSingleReadRequest},
        {TRequestKind::rkCustomOid, RunSingleReadRequest},
        {TRequestKind::rkWalk, RunWalkRequest},
        {TRequestKind::rkScanInterfaces, RunInterfaceScanRequest},
        {TRequestKind::rkMultigetTest, RunMultigetTestRequest},
        {TRequestKind::rkOidLib, RunOidLibScanRequest},
        {TRequestKind::rkScript, RunScriptRequest},
    };
}

}  // namespace snmpwex
