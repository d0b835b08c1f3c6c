// Pictures the window with its traffic chart in a real X server (window_xvfb_tests runs it
// under xvfb-run): a real 64-bit counter read of interface 1 of the agent, then a scan's rows
// and half an hour of one-second rounds handed to the window's runner host from a thread, as
// the runner gives them, with the round times replayed; the picture is taken on the Traffic
// tab.
//
//   window_traffic_picture HOST PORT COMMUNITY PICTURE.png [INTERFACES.png]
//
// INTERFACES.png, when given, pictures the Interfaces tab too.
#include <stdlib.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include "app/ProgramLifetime.h"
#include "app/window/FormStore.h"
#include "app/window/InterfaceTable.h"
#include "app/window/MainWindow.h"
#include "app/window/TrafficChart.h"
#include "app/window/WindowHost.h"

namespace {

using namespace snmpwex;
using namespace snmpwex::window;

class TMemoryStore : public IFormStore {
  public:
    explicit TMemoryStore(TFormSettings aSettings) : FSettings(std::move(aSettings)) {}
    TFormSettings Load() override { return FSettings; }
    TPassPhrases LoadPassPhrases() override { return {}; }
    TSaveOutcome Save(const TFormSettings&) override { return {}; }
    std::string StatusMessage() const override { return {}; }

  private:
    TFormSettings FSettings;
};

constexpr int kRounds = 1800;

// A working day's shape in half an hour: a slow swell with bursts, a restart of the device
// (a minute without a rate) and a round that never came.
void FeedRounds(TWindowHost& aHost) {
    const char* names[][3] = {{"1", "lo", ""},
                              {"2", "eth0", "uplink to core"},
                              {"3", "eth1", "printers"},
                              {"4", "eth2", ""}};
    const char* states[][2] = {{"up", "up"}, {"up", "up"}, {"up", "down"}, {"down", "down"}};
    for (int i = 0; i < 4; ++i) {
        aHost.Record(TResultRecord(TRecordKind::rkRow)
                         .Text("table", "interfaces")
                         .Number("index", names[i][0])
                         .Text("name", names[i][1])
                         .Text("alias", names[i][2])
                         .Text("admin", states[i][0])
                         .Text("oper", states[i][1])
                         .Number("speed_bps", i == 0 ? "10000000" : "1000000000")
                         .Number("in_octets", std::to_string(1234567890123LL * (i + 1)))
                         .Number("out_octets", std::to_string(987654321LL * (i + 1)))
                         .Number("in_errors", std::to_string(i * 3))
                         .Number("out_errors", "0"));
    }
    for (int round = 2; round <= kRounds + 1; ++round) {
        TResultRecord record(TRecordKind::rkValue);
        record.Text("series", "traffic")
            .Number("index", "1")
            .Number("round", std::to_string(round));
        if (round == 700) {
            continue;  // never came
        }
        if (round >= 1200 && round < 1260) {
            record.Text("no_rate", "the device restarted");
        } else {
            const double t = round / 60.0;
            const double in = 40e6 + 25e6 * std::sin(t / 4.0) + (round % 97 < 6 ? 60e6 : 0) +
                              4e6 * std::sin(t * 7.0);
            const double out = 12e6 + 6e6 * std::cos(t / 3.0) + 2e6 * std::sin(t * 5.0);
            record.Number("in_bps", std::to_string(std::llround(in)))
                .Number("out_bps", std::to_string(std::llround(out)))
                .Number("in_utilization_pct", std::to_string(in / 1e7))
                .Number("out_utilization_pct", std::to_string(out / 1e7));
        }
        aHost.Record(record);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr,
                     "usage: window_traffic_picture HOST PORT COMMUNITY PICTURE.png "
                     "[INTERFACES.png]\n");
        return 2;
    }
    QApplication application(argc, argv);
    const QString picture = QString::fromLocal8Bit(argv[4]);
    char folder[] = "/tmp/snmpwex-picture-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        return 1;
    }
    TProgramLifetime program(folder);

    TFormSettings settings;
    settings.ip = argv[1];
    settings.port = std::stoll(argv[2]);
    settings.version = 1;  // SNMP v2c
    settings.community = argv[3];
    TMemoryStore store(settings);
    TWindowSetup setup;
    setup.startResult = program.StartResult();
    // Rounds one second apart, ending now.
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - 1000LL * kRounds;
    std::atomic<qint64> given{0};
    setup.recordClock = [&] { return start + 1000 * given++; };
    TWindowDialogs dialogs = TWindowDialogs::System();
    dialogs.error = [](QWidget*, const QString& aTitle, const QString& aText) {
        std::fprintf(stderr, "error: %s: %s\n", qPrintable(aTitle), qPrintable(aText));
    };
    TMainWindow window(store, dialogs, setup);
    int status = 1;
    bool fed = false;
    QObject::connect(&window, &TMainWindow::firstShown, &window, [&] {
        const TFormControls& c = window.Controls();
        c.Request(TRequestKind::rkCounter64).button->setChecked(true);
        c.Request(TRequestKind::rkCounter64).index->setValue(1);
        c.repeatSeconds->setValue(1);
        c.repeat->setChecked(true);
        c.start->click();
    });
    QObject::connect(&window, &TMainWindow::testFinished, &window, [&] {
        if (fed) {
            return;
        }
        fed = true;
        std::thread runner([&] { FeedRounds(window.Host()); });
        runner.join();
        // The host hands the records on within its flush interval; the picture is taken
        // once the chart holds them and has been drawn.
        auto* poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, &window, [&, poll] {
            const TTrafficChart& chart = *window.Controls().traffic;
            if (chart.RoundCount() < kRounds - 1 ||
                window.Controls().results->currentWidget() != &chart) {
                return;
            }
            poll->stop();
            QTimer::singleShot(200, &window, [&] {
                status = window.grab().save(picture, "PNG") ? 0 : 1;
                if (argc == 6) {
                    window.Controls().results->setCurrentWidget(window.Controls().interfaces);
                    status |= window.grab().save(QString::fromLocal8Bit(argv[5]), "PNG") ? 0 : 1;
                }
                window.close();
                QCoreApplication::exit(status);
            });
        });
        poll->start(20);
    });
    QTimer::singleShot(60'000, &window, [&] {
        std::fprintf(stderr, "the chart was not filled within 60 s\n");
        QCoreApplication::exit(1);
    });
    window.show();
    const int result = QApplication::exec();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
