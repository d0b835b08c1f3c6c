// The window (offscreen platform) walking a device's whole tree: for each walk the time from
// the Start press to the end of the test, the longest wait of the window's event loop during
// the walk (a 10 ms timer that notes the gaps between its ticks), the number of log lines, and
// the resident memory after the first walk and after the last, with "Clear Log" pressed
// between walks. bench/window_walk.sh runs it next to snmpwex-cli.
//
//   window_walk_bench --host H --port P [--community C] [--oid 1] [--walks 10]
//
// Prints one "walk" line per walk and a closing "memory" line, as key=value pairs. Beside the
// longest gap it prints the window thread's own processor time within that gap and the most
// it used within any gap: on a busy machine a long gap with little processor time of the
// window thread was a wait for a processor, not work of the window.
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include "app/ProgramLifetime.h"
#include "app/window/FormStore.h"
#include "app/window/LogPane.h"
#include "app/window/MainWindow.h"

namespace {

using Clock = std::chrono::steady_clock;
using snmpwex::window::TFormSettings;

// The window's settings stay in memory: the bench must not touch the user's settings file.
class TMemoryStore : public snmpwex::window::IFormStore {
  public:
    explicit TMemoryStore(TFormSettings aSettings) : FSettings(std::move(aSettings)) {}
    TFormSettings Load() override { return FSettings; }
    snmpwex::window::TPassPhrases LoadPassPhrases() override { return {}; }
    snmpwex::window::TSaveOutcome Save(const TFormSettings&) override { return {}; }
    std::string StatusMessage() const override { return {}; }

  private:
    TFormSettings FSettings;
};

double ThreadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption host("host", "Device address.", "ADDRESS", "127.0.0.1");
    const QCommandLineOption port("port", "SNMP port.", "N", "161");
    const QCommandLineOption community("community", "Community (SNMP v2c).", "TEXT", "public");
    const QCommandLineOption oid("oid", "Root of the walk.", "OID", "1");
    const QCommandLineOption walks("walks", "Number of walks.", "N", "10");
    parser.addOptions({host, port, community, oid, walks});
    parser.process(application);

    snmpwex::TProgramLifetime program;
    if (program.StartResult() != 0) {
        std::fprintf(stderr, "window_walk_bench: the SNMP library did not start (%d)\n",
                     program.StartResult());
        return 1;
    }
    TFormSettings settings;
    settings.ip = parser.value(host).toStdString();
    settings.port = parser.value(port).toLongLong();
    settings.version = 1;
    settings.community = parser.value(community).toStdString();
    settings.kind = 7;
    settings.walkOid = parser.value(oid).toStdString();
    settings.timeout = 5;
    TMemoryStore store(settings);
    snmpwex::window::TWindowDialogs dialogs;
    dialogs.error = [](QWidget*, const QString& aTitle, const QString& aText) {
        std::fprintf(stderr, "window_walk_bench: %s: %s\n", qPrintable(aTitle), qPrintable(aText));
    };
    snmpwex::window::TMainWindow window(store, dialogs, {});
    window.show();
    const snmpwex::window::TFormControls& c = window.Controls();

    bool finished = false;
    QObject::connect(&window, &snmpwex::window::TMainWindow::testFinished,
                     [&finished] { finished = true; });
    // Gaps between the ticks of a 10 ms timer: how long the event loop was kept from events.
    Clock::time_point lastTick;
    double lastCpuMs = 0;
    double worstGapMs = 0;
    double worstGapCpuMs = 0;
    double worstCpuMs = 0;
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
        worstCpuMs = std::max(worstCpuMs, cpu - lastCpuMs);
        lastTick = now;
        lastCpuMs = cpu;
    });

    QApplication::processEvents();
    const int count = std::max(1, parser.value(walks).toInt());
    long firstKiB = 0;
    long lastKiB = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            c.clearLog->click();
        }
        finished = false;
        worstGapMs = 0;
        worstGapCpuMs = 0;
        worstCpuMs = 0;
        lastTick = Clock::now();
        lastCpuMs = ThreadCpuMs();
        probe.start();
        const Clock::time_point started = Clock::now();
        c.start->click();
        while (!finished) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        probe.stop();
        const long kib = ResidentKiB();
        if (i == 0) {
            firstKiB = kib;
        }
        lastKiB = kib;
        std::printf(
            "walk=%d ms=%.0f lines=%lld worst_gap_ms=%.1f (window thread busy %.1f ms of it) "
            "most_busy_in_a_gap_ms=%.1f rss_kib=%ld\n",
            i + 1, ms, static_cast<long long>(c.log->LineCount()), worstGapMs, worstGapCpuMs,
            worstCpuMs, kib);
        std::fflush(stdout);
    }
    c.clearLog->click();
    QApplication::processEvents();
    std::printf("memory first_walk_kib=%ld last_walk_kib=%ld cleared_kib=%ld\n", firstKiB, lastKiB,
                ResidentKiB());
    window.close();
    return 0;
}
