// Runs the window's tests on one worker thread and drives the repeat timer from the runner's
// rules. Start and timer ticks arrive on the window's thread; a test runs on the worker, one at
// a time: a press of Start during a test is Stop, a tick during a test is skipped.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QObject>
#include <QThread>
#include <QTimer>

#include "app/RepeatRules.h"
#include "app/Runner.h"
#include "app/RunnerSettings.h"

namespace snmpwex::window {

class TTestController : public QObject {
    Q_OBJECT

  public:
    // The repeat timer waits in steps no longer than this (QTimer counts in int milliseconds;
    // "Repeat every" goes up to 30 days).
    static constexpr std::chrono::milliseconds kLongestTimerStep{std::chrono::hours(24)};

    // aHost must outlive the controller. The readers take the controls' values at the
    // moment a test starts or the timer ticks.
    TTestController(IRunnerHost& aHost, std::function<TRunnerSettings()> aReadSettings,
                    std::function<TRepeatSetting()> aReadRepeat, QObject* aParent = nullptr);
    // Stops a running test and waits for the worker.
    ~TTestController() override;

    void StartPressed();
    // True from the moment a test is handed to the worker until it has ended.
    bool TestRunning() const { return FTestRunning; }
    bool RepeatTimerArmed() const { return FTimerArmed; }
    // Thread-safe calls (Stop, the SNMPv3 change mark) and the start-up report, made before
    // the first test.
    TRunner& Runner() { return *FRunner; }
    // Stops a running test and ends the worker; the controller runs nothing afterwards.
    void Shutdown();
    // The window is closing: a running test is asked to stop (without waiting for it), the
    // repeat timer goes off, and Start and the timer run nothing until ResumeAfterClose()
    // (the user kept the window open after all).
    void HoldForClose();
    void ResumeAfterClose();

  signals:
    void testFinished();
    // Stop ended a repeating test: the window unticks "Repeat every".
    void repeatEnded();

  private:
    void Tick();
    void RunTest();
    void ArmTimer(bool aRestart);
    void ScheduleTimerStep();
    void TimerStep();

    std::function<TRunnerSettings()> FReadSettings;
    std::function<TRepeatSetting()> FReadRepeat;
    std::unique_ptr<TRunner> FRunner;
    QThread FThread;
    std::unique_ptr<QObject> FWorker;
    TRepeatRules FRules;
    QTimer FTimer;
    bool FTimerArmed = false;
    std::chrono::milliseconds FInterval{0};
    std::chrono::steady_clock::time_point FDue;
    bool FTestRunning = false;
    bool FShutdown = false;
    bool FHeld = false;
};

}  // namespace snmpwex::window
