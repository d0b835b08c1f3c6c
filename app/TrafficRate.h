// Traffic rates of repeated counter reads: each round after the first turns the change of an
// interface's octet counters into bit/s and, with the interface's speed, into a utilisation.
// A round gives no rate rather than a spike when the counters cannot be compared: the first
// round, a device that restarted (sysUpTime went back), a counter that went back (reset) and a
// failed read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/ResultRecord.h"

namespace snmpwex {

// One round's reading of an interface.
struct TTrafficSample {
    // The read failed: nothing below holds.
    bool failed = false;
    // sysUpTime in hundredths of a second, when the device answered it.
    std::optional<std::uint32_t> upTimeTicks;
    // The local clock in milliseconds, for when sysUpTime is missing.
    double localMs = 0;
    std::uint64_t inOctets = 0;
    std::uint64_t outOctets = 0;
    // 32-bit counters wrap at 2^32; 64-bit counters are taken to never wrap.
    bool counters64 = false;
    // The interface's speed in bit/s, when known and not 0.
    std::optional<std::uint64_t> speedBps;
};

// Why a round has no rate (the record's "no_rate").
inline constexpr const char* kNoRateFirstRound = "first round";
inline constexpr const char* kNoRateRestarted = "device restarted";
inline constexpr const char* kNoRateCounterReset = "counter reset";
inline constexpr const char* kNoRateReadFailed = "read failed";

struct TTrafficRate {
    std::int64_t round = 0;
    std::string index;
    // Empty when the round has a rate.
    std::string noRate;
    double inBps = 0;
    double outBps = 0;
    std::optional<double> inUtilizationPct;
    std::optional<double> outUtilizationPct;
};

// The rates of the rounds of one series (one device, request and interface). The state lives
// between tests; a different series starts again with round 1.
class TTrafficRateMeter {
  public:
    // aSeries names device, request and interface; a new name starts a new series.
    TTrafficRate Add(const std::string& aSeries, const std::string& aIndex,
                     const TTrafficSample& aSample);
    void Reset();

  private:
    std::string FSeries;
    std::int64_t FRound = 0;
    // The last sample that read well; a failed round leaves it as it is.
    std::optional<TTrafficSample> FLast;
};

// The octets a counter moved from aBefore to aNow: a 32-bit counter below its value before
// wrapped once. Nothing for a 64-bit counter that went back, or for a 32-bit "wrap" that the
// interface could not have carried in aSeconds at aSpeedBps (a reset, not a wrap).
std::optional<std::uint64_t> CounterDelta(std::uint64_t aBefore, std::uint64_t aNow, bool a64,
                                          double aSeconds, std::optional<std::uint64_t> aSpeedBps);

// The record of a round: series "traffic", index, round, then in_bps/out_bps (and the
// utilisation when the speed is known) or no_rate.
TResultRecord TrafficRateRecord(const TTrafficRate& aRate);
// The log line of a round, made from its record.
std::string TrafficRateLine(const TResultRecord& aRecord);
// A rate as the records write it: decimal, at most three decimals, no trailing zeros.
std::string RateNumberText(double aValue);

}  // namespace snmpwex
