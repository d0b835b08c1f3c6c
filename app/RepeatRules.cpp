/*
 * Applies the button and tick rules, and keeps only the timer's on/off state and its interval
 * between calls.
 */
#include "app/RepeatRules.h"

#include <cmath>

namespace snmpwex {

namespace {
// The spin field's bounds: 1 second to 30 days.
constexpr double kMinSeconds = 1;
constexpr double kMaxSeconds = 2592000;
}  // namespace

void TRepeatRules::ArmTimer(const TRepeatSetting& aRepeat) {
    // NaN becomes 1 s and fractions are truncated, so 2.9 gives 2 s; the clamp then turns 0 into 1
    // s, giving 1000 ms.
    double seconds = std::isnan(aRepeat.seconds) ? kMinSeconds : std::trunc(aRepeat.seconds);
    seconds = std::fmin(std::fmax(seconds, kMinSeconds), kMaxSeconds);
    FInterval = std::chrono::milliseconds(static_cast<long long>(seconds) * 1000);
    FTimerEnabled = aRepeat.enabled;
}

TRepeatRules::TAction TRepeatRules::StartPressed(const TRepeatSetting& aRepeat, bool aTestRunning) {
    if (aTestRunning) {
        // Stopping switches the timer off but leaves the interval unchanged.
        FTimerEnabled = false;
        return TAction::raStopTest;
    }
    ArmTimer(aRepeat);
    return TAction::raRunTest;
}

TRepeatRules::TAction TRepeatRules::Tick(const TRepeatSetting& aRepeat, bool aTestRunning) {
    // The tick re-arms first, so unchecking the box switches the timer off while still returning
    // raRunTest for this tick.
    ArmTimer(aRepeat);
    return aTestRunning ? TAction::raNone : TAction::raRunTest;
}

}  // namespace snmpwex
