/*
 * Runs the SNMP reads a plugin verdict needs through one TRunner and turns the gathered records
 * into a TPluginResult. aRecords must be the vector the runner's host fills, because the reads add
 * to it and the verdicts read it. Each verdict first asks FailureResult about the records, and
 * only a run without failure reaches the request's own verdict. The counter verdict keeps the
 * previous sample in a state file in the data folder, keyed by address, port, counter width and
 * index.
 */
#include "app/cli/PluginMode.h"

#include <chrono>

#include "app/CounterStateFile.h"
#include "app/Runner.h"
#include "framework/PlatformPaths.h"

namespace snmpwex::cli {

namespace {

// One file serves every device and counter; the keys tell the entries apart.
constexpr const char* kStateFileName = "plugin-counters.txt";

// Wall-clock time in fractional seconds, stored with each counter sample.
double SecondsSinceEpoch() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Runs one test with the command's settings and another request.
void RunRequest(TRunner& aRunner, const TCliCommand& aCommand, TRequestKind aKind,
                const std::string& aOid = {}) {
    // Works on a copy, so the command's settings stay as given.
    TRunnerSettings settings = aCommand.settings;
    settings.request = aKind;
    // An empty aOid keeps the command's own custom OID.
    if (aKind == TRequestKind::rkCustomOid && !aOid.empty()) {
        settings.customOid = aOid;
        // Numbers are read as numbers whatever --read-as says.
        settings.readAs = TReadAs::raString;
    } else if (aKind == TRequestKind::rkWalk) {
        // A walk always takes aOid, even when it is empty.
        settings.walkOid = aOid;
    }
    aRunner.work(settings);
}

TPluginResult CounterVerdict(TRunner& aRunner, const std::vector<TResultRecord>& aRecords,
                             const TCliCommand& aCommand) {
    const TRunnerSettings& s = aCommand.settings;
    // The counter is read first, then the uptime; both records add to aRecords.
    RunRequest(aRunner, aCommand, s.request);
    RunRequest(aRunner, aCommand, TRequestKind::rkCustomOid, kSysUpTimeOid);
    if (std::optional<TPluginResult> failure = FailureResult(aRecords, aCommand.pluginOptions)) {
        return *failure;
    }
    const std::optional<TCounterSample> now = CounterSampleOf(aRecords, SecondsSinceEpoch());
    if (!now) {
        return {
            TPluginState::psUnknown, "the device did not tell both counters and its uptime", {}};
    }
    // The width is part of the key, so the same index as a 32-bit and a 64-bit counter keeps two
    // separate samples.
    const bool is64 = s.request == TRequestKind::rkCounter64;
    const TCounterStateFile state(DataFolder() / kStateFileName);
    const std::string key = TCounterStateFile::Key(
        s.address, static_cast<int>(s.port), is64 ? "counter64" : "counter32",
        static_cast<long long>(is64 ? s.counter64Index : s.counter32Index));
    // The previous sample is read before Write replaces it with the new one.
    TPluginResult result = CounterResult(*now, state.Read(key), aCommand.pluginOptions);
    if (!state.Write(key, *now)) {
        // A failed write overrides any verdict, since the next run would have no sample to compare
        // against.
        result.state = TPluginState::psUnknown;
        result.text = "the counter state file could not be written in the data folder";
    }
    return result;
}

}  // namespace

TPluginResult RunPluginChecks(TRunner& aRunner, const std::vector<TResultRecord>& aRecords,
                              const TCliCommand& aCommand) {
    const TPluginOptions& options = aCommand.pluginOptions;
    // The verdict callable runs only when no record reports a failure.
    const auto failedOr = [&](auto aVerdict) {
        if (std::optional<TPluginResult> failure = FailureResult(aRecords, options)) {
            return *failure;
        }
        return aVerdict();
    };
    switch (aCommand.settings.request) {
        case TRequestKind::rkUptime:
            RunRequest(aRunner, aCommand, TRequestKind::rkCustomOid, kSysUpTimeOid);
            return failedOr([&] { return UptimeResult(aRecords, options); });
        case TRequestKind::rkCustomOid:
            RunRequest(aRunner, aCommand, TRequestKind::rkCustomOid, aCommand.settings.customOid);
            return failedOr([&] { return GetResult(aRecords, options); });
        case TRequestKind::rkCounter32:
        case TRequestKind::rkCounter64:
            return CounterVerdict(aRunner, aRecords, aCommand);
        case TRequestKind::rkScanInterfaces:
            // Walks the columns in this order and stops at the first failure, so no further walk
            // is sent and failedOr reports that failure.
            for (const char* oid :
                 {kIfDescrOid, kIfAdminStatusOid, kIfOperStatusOid, kIfNameOid, kIfAliasOid}) {
                RunRequest(aRunner, aCommand, TRequestKind::rkWalk, oid);
                if (FailureResult(aRecords, options)) {
                    break;
                }
            }
            return failedOr([&] { return InterfacesResult(InterfacesOf(aRecords), options); });
        default:
            break;
    }
    return {TPluginState::psUnknown, "this request has no plugin verdict", {}};
}

}  // namespace snmpwex::cli
