// snmpwex-cli with --hosts: runs the request against the list's devices and writes each
// device's block of log lines, its summary line, its OpenMetrics samples or its record as a JSON
// line or a CSV row.
#pragma once

#include <ostream>

#include "app/CsvTableWriter.h"
#include "app/FleetReport.h"
#include "app/FleetRun.h"
#include "app/cli/CliOptions.h"

namespace snmpwex::cli {

// The line before a device's block: "== 192.0.2.1:1161: answered".
std::string BlockHeading(const TDeviceResult& aResult);

// Writes the results of a run as the devices end. Called by one device at a time.
class TFleetOutput {
  public:
    TFleetOutput(const TCliCommand& aCommand, std::ostream& aOut, std::ostream& aErr);

    void DeviceDone(const TDeviceResult& aResult);
    // The lines after the last device: the devices that share an engine ID and the totals
    // (summary), or the whole OpenMetrics text.
    void Finish(double aWallMs);
    const TFleetTally& Tally() const { return FTally; }

  private:
    const TCliCommand::TFleetOutput FKind;
    std::ostream& FOut;
    std::ostream& FErr;
    TFleetTally FTally;
    TOpenMetricsReport FMetrics;
    TCsvTableWriter FCsv;
};

// Runs the command's request against its devices; aStop is the Ctrl-C of the run. The exit
// status: kExitReadFailed with --check when a device failed, else kExitOk.
int RunFleet(const TCliCommand& aCommand, const TStopSignal& aStop, std::ostream& aOut,
             std::ostream& aErr);

}  // namespace snmpwex::cli
