/*
 * Supports the window's GUI tests. A gtest environment builds one QApplication on an offscreen
 * 1366 by 768 screen for the whole program. A memory store and a dialog recorder stand in for disk
 * and message boxes, and ShownWindow builds a TMainWindow on both, returning once it is active and
 * first shown. WaitUntil pumps Qt events in 5 ms steps; RunTest, WaitForTestEnd and FeedRecords
 * wait through it, so the window's signals reach the test's lambdas. Click, Pick and TypeInto
 * drive widgets with QTest mouse and key events, so the window sees what a user's input would
 * cause.
 */
#include "tests/window/WindowTestSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <stdexcept>
#include <thread>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/LocalAddresses.h"
#include "app/window/LogPane.h"
#include "app/window/TestController.h"
#include "app/window/WindowHost.h"
#include "tests/app/RunnerTestSupport.h"

namespace snmpwex::window {

// Writes every field as key=value in one braced line, with an unset kind as "none", so a failed
// comparison shows which field differs.
void PrintTo(const TFormSettings& s, std::ostream* aOut) {
    *aOut << "{ip=" << s.ip << " port=" << s.port << " community=" << s.community
          << " kind=" << (s.kind ? std::to_string(*s.kind) : "none")
          << " port32=" << s.counter32Index << " port64=" << s.counter64Index
          << " oid=" << s.customOid << " walkoid=" << s.walkOid << " timeout=" << s.timeout
          << " oidlib=" << s.oidLib << " script=" << s.script << " bindip=" << s.bindIp
          << " version=" << s.version << " auth=" << s.auth << " enc=" << s.enc
          << " pass=" << s.authPass << " key=" << s.privPass << " context=" << s.context << "}";
}

}  // namespace snmpwex::window

namespace snmpwex::window::test {

namespace {
std::unique_ptr<QApplication> gApplication;
// QApplication keeps a reference to argc and to the argv array, so both live at namespace scope as
// long as gApplication does.
int gArgc = 1;
char gProgram[] = "snmpwex-window-test";
char* gArgv[] = {gProgram, nullptr};
}  // namespace

// The offscreen platform's screen is as small as the screens of the smaller laptops in use,
// so the window's first size is tested where space is short.
void QtEnvironment::SetUp() {
    // The process id in the name keeps test programs run side by side from writing the same screen
    // file.
    const std::filesystem::path screen =
        std::filesystem::temp_directory_path() /
        ("snmpwex-offscreen-" + std::to_string(::getpid()) + ".json");
    std::ofstream(screen) << R"({"screens": [{"name": "laptop", "x": 0, "y": 0,)"
                          << R"( "width": 1366, "height": 768, "logicalDpi": 96,)"
                          << R"( "logicalBaseDpi": 96, "dpr": 1}]})";
    const std::string platform = "offscreen:configfile=" + screen.string();
    ::setenv("QT_QPA_PLATFORM", platform.c_str(), 0);
    gApplication = std::make_unique<QApplication>(gArgc, gArgv);
    // The platform has read its screen file while QApplication was constructed, so the file can go
    // at once.
    std::filesystem::remove(screen);
}

void QtEnvironment::TearDown() {
    // Ends the application after the last test, before namespace-scope objects are destroyed.
    gApplication.reset();
}

// whileSaving runs before the error check, so it runs even when Save then throws and nothing is
// recorded.
TSaveOutcome MemoryFormStore::Save(const TFormSettings& aSettings) {
    if (whileSaving) {
        whileSaving();
    }
    if (saveError) {
        throw std::runtime_error(*saveError);
    }
    TFormSettings kept = aSettings;
    // The place is split off, so tests compare saved settings without the window's position.
    places.push_back(kept.place);
    kept.place.reset();
    saved.push_back(kept);
    return TSaveOutcome{passPhrasesLost};
}

TWindowDialogs DialogRecorder::Dialogs() {
    TWindowDialogs dialogs;
    // Each callback captures this, so the recorder must outlive the window; ShownWindow declares
    // FDialogs before FWindow, so it is destroyed after it.
    dialogs.error = [this](QWidget*, const QString& aTitle, const QString& aText) {
        errors.push_back((aTitle + "|" + aText).toStdString());
    };
    dialogs.information = [this](QWidget*, const QString& aTitle, const QString& aText) {
        information.push_back((aTitle + "|" + aText).toStdString());
    };
    dialogs.closeAnyway = [this](QWidget*, const QString& aTitle, const QString& aText) {
        closeQuestions.push_back((aTitle + "|" + aText).toStdString());
        return closeAnyway;
    };
    dialogs.saveLogFile = [this](QWidget*) { return saveLogFile; };
    dialogs.openUrl = [this](const QUrl& aUrl) {
        openedUrls.push_back(aUrl);
        return true;
    };
    return dialogs;
}

// The condition is checked before the clock, so a condition already true returns true at once, and
// a zero limit still checks once.
bool WaitUntil(const std::function<bool()>& aDone, std::chrono::milliseconds aLimit) {
    const auto until = std::chrono::steady_clock::now() + aLimit;
    while (!aDone()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        QTest::qWait(5);
    }
    return true;
}

TWindowSetup ShownWindow::DefaultSetup() {
    TWindowSetup setup;
    for (const std::string& address : LocalIPv4Addresses()) {
        setup.localIps.append(QString::fromStdString(address));
    }
    return setup;
}

ShownWindow::ShownWindow(TFormSettings aStored, TWindowSetup aSetup)
    : ShownWindow(
          [&] {
              MemoryFormStore store;
              store.stored = std::move(aStored);
              return store;
          }(),
          std::move(aSetup)) {}

ShownWindow::ShownWindow(MemoryFormStore aStore, TWindowSetup aSetup) : FStore(std::move(aStore)) {
    FWindow = std::make_unique<TMainWindow>(FStore, FDialogs.Dialogs(), std::move(aSetup));
    // Counts finished tests for RunTest, which compares against the count taken before its click.
    QObject::connect(FWindow.get(), &TMainWindow::testFinished, [this] { ++FFinished; });
    bool shown = false;
    QObject::connect(FWindow.get(), &TMainWindow::firstShown, [&shown] { shown = true; });
    FWindow->show();
    FWindow->activateWindow();
    // EXPECT rather than ASSERT: a window that fails to appear marks the test failed but the
    // constructor still completes.
    EXPECT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    EXPECT_TRUE(WaitUntil([&] { return shown; }));
}

ShownWindow::~ShownWindow() {
    Close();
}

void ShownWindow::Close() {
    if (FWindow && FWindow->isVisible()) {
        FWindow->close();
    }
}

bool ShownWindow::RunTest(std::chrono::milliseconds aLimit) {
    const int before = FFinished;
    Click(FWindow->Controls().start);
    return WaitUntil([&] { return FFinished > before; }, aLimit);
}

bool ShownWindow::WaitForTestEnd(std::chrono::milliseconds aLimit) {
    return WaitUntil([&] { return !FWindow->Tests().TestRunning(); }, aLimit);
}

std::vector<std::string> ShownWindow::MaskedLog() const {
    std::vector<std::string> lines;
    for (const QString& line : FWindow->Controls().log->Lines()) {
        lines.push_back(snmpwex::test::MaskTimedLine(line.toStdString()));
    }
    return lines;
}

void FeedRecords(ShownWindow& aWindow, const std::vector<TResultRecord>& aRecords) {
    TWindowHost& host = aWindow.window().Host();
    bool taken = false;
    const QMetaObject::Connection seen =
        QObject::connect(&host, &TWindowHost::recordsArrived,
                         [&](const std::vector<TArrivedRecord>&) { taken = true; });
    // Records come from another thread, as the runner's would; the window gets them through
    // recordsArrived on the GUI thread.
    std::thread runner([&] {
        for (const TResultRecord& record : aRecords) {
            host.Record(record);
        }
    });
    runner.join();
    EXPECT_TRUE(WaitUntil([&] { return taken; }));
    // Whatever a later flush would hand on.
    host.Flush();
    // Disconnects because the lambda refers to locals of this call.
    QObject::disconnect(seen);
}

void Click(QAbstractButton* aButton) {
    if (qobject_cast<QPushButton*>(aButton) != nullptr) {
        QTest::mouseClick(aButton, Qt::LeftButton);
        return;
    }
    // Check boxes and radio buttons are clicked at x = min(8, width / 2): a 200-pixel box at x 8,
    // on its mark; a 10-pixel one at x 5.
    QTest::mouseClick(aButton, Qt::LeftButton, Qt::KeyboardModifiers(),
                      QPoint(std::min(8, aButton->width() / 2), aButton->height() / 2));
}

void Pick(QComboBox* aList, int aIndex) {
    aList->setFocus();
    // E.g. aIndex 0 already current: Down moves to 1, then the Up loop returns to 0, so the list
    // reports the entry as picked.
    if (aList->currentIndex() == aIndex) {
        // Away and back, so the entry itself is picked.
        QTest::keyClick(aList, aIndex > 0 ? Qt::Key_Up : Qt::Key_Down);
    }
    while (aList->currentIndex() < aIndex) {
        QTest::keyClick(aList, Qt::Key_Down);
    }
    while (aList->currentIndex() > aIndex) {
        QTest::keyClick(aList, Qt::Key_Up);
    }
}

void TypeInto(QWidget* aField, const QString& aText) {
    aField->setFocus();
    // Ctrl+A then Delete clears whatever the field held before typing; Tab then moves focus away,
    // as leaving the field would.
    QTest::keyClick(aField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(aField, Qt::Key_Delete);
    QTest::keyClicks(aField, aText);
    QTest::keyClick(aField, Qt::Key_Tab);
}

}  // namespace snmpwex::window::test
