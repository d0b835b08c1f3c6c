// The window running tests against the real agent: the same lines as snmpwex-cli, Stop, the
// repeat timer, a window that keeps answering during a long walk, and bad input.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/window/FileField.h"
#include "app/window/InterfaceTable.h"
#include "app/window/LogPane.h"
#include "app/window/TestController.h"
#include "app/window/TrafficChart.h"
#include "framework/PlatformPaths.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/app/ScanTestSupport.h"
#include "tests/support/Process.h"
#include "tests/support/SnmpAgent.h"
#include "tests/window/WindowTestSupport.h"

namespace snmpwex::window {
namespace {

using namespace std::chrono_literals;
using test::ShownWindow;
using test::WaitUntil;

[[maybe_unused]] auto* const gQt = ::testing::AddGlobalTestEnvironment(new test::QtEnvironment);
[[maybe_unused]] auto* const gLibrary =
    ::testing::AddGlobalTestEnvironment(new snmpwex::test::RunnerLibraryEnvironment);

const char* const kNewTest = "----------------------- New Test -----------------------";

int CountLines(const std::vector<std::string>& aLines, const std::string& aLine) {
    return static_cast<int>(std::count(aLines.begin(), aLines.end(), aLine));
}

class WindowAgentTest : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        agent_ = std::make_unique<snmpwex::test::SnmpAgent>();
        char pattern[] = "/tmp/snmpwex-window-agent-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        scratch_ = pattern;
    }
    static void TearDownTestSuite() {
        agent_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }

  protected:
    // The agent as the device, over SNMP v2c with the test community.
    static TFormSettings Device(int aKind) {
        TFormSettings s;
        s.ip = "127.0.0.1";
        s.port = agent_->port();
        s.version = 1;
        s.community = std::string(snmpwex::test::kCommunity);
        s.kind = aKind;
        return s;
    }
    static std::filesystem::path Script(const std::string& aName, const std::string& aText) {
        const std::filesystem::path file = scratch_ / aName;
        std::ofstream(file) << aText;
        return file;
    }

    static std::unique_ptr<snmpwex::test::SnmpAgent> agent_;
    static std::filesystem::path scratch_;
};

std::unique_ptr<snmpwex::test::SnmpAgent> WindowAgentTest::agent_;
std::filesystem::path WindowAgentTest::scratch_;

// Request kinds of the settings file.
constexpr int kCustomOid = 3;
constexpr int kUptime = 4;
constexpr int kScanInterfaces = 5;
constexpr int kWalk = 7;
constexpr int kScript = 8;
constexpr int kDiagnose = 10;

// Lines of snmpwex-cli's standard output, masked as the window's are.
std::vector<std::string> MaskedOutput(const std::string& aOut) {
    std::vector<std::string> lines;
    std::stringstream in(aOut);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(snmpwex::test::MaskTimedLine(line));
    }
    return lines;
}

// Uptimes move between two runs; their numbers and duration words do not say anything about
// the window.
std::vector<std::string> WithoutUptimes(std::vector<std::string> aLines) {
    static const std::regex kUptimeValue(R"(( = )[0-9]+ \(.*\)$)");
    for (std::string& line : aLines) {
        line = std::regex_replace(line, kUptimeValue, "$1<uptime>");
    }
    return aLines;
}

TEST_F(WindowAgentTest, ShowsTheSameLinesAsTheCommandLine) {
    const snmpwex::test::V3User& user = snmpwex::test::kUserShaAes;
    const snmpwex::test::V3User& strong = snmpwex::test::algorithmUser(
        snmpwex::test::AuthProtocol::SHA512, snmpwex::test::PrivProtocol::AES256C);
    struct Case {
        const char* name;
        std::function<void(const TFormControls&)> set;
        std::vector<std::string> cli;
        std::vector<std::string> env;
    };
    const std::string port = std::to_string(agent_->port());
    const std::vector<std::string> v2c{SNMPWEX_CLI_PATH,
                                       "--host",
                                       "127.0.0.1",
                                       "--port",
                                       port,
                                       "--version",
                                       "2c",
                                       "--community",
                                       std::string(snmpwex::test::kCommunity)};
    const auto with = [](std::vector<std::string> aArgs, std::vector<std::string> aMore) {
        aArgs.insert(aArgs.end(), aMore.begin(), aMore.end());
        return aArgs;
    };
    const std::vector<Case> cases{
        {"uptime",
         [](const TFormControls& c) { c.Request(TRequestKind::rkUptime).button->setChecked(true); },
         with(v2c, {"uptime"}),
         {}},
        {"walk",
         [](const TFormControls& c) {
             c.Request(TRequestKind::rkWalk).button->setChecked(true);
             test::TypeInto(c.Request(TRequestKind::rkWalk).text, "1.3.6.1.4.1.99999.1");
         },
         with(v2c, {"walk", "1.3.6.1.4.1.99999.1"}),
         {}},
        {"v3 authPriv read",
         [&](const TFormControls& c) {
             c.version->setCurrentIndex(2);
             test::TypeInto(c.community, QString::fromUtf8(user.name.data(), user.name.size()));
             test::Pick(c.auth, 1);
             test::Pick(c.priv, 1);
             test::TypeInto(c.authPass,
                            QString::fromUtf8(user.authPass.data(), user.authPass.size()));
             test::TypeInto(c.privPass,
                            QString::fromUtf8(user.privPass.data(), user.privPass.size()));
             c.Request(TRequestKind::rkCustomOid).button->setChecked(true);
             test::TypeInto(c.Request(TRequestKind::rkCustomOid).text, "1.3.6.1.2.1.1.5.0");
         },
         {SNMPWEX_CLI_PATH, "--host", "127.0.0.1", "--port", port, "--version", "3", "--user",
          std::string(user.name), "--auth", "sha", "--priv", "aes", "get", "1.3.6.1.2.1.1.5.0"},
         {"SNMPWEX_AUTH_PASS=" + std::string(user.authPass),
          "SNMPWEX_PRIV_PASS=" + std::string(user.privPass)}},
        {"v3 SHA-512 and AES-256-C read",
         [&](const TFormControls& c) {
             c.version->setCurrentIndex(2);
             test::TypeInto(c.community, QString::fromUtf8(strong.name.data(), strong.name.size()));
             test::Pick(c.auth, 5);
             test::Pick(c.priv, 5);
             test::TypeInto(c.authPass,
                            QString::fromUtf8(strong.authPass.data(), strong.authPass.size()));
             test::TypeInto(c.privPass,
                            QString::fromUtf8(strong.privPass.data(), strong.privPass.size()));
             c.Request(TRequestKind::rkCustomOid).button->setChecked(true);
             test::TypeInto(c.Request(TRequestKind::rkCustomOid).text, "1.3.6.1.2.1.1.5.0");
         },
         {SNMPWEX_CLI_PATH, "--host", "127.0.0.1", "--port", port, "--version", "3", "--user",
          std::string(strong.name), "--auth", "sha512", "--priv", "aes256c", "get",
          "1.3.6.1.2.1.1.5.0"},
         {"SNMPWEX_AUTH_PASS=" + std::string(strong.authPass),
          "SNMPWEX_PRIV_PASS=" + std::string(strong.privPass)}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> env = c.env;
        env.push_back("APPDATA=" + (scratch_ / "cli").string());
        const snmpwex::test::ProcessResult cli = snmpwex::test::runProcess(c.cli, env, 60s);
        ASSERT_EQ(cli.exitCode, 0) << c.name << "\n" << cli.err;

        ShownWindow w(Device(kUptime));
        c.set(w.controls());
        ASSERT_TRUE(w.RunTest()) << c.name;
        EXPECT_TRUE(w.dialogs().errors.empty()) << c.name;
        const std::vector<std::string> window = w.MaskedLog();
        EXPECT_EQ(WithoutUptimes(window), WithoutUptimes(MaskedOutput(cli.out))) << c.name;
        EXPECT_GT(window.size(), 6u) << c.name;
    }
}

// "Walk with GetBulk" from the settings file reaches the walk: over v2c the window shows what
// snmpwex-cli --bulk shows, over v1 the walk says why it walks with GET-NEXT.
TEST_F(WindowAgentTest, WalkWithGetBulkReachesTheWalk) {
    const std::string oid = "1.3.6.1.4.1.99999.2";
    TFormSettings s = Device(kWalk);
    s.walkOid = oid;
    s.walkBulk = true;
    const snmpwex::test::ProcessResult cli =
        snmpwex::test::runProcess({SNMPWEX_CLI_PATH, "--host", "127.0.0.1", "--port",
                                   std::to_string(agent_->port()), "--version", "2c", "--community",
                                   std::string(snmpwex::test::kCommunity), "--bulk=3", "walk", oid},
                                  {"APPDATA=" + (scratch_ / "cli").string()}, 60s);
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    const std::vector<std::string> bulkLines = MaskedOutput(cli.out);
    {
        ShownWindow w(s);
        ASSERT_TRUE(w.controls().walkBulk->isChecked());
        ASSERT_TRUE(w.RunTest());
        EXPECT_EQ(w.MaskedLog(), bulkLines);
    }
    s.version = 0;
    ShownWindow w(s);
    ASSERT_TRUE(w.RunTest());
    const std::vector<std::string> lines = w.MaskedLog();
    const auto title = std::find(lines.begin(), lines.end(), "T: Walk " + oid);
    ASSERT_NE(title, lines.end());
    ASSERT_NE(title + 1, lines.end());
    EXPECT_EQ(*(title + 1), "T: GetBulk needs SNMP v2c or v3: walking with GetNext");
    EXPECT_GT(lines.end() - title, 4) << "the walk goes on with GET-NEXT";
}

TEST_F(WindowAgentTest, StopEndsAWalkAndTheNextTestStartsAfresh) {
    TFormSettings s = Device(kWalk);
    s.walkOid = "1";
    ShownWindow w(s);
    const TFormControls& c = w.controls();
    // One request per 100 ms: a walk of the whole tree takes minutes.
    test::Click(c.slow);
    test::Click(c.start);
    ASSERT_TRUE(WaitUntil([&] { return c.log->LineCount() >= 7; }));
    EXPECT_EQ(c.start->text(), "Stop");
    EXPECT_FALSE(c.saveLog->isEnabled());
    EXPECT_FALSE(c.clearLog->isEnabled());
    test::Click(c.start);
    ASSERT_TRUE(w.WaitForTestEnd());
    const std::vector<std::string> lines = w.MaskedLog();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "T: Walk canceled by user");
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(c.start->text(), "Start");
    EXPECT_TRUE(c.saveLog->isEnabled());
    EXPECT_TRUE(c.clearLog->isEnabled());

    test::Click(c.clearLog);
    test::Click(c.slow);
    test::TypeInto(c.Request(TRequestKind::rkWalk).text, "1.3.6.1.4.1.99999.1");
    ASSERT_TRUE(w.RunTest());
    const std::vector<std::string> next = w.MaskedLog();
    EXPECT_EQ(CountLines(next, "T: Walk canceled by user"), 0);
    EXPECT_EQ(
        CountLines(next, "T: 1.3.6.1.4.1.99999.1.2.0 = \"fixed string value\" [ASN_OCTET_STR]"), 1);
    EXPECT_TRUE(w.dialogs().errors.empty());
}

// A device whose interface table never ends: Stop ends the scan, which closes with the
// interfaces it found so far.
TEST_F(WindowAgentTest, StopEndsAScanOfAnEndlessTable) {
    snmpwex::test::ScriptedResponder device(snmpwex::test::EndlessTables);
    TFormSettings s = Device(kScanInterfaces);
    s.port = device.port();
    s.community = "public";
    ShownWindow w(s);
    const TFormControls& c = w.controls();
    test::Click(c.start);
    ASSERT_TRUE(WaitUntil([&] { return device.requestCount() >= 100; }));
    EXPECT_EQ(c.start->text(), "Stop");
    test::Click(c.start);
    ASSERT_TRUE(w.WaitForTestEnd());
    const std::vector<std::string> lines = w.MaskedLog();
    const auto canceled = std::find(lines.begin(), lines.end(), "Scan canceled by user");
    ASSERT_NE(canceled, lines.end()) << ::testing::PrintToString(lines);
    const auto found = std::find(canceled, lines.end(), "Found standard interfaces:");
    ASSERT_NE(found, lines.end());
    ASSERT_NE(found + 1, lines.end());
    EXPECT_TRUE((found + 1)->starts_with("1: (001) port Traffic")) << *(found + 1);
    EXPECT_EQ(CountLines(lines, "Testing standard interfaces..."), 0);
    EXPECT_EQ(c.start->text(), "Start");
}

TEST_F(WindowAgentTest, StopEndsAScriptInItsLongSleep) {
    TFormSettings s = Device(kScript);
    s.script = Script("sleep.txt", "before\nsleep=600000\nafter\n").string();
    ShownWindow w(s);
    const TFormControls& c = w.controls();
    test::Click(c.start);
    ASSERT_TRUE(WaitUntil([&] {
        const auto lines = w.MaskedLog();
        return CountLines(lines, "T: before") == 1;
    }));
    EXPECT_EQ(c.start->text(), "Stop");
    test::Click(c.start);
    // Ten minutes of sleep end within the wait's bound, and the script with them.
    ASSERT_TRUE(w.WaitForTestEnd(30s));
    const std::vector<std::string> lines = w.MaskedLog();
    EXPECT_EQ(CountLines(lines, "T: after"), 0);
    EXPECT_EQ(CountLines(lines, "T: Test canceled by user"), 1);
    EXPECT_EQ(c.start->text(), "Start");
}

TEST_F(WindowAgentTest, WindowKeepsAnsweringAndShowingLinesDuringALongWalk) {
    TFormSettings s = Device(kWalk);
    s.walkOid = "1";
    ShownWindow w(s);
    const TFormControls& c = w.controls();
    test::Click(c.slow);
    int ticksWhileRunning = 0;
    qsizetype linesSeenWhileRunning = 0;
    QString progressSeen;
    bool busyBarSeen = false;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (c.start->text() == "Stop") {
            ++ticksWhileRunning;
            linesSeenWhileRunning = std::max(linesSeenWhileRunning, c.log->LineCount());
            if (progressSeen.isEmpty()) {
                progressSeen = w.window().statusBar()->currentMessage();
            }
            // A walk's end is not known: the bar shows that it is busy.
            const QProgressBar* bar = w.window().ProgressBar();
            busyBarSeen = busyBarSeen || (bar->isVisible() && bar->maximum() == 0);
        }
    });
    probe.start();
    test::Click(c.start);
    ASSERT_TRUE(WaitUntil([&] { return c.log->LineCount() >= 15 && !progressSeen.isEmpty(); }));
    test::Click(c.start);
    ASSERT_TRUE(w.WaitForTestEnd());
    probe.stop();
    EXPECT_GT(ticksWhileRunning, 0);
    // Lines arrived while the walk still ran, not only at its end.
    EXPECT_GE(linesSeenWhileRunning, 15);
    EXPECT_TRUE(std::regex_match(progressSeen.toStdString(),
                                 std::regex(R"(Walk: [0-9]+ variables?, [0-9]+\.[0-9] s)")))
        << progressSeen.toStdString();
    EXPECT_TRUE(busyBarSeen);
    EXPECT_FALSE(w.window().ProgressBar()->isVisible());
}

TEST_F(WindowAgentTest, RepeatRunsEverySecondAndOnceMoreAfterUnchecking) {
    ShownWindow w(Device(kUptime));
    const TFormControls& c = w.controls();
    test::Click(c.repeat);
    c.repeatSeconds->setValue(1);
    test::Click(c.start);
    ASSERT_TRUE(WaitUntil([&] { return w.TestsFinished() >= 2; }));
    EXPECT_EQ(w.TestsFinished(), 2);
    EXPECT_TRUE(w.window().Tests().RepeatTimerArmed());
    test::Click(c.repeat);
    // The next tick runs one last test and switches the timer off.
    ASSERT_TRUE(WaitUntil([&] { return w.TestsFinished() == 3; }, 10s));
    EXPECT_FALSE(w.window().Tests().RepeatTimerArmed());
    QTest::qWait(2500);
    EXPECT_EQ(w.TestsFinished(), 3);
    EXPECT_EQ(CountLines(w.MaskedLog(), kNewTest), 3);
    EXPECT_TRUE(w.dialogs().errors.empty());
}

TEST_F(WindowAgentTest, TicksThatComeDuringATestAreSkippedAndStopUnticksRepeatEvery) {
    TFormSettings s = Device(kWalk);
    s.walkOid = "1";
    ShownWindow w(s);
    const TFormControls& c = w.controls();
    test::Click(c.slow);
    test::Click(c.repeat);
    c.repeatSeconds->setValue(1);
    test::Click(c.start);
    // Two ticks fall inside the walk.
    QTest::qWait(2500);
    EXPECT_EQ(c.start->text(), "Stop");
    EXPECT_EQ(CountLines(w.MaskedLog(), kNewTest), 1);
    ASSERT_TRUE(c.repeat->isChecked());
    test::Click(c.start);
    // What the user sees says that no test comes again.
    EXPECT_FALSE(c.repeat->isChecked());
    ASSERT_TRUE(w.WaitForTestEnd());
    EXPECT_FALSE(w.window().Tests().RepeatTimerArmed());
    QTest::qWait(1500);
    EXPECT_EQ(w.TestsFinished(), 1);
    EXPECT_EQ(CountLines(w.MaskedLog(), kNewTest), 1);
}

// Keeping the settings on close may wait for the keyring in a nested event loop; the repeat
// timer is off and no test runs by then, so no tick starts a test in the closing window.
TEST_F(WindowAgentTest, ClosingStopsTheRepeatTimerBeforeTheSettingsAreKept) {
    ShownWindow w(Device(kUptime));
    const TFormControls& c = w.controls();
    test::Click(c.repeat);
    c.repeatSeconds->setValue(1);
    test::Click(c.start);
    ASSERT_TRUE(WaitUntil([&] { return w.TestsFinished() >= 1; }));
    int finishedWhenSaving = -1;
    bool timerArmedWhenSaving = true;
    bool runningWhenSaving = true;
    w.store().whileSaving = [&] {
        timerArmedWhenSaving = w.window().Tests().RepeatTimerArmed();
        finishedWhenSaving = w.TestsFinished();
        // Two ticks of the timer would fall in here.
        QTest::qWait(2500);
        runningWhenSaving = w.window().Tests().Runner().IsRunning();
    };
    w.Close();
    ASSERT_EQ(w.store().saved.size(), 1u);
    EXPECT_FALSE(timerArmedWhenSaving);
    EXPECT_FALSE(runningWhenSaving);
    EXPECT_EQ(w.TestsFinished(), finishedWhenSaving);
    EXPECT_EQ(CountLines(w.MaskedLog(), kNewTest), finishedWhenSaving);
}

// An interface scan writes each progress text as a plain line "<date> <time> <text>" and hands
// it to the status bar, which clears it when the scan ends.
TEST_F(WindowAgentTest, ScanProgressReachesTheStatusBarUntilTheScanEnds) {
    ShownWindow w(Device(5));
    std::string status;
    QObject::connect(w.window().statusBar(), &QStatusBar::messageChanged,
                     [&](const QString& aMessage) {
                         if (!aMessage.isEmpty()) {
                             status = aMessage.toStdString();
                         }
                     });
    ASSERT_TRUE(w.RunTest());
    EXPECT_TRUE(w.dialogs().errors.empty());
    EXPECT_EQ(w.window().statusBar()->currentMessage().toStdString(), "");
    ASSERT_FALSE(status.empty());
    const std::regex progressLine(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )" +
                                  snmpwex::test::Literal(status));
    const std::vector<std::string> lines = w.MaskedLog();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& aLine) {
        return std::regex_match(aLine, progressLine);
    })) << status;
    EXPECT_FALSE(w.window().ProgressBar()->isVisible());
}

// Rows of a scan before stay in the table until the next scan starts, which begins it afresh.
TEST_F(WindowAgentTest, AScanOfTheAgentReplacesTheRowsOfTheScanBefore) {
    ShownWindow w(Device(kScanInterfaces));
    test::FeedRecords(w, {TResultRecord(TRecordKind::rkRow)
                              .Text("table", "interfaces")
                              .Number("index", "77")
                              .Text("name", "left over")});
    const TInterfaceTableModel& table = w.window().Interfaces();
    ASSERT_EQ(table.rowCount(), 1);
    ASSERT_TRUE(w.RunTest());
    EXPECT_TRUE(w.dialogs().errors.empty());
    for (int row = 0; row < table.rowCount(); ++row) {
        EXPECT_NE(table.index(row, TInterfaceTableModel::colName).data().toString(), "left over");
    }
    // The scan itself ran and wrote its lines.
    EXPECT_GT(w.MaskedLog().size(), 10u);
}

// The rounds of a repeating counter read all belong to one chart: a tick does not clear what
// the rounds before it drew.
TEST_F(WindowAgentTest, RepeatedCounterReadsKeepAddingToOneChart) {
    TFormSettings s = Device(2);  // 64-bit Traffic Counter
    s.counter64Index = 1;
    ShownWindow w(s);
    const TFormControls& c = w.controls();
    test::Click(c.repeat);
    c.repeatSeconds->setValue(1);
    test::Click(c.start);
    ASSERT_TRUE(WaitUntil([&] { return w.TestsFinished() >= 1; }));
    TResultRecord round(TRecordKind::rkValue);
    round.Text("series", "traffic")
        .Number("index", "1")
        .Number("round", "1000")
        .Number("in_bps", "123456")
        .Number("out_bps", "654321");
    test::FeedRecords(w, {round});
    ASSERT_TRUE(WaitUntil([&] { return w.TestsFinished() >= 3; }));
    test::Click(c.repeat);
    ASSERT_TRUE(WaitUntil(
        [&] { return !w.window().Tests().RepeatTimerArmed() && !w.window().Tests().TestRunning(); },
        10s));
    bool kept = false;
    for (const auto& line : c.traffic->Lines(TTrafficChart::dirIn)) {
        for (const QPointF& point : line) {
            kept = kept || std::llround(point.y()) == 123456;
        }
    }
    EXPECT_TRUE(kept);
    EXPECT_TRUE(w.dialogs().errors.empty());
}

// "Log Raw Packets" has the reads of a test dump their packets into packets.log in the data
// folder.
TEST_F(WindowAgentTest, LogRawPacketsFillsThePacketLog) {
    const std::filesystem::path packets = DataFolder() / "packets.log";
    std::filesystem::remove(packets);
    ShownWindow w(Device(kUptime));
    ASSERT_TRUE(w.RunTest());
    EXPECT_FALSE(std::filesystem::exists(packets));
    test::Click(w.controls().logRawPackets);
    ASSERT_TRUE(w.RunTest());
    EXPECT_TRUE(w.dialogs().errors.empty());
    ASSERT_TRUE(std::filesystem::exists(packets));
    EXPECT_GT(std::filesystem::file_size(packets), 0u);
}

// Closing during a walk stops it: the window closes, the settings are kept.
TEST_F(WindowAgentTest, ClosingStopsARunningTest) {
    TFormSettings s = Device(kWalk);
    s.walkOid = "1";
    ShownWindow w(s);
    const TFormControls& c = w.controls();
    test::Click(c.slow);
    test::Click(c.start);
    ASSERT_TRUE(WaitUntil([&] { return c.log->LineCount() >= 7; }));
    w.Close();
    EXPECT_FALSE(w.window().isVisible());
    EXPECT_TRUE(WaitUntil([&] { return !w.window().Tests().Runner().IsRunning(); }, 5s));
    ASSERT_EQ(w.store().saved.size(), 1u);
    EXPECT_EQ(w.store().saved[0].walkOid, "1");
}

// Exit while a read waits for a device that never answers (Timeout 10, retries after it):
// the window is gone at once and the settings are kept; the read is asked to stop and ends
// on the test thread within a second too. The times are printed for the record.
TEST_F(WindowAgentTest, ExitDuringAReadOfASilentDeviceClosesTheWindowAtOnce) {
    snmpwex::test::ScriptedResponder silent(
        [](const snmpwex::test::SnmpRequest&) { return snmpwex::test::Reply::drop(); });
    TFormSettings s = Device(kUptime);
    s.port = silent.port();
    s.timeout = 10;
    ShownWindow w(s);
    const TFormControls& c = w.controls();
    test::Click(c.start);
    ASSERT_TRUE(WaitUntil([&] { return silent.requestCount() >= 1; }));
    const auto exit = std::chrono::steady_clock::now();
    QTest::keyClick(&w.window(), Qt::Key_Q, Qt::ControlModifier);
    const auto gone = std::chrono::steady_clock::now() - exit;
    EXPECT_FALSE(w.window().isVisible());
    EXPECT_LT(gone, 1s);
    ASSERT_EQ(w.store().saved.size(), 1u);
    EXPECT_EQ(w.store().saved[0].timeout, 10);
    ASSERT_TRUE(WaitUntil([&] { return !w.window().Tests().Runner().IsRunning(); }, 40s));
    const auto ended = std::chrono::steady_clock::now() - exit;
    // Stop ends a request in flight, so the program can end right after its window.
    EXPECT_LT(ended, 1s);
    std::cout << "[ measured ] window gone "
              << std::chrono::duration_cast<std::chrono::milliseconds>(gone).count()
              << " ms after Exit; read ended after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(ended).count() << " ms\n";
}

TEST_F(WindowAgentTest, BadInputGivesTheDialogOrLogLineAndTheWindowCarriesOn) {
    struct Case {
        const char* name;
        std::function<void(TFormSettings&)> set;
        std::string error;    // the dialog, "title|text" (prefix)
        std::string logLine;  // a line the log must hold ("" for none)
    };
    const std::string missing = (scratch_ / "missing.txt").string();
    const std::vector<Case> cases{
        {"blank address", [](TFormSettings& s) { s.ip = "   "; },
         "Empty device address|Please enter a valid address in 'Device IP'.", ""},
        {"blank walk OID",
         [](TFormSettings& s) {
             s.kind = kWalk;
             s.walkOid = "  ";
         },
         "Empty OID|Please enter a valid OID in 'Walk'.", "T: SNMP v2c"},
        {"blank custom OID",
         [](TFormSettings& s) {
             s.kind = kCustomOid;
             s.customOid = "";
         },
         "Empty OID|Please enter a valid OID in 'Custom OID'.", "T: SNMP v2c"},
        {"unknown host",
         [](TFormSettings& s) {
             s.ip = "no-such-host.invalid";
             s.kind = kWalk;
             s.walkOid = "1.3";
         },
         "snmpwex|", "T: Walk 1.3"},
        {"unreadable script",
         [&](TFormSettings& s) {
             s.kind = kScript;
             s.script = missing;
         },
         "snmpwex|Cannot open file \"" + missing + "\"", "T: Scan Script: missing.txt"},
        {"unreadable OID library",
         [&](TFormSettings& s) {
             s.kind = 6;
             s.oidLib = missing;
         },
         "snmpwex|", "T: Scan OIDLIB " + missing},
    };
    for (const Case& k : cases) {
        TFormSettings s = Device(kUptime);
        k.set(s);
        ShownWindow w(s);
        ASSERT_TRUE(w.RunTest()) << k.name;
        ASSERT_EQ(w.dialogs().errors.size(), 1u) << k.name;
        EXPECT_TRUE(w.dialogs().errors[0].starts_with(k.error))
            << k.name << ": " << w.dialogs().errors[0];
        const std::vector<std::string> lines = w.MaskedLog();
        if (k.logLine.empty()) {
            EXPECT_EQ(lines, std::vector<std::string>{""}) << k.name;
        } else {
            EXPECT_EQ(CountLines(lines, k.logLine), 1) << k.name;
            EXPECT_EQ(lines.back(), "") << k.name;
        }
        EXPECT_EQ(w.controls().start->text(), "Start") << k.name;
        EXPECT_TRUE(w.controls().saveLog->isEnabled()) << k.name;
        // The window runs the next test as usual.
        w.controls().address->setText("127.0.0.1");
        w.controls().Request(TRequestKind::rkUptime).button->setChecked(true);
        ASSERT_TRUE(w.RunTest()) << k.name;
        EXPECT_EQ(CountLines(w.MaskedLog(), "T: Done"), 1) << k.name;
    }
}

// MIB names typed into the OID fields: the log shows the numeric OID a name became; an
// unknown name gets the conversion error line naming it, and the window carries on.
TEST_F(WindowAgentTest, OidFieldsTakeMibNames) {
    struct Case {
        TRequestKind kind;
        const char* typed;
        std::vector<std::string> lines;  // lines the log must hold, each once
    };
    const std::string sysName = "T: Value: " + std::string(snmpwex::test::kSysName);
    const std::vector<Case> cases{
        {TRequestKind::rkCustomOid, "sysName.0", {"T: sysName.0 = 1.3.6.1.2.1.1.5.0", sysName}},
        {TRequestKind::rkCustomOid,
         "SNMPv2-MIB::sysName.0",
         {"T: SNMPv2-MIB::sysName.0 = 1.3.6.1.2.1.1.5.0", sysName}},
        {TRequestKind::rkCustomOid, ".1.3.6.1.2.1.1.5.0", {sysName}},
        {TRequestKind::rkWalk,
         "system",
         {"T: system = 1.3.6.1.2.1.1", "T: 1.3.6.1.2.1.1.5.0 = \"" +
                                           std::string(snmpwex::test::kSysName) +
                                           "\" [ASN_OCTET_STR]"}},
        {TRequestKind::rkCustomOid,
         "sysNmae.0",
         {"T: Error converting OID (SNMP error # -2007): unknown MIB name sysNmae.0"}},
        {TRequestKind::rkWalk,
         "IF-MIB::ifNoSuchColumn",
         {"T: Error converting OID (SNMP error # -2007): unknown MIB name IF-MIB::ifNoSuchColumn"}},
    };
    // The MIB folder the program finds beside itself; this test program lies elsewhere.
    ::setenv("MIBDIRS", SNMPWEX_MIB_SOURCE_DIR, 1);
    for (const Case& c : cases) {
        ShownWindow w(Device(c.kind == TRequestKind::rkWalk ? kWalk : kCustomOid));
        test::TypeInto(w.controls().Request(c.kind).text, QString::fromUtf8(c.typed));
        ASSERT_TRUE(w.RunTest()) << c.typed;
        const std::vector<std::string> lines = w.MaskedLog();
        for (const std::string& line : c.lines) {
            EXPECT_EQ(CountLines(lines, line), 1) << c.typed << ": " << line << "\n"
                                                  << ::testing::PrintToString(lines);
        }
        EXPECT_TRUE(w.dialogs().errors.empty()) << c.typed;
    }
}

// "Diagnose SNMPv3" with the wrong authentication algorithm names the right one; the uptime read
// with the right one in the same window then works: no try left a key or user behind.
TEST_F(WindowAgentTest, DiagnosisOfAWrongAlgorithmThenTheRightSettingsWork) {
    const snmpwex::test::V3User& user =
        snmpwex::test::algorithmUser(snmpwex::test::AuthProtocol::SHA256);
    TFormSettings s = Device(kDiagnose);
    s.version = 2;
    s.community = std::string(user.name);
    s.auth = 1;  // SHA; the user has SHA-256
    s.authPass = std::string(user.authPass);
    s.timeout = 1;
    ShownWindow w(s);
    const TFormControls& c = w.controls();
    ASSERT_TRUE(c.Request(TRequestKind::rkDiagnoseV3).button->isChecked());
    ASSERT_TRUE(w.RunTest());
    const std::vector<std::string> diagnosis = w.MaskedLog();
    EXPECT_EQ(CountLines(diagnosis,
                         "T: Verdict: wrong authentication algorithm: the device "
                         "expects SHA-256 for user \"" +
                             std::string(user.name) + "\""),
              1)
        << ::testing::PrintToString(diagnosis);

    test::Click(c.clearLog);
    c.auth->setCurrentIndex(3);  // SHA-256
    test::Click(c.Request(TRequestKind::rkUptime).button);
    ASSERT_TRUE(w.RunTest());
    const std::vector<std::string> uptime = WithoutUptimes(w.MaskedLog());
    EXPECT_EQ(CountLines(uptime, "T: DISMAN-EVENT-MIB::sysUpTimeInstance = <uptime>"), 1)
        << ::testing::PrintToString(uptime);
    EXPECT_TRUE(w.dialogs().errors.empty());
}

}  // namespace
}  // namespace snmpwex::window
