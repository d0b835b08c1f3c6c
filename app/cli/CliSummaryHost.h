// The host of "--summary": passes on only the results of a test, made from its records (the
// interface table, one rate line per repeated counter read) and its errors; the trace lines
// of the log are left out.
#pragma once

#include <vector>

#include "app/RequestKindTable.h"
#include "app/ResultRecord.h"
#include "app/RunnerHost.h"

namespace snmpwex::cli {

class TCliSummaryHost : public IRunnerHost {
  public:
    // aOutput shows the lines and errors; aRequest is the request the tests run.
    TCliSummaryHost(IRunnerHost& aOutput, TRequestKind aRequest);

    void AppendTimedLine(const std::string& aLine) override;
    void AppendPlainLine(const std::string& aLine) override;
    void ShowError(const std::string& aTitle, const std::string& aText) override;
    void ProcessEvents() override;
    void FlushOutput() override;
    void RunningChanged(bool aRunning) override;
    void Record(const TResultRecord& aRecord) override;

  private:
    IRunnerHost& FOutput;
    TRequestKind FRequest;
    // The interface rows of the running test, written as one table at its end.
    std::vector<TResultRecord> FRows;
};

}  // namespace snmpwex::cli
