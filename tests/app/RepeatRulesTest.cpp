// The Start/Stop button and repeat timer rules, and the stop signal's wait.
#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "app/RepeatRules.h"
#include "app/StopSignal.h"

namespace snmpwex {
namespace {

using TAction = TRepeatRules::TAction;
using namespace std::chrono_literals;

TEST(RepeatRules, StartRunsAtOnceAndArmsTheTimerFromRepeatEvery) {
    TRepeatRules rules;
    EXPECT_EQ(rules.StartPressed({true, 7}, false), TAction::raRunTest);
    EXPECT_TRUE(rules.TimerEnabled());
    EXPECT_EQ(rules.Interval(), 7000ms);

    EXPECT_EQ(rules.StartPressed({false, 7}, false), TAction::raRunTest);
    EXPECT_FALSE(rules.TimerEnabled()) << "Start without Repeat every runs one test only";
}

TEST(RepeatRules, StartDuringATestIsStopAndSwitchesTheTimerOff) {
    TRepeatRules rules;
    rules.StartPressed({true, 1}, false);
    EXPECT_EQ(rules.StartPressed({true, 1}, true), TAction::raStopTest);
    EXPECT_FALSE(rules.TimerEnabled());
}

TEST(RepeatRules, TickSkipsWhileATestRunsAndUncheckingRunsOneLastTest) {
    TRepeatRules rules;
    rules.StartPressed({true, 1}, false);
    EXPECT_EQ(rules.Tick({true, 1}, true), TAction::raNone);
    EXPECT_TRUE(rules.TimerEnabled());
    EXPECT_EQ(rules.Tick({true, 1}, false), TAction::raRunTest);
    EXPECT_TRUE(rules.TimerEnabled());
    // "Repeat every" unchecked: the next tick still runs a test, then the timer is off.
    EXPECT_EQ(rules.Tick({false, 1}, false), TAction::raRunTest);
    EXPECT_FALSE(rules.TimerEnabled());
}

TEST(RepeatRules, IntervalIsWholeSecondsWithinTheSpinFieldsBounds) {
    struct TCase {
        double seconds;
        std::chrono::milliseconds interval;
    };
    for (const TCase& c : {TCase{2.9, 2000ms}, TCase{0, 1000ms}, TCase{-5, 1000ms},
                           TCase{1e12, 2592000000ms}, TCase{std::nan(""), 1000ms}}) {
        TRepeatRules rules;
        rules.Tick({true, c.seconds}, false);
        EXPECT_EQ(rules.Interval(), c.interval) << c.seconds;
    }
}

TEST(StopSignal, WaitEndsEarlyWhenStopIsRequestedFromAnotherThread) {
    TStopSignal stop;
    EXPECT_TRUE(stop.WaitFor(1ms)) << "the full time passes without a Stop";
    std::thread presser([&stop] {
        std::this_thread::sleep_for(20ms);
        stop.Request();
    });
    // Bounded by the test's time-out, not by a timed assertion: a wait that ignored the Stop
    // would take ten minutes.
    EXPECT_FALSE(stop.WaitFor(std::chrono::minutes(10)));
    presser.join();
    EXPECT_TRUE(stop.IsRequested());
    stop.Clear();
    EXPECT_FALSE(stop.IsRequested());
}

}  // namespace
}  // namespace snmpwex
