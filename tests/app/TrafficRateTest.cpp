// Traffic rates of repeated counter reads: the rate rules on their own, and rounds of the
// runner against a simulated device whose counters and sysUpTime move by known amounts.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/Runner.h"
#include "app/TrafficRate.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/support/SimulatedDevice.h"

namespace snmpwex {
namespace {

using test::SimInterface;
using test::SimulatedDevice;
using test::VarBind;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// The environment is registered during static initialisation so it is set up before any test runs.
// gtest takes ownership of the pointer, and the variable exists only to make the call.
[[maybe_unused]] auto* const gLibrary =
    ::testing::AddGlobalTestEnvironment(new test::RunnerLibraryEnvironment);

// A record as "key=value" pairs after the series, index left out.
std::string Compact(const TResultRecord& aRecord) {
    // Fields are joined in record order, with single spaces and no leading space, for example
    // "round=2 in_bps=1600 out_bps=3200".
    std::string text;
    for (const auto& [key, value] : aRecord.fields) {
        if (key == "series" || key == "index") {
            continue;
        }
        text += (text.empty() ? "" : " ") + key + "=" + value.text;
    }
    return text;
}

// ---- the rate rules ---------------------------------------------------------------------------

TEST(TrafficRateMeter, RoundsByTheRules) {
    struct TCase {
        const char* name;
        std::vector<TTrafficSample> samples;
        std::vector<std::string> expected;
    };
    // By default a sample has 32-bit counters and no interface speed, so no utilisation is
    // computed for it.
    const auto sample = [](std::optional<std::uint32_t> aTicks, double aMs, std::uint64_t aIn,
                           std::uint64_t aOut, bool a64 = false,
                           std::optional<std::uint64_t> aSpeed = std::nullopt) {
        TTrafficSample s;
        s.upTimeTicks = aTicks;
        s.localMs = aMs;
        s.inOctets = aIn;
        s.outOctets = aOut;
        s.counters64 = a64;
        s.speedBps = aSpeed;
        return s;
    };
    TTrafficSample failed;
    failed.failed = true;
    // Traces: 500 ticks is 5 s, and 1000 octets × 8 / 5 = 1600 bit/s; the local 60000 ms is
    // ignored. The first wrap counts 296 octets up to 2^32 plus 704, making 1000 octets in 1 s, or
    // 8000. The drop from 3000000000 to 5 would need about 1.3e9 octets (over 1e10 bits) in 1 s at
    // 10 Mbit/s, so it is a reset. After the restart, round 3 compares with 300, so 100 octets in
    // 1 s gives 800. Utilisation uses each round's own speed: 200 of 1000, then 200 of 400.
    const std::vector<TCase> cases = {
        {"device clock wins over the local one",
         {sample(1000, 0, 0, 0), sample(1500, 60000, 1000, 2000)},
         {"round=1 no_rate=first round", "round=2 in_bps=1600 out_bps=3200"}},
        {"local clock without sysUpTime",
         {sample(std::nullopt, 1000, 0, 0), sample(std::nullopt, 3000, 250, 500)},
         {"round=1 no_rate=first round", "round=2 in_bps=1000 out_bps=2000"}},
        {"32-bit wrap once",
         {sample(0, 0, 4294967000u, 10), sample(100, 0, 704, 10)},
         {"round=1 no_rate=first round", "round=2 in_bps=8000 out_bps=0"}},
        {"64-bit counter that went back is a reset",
         {sample(0, 0, 5000, 5000, true), sample(100, 0, 4000, 6000, true)},
         {"round=1 no_rate=first round", "round=2 no_rate=counter reset"}},
        {"32-bit drop faster than the interface is a reset, not a wrap",
         {sample(0, 0, 3000000000u, 0, false, 10000000), sample(100, 0, 5, 0, false, 10000000)},
         {"round=1 no_rate=first round", "round=2 no_rate=counter reset"}},
        {"sysUpTime back is a restart; the next round counts from it",
         {sample(90000, 0, 9000, 9000), sample(300, 0, 10, 10), sample(400, 0, 110, 10)},
         {"round=1 no_rate=first round", "round=2 no_rate=device restarted",
          "round=3 in_bps=800 out_bps=0"}},
        {"failed round keeps the last good reading",
         {sample(0, 0, 0, 0), failed, sample(200, 0, 400, 800)},
         {"round=1 no_rate=first round", "round=2 no_rate=read failed",
          "round=3 in_bps=1600 out_bps=3200"}},
        {"utilisation of the speed of the round",
         {sample(0, 0, 0, 0, true, 1000), sample(100, 0, 25, 50, true, 1000),
          sample(200, 0, 50, 100, true, 400)},
         {"round=1 no_rate=first round",
          "round=2 in_bps=200 out_bps=400 in_utilization_pct=20 out_utilization_pct=40",
          "round=3 in_bps=200 out_bps=400 in_utilization_pct=50 out_utilization_pct=100"}},
    };
    for (const TCase& c : cases) {
        // A fresh meter per case keeps one case's last reading out of the next.
        TTrafficRateMeter meter;
        std::vector<std::string> got;
        for (const TTrafficSample& s : c.samples) {
            got.push_back(Compact(TrafficRateRecord(meter.Add("series", "1", s))));
        }
        EXPECT_THAT(got, ElementsAreArray(c.expected)) << c.name;
    }
}

TEST(TrafficRateMeter, AnotherSeriesStartsAgain) {
    // Round numbering and the previous reading belong to the series. Series "b" starts at round 1,
    // and its round 2 compares only with b's own first sample: default zero octets over 100 ticks
    // give 0 bit/s.
    TTrafficRateMeter meter;
    TTrafficSample s;
    s.upTimeTicks = 100;
    meter.Add("a", "1", s);
    s.upTimeTicks = 200;
    EXPECT_EQ(Compact(TrafficRateRecord(meter.Add("b", "2", s))), "round=1 no_rate=first round");
    s.upTimeTicks = 300;
    EXPECT_EQ(Compact(TrafficRateRecord(meter.Add("b", "2", s))), "round=2 in_bps=0 out_bps=0");
}

TEST(TrafficRateMeter, LineShowsTheRecord) {
    TTrafficRate rate;
    rate.round = 4;
    rate.index = "7";
    rate.inBps = 1234.5;
    rate.outBps = 10;
    rate.inUtilizationPct = 0.0012345;
    rate.outUtilizationPct = 0.00001;
    const TResultRecord record = TrafficRateRecord(rate);
    // As the expected line shows, 0.0012345 % prints as 0.001 and 0.00001 % as 0. With noRate set,
    // the numbers are left out and the reason is shown instead.
    EXPECT_EQ(TrafficRateLine(record),
              "Rate round 4 of interface 7: in 1234.5 bit/s (0.001 %), out 10 bit/s (0 %)");
    rate.noRate = kNoRateRestarted;
    EXPECT_EQ(TrafficRateLine(TrafficRateRecord(rate)),
              "Rate round 4 of interface 7: no rate (device restarted)");
}

// ---- rounds against a device ------------------------------------------------------------------

class RecordsHost : public test::RecordingHost {
  public:
    // The rate records only, as the counter read itself writes them.
    void Record(const TResultRecord& aRecord) override {
        // Only records carrying a series field are kept, with the fields every record shares
        // stripped off.
        if (aRecord.Find("series") != nullptr) {
            records.push_back(test::WithoutCommonFields(aRecord));
        }
    }
    std::vector<TResultRecord> records;
};

// What the device holds in one round; nothing for an object it lacks in that round.
struct TRound {
    // An empty optional removes that object from the device for the round. highSpeed defaults to
    // 1000, which is Mbit/s by the comment in the round cases.
    std::optional<std::uint32_t> upTime;
    std::optional<std::uint64_t> in;
    std::optional<std::uint64_t> out;
    std::optional<std::uint32_t> highSpeed = 1000;
};

class TrafficRateDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Two interfaces are added so that indices 1 and 2 both exist.
        device.setSystem(100, "simdevice");
        std::vector<SimInterface> interfaces = SimulatedDevice::makeInterfaces(2);
        device.addInterfaces(interfaces);
    }

    void Apply(const TRound& aRound, bool a64, std::uint32_t aIndex) {
        using namespace test::simoid;
        // 64-bit rounds write Counter64 to the ifX HC columns; 32-bit rounds write Counter32 to
        // the ifTable columns, and the cast truncates values above 32 bits.
        const auto put = [&](const std::string& aOid, std::optional<std::uint64_t> aValue) {
            if (!aValue) {
                device.remove(aOid);
            } else if (a64) {
                device.set(VarBind::counter64(aOid, *aValue));
            } else {
                device.set(VarBind::counter32(aOid, static_cast<std::uint32_t>(*aValue)));
            }
        };
        if (aRound.upTime) {
            device.set(VarBind::timeTicks(std::string(kSysUpTime), *aRound.upTime));
        } else {
            device.remove(kSysUpTime);
        }
        put(a64 ? ifXColumn(kIfHCInOctets, aIndex) : ifColumn(kIfInOctets, aIndex), aRound.in);
        put(a64 ? ifXColumn(kIfHCOutOctets, aIndex) : ifColumn(kIfOutOctets, aIndex), aRound.out);
        // With no highSpeed, the speed objects are not touched, so whatever an earlier round set
        // stays on the device.
        if (aRound.highSpeed) {
            device.set(VarBind::gauge32(ifXColumn(kIfHighSpeed, aIndex), *aRound.highSpeed));
            // ifSpeed saturated: the speed is ifHighSpeed's.
            device.set(VarBind::gauge32(ifColumn(kIfSpeed, aIndex), 4294967295u));
        }
    }

    // Runs one test per round and returns the rate records in compact form.
    std::vector<std::string> Rounds(const std::vector<TRound>& aRounds, bool a64,
                                    std::uint32_t aIndex = 1) {
        // repeat makes each work call one round of the same series. The runner lives for the whole
        // test, so its rate meter keeps the previous reading between calls. Records are cleared
        // before each round, so only that round's output is collected.
        TRunnerSettings settings = test::LoopbackSettings(
            device.port(), "public", a64 ? TRequestKind::rkCounter64 : TRequestKind::rkCounter32);
        settings.version = TSnmpVersionChoice::svV2c;
        settings.counter32Index = settings.counter64Index = aIndex;
        settings.repeat = true;
        std::vector<std::string> got;
        for (const TRound& round : aRounds) {
            Apply(round, a64, aIndex);
            host.records.clear();
            runner.work(settings);
            for (const TResultRecord& record : host.records) {
                if (record.Find("series") != nullptr) {
                    EXPECT_EQ(record.Find("index")->text, std::to_string(aIndex));
                    got.push_back(Compact(record));
                }
            }
        }
        return got;
    }

    SimulatedDevice device;
    RecordsHost host;
    test::FixedClock clock;
    TRunner runner{host, &clock};
};

// Traces at 100 ticks per second: steady 625000 octets in 5 s is 1000000 bit/s, 0.1 % of 1e9. The
// wrap counts 7296 octets up to 2^32 plus 2704, making 10000 octets in 1 s, or 80000. 1e8 octets
// in 1 s is 8e8, 80 %. After the restart, round 3 uses 125000 octets in 1 s. A failed round
// compares round 3 with round 1 over 2 s. 1250000 octets/s is 1e7 bit/s, 1 % of 1000 Mbit/s and 10
// % of 100 Mbit/s.
TEST_F(TrafficRateDeviceTest, RoundsOfCountersThatMoveByKnownAmounts) {
    struct TCase {
        const char* name;
        bool wide;
        std::vector<TRound> rounds;
        std::vector<std::string> expected;
    };
    // ifHighSpeed 1000 Mbit/s unless a round says otherwise; 100 ticks are one second.
    const std::vector<TCase> cases = {
        {"steady 32-bit",
         false,
         {{1000, 0, 0}, {1500, 625000, 1250000}, {2000, 1250000, 2500000}},
         {"round=1 no_rate=first round",
          "round=2 in_bps=1000000 out_bps=2000000 in_utilization_pct=0.1 out_utilization_pct=0.2",
          "round=3 in_bps=1000000 out_bps=2000000 in_utilization_pct=0.1 "
          "out_utilization_pct=0.2"}},
        {"32-bit wrap within one interval",
         false,
         {{1000, 4294960000u, 0}, {1100, 2704, 0}},
         {"round=1 no_rate=first round",
          "round=2 in_bps=80000 out_bps=0 in_utilization_pct=0.008 out_utilization_pct=0"}},
        {"64-bit beyond 32 bits",
         true,
         {{1000, 1ull << 40, 5}, {1100, (1ull << 40) + 100000000ull, 5}},
         {"round=1 no_rate=first round",
          "round=2 in_bps=800000000 out_bps=0 in_utilization_pct=80 out_utilization_pct=0"}},
        {"device restart",
         true,
         {{900000, 5000000, 5000000}, {300, 1000, 1000}, {400, 126000, 1000}},
         {"round=1 no_rate=first round", "round=2 no_rate=device restarted",
          "round=3 in_bps=1000000 out_bps=0 in_utilization_pct=0.1 out_utilization_pct=0"}},
        {"counter reset without restart",
         true,
         {{1000, 9000000, 9000000}, {1100, 10, 10}},
         {"round=1 no_rate=first round", "round=2 no_rate=counter reset"}},
        {"failed round between two good ones",
         false,
         {{1000, 0, 0}, {1100, std::nullopt, 500}, {1200, 250000, 500000}},
         {"round=1 no_rate=first round", "round=2 no_rate=read failed",
          "round=3 in_bps=1000000 out_bps=2000000 in_utilization_pct=0.1 "
          "out_utilization_pct=0.2"}},
        {"changing speed",
         true,
         {{1000, 0, 0, 1000}, {1100, 1250000, 0, 1000}, {1200, 2500000, 0, 100}},
         {"round=1 no_rate=first round",
          "round=2 in_bps=10000000 out_bps=0 in_utilization_pct=1 out_utilization_pct=0",
          "round=3 in_bps=10000000 out_bps=0 in_utilization_pct=10 out_utilization_pct=0"}},
    };
    for (const TCase& c : cases) {
        // Each case is its own series: another index of the same device starts again.
        const std::uint32_t index = c.wide ? 2 : 1;
        // The meter is reset between cases so that the expected round numbers start at 1 even when
        // two cases use the same index.
        runner.TrafficRates().Reset();
        EXPECT_THAT(Rounds(c.rounds, c.wide, index), ElementsAreArray(c.expected)) << c.name;
    }
}

TEST_F(TrafficRateDeviceTest, RateLinePerRoundAndNoneWithoutRepeat) {
    // 1250 octets in 1 s is 10000 bit/s, which is 0.001 % of 1000 Mbit/s.
    std::vector<std::string> got = Rounds({{1000, 0, 0}, {1100, 1250, 0}}, false);
    ASSERT_EQ(got.size(), 2u);
    // The rate line comes after the counters and before "Done".
    const auto rate = std::find_if(host.lines.begin(), host.lines.end(), [](const std::string& l) {
        return l.find("Rate round 2") != std::string::npos;
    });
    ASSERT_NE(rate, host.lines.end());
    EXPECT_EQ(*rate, "T: Rate round 2 of interface 1: in 10000 bit/s (0.001 %), out 0 bit/s (0 %)");
    EXPECT_THAT(*(rate - 1), HasSubstr("Out: "));
    EXPECT_EQ(*(rate + 1), "T: Done");

    // Without repeat, the counter read writes no rate record at all.
    TRunnerSettings once =
        test::LoopbackSettings(device.port(), "public", TRequestKind::rkCounter32);
    host.records.clear();
    runner.work(once);
    EXPECT_TRUE(host.records.empty());
}

TEST_F(TrafficRateDeviceTest, AnotherInterfaceOrRequestStartsAgain) {
    // sysUpTime keeps rising across the calls, yet switching to index 2, and then to the 64-bit
    // request on the same index, each starts again at round 1.
    EXPECT_THAT(Rounds({{1000, 0, 0}, {1100, 0, 0}}, false, 1),
                ElementsAreArray({"round=1 no_rate=first round",
                                  "round=2 in_bps=0 out_bps=0 in_utilization_pct=0 "
                                  "out_utilization_pct=0"}));
    EXPECT_THAT(Rounds({{1200, 0, 0}}, false, 2),
                ElementsAreArray({"round=1 no_rate=first round"}));
    EXPECT_THAT(Rounds({{1300, 0, 0}}, true, 2), ElementsAreArray({"round=1 no_rate=first round"}));
}

}  // namespace
}  // namespace snmpwex
