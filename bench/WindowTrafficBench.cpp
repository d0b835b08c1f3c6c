// The window (offscreen platform) keeping its traffic chart up to date: rate records handed to
// the window's runner host from a thread of their own, as the runner gives them, much faster
// than the repeat timer's 1 s (every --pace-ms milliseconds), their read times replayed one
// second apart so the chart holds its full hour. The chart's tab is in view, so each batch is
// drawn. Prints the longest wait of the window's event loop (a 10 ms timer that notes the
// gaps between its ticks), the window thread's processor time within that gap and in all, and
// what the chart holds at the end, as key=value pairs.
//
//   window_traffic_bench [--rounds 4000] [--pace-ms 5] [--gap-every 0] [--prefill 0]
//
// --gap-every K makes every K-th round one without a rate (K=2: a gap after every point, the
// most lines the chart can have). --prefill N hands N rounds on at once first (a full chart),
// and the figures count only the rounds after them (--pace-ms 1000 --prefill 3600: the window
// at its real pace with an hour drawn).
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QEventLoop>
#include <QTabWidget>
#include <QTimer>

#include "app/window/FormStore.h"
#include "app/window/MainWindow.h"
#include "app/window/TrafficChart.h"
#include "app/window/WindowHost.h"

namespace {

using Clock = std::chrono::steady_clock;
using snmpwex::window::TFormSettings;

class TMemoryStore : public snmpwex::window::IFormStore {
  public:
    TFormSettings Load() override { return {}; }
    snmpwex::window::TPassPhrases LoadPassPhrases() override { return {}; }
    snmpwex::window::TSaveOutcome Save(const TFormSettings&) override { return {}; }
    std::string StatusMessage() const override { return {}; }
};

double ThreadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption rounds("rounds", "Rounds to hand on.", "N", "4000");
    const QCommandLineOption pace("pace-ms", "Milliseconds between rounds.", "MS", "5");
    const QCommandLineOption gapEvery("gap-every", "Every K-th round has no rate.", "K", "0");
    const QCommandLineOption prefill("prefill", "Rounds handed on at once first.", "N", "0");
    parser.addOptions({rounds, pace, gapEvery, prefill});
    parser.process(application);
    const long long count = std::max(1LL, parser.value(rounds).toLongLong());
    const int paceMs = std::max(0, parser.value(pace).toInt());
    const long long gaps = parser.value(gapEvery).toLongLong();
    const long long filled = std::max(0LL, parser.value(prefill).toLongLong());

    TMemoryStore store;
    snmpwex::window::TWindowSetup setup;
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - 1000LL * (count + filled);
    std::atomic<qint64> given{0};
    setup.recordClock = [&] { return start + 1000 * given++; };
    snmpwex::window::TWindowDialogs dialogs;
    dialogs.error = [](QWidget*, const QString& aTitle, const QString& aText) {
        std::fprintf(stderr, "window_traffic_bench: %s: %s\n", qPrintable(aTitle),
                     qPrintable(aText));
    };
    snmpwex::window::TMainWindow window(store, dialogs, setup);
    window.show();
    QApplication::processEvents();
    const snmpwex::window::TTrafficChart& chart = *window.Controls().traffic;

    Clock::time_point lastTick = Clock::now();
    double lastCpuMs = ThreadCpuMs();
    double worstGapMs = 0;
    double worstGapCpuMs = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        const double cpu = ThreadCpuMs();
        const double gap = std::chrono::duration<double, std::milli>(now - lastTick).count();
        if (gap > worstGapMs) {
            worstGapMs = gap;
            worstGapCpuMs = cpu - lastCpuMs;
        }
        lastTick = now;
        lastCpuMs = cpu;
    });

    auto roundRecord = [&](long long aRound) {
        snmpwex::TResultRecord record(snmpwex::TRecordKind::rkValue);
        record.Text("series", "traffic")
            .Number("index", "1")
            .Number("round", std::to_string(aRound));
        if (gaps > 0 && aRound % gaps == 0) {
            record.Text("no_rate", "counter went back");
        } else {
            const double t = static_cast<double>(aRound);
            record.Number("in_bps", std::to_string(std::llround(5e7 + 4e7 * std::sin(t / 300))))
                .Number("out_bps", std::to_string(std::llround(2e7 + 1e7 * std::cos(t / 200))));
        }
        return record;
    };
    for (long long round = 2; round < filled + 2; ++round) {
        window.Host().Record(roundRecord(round));
    }
    while (static_cast<long long>(chart.RoundCount()) <
           std::min<long long>(filled, snmpwex::window::TTrafficChart::kKeptRounds)) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    std::atomic<bool> done{false};
    const double cpuBefore = ThreadCpuMs();
    const Clock::time_point started = Clock::now();
    lastTick = started;
    lastCpuMs = cpuBefore;
    probe.start();
    std::thread runner([&] {
        for (long long round = filled + 2; round < filled + count + 2; ++round) {
            snmpwex::TResultRecord record(snmpwex::TRecordKind::rkValue);
            record.Text("series", "traffic")
                .Number("index", "1")
                .Number("round", std::to_string(round));
            if (gaps > 0 && round % gaps == 0) {
                record.Text("no_rate", "counter went back");
            } else {
                const double t = static_cast<double>(round);
                record.Number("in_bps", std::to_string(std::llround(5e7 + 4e7 * std::sin(t / 300))))
                    .Number("out_bps", std::to_string(std::llround(2e7 + 1e7 * std::cos(t / 200))));
            }
            window.Host().Record(record);
            if (paceMs > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(paceMs));
            }
        }
        done = true;
    });
    // The window's own event loop runs until the runner is through and the last batch has
    // been taken and drawn.
    QEventLoop loop;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (done) {
            watch.stop();
            QTimer::singleShot(200, &loop, &QEventLoop::quit);
        }
    });
    watch.start(50);
    loop.exec();
    runner.join();
    probe.stop();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    const double cpuMs = ThreadCpuMs() - cpuBefore;
    std::printf(
        "prefill=%lld rounds=%lld pace_ms=%d gap_every=%lld ms=%.0f worst_gap_ms=%.1f (window "
        "thread busy "
        "%.1f ms of it) window_cpu_ms=%.0f cpu_per_round_ms=%.3f kept_rounds=%zu "
        "in_lines=%zu chart_in_view=%s\n",
        filled, count, paceMs, gaps, ms, worstGapMs, worstGapCpuMs, cpuMs,
        cpuMs / static_cast<double>(count), chart.RoundCount(),
        chart.Lines(snmpwex::window::TTrafficChart::dirIn).size(),
        window.Controls().results->currentWidget() == &chart ? "yes" : "no");
    window.close();
    return 0;
}
