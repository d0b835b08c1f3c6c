// The window as the runner's host. The runner calls it on the test thread; lines and progress
// are collected under a lock and handed to the window's thread in batches (one batch every
// kFlushInterval at most), so a walk of many thousands of variables costs the window one
// document edit per batch instead of one per line. Error dialogs are shown on the window's
// thread while the test thread waits for OK.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "app/RunnerHost.h"

namespace snmpwex::window {

class TWindowHost : public QObject, public IRunnerHost {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kFlushInterval{40};
    // Shows one error dialog and returns when the user has closed it.
    using TErrorDialog = std::function<void(const QString& aTitle, const QString& aText)>;

    // Lives on the window's thread.
    explicit TWindowHost(TErrorDialog aErrorDialog, QObject* aParent = nullptr);
    ~TWindowHost() override;

    // IRunnerHost, from the test thread (ShowError also from the window's thread).
    void AppendTimedLine(const std::string& aLine) override;
    void AppendPlainLine(const std::string& aLine) override;
    void ShowError(const std::string& aTitle, const std::string& aText) override;
    void Progress(const TRunnerProgress& aProgress) override;
    void RunningChanged(bool aRunning) override;

    // Window's thread: hands on what is pending now.
    void Flush();
    // Window's thread: an error dialog the test thread waits for is given up and no more are
    // shown (the window is closing).
    void Shutdown();

  signals:
    void linesArrived(const QStringList& aLines);
    void progressChanged(int aPercent, const QString& aText);
    void runningChanged(bool aRunning);

  private:
    void Append(QString aLine);
    // Test thread: arms the flush timer on the window's thread.
    void ScheduleFlush();

    TErrorDialog FErrorDialog;
    QTimer FFlushTimer;
    std::mutex FMutex;
    std::condition_variable FDialogClosed;
    QStringList FPending;
    std::optional<TRunnerProgress> FProgress;
    bool FFlushScheduled = false;
    bool FShutdown = false;
};

}  // namespace snmpwex::window
