/*
 * Collects the runner's output on the test thread and hands it to the window's thread in batches.
 * Append, Record and Progress store items under FMutex, and the first item since the last flush
 * posts ScheduleFlush, which starts the single-shot timer. Flush then takes everything pending at
 * once and emits lines, records and progress in that order. RunningChanged and ShowError post
 * calls that flush first, so earlier output is shown before the state change or dialog. A
 * ShowError from the test thread waits on FDialogClosed until the dialog closes or Shutdown is
 * called.
 */
#include "app/window/WindowHost.h"

#include <memory>
#include <utility>

#include <QDateTime>
#include <QMetaObject>
#include <QThread>

namespace snmpwex::window {

namespace {
// Device values are bytes; shown to a person they are read as UTF-8 with every invalid
// sequence replaced, never dropped.
QString Displayable(const std::string& aText) {
    return QString::fromUtf8(aText.data(), static_cast<qsizetype>(aText.size()));
}
}  // namespace

TWindowHost::TWindowHost(TErrorDialog aErrorDialog, TRecordClock aRecordClock, QObject* aParent)
    : QObject(aParent),
      FErrorDialog(std::move(aErrorDialog)),
      FRecordClock(aRecordClock ? std::move(aRecordClock) : TRecordClock([] {
          return QDateTime::currentMSecsSinceEpoch();
      })) {
    // Single-shot, so each batch needs a fresh start, and that comes only from the first item
    // after a flush.
    FFlushTimer.setSingleShot(true);
    FFlushTimer.setInterval(kFlushInterval);
    connect(&FFlushTimer, &QTimer::timeout, this, &TWindowHost::Flush);
}

TWindowHost::~TWindowHost() {
    Shutdown();
}

void TWindowHost::AppendTimedLine(const std::string& aLine) {
    Append(Displayable(aLine));
}

void TWindowHost::AppendPlainLine(const std::string& aLine) {
    Append(Displayable(aLine));
}

// The first line after a flush arms the flush timer; later lines ride along with it.
void TWindowHost::Append(QString aLine) {
    bool schedule = false;
    {
        const std::lock_guard lock(FMutex);
        FPending.append(std::move(aLine));
        schedule = TakeFlushTurn();
    }
    if (schedule) {
        ScheduleFlush();
    }
}

void TWindowHost::ScheduleFlush() {
    // The timer lives on the window's thread, so it is started there through a queued call; the
    // isActive check keeps a running timer from being restarted and its batch delayed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!FFlushTimer.isActive()) {
                FFlushTimer.start();
            }
        },
        Qt::QueuedConnection);
}

void TWindowHost::Record(const TResultRecord& aRecord) {
    TArrivedRecord arrived{aRecord, FRecordClock()};
    bool schedule = false;
    {
        const std::lock_guard lock(FMutex);
        FPendingRecords.push_back(std::move(arrived));
        schedule = TakeFlushTurn();
    }
    if (schedule) {
        ScheduleFlush();
    }
}

void TWindowHost::Progress(const TRunnerProgress& aProgress) {
    bool schedule = false;
    {
        const std::lock_guard lock(FMutex);
        // Only the newest progress is kept; any progress overwritten before a flush is never
        // shown.
        FProgress = aProgress;
        schedule = TakeFlushTurn();
    }
    if (schedule) {
        ScheduleFlush();
    }
}

// Posted after the lines written before it, so the window has shown them when it hears of it.
void TWindowHost::RunningChanged(bool aRunning) {
    QMetaObject::invokeMethod(
        this,
        [this, aRunning] {
            Flush();
            emit runningChanged(aRunning);
        },
        Qt::QueuedConnection);
}

void TWindowHost::Flush() {
    QStringList lines;
    std::vector<TArrivedRecord> records;
    std::optional<TRunnerProgress> progress;
    {
        const std::lock_guard lock(FMutex);
        lines.swap(FPending);
        records.swap(FPendingRecords);
        progress.swap(FProgress);
        // Cleared under the same lock as the swap, so an item added right after belongs to the
        // next batch and schedules a new flush.
        FFlushScheduled = false;
    }
    if (!lines.isEmpty()) {
        emit linesArrived(lines);
    }
    if (!records.empty()) {
        emit recordsArrived(records);
    }
    if (progress) {
        emit progressChanged(progress->percent, Displayable(progress->text));
    }
}

void TWindowHost::ShowError(const std::string& aTitle, const std::string& aText) {
    const QString title = Displayable(aTitle);
    const QString text = Displayable(aText);
    // On the window's own thread the dialog is shown directly; posting and waiting here would
    // block the thread that has to run the posted call.
    if (QThread::currentThread() == thread()) {
        Flush();
        FErrorDialog(title, text);
        return;
    }
    auto closed = std::make_shared<bool>(false);
    {
        const std::lock_guard lock(FMutex);
        if (FShutdown) {
            return;
        }
    }
    QMetaObject::invokeMethod(
        this,
        [this, title, text, closed] {
            Flush();
            bool show = false;
            {
                const std::lock_guard lock(FMutex);
                // Shutdown may come while the call waits in the queue; then no dialog is shown,
                // but the waiter is still released.
                show = !FShutdown;
            }
            if (show) {
                FErrorDialog(title, text);
            }
            {
                const std::lock_guard lock(FMutex);
                *closed = true;
            }
            FDialogClosed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(FMutex);
    // The predicate ends the wait once the posted call has finished or Shutdown is called, and it
    // also covers spurious wake-ups.
    FDialogClosed.wait(lock, [&] { return *closed || FShutdown; });
}

void TWindowHost::Shutdown() {
    {
        const std::lock_guard lock(FMutex);
        FShutdown = true;
    }
    FDialogClosed.notify_all();
}

}  // namespace snmpwex::window
