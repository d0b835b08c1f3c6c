/*
 * Runs the single read requests: uptime, 32- and 64-bit interface counters, and a custom OID.
 * RunSingleReadRequest picks a plan of one or two OIDs with their labels, reads them through the
 * runner and logs each value, adding the uptime in words. For a repeated counter read it then
 * reads counters, uptime and speed in one request. It adds that sample to the runner's rate
 * series, keyed by device, request and interface, and logs the rate both as a record and as a
 * line.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "app/InterfaceNames.h"
#include "app/InterfaceTable.h"
#include "app/RequestKinds.h"
#include "app/Runner.h"
#include "app/RunnerText.h"
#include "app/TestClient.h"
#include "app/TrafficRate.h"
#include "checks/QorCheckPortscan.h"
#include "snmpclient/OIDValueList.h"
#include "snmpclient/SNMPNet.h"
#include "values/FormatSettings.h"
#include "values/TextTrim.h"

namespace snmpwex {

namespace {

// The hundredths of a TimeTicks value (unsigned 32 bits) from the leading decimal number of a
// display text, so that "Integer" and "Float" texts with their message suffix count as well; 0
// when the text does not start with a number up to 4294967295.
std::uint32_t LeadingTimeTicks(const std::string& aText) {
    // Examples: "12345 ..." gives 12345, while "abc" and "4294967296" give 0. The check after each
    // digit keeps value small enough that the next step cannot overflow 64 bits.
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (const char c : aText) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            return 0;
        }
        ++digits;
    }
    return digits == 0 ? 0 : static_cast<std::uint32_t>(value);
}

std::string UptimeDurationPart(const std::string& aValue) {
    // Hundredths become whole seconds: 8640000 ticks are 86400 seconds, shown as " ( 24 hours )".
    return " ( " + DurationText(LeadingTimeTicks(aValue) / 100) + " )";
}

// The counters of a traffic rate with sysUpTime and the speed, read in one request so that the
// device's clock and the counters belong to the same moment.
TTrafficSample ReadTrafficSample(TRunner& aRunner, const std::string& aIndex, bool a64) {
    using namespace portscan;
    TSNMPNet net;
    ConfigureForTest(aRunner, net);
    TOIDValueList values;
    const auto add = [&](const char* aKey, const std::string& aOid) {
        values.AddOid(aKey, aOid, -1, ovsGlobal);
    };
    add("uptime", kSysUpTime);
    add("in", std::string(a64 ? kIfHCInOctets : kIfInOctets) + "." + aIndex);
    add("out", std::string(a64 ? kIfHCOutOctets : kIfOutOctets) + "." + aIndex);
    add("speed", std::string(kIfSpeed) + "." + aIndex);
    add("highspeed", std::string(kIfHighSpeed) + "." + aIndex);
    const std::int32_t result = net.Get(values, false);
    // SNMP v1 refuses the whole request when the device lacks one object (ifHighSpeed).
    if (result != 0 && result != kSNMPResultTimeout && net.GetConfig().Version == snmpverV1) {
        for (int i = 0; i < values.Count(); ++i) {
            net.Get(*values.GetItem(i), false);
        }
    }
    aRunner.EndIfStopped();

    // A value counts only when it is found, has no error result, and its trimmed text parses as an
    // unsigned 64-bit number.
    const auto number = [&values](const char* aKey) -> std::optional<std::uint64_t> {
        TOIDValue* value = nullptr;
        if (values.TryGetItemByName(aKey, value) != 0 || value == nullptr ||
            value->snmpresult() != 0) {
            return std::nullopt;
        }
        return ParseUInt64(Trimmed(value->getStringOldSchool()));
    };
    TTrafficSample sample;
    // The local time is taken after the request, next to the device's uptime.
    sample.localMs = aRunner.elapsedMs();
    sample.counters64 = a64;
    const auto in = number("in");
    const auto out = number("out");
    // Without both counters the sample is marked failed and carries no uptime or speed.
    if (!in || !out) {
        sample.failed = true;
        return sample;
    }
    sample.inOctets = *in;
    sample.outOctets = *out;
    // The uptime stays unset unless it fits the 32 bits of TimeTicks.
    if (const auto ticks = number("uptime"); ticks && *ticks <= 0xFFFFFFFFu) {
        sample.upTimeTicks = static_cast<std::uint32_t>(*ticks);
    }
    const auto speed = number("speed");
    const auto high = number("highspeed");
    const std::string speedText = speed ? std::to_string(*speed) : std::string();
    const std::string highText = high ? std::to_string(*high) : std::string();
    // The numbers are turned back into texts for InterfaceSpeedBps, and the speed is kept only
    // when that gives a positive value.
    const std::int64_t bps =
        InterfaceSpeedBps(speed ? &speedText : nullptr, high ? &highText : nullptr);
    if (bps > 0) {
        sample.speedBps = static_cast<std::uint64_t>(bps);
    }
    return sample;
}

// Device, request and interface of a counter read: the rates compare rounds of one series.
std::string TrafficSeries(const TRunnerSettings& aSettings, const std::string& aIndex) {
    // A change of address, port, version, community, context, request kind or interface starts
    // another series, so no rate mixes two of them.
    return aSettings.address + "|" + std::to_string(SpinValue(aSettings.port)) + "|" +
           SnmpVersionText(aSettings.version) + "|" + aSettings.community + "|" +
           aSettings.context + "|" + std::to_string(static_cast<int>(aSettings.request)) + "|" +
           aIndex;
}

void LogTrafficRate(TRunner& aRunner, const std::string& aIndex, bool a64) {
    const TTrafficSample sample = ReadTrafficSample(aRunner, aIndex, a64);
    // The same record goes to the host and, as a line, to the log.
    const TTrafficRate rate =
        aRunner.TrafficRates().Add(TrafficSeries(aRunner.Settings(), aIndex), aIndex, sample);
    const TResultRecord record = TrafficRateRecord(rate);
    aRunner.Host().Record(record);
    aRunner.info(TrafficRateLine(record));
}

}  // namespace

void RunSingleReadRequest(TRunner& aRunner) {
    const TRunnerSettings& settings = aRunner.Settings();
    struct TReadPlan {
        std::string title;
        std::string firstOid, firstLabel;
        std::string secondOid, secondLabel;
        bool uptime = false;
        // The interface of a counter read, whose rates a repeated test shows.
        std::string rateIndex;
    };
    const bool counters = settings.request == TRequestKind::rkCounter32 ||
                          settings.request == TRequestKind::rkCounter64;
    // The 64-bit index is taken for every request except the 32-bit counter read; only the counter
    // reads use it.
    std::int64_t interfaceIndex =
        SpinValue(settings.request == TRequestKind::rkCounter32 ? settings.counter32Index
                                                                : settings.counter64Index);
    if (counters) {
        // When no index comes back, the request ends here without reading anything.
        const std::optional<std::int64_t> resolved = RequestInterfaceIndex(aRunner, interfaceIndex);
        if (!resolved) {
            return;
        }
        interfaceIndex = *resolved;
    }
    TReadPlan plan;
    switch (settings.request) {
        case TRequestKind::rkUptime:
            plan = {"Uptime",
                    "1.3.6.1.2.1.1.3.0",
                    "DISMAN-EVENT-MIB::sysUpTimeInstance = ",
                    "1.3.6.1.2.1.25.1.1.0",
                    "HOST-RESOURCES-MIB::hrSystemUptime.0 = ",
                    true,
                    ""};
            break;
        case TRequestKind::rkCounter32: {
            const std::string n = std::to_string(interfaceIndex);
            plan = {"32Bit Counter",
                    "1.3.6.1.2.1.2.2.1.10." + n,
                    "In: ",
                    "1.3.6.1.2.1.2.2.1.16." + n,
                    "Out: ",
                    false,
                    n};
            break;
        }
        case TRequestKind::rkCounter64: {
            const std::string n = std::to_string(interfaceIndex);
            plan = {"64Bit Counter",
                    "1.3.6.1.2.1.31.1.1.1.6." + n,
                    "In: ",
                    "1.3.6.1.2.1.31.1.1.1.10." + n,
                    "Out: ",
                    false,
                    n};
            break;
        }
        // Any other request kind reads the trimmed custom OID and logs a single value line.
        default:
            plan = {"Custom OID " + settings.customOid,
                    Trimmed(settings.customOid),
                    "Value: ",
                    "",
                    "",
                    false,
                    ""};
            break;
    }

    aRunner.info(plan.title);
    // The warning is only logged; the 64-bit read still runs.
    if (settings.request == TRequestKind::rkCounter64 &&
        settings.version == TSnmpVersionChoice::svV1) {
        const std::string stars(51, '*');
        aRunner.info(stars);
        aRunner.info("Warning: 64 Bit Counters require at least SNMP V2c!");
        aRunner.info(stars);
    }
    // An empty custom OID shows an error dialog and ends the request before any read; the title
    // line has already been logged.
    if (settings.request == TRequestKind::rkCustomOid && plan.firstOid.empty()) {
        aRunner.showError("Empty OID", "Please enter a valid OID in 'Custom OID'.");
        return;
    }

    if (settings.request == TRequestKind::rkCustomOid) {
        // Only a custom OID goes through ResolveOid; the plans' fixed OIDs are given in numeric
        // form.
        plan.firstOid = aRunner.ResolveOid(plan.firstOid);
    }
    std::string value = aRunner.readOid(plan.firstOid);
    aRunner.info("-------");
    if (!plan.secondOid.empty()) {
        // Each value gets its label, and uptime values also get their duration in words.
        aRunner.info(plan.firstLabel + value +
                     (plan.uptime ? UptimeDurationPart(value) : std::string()));
        value = aRunner.readOid(plan.secondOid);
        aRunner.info(plan.secondLabel + value +
                     (plan.uptime ? UptimeDurationPart(value) : std::string()));
        // Only a repeated counter read takes a traffic sample and logs a rate.
        if (!plan.rateIndex.empty() && settings.repeat) {
            LogTrafficRate(aRunner, plan.rateIndex, settings.request == TRequestKind::rkCounter64);
        }
    } else {
        aRunner.info("Value: " + value);
    }
    aRunner.info("Done");
    // A blank plain line ends the request's block in the log.
    aRunner.plain("");
}

}  // namespace snmpwex
