// What a run against many devices prints besides the devices' own log lines: one summary line
// per device and the totals, the devices that share an SNMPv3 engine ID, and the results as
// OpenMetrics text for a metrics scraper (a node exporter's textfile folder, a Pushgateway).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "app/FleetRun.h"
#include "app/RequestKindTable.h"

namespace snmpwex {

// "192.0.2.1:161  answered  12 ms  862345": device, status, elapsed milliseconds and, when
// the test read one, the first value (control characters shown as escapes, so the line stays
// one line).
std::string DeviceSummaryLine(const TDeviceResult& aResult);

// Counts the devices as they end and remembers their SNMPv3 engine IDs.
class TFleetTally {
  public:
    void Add(const TDeviceResult& aResult);

    std::size_t Devices() const { return FDevices; }
    std::size_t Answered() const { return FAnswered; }
    std::size_t Failed() const { return FDevices - FAnswered; }

    // "Total: 200 devices, 150 answered, 50 failed, wall time 2345 ms"
    std::string TotalLine(double aWallMs) const;
    // One line per engine ID that more than one device answered with: "Same SNMPv3 engine ID
    // 80001F88...: a, b, c" (devices in list order). Such devices are clones of one
    // configuration; Net-SNMP keeps one boot count and time per engine ID and mixes them up.
    std::vector<std::string> SharedEngineLines() const;

  private:
    std::size_t FDevices = 0;
    std::size_t FAnswered = 0;
    // Engine ID -> (list position, device) of the devices that answered with it.
    std::map<std::string, std::map<std::size_t, std::string>> FEngines;
};

// OpenMetrics text of a run: one metric family per kind of value, each device a sample with
// the label device="...". Only gauges, so that the Prometheus text format of a textfile
// collector reads it as well. Keeps a few numbers per device until Text().
class TOpenMetricsReport {
  public:
    explicit TOpenMetricsReport(TRequestKind aRequest) : FRequest(aRequest) {}
    void Add(const TDeviceResult& aResult);
    // The whole exposition, ending with "# EOF".
    std::string Text(const TFleetTally& aTally, double aWallMs) const;

  private:
    struct TSample {
        std::size_t position = 0;
        std::string labels;  // device="..."[,status="..."]
        std::string value;
    };
    void AddSample(const std::string& aFamily, TSample aSample);

    TRequestKind FRequest;
    std::map<std::string, std::vector<TSample>> FFamilies;
};

// aText as an OpenMetrics label value between its quotes: backslash, double quote and line
// feed escaped.
std::string OpenMetricsLabelValue(const std::string& aText);

}  // namespace snmpwex
