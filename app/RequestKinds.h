// What the request kinds share: the runner's table of their branches and the scans' hook-up to
// the runner. Each request kind is a row of RequestKindTable.h and a file of its own.
#pragma once

#include <map>
#include <string>

#include "app/RequestKindTable.h"
#include "app/Runner.h"
#include "app/RunnerSettings.h"
#include "checks/QorCheckMetaSNMP.h"

namespace snmpwex {

// The request kinds a runner starts with: every row of the request kind table.
std::map<TRequestKind, TRequestHandler> BuiltInRequestKinds();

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

// How the scan ended early, if it did. Stop counts also when it gave up a request before the
// scan looked for it: the scan then took the stopped request for its end.
TScanCut ScanCutOf(const TRunner& aRunner, const TQorCheckMetaSNMP& aCheck);
// The log line of a scan that ended early. A scan cut at the row limit read the device only in
// part, which counts as a failed read.
void ReportScanCut(TRunner& aRunner, TScanCut aCut);
// Whether Stop ends the reads that follow a scan's found list, logging the cancel line when it
// does. A scan canceled itself never starts these reads.
bool StopsScanTesting(TRunner& aRunner);

}  // namespace snmpwex
