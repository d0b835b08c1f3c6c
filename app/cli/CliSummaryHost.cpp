/*
 * Wraps another IRunnerHost and passes on errors, event processing, flushes, running changes and
 * records, while both kinds of log line are dropped. Interface-table rows are gathered in FRows
 * while a test runs and are written as one table when it stops; each traffic value record gets its
 * rate line at once.
 */
#include "app/cli/CliSummaryHost.h"

#include "app/InterfaceTable.h"
#include "app/TrafficRate.h"

namespace snmpwex::cli {

namespace {

// True only when the field exists and its text matches; a missing field never matches.
bool FieldIs(const TResultRecord& aRecord, std::string_view aKey, std::string_view aText) {
    const TRecordValue* value = aRecord.Find(aKey);
    return value != nullptr && value->text == aText;
}

}  // namespace

TCliSummaryHost::TCliSummaryHost(IRunnerHost& aOutput, TRequestKind aRequest)
    : FOutput(aOutput), FRequest(aRequest) {}

void TCliSummaryHost::AppendTimedLine(const std::string&) {}

void TCliSummaryHost::AppendPlainLine(const std::string&) {}

void TCliSummaryHost::ShowError(const std::string& aTitle, const std::string& aText) {
    FOutput.ShowError(aTitle, aText);
}

void TCliSummaryHost::ProcessEvents() {
    FOutput.ProcessEvents();
}

void TCliSummaryHost::FlushOutput() {
    FOutput.FlushOutput();
}

void TCliSummaryHost::RunningChanged(bool aRunning) {
    // Clearing at the start keeps each repeated run's table to its own rows.
    if (aRunning) {
        FRows.clear();
    } else if (FRequest == TRequestKind::rkScanInterfaces) {
        if (FRows.empty()) {
            FOutput.AppendPlainLine("No standard interfaces found");
        }
        // The table is written before the wrapped host hears that the test stopped.
        for (const std::string& line : InterfaceTableLines(FRows)) {
            FOutput.AppendPlainLine(line);
        }
        FRows.clear();
    }
    FOutput.RunningChanged(aRunning);
}

void TCliSummaryHost::Record(const TResultRecord& aRecord) {
    if (aRecord.kind == TRecordKind::rkRow && FieldIs(aRecord, "table", kInterfaceTableName)) {
        FRows.push_back(aRecord);
    } else if (aRecord.kind == TRecordKind::rkValue && FieldIs(aRecord, "series", "traffic")) {
        FOutput.AppendPlainLine(TrafficRateLine(aRecord));
    }
    // Every record reaches the wrapped host, whether or not it was gathered or summarised.
    FOutput.Record(aRecord);
}

}  // namespace snmpwex::cli
