// The rules of the Start/Stop button and the repeat timer, without a clock of their own: a
// host feeds in button presses and timer ticks and drives its timer from Timer().
//  - Start runs a test at once and arms the timer from "Repeat every" (on or off).
//  - Start pressed while a test runs is Stop: the test is asked to stop, the timer goes off.
//  - A tick re-reads "Repeat every" first, so unchecking it lets the next tick run one last
//    test and switches the timer off; a tick that arrives while a test runs is skipped.
#pragma once

#include <chrono>

namespace snmpwex {

// "Repeat every" with its interval in seconds, as the controls hold them.
struct TRepeatSetting {
    bool enabled = false;
    double seconds = 5;
};

class TRepeatRules {
  public:
    enum class TAction { raNone, raRunTest, raStopTest };

    TAction StartPressed(const TRepeatSetting& aRepeat, bool aTestRunning);
    TAction Tick(const TRepeatSetting& aRepeat, bool aTestRunning);

    bool TimerEnabled() const { return FTimerEnabled; }
    // The interval "Repeat every" asked for, in whole seconds (at least 1 ms).
    std::chrono::milliseconds Interval() const { return FInterval; }

  private:
    void ArmTimer(const TRepeatSetting& aRepeat);

    bool FTimerEnabled = false;
    std::chrono::milliseconds FInterval{5000};
};

}  // namespace snmpwex
