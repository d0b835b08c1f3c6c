// snmpwex-cli --plugin: runs the tests a verdict needs with a host that keeps only the
// records, and turns them into one status line.
#pragma once

#include <ostream>

#include <vector>

#include "app/RunnerHost.h"
#include "app/cli/CliOptions.h"

namespace snmpwex {
class TRunner;
}

namespace snmpwex::cli {

// The verdict of aCommand against its device: the status line to aOut, the exit status
// returned. aRunner's host must be a TPluginRecords.
TPluginResult RunPluginChecks(TRunner& aRunner, const std::vector<TResultRecord>& aRecords,
                              const TCliCommand& aCommand);

// A host that keeps the records and shows nothing.
class TPluginRecords : public IRunnerHost {
  public:
    void AppendTimedLine(const std::string&) override {}
    void AppendPlainLine(const std::string&) override {}
    void ShowError(const std::string&, const std::string&) override {}
    void Record(const TResultRecord& aRecord) override { records.push_back(aRecord); }

    std::vector<TResultRecord> records;
};

}  // namespace snmpwex::cli
