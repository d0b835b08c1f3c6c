/*
 * Writes each device's result in the chosen output form as soon as that device finishes, then
 * closes the run with shared-engine warnings, totals or the OpenMetrics text. RunFleet builds a
 * TFleetOutput and a TFleetRun whose callback passes every finished TDeviceResult to DeviceDone.
 * It times the whole run on the steady clock and hands the elapsed milliseconds to Finish.
 * DeviceDone counts each result in the tally before it formats anything, so Finish and the exit
 * status cover every device in every format. A device's errors go to the error stream, each
 * prefixed with the device's label.
 */
#include "app/cli/CliFleet.h"

#include <chrono>

#include "app/JsonLineWriter.h"
#include "app/cli/CliHost.h"

namespace snmpwex::cli {

std::string BlockHeading(const TDeviceResult& aResult) {
    return "== " + aResult.label + ": " + std::string(DeviceStatusText(aResult.status));
}

TFleetOutput::TFleetOutput(const TCliCommand& aCommand, std::ostream& aOut, std::ostream& aErr)
    : FKind(aCommand.fleetOutput), FOut(aOut), FErr(aErr), FMetrics(aCommand.settings.request) {}

void TFleetOutput::DeviceDone(const TDeviceResult& aResult) {
    // Counted before the format switch, so the summary totals, the OpenMetrics text and the
    // --check exit status include devices in every format.
    FTally.Add(aResult);
    switch (FKind) {
        case TCliCommand::TFleetOutput::foBlocks: {
            // One write per block: whatever else writes to the same file, the block stays whole.
            // The runner's lines name the address only; the heading names the list's device.
            std::string block = DisplayableText(BlockHeading(aResult)) + "\n";
            for (const std::string& line : aResult.lines) {
                block += DisplayableText(line) + "\n";
            }
            FOut << block << std::flush;
            break;
        }
        case TCliCommand::TFleetOutput::foSummary:
            FOut << DisplayableText(DeviceSummaryLine(aResult)) << std::endl;
            break;
        case TCliCommand::TFleetOutput::foOpenMetrics:
            // OpenMetrics samples are only gathered here; nothing reaches the stream until Finish
            // writes the whole text at once.
            FMetrics.Add(aResult);
            break;
        case TCliCommand::TFleetOutput::foJson:
        case TCliCommand::TFleetOutput::foCsv:
            // The device's own record comes last, after those of its test.
            if (!aResult.records.empty()) {
                const TResultRecord& device = aResult.records.back();
                // A JSON record gets its own newline here, while the CSV writer's text is written
                // exactly as it returns it.
                FOut << (FKind == TCliCommand::TFleetOutput::foJson
                             ? TJsonLineWriter::Line(device) + "\n"
                             : FCsv.Write(device))
                     << std::flush;
            }
            break;
    }
    for (const std::string& error : aResult.errors) {
        FErr << aResult.label << ": " << DisplayableText(error) << "\n";
    }
    // The error stream is flushed only when this device wrote to it, so a device without errors
    // costs no flush.
    if (!aResult.errors.empty()) {
        FErr << std::flush;
    }
}

void TFleetOutput::Finish(double aWallMs) {
    switch (FKind) {
        case TCliCommand::TFleetOutput::foBlocks:
        case TCliCommand::TFleetOutput::foJson:
        case TCliCommand::TFleetOutput::foCsv:
            // The log lines and the data stay what they are for one device; the warning goes
            // beside them.
            for (const std::string& line : FTally.SharedEngineLines()) {
                FErr << line << "\n";
            }
            FErr << std::flush;
            break;
        case TCliCommand::TFleetOutput::foSummary:
            for (const std::string& line : FTally.SharedEngineLines()) {
                FOut << line << "\n";
            }
            // The summary form puts the shared-engine lines and then the total line on standard
            // output, after every device line, and the total takes the run's measured wall time.
            FOut << FTally.TotalLine(aWallMs) << "\n";
            break;
        case TCliCommand::TFleetOutput::foOpenMetrics:
            FOut << FMetrics.Text(FTally, aWallMs);
            break;
    }
    // Standard output is flushed in every format, also in those whose case wrote only to the error
    // stream.
    FOut << std::flush;
}

int RunFleet(const TCliCommand& aCommand, const TStopSignal& aStop, std::ostream& aOut,
             std::ostream& aErr) {
    TFleetOutput output(aCommand, aOut, aErr);
    // The callback runs once per finished device, and TFleetOutput has no lock of its own, which
    // is why its calls must come one device at a time.
    TFleetRun run(aCommand.parallel, [&](TDeviceResult&& aResult) { output.DeviceDone(aResult); });
    const auto started = std::chrono::steady_clock::now();
    run.Run(aCommand.devices, aStop);
    output.Finish(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count());
    // With --check, a single failed device is enough for kExitReadFailed; without --check the run
    // ends with kExitOk even when devices failed.
    return aCommand.check && output.Tally().Failed() > 0 ? kExitReadFailed : kExitOk;
}

}  // namespace snmpwex::cli
