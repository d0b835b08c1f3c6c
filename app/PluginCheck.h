// The monitoring-plugin mode's verdicts: one status line ("SNMP OK - text | perfdata") and an
// exit status, built from a test's records by the monitoring-plugin guidelines.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/PluginRange.h"
#include "app/ResultRecord.h"

namespace snmpwex {

// In the order of the exit statuses.
enum class TPluginState { psOk = 0, psWarning = 1, psCritical = 2, psUnknown = 3 };

std::string_view PluginStateWord(TPluginState aState);

// One performance value: 'label'=value[UOM];warn;crit;min;max, empty trailing fields left out.
struct TPerfValue {
    std::string label;
    std::string value;  // digits, as PerfNumber writes them
    std::string uom;
    std::string warn;
    std::string crit;
    std::string min;
    std::string max;

    std::string Text() const;
};

// A number in performance data's form: no exponent, at most 2 decimals, no trailing zeros.
std::string PerfNumber(double aValue);

struct TPluginResult {
    TPluginState state = TPluginState::psUnknown;
    std::string text;
    std::vector<TPerfValue> perf;

    // "SNMP OK - text | 'a'=1 'b'=2" (no " | " without performance data); one line.
    std::string StatusLine() const;
};

struct TPluginOptions {
    std::optional<TPluginRange> warning;
    std::optional<TPluginRange> critical;
    // get: the text the value must be.
    std::optional<std::string> expect;
    // The state of a device that does not answer.
    TPluginState timeoutState = TPluginState::psCritical;
    // interfaces: the interface (name, description, alias or index) whose state is the result.
    std::string interfaceName;
};

// CRITICAL when the critical range alerts, else WARNING when the warning range does, else OK.
TPluginState ThresholdState(double aValue, const TPluginOptions& aOptions);

// The verdict of a test that could not read what it needed (a failed read, an error), or
// nothing when every read worked.
std::optional<TPluginResult> FailureResult(const std::vector<TResultRecord>& aRecords,
                                           const TPluginOptions& aOptions);

// uptime: sysUpTime's seconds against the ranges.
TPluginResult UptimeResult(const std::vector<TResultRecord>& aRecords,
                           const TPluginOptions& aOptions);
// get: a number against the ranges, a text against --expect.
TPluginResult GetResult(const std::vector<TResultRecord>& aRecords, const TPluginOptions& aOptions);

// One reading of an interface's traffic counters, kept between runs.
struct TCounterSample {
    std::uint64_t inOctets = 0;
    std::uint64_t outOctets = 0;
    // sysUpTime in hundredths of a second: a smaller one means the device restarted.
    std::uint64_t uptimeTicks = 0;
    // Seconds since the epoch of the reading.
    double time = 0;
};
// counter32 / counter64: in and out bit/s since the previous reading against the ranges. The
// first run, a counter that went back and a restarted device give no rate (never a spike).
TPluginResult CounterResult(const TCounterSample& aNow,
                            const std::optional<TCounterSample>& aBefore,
                            const TPluginOptions& aOptions);
// The sample of a counter test's records: in, out and sysUpTime; nothing when one is missing.
std::optional<TCounterSample> CounterSampleOf(const std::vector<TResultRecord>& aRecords,
                                              double aTime);

// What the interface walks read of one interface.
struct TInterfaceState {
    std::string descr;
    std::string name;
    std::string alias;
    std::int64_t admin = 0;
    std::int64_t oper = 0;
};
// The interfaces by index, from the value records of walks below ifDescr, ifAdminStatus,
// ifOperStatus, ifName and ifAlias.
std::map<std::uint64_t, TInterfaceState> InterfacesOf(const std::vector<TResultRecord>& aRecords);
// interfaces: counts of up / down / administratively down interfaces, the down count against
// the ranges; with an interface named, that interface's state.
TPluginResult InterfacesResult(const std::map<std::uint64_t, TInterfaceState>& aInterfaces,
                               const TPluginOptions& aOptions);

// The OIDs the interfaces verdict walks.
inline constexpr const char* kIfDescrOid = "1.3.6.1.2.1.2.2.1.2";
inline constexpr const char* kIfAdminStatusOid = "1.3.6.1.2.1.2.2.1.7";
inline constexpr const char* kIfOperStatusOid = "1.3.6.1.2.1.2.2.1.8";
inline constexpr const char* kIfNameOid = "1.3.6.1.2.1.31.1.1.1.1";
inline constexpr const char* kIfAliasOid = "1.3.6.1.2.1.31.1.1.1.18";
inline constexpr const char* kSysUpTimeOid = "1.3.6.1.2.1.1.3.0";

}  // namespace snmpwex
