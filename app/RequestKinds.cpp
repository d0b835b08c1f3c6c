/*
 * Builds the runner's starting map of request branches from the request kind table, and turns how
 * a scan ended into log lines and a failed-read count. ScanCutOf feeds ReportScanCut after a scan;
 * StopsScanTesting is checked between a scan and the reads of its found list.
 */
#include "app/RequestKinds.h"

namespace snmpwex {

namespace {
constexpr const char* kScanCanceled = "Scan canceled by user";
}  // namespace

std::map<TRequestKind, TRequestHandler> BuiltInRequestKinds() {
    std::map<TRequestKind, TRequestHandler> kinds;
    for (const TRequestKindEntry& entry : RequestKindTable()) {
        // emplace keeps the first row of a kind, so a kind listed twice in the table runs its
        // first row's function.
        kinds.emplace(entry.kind, entry.run);
    }
    return kinds;
}

TScanCut ScanCutOf(const TRunner& aRunner, const TQorCheckMetaSNMP& aCheck) {
    // The check's own cut wins, so a scan cut at the row limit stays a row-limit cut even when
    // Stop came later.
    if (aCheck.Cut() == TScanCut::scNone && aRunner.StopRequested()) {
        return TScanCut::scStopped;
    }
    return aCheck.Cut();
}

void ReportScanCut(TRunner& aRunner, TScanCut aCut) {
    switch (aCut) {
        case TScanCut::scNone:
            break;
        case TScanCut::scRowLimit:
            // Counted before the line is logged, so HadFailedRead and the outcome record's
            // failed_reads include the cut scan.
            aRunner.NoteFailedRead();
            aRunner.plain("Scan stopped after " + std::to_string(aRunner.Settings().scanRowLimit) +
                          " rows: the device's table did not end");
            break;
        case TScanCut::scStopped:
            aRunner.plain(kScanCanceled);
            break;
    }
}

bool StopsScanTesting(TRunner& aRunner) {
    if (!aRunner.StopRequested()) {
        return false;
    }
    aRunner.plain(kScanCanceled);
    return true;
}

}  // namespace snmpwex
