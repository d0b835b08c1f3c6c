/*
 * Turns repeated counter reads into traffic rates. TTrafficRateMeter::Add compares each sample
 * with the last good one of its series. It checks in turn for a failed read, the first round, a
 * restart, a change of counter kind, counter deltas and zero time, and it divides the deltas from
 * CounterDelta by the seconds between the answers. TrafficRateLine builds the log line from
 * TrafficRateRecord's record, so both show the same RateNumberText texts.
 */
#include "app/TrafficRate.h"

#include <cmath>
#include <cstdio>

namespace snmpwex {

namespace {

constexpr double kCounter32Range = 4294967296.0;
// A wrapped 32-bit counter implies a rate; above the interface's speed by this factor it is no
// wrap but a counter that started again.
constexpr double kWrapSpeedMargin = 1.1;

}  // namespace

std::optional<std::uint64_t> CounterDelta(std::uint64_t aBefore, std::uint64_t aNow, bool a64,
                                          double aSeconds, std::optional<std::uint64_t> aSpeedBps) {
    if (aNow >= aBefore) {
        return aNow - aBefore;
    }
    if (a64) {
        return std::nullopt;
    }
    // Only the low 32 bits of each value count. Example: before 4294967000 and now 200 gives
    // 4294967296 - 4294967000 + 200 = 496 octets.
    const std::uint64_t wrapped = static_cast<std::uint64_t>(kCounter32Range) -
                                  (aBefore & 0xFFFFFFFFu) + (aNow & 0xFFFFFFFFu);
    // Example at 10 s and 10,000,000 bit/s: before 4000000000 and now 100 gives 294967396 octets,
    // about 236,000,000 bit/s. That is above the 11,000,000 margin, so it counts as a reset.
    // Without a speed or elapsed time, every wrap stands.
    if (aSpeedBps && *aSpeedBps > 0 && aSeconds > 0 &&
        static_cast<double>(wrapped) * 8.0 / aSeconds >
            static_cast<double>(*aSpeedBps) * kWrapSpeedMargin) {
        return std::nullopt;
    }
    return wrapped;
}

void TTrafficRateMeter::Reset() {
    FSeries.clear();
    FRound = 0;
    FLast.reset();
}

TTrafficRate TTrafficRateMeter::Add(const std::string& aSeries, const std::string& aIndex,
                                    const TTrafficSample& aSample) {
    // A new series name drops the round count and the base sample, so its first sample is round 1
    // and gets no rate.
    if (aSeries != FSeries) {
        Reset();
        FSeries = aSeries;
    }
    TTrafficRate rate;
    rate.round = ++FRound;
    rate.index = aIndex;
    // Returns before FLast changes, so the next round still compares with the last sample that
    // read well.
    if (aSample.failed) {
        rate.noRate = kNoRateReadFailed;
        return rate;
    }
    const std::optional<TTrafficSample> last = FLast;
    // The new sample becomes the base before the checks below, so after a restart or a counter
    // reset the next round measures from this one.
    FLast = aSample;
    if (!last) {
        rate.noRate = kNoRateFirstRound;
        return rate;
    }
    if (last->upTimeTicks && aSample.upTimeTicks && *aSample.upTimeTicks < *last->upTimeTicks) {
        rate.noRate = kNoRateRestarted;
        return rate;
    }
    // The device's own clock where both rounds read it: the time between the answers, not
    // between our requests.
    double seconds = (aSample.localMs - last->localMs) / 1000.0;
    // Example: 12000 to 13000 ticks gives 10 s. Equal or missing ticks keep the local
    // milliseconds.
    if (last->upTimeTicks && aSample.upTimeTicks && *aSample.upTimeTicks > *last->upTimeTicks) {
        seconds = static_cast<double>(*aSample.upTimeTicks - *last->upTimeTicks) / 100.0;
    }
    // A change between 32- and 64-bit counters compares different counters.
    if (last->counters64 != aSample.counters64) {
        rate.noRate = kNoRateCounterReset;
        return rate;
    }
    const auto in = CounterDelta(last->inOctets, aSample.inOctets, aSample.counters64, seconds,
                                 aSample.speedBps);
    const auto out = CounterDelta(last->outOctets, aSample.outOctets, aSample.counters64, seconds,
                                  aSample.speedBps);
    if (!in || !out) {
        rate.noRate = kNoRateCounterReset;
        return rate;
    }
    if (seconds <= 0) {
        // Two answers within one tick of both clocks: nothing to divide by. Keep the older
        // sample as the base so that the next round spans the time.
        FLast = last;
        rate.noRate = kNoRateFirstRound;
        return rate;
    }
    // Example: 1,250,000 octets in 10 s gives 1,000,000 bit/s, which is 1 % at a speed of
    // 100,000,000 bit/s.
    rate.inBps = static_cast<double>(*in) * 8.0 / seconds;
    rate.outBps = static_cast<double>(*out) * 8.0 / seconds;
    if (aSample.speedBps && *aSample.speedBps > 0) {
        const double speed = static_cast<double>(*aSample.speedBps);
        rate.inUtilizationPct = rate.inBps * 100.0 / speed;
        rate.outUtilizationPct = rate.outBps * 100.0 / speed;
    }
    return rate;
}

// Prints three decimals, then drops trailing zeros and a bare point. 2.5 gives "2.500" and then
// "2.5". 10 gives "10" because the point stops the zero stripping. -0.0001 gives "-0.000", then
// "-0", which is written as "0".
std::string RateNumberText(double aValue) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", aValue);
    std::string result = text;
    while (!result.empty() && result.back() == '0') {
        result.pop_back();
    }
    if (!result.empty() && result.back() == '.') {
        result.pop_back();
    }
    return result == "-0" ? "0" : result;
}

TResultRecord TrafficRateRecord(const TTrafficRate& aRate) {
    // With a no_rate reason the record ends after index and round; the utilisation fields appear
    // only as a pair.
    TResultRecord record(TRecordKind::rkValue);
    record.Text("series", "traffic");
    record.Number("index", aRate.index);
    record.Number("round", std::to_string(aRate.round));
    if (!aRate.noRate.empty()) {
        record.Text("no_rate", aRate.noRate);
        return record;
    }
    record.Number("in_bps", RateNumberText(aRate.inBps));
    record.Number("out_bps", RateNumberText(aRate.outBps));
    if (aRate.inUtilizationPct && aRate.outUtilizationPct) {
        record.Number("in_utilization_pct", RateNumberText(*aRate.inUtilizationPct));
        record.Number("out_utilization_pct", RateNumberText(*aRate.outUtilizationPct));
    }
    return record;
}

std::string TrafficRateLine(const TResultRecord& aRecord) {
    const auto field = [&aRecord](std::string_view aKey) {
        const TRecordValue* value = aRecord.Find(aKey);
        return value == nullptr ? std::string() : value->text;
    };
    std::string line = "Rate round " + field("round") + " of interface " + field("index") + ": ";
    if (aRecord.Find("no_rate") != nullptr) {
        return line + "no rate (" + field("no_rate") + ")";
    }
    const auto side = [&](const char* aLabel, const char* aBps, const char* aPct) {
        std::string text = std::string(aLabel) + " " + field(aBps) + " bit/s";
        if (aRecord.Find(aPct) != nullptr) {
            text += " (" + field(aPct) + " %)";
        }
        return text;
    };
    return line + side("in", "in_bps", "in_utilization_pct") + ", " +
           side("out", "out_bps", "out_utilization_pct");
}

}  // namespace snmpwex
