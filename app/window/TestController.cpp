#include "app/window/TestController.h"

#include <algorithm>

#include <QMetaObject>

#include "app/MibNameResolver.h"
#include "app/PacketLog.h"

namespace snmpwex::window {

TTestController::TTestController(IRunnerHost& aHost, std::function<TRunnerSettings()> aReadSettings,
                                 std::function<TRepeatSetting()> aReadRepeat, QObject* aParent)
    : QObject(aParent),
      FReadSettings(std::move(aReadSettings)),
      FReadRepeat(std::move(aReadRepeat)),
      FRunner(std::make_unique<TRunner>(aHost)),
      FWorker(std::make_unique<QObject>()) {
    FRunner->SetReadHooks(TPacketLog::Hooks(std::make_shared<TPacketLog>()));
    // MIB names in the OID fields; the MIB files are read at the first name, on the test's
    // thread, never at start-up.
    FRunner->SetOidResolver(MibNameResolver());
    FThread.setObjectName(QStringLiteral("snmpwex test"));
    FWorker->moveToThread(&FThread);
    FThread.start();
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TTestController::TimerStep);
}

TTestController::~TTestController() {
    Shutdown();
}

void TTestController::Shutdown() {
    if (FShutdown) {
        return;
    }
    FShutdown = true;
    FTimer.stop();
    FTimerArmed = false;
    FRunner->RequestStop();
    FThread.quit();
    FThread.wait();
    // The worker's thread has ended: the object can go from here.
    FWorker.reset();
}

void TTestController::HoldForClose() {
    FHeld = true;
    FTimer.stop();
    FTimerArmed = false;
    if (FTestRunning) {
        FRunner->RequestStop();
    }
}

void TTestController::ResumeAfterClose() {
    FHeld = false;
}

void TTestController::StartPressed() {
    if (FShutdown || FHeld) {
        return;
    }
    const TRepeatSetting repeat = FReadRepeat();
    const TRepeatRules::TAction action = FRules.StartPressed(repeat, FTestRunning);
    ArmTimer(true);
    if (action == TRepeatRules::TAction::raRunTest) {
        RunTest();
    } else if (action == TRepeatRules::TAction::raStopTest) {
        FRunner->RequestStop();
        if (repeat.enabled) {
            emit repeatEnded();
        }
    }
}

void TTestController::Tick() {
    if (FHeld) {
        return;
    }
    const TRepeatRules::TAction action = FRules.Tick(FReadRepeat(), FTestRunning);
    ArmTimer(false);
    if (action == TRepeatRules::TAction::raRunTest) {
        RunTest();
    }
}

void TTestController::RunTest() {
    FTestRunning = true;
    QMetaObject::invokeMethod(
        FWorker.get(),
        [this, settings = FReadSettings()] {
            // A Stop pressed after the previous test had ended but before the window heard of
            // it must not reach this one.
            FRunner->Stop().Clear();
            FRunner->work(settings);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    FTestRunning = false;
                    emit testFinished();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

// A running timer keeps its phase unless the interval changed (a tick re-reads the setting);
// Start always begins a new interval.
void TTestController::ArmTimer(bool aRestart) {
    if (!FRules.TimerEnabled()) {
        FTimer.stop();
        FTimerArmed = false;
        return;
    }
    if (aRestart || !FTimerArmed || FInterval != FRules.Interval()) {
        FInterval = FRules.Interval();
        FDue = std::chrono::steady_clock::now() + FInterval;
        FTimerArmed = true;
        ScheduleTimerStep();
    }
}

void TTestController::ScheduleTimerStep() {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(FDue - std::chrono::steady_clock::now());
    FTimer.start(std::clamp(left, std::chrono::milliseconds(0), kLongestTimerStep));
}

void TTestController::TimerStep() {
    if (std::chrono::steady_clock::now() < FDue) {
        ScheduleTimerStep();
        return;
    }
    FDue = std::chrono::steady_clock::now() + FInterval;
    ScheduleTimerStep();
    Tick();
}

}  // namespace snmpwex::window
