// Every request kind of the tester has one shape: a function that runs its branch of the test,
// title line included, in a file of its own, registered in BuiltInRequestKinds().
#pragma once

#include <map>
#include <string>

#include "app/Runner.h"
#include "app/RunnerSettings.h"

namespace snmpwex {

// The request kinds a runner starts with.
std::map<TRequestKind, TRequestHandler> BuiltInRequestKinds();

// "Read Device Uptime", "32-bit Traffic Counter:", "64-bit Traffic Counter:", "Custom OID:"
// (SingleRead.cpp).
void RunSingleReadRequest(TRunner& aRunner);
// "Walk:" (WalkRequest.cpp).
void RunWalkRequest(TRunner& aRunner);
// "Scan Interfaces" (InterfaceScan.cpp).
void RunInterfaceScanRequest(TRunner& aRunner);
// "Multiget Test:" (MultigetTest.cpp).
void RunMultigetTestRequest(TRunner& aRunner);
// "Scan OIDLIB:" (OidLibScan.cpp).
void RunOidLibScanRequest(TRunner& aRunner);
// "Scan Script:" (ScriptRunner.cpp).
void RunScriptRequest(TRunner& aRunner);

// Feeds a scan check's progress lines and steps into the runner.
template <class TScanCheck>
void AttachScanProgress(TRunner& aRunner, TScanCheck& aCheck) {
    aCheck.SetOnScanProgress([&aRunner](const std::string& aText) { aRunner.scanProgress(aText); });
    aCheck.SetOnQorCheckStatus(
        [&aRunner](int aPercent, const std::string&) { aRunner.ScanPercent(aPercent); });
}

}  // namespace snmpwex
