// The window as the runner's host. The runner calls it on the test thread; lines, records and
// progress are collected under a lock and handed to the window's thread in batches (one batch every
// kFlushInterval at most), so a walk of many thousands of variables costs the window one
// document edit per batch instead of one per line. Error dialogs are shown on the window's
// thread while the test thread waits for OK.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "app/RunnerHost.h"

namespace snmpwex::window {

// A record with the moment the runner gave it (milliseconds since the epoch): a chart places
// a round where it was read, not where the window's next batch happened to take it.
struct TArrivedRecord {
    TResultRecord record;
    qint64 msecsSinceEpoch = 0;
};

class TWindowHost : public QObject, public IRunnerHost {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kFlushInterval{40};
    // Shows one error dialog and returns when the user has closed it.
    using TErrorDialog = std::function<void(const QString& aTitle, const QString& aText)>;
    // The moment a record is given, in milliseconds since the epoch; called on the test
    // thread.
    using TRecordClock = std::function<qint64()>;

    // Lives on the window's thread. Without aRecordClock records are stamped with the
    // system's time.
    explicit TWindowHost(TErrorDialog aErrorDialog, TRecordClock aRecordClock = {},
                         QObject* aParent = nullptr);
    ~TWindowHost() override;

    // IRunnerHost, from the test thread (ShowError also from the window's thread).
    void AppendTimedLine(const std::string& aLine) override;
    void AppendPlainLine(const std::string& aLine) override;
    void ShowError(const std::string& aTitle, const std::string& aText) override;
    void Progress(const TRunnerProgress& aProgress) override;
    void RunningChanged(bool aRunning) override;
    void Record(const TResultRecord& aRecord) override;

    // Window's thread: hands on what is pending now.
    void Flush();
    // Window's thread: an error dialog the test thread waits for is given up and no more are
    // shown (the window is closing).
    void Shutdown();

  signals:
    void linesArrived(const QStringList& aLines);
    // After the lines of the same batch, so a view and the log agree when both are seen.
    void recordsArrived(const std::vector<snmpwex::window::TArrivedRecord>& aRecords);
    void progressChanged(int aPercent, const QString& aText);
    void runningChanged(bool aRunning);

  private:
    void Append(QString aLine);
    // Test thread, with the lock held: true when this is the first item since the last flush.
    bool TakeFlushTurn() { return !std::exchange(FFlushScheduled, true); }
    // Test thread: arms the flush timer on the window's thread.
    void ScheduleFlush();

    TErrorDialog FErrorDialog;
    TRecordClock FRecordClock;
    QTimer FFlushTimer;
    std::mutex FMutex;
    std::condition_variable FDialogClosed;
    QStringList FPending;
    std::vector<TArrivedRecord> FPendingRecords;
    std::optional<TRunnerProgress> FProgress;
    bool FFlushScheduled = false;
    bool FShutdown = false;
};

}  // namespace snmpwex::window
