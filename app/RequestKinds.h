// Every request kind of the tester has one shape: a function that runs its branch of the test,
// title line included, in a file of its own, registered in BuiltInRequestKinds().
#pragma once

#include <map>
#include <string>

#include "app/Runner.h"
#include "app/RunnerSettings.h"
#include "checks/QorCheckMetaSNMP.h"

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

// Feeds a scan check's progress lines and steps into the runner; the runner's Stop and its
// row limit end the scan.
template <class TScanCheck>
void AttachScanToRunner(TRunner& aRunner, TScanCheck& aCheck) {
    aCheck.SetOnScanProgress([&aRunner](const std::string& aText) { aRunner.scanProgress(aText); });
    aCheck.SetOnQorCheckStatus(
        [&aRunner](int aPercent, const std::string&) { aRunner.ScanPercent(aPercent); });
    aCheck.SetStopQuery([&aRunner] { return aRunner.StopRequested(); });
    aCheck.SetRowLimit(aRunner.Settings().scanRowLimit);
}

// The log line of a scan that ended early. A scan cut at the row limit read the device only in
// part, which counts as a failed read.
void ReportScanCut(TRunner& aRunner, TScanCut aCut);
// Whether Stop ends the reads that follow a scan's found list, logging the cancel line when it
// does. A scan canceled itself never starts these reads.
bool StopsScanTesting(TRunner& aRunner);

}  // namespace snmpwex
