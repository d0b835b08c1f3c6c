/*
 * Builds the texts of a run against many devices. TFleetTally counts the devices and the answered
 * ones, and groups device labels by SNMPv3 engine ID. TOpenMetricsReport files samples into named
 * families as each device result arrives. Its Text adds the run totals from a tally and writes the
 * families in kFamilies order. DeviceSummaryLine and OpenMetricsLabelValue are small helpers for
 * the summary line and the label values.
 */
#include "app/FleetReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "app/RunnerText.h"

namespace snmpwex {

namespace {

// A metric family's name, OpenMetrics unit and help text, as written in its header lines.
struct TFamily {
    std::string_view name;
    std::string_view unit;  // empty: none
    std::string_view help;
};

// Every family the report may write, in the order written.
constexpr TFamily kFamilies[] = {
    {"snmpwex_device_up", "",
     "Whether the device answered every read of the request (1) or not (0)."},
    {"snmpwex_device_status", "",
     "How the request ended for the device: 1 for its status (answered, timeout, auth_failure, "
     "other_error)."},
    {"snmpwex_device_request_duration_seconds", "seconds", "Time the request took for the device."},
    {"snmpwex_device_uptime_seconds", "seconds", "The device's sysUpTime."},
    {"snmpwex_device_if_in_octets", "",
     "The interface's received octets (ifInOctets or ifHCInOctets)."},
    {"snmpwex_device_if_out_octets", "",
     "The interface's sent octets (ifOutOctets or ifHCOutOctets)."},
    {"snmpwex_device_value", "", "The value read, where it is a number."},
    {"snmpwex_poll_devices", "", "Devices the request ran against."},
    {"snmpwex_poll_answered_devices", "", "Devices that answered every read."},
    {"snmpwex_poll_duration_seconds", "seconds", "Wall time of the whole run."},
};

// Whether aText is a decimal number as OpenMetrics takes it ("-12", "4294967295", "0.25").
bool IsDecimalNumber(const std::string& aText) {
    // A leading minus is allowed once, then only digits and at most one point. For example, "-"
    // fails for lack of digits, "1." for its trailing point and "1.2.3" on the second point, while
    // ".5" passes.
    std::size_t at = aText.starts_with('-') ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; at < aText.size(); ++at) {
        const char c = aText[at];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits && !aText.ends_with('.');
}

std::string Seconds(double aMilliseconds) {
    char text[48];
    // Converts milliseconds to seconds with three decimals: 1500 becomes "1.500".
    std::snprintf(text, sizeof text, "%.3f", aMilliseconds / 1000);
    return text;
}

// Hundredths of a second (TimeTicks) as seconds, exactly: "862345" -> "8623.45".
std::string TicksAsSeconds(const std::string& aTicks) {
    std::string digits = aTicks;
    // Padding to three digits leaves at least one digit before the point: "5" becomes "005" and
    // then "0.05".
    if (digits.size() < 3) {
        digits.insert(0, 3 - digits.size(), '0');
    }
    // This works on the digit text and not on a number, so large tick counts lose no precision. It
    // relies on the caller passing plain digits only.
    return digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
}

std::string StatusLabel(TDeviceStatus aStatus) {
    std::string text(DeviceStatusText(aStatus));
    // Blanks are replaced in the label value: "auth failure" becomes "auth_failure".
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

}  // namespace

std::string OpenMetricsLabelValue(const std::string& aText) {
    std::string escaped;
    escaped.reserve(aText.size());
    for (const char c : aText) {
        if (c == '\\' || c == '"') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string DeviceSummaryLine(const TDeviceResult& aResult) {
    std::string line = aResult.label + "  " + std::string(DeviceStatusText(aResult.status)) + "  " +
                       std::to_string(std::llround(aResult.elapsedMs)) + " ms";
    if (!aResult.values.empty()) {
        line += "  " + PrintableLogText(aResult.values.front());
    }
    return line;
}

void TFleetTally::Add(const TDeviceResult& aResult) {
    ++FDevices;
    if (aResult.status == TDeviceStatus::dsAnswered) {
        ++FAnswered;
    }
    // Only devices that reported an engine ID are grouped. Keying by list position puts the labels
    // in list order, whatever order the devices finished in.
    if (!aResult.engineId.empty()) {
        FEngines[aResult.engineId][aResult.position] = aResult.label;
    }
}

std::string TFleetTally::TotalLine(double aWallMs) const {
    return "Total: " + std::to_string(FDevices) + (FDevices == 1 ? " device, " : " devices, ") +
           std::to_string(FAnswered) + " answered, " + std::to_string(Failed()) +
           " failed, wall time " + std::to_string(std::llround(aWallMs)) + " ms";
}

std::vector<std::string> TFleetTally::SharedEngineLines() const {
    std::vector<std::string> lines;
    for (const auto& [engineId, devices] : FEngines) {
        // An engine ID seen by one device only is not shared, so it gets no line.
        if (devices.size() < 2) {
            continue;
        }
        std::string line = "Same SNMPv3 engine ID " + engineId + ":";
        const char* separator = " ";
        for (const auto& [position, label] : devices) {
            line += separator + label;
            separator = ", ";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void TOpenMetricsReport::AddSample(const std::string& aFamily, TSample aSample) {
    FFamilies[aFamily].push_back(std::move(aSample));
}

void TOpenMetricsReport::Add(const TDeviceResult& aResult) {
    const std::string device = "device=\"" + OpenMetricsLabelValue(aResult.label) + "\"";
    const bool answered = aResult.status == TDeviceStatus::dsAnswered;
    const std::size_t at = aResult.position;
    // Every device gets the up, status and duration samples, whatever its result.
    AddSample("snmpwex_device_up", {at, device, answered ? "1" : "0"});
    AddSample("snmpwex_device_status",
              {at, device + ",status=\"" + StatusLabel(aResult.status) + "\"", "1"});
    AddSample("snmpwex_device_request_duration_seconds", {at, device, Seconds(aResult.elapsedMs)});
    // Value families are filled only for an answered device with at least one value.
    if (!answered || aResult.values.empty()) {
        return;
    }
    const std::string& first = aResult.values.front();
    switch (FRequest) {
        case TRequestKind::rkUptime:
            // The uptime must be a plain non-negative integer, because TicksAsSeconds only shifts
            // the decimal point.
            if (IsDecimalNumber(first) && first.find_first_of("-.") == std::string::npos) {
                AddSample("snmpwex_device_uptime_seconds", {at, device, TicksAsSeconds(first)});
            }
            break;
        case TRequestKind::rkCounter32:
        case TRequestKind::rkCounter64:
            if (IsDecimalNumber(first)) {
                AddSample("snmpwex_device_if_in_octets", {at, device, first});
            }
            // The second value, when there is one, is the sent octets.
            if (aResult.values.size() > 1 && IsDecimalNumber(aResult.values[1])) {
                AddSample("snmpwex_device_if_out_octets", {at, device, aResult.values[1]});
            }
            break;
        case TRequestKind::rkCustomOid:
            if (IsDecimalNumber(first)) {
                AddSample("snmpwex_device_value", {at, device, first});
            }
            break;
        // Other request kinds add no value family.
        default:
            break;
    }
}

std::string TOpenMetricsReport::Text(const TFleetTally& aTally, double aWallMs) const {
    // Text works on a copy, so it stays const and can be called again without adding the totals
    // twice.
    std::map<std::string, std::vector<TSample>> families = FFamilies;
    // The run totals carry no labels and have position 0.
    families["snmpwex_poll_devices"].push_back({0, "", std::to_string(aTally.Devices())});
    families["snmpwex_poll_answered_devices"].push_back({0, "", std::to_string(aTally.Answered())});
    families["snmpwex_poll_duration_seconds"].push_back({0, "", Seconds(aWallMs)});
    std::string text;
    for (const TFamily& family : kFamilies) {
        const auto found = families.find(std::string(family.name));
        // A family without samples, such as the uptime family in a counter run, writes no header
        // lines.
        if (found == families.end()) {
            continue;
        }
        std::vector<TSample> samples = found->second;
        // The sort is stable, so samples at one position keep the order they were added in, and
        // devices appear in list order instead of finish order.
        std::stable_sort(samples.begin(), samples.end(), [](const TSample& a, const TSample& b) {
            return a.position < b.position;
        });
        const std::string name(family.name);
        // Every family is declared a gauge, the octet counters included.
        text += "# TYPE " + name + " gauge\n";
        if (!family.unit.empty()) {
            text += "# UNIT " + name + " " + std::string(family.unit) + "\n";
        }
        text += "# HELP " + name + " " + std::string(family.help) + "\n";
        for (const TSample& sample : samples) {
            text += name;
            if (!sample.labels.empty()) {
                text += "{" + sample.labels + "}";
            }
            text += " " + sample.value + "\n";
        }
    }
    // OpenMetrics requires this closing line.
    text += "# EOF\n";
    return text;
}

}  // namespace snmpwex
