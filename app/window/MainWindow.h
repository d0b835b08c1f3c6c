// The tester's window: the three sections, menus and status bar, and what happens at first
// show (settings restored, version rules, SNMP start-up checked) and on close (settings kept,
// a running test stopped).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QMainWindow>
#include <QStringList>

#include "app/window/FormControls.h"
#include "app/window/RunnerSettingsReader.h"
#include "app/window/WindowDialogs.h"
#include "app/window/WindowOptions.h"

class QLabel;
class QProgressBar;

namespace snmpwex::window {

class IFormStore;
class TInterfaceTableModel;
class TLeftColumn;
class TFormRules;
class TTestController;
class TWindowHost;
struct TArrivedRecord;

// What the window is given at creation besides its settings store and dialogs.
struct TWindowSetup {
    // "Local IP:" entries after "Any".
    QStringList localIps;
    TWindowPreset preset;
    // The SNMP library's start-up result (0, or the negative code of a failed start).
    std::int32_t startResult = 0;
    // The README the source tree holds, for "Online Help..." when none is installed.
    QString sourceReadme;
    // When the runner's records are taken to have been read (milliseconds since the epoch;
    // the system's time when empty). Benchmarks and pictures replay an hour in seconds.
    std::function<qint64()> recordClock;
};

class TMainWindow : public QMainWindow {
    Q_OBJECT

  public:
    // The design size of the client area and the smallest the window can be made. The window
    // opens wider than the design size when that lets the log pane show a whole line of a
    // single read (kLogLineChars), as far as the screen allows.
    static constexpr QSize kClientSize{877, 763};
    static constexpr QSize kMinimumSize{793, 716};
    static constexpr int kLogLineChars = 120;

    TMainWindow(IFormStore& aStore, TWindowDialogs aDialogs, TWindowSetup aSetup,
                QWidget* aParent = nullptr);
    ~TMainWindow() override;

    const TFormControls& Controls() const { return FControls; }
    TTestController& Tests() { return *FTests; }
    // The runner's host: what the runner hands the window goes through it.
    TWindowHost& Host() { return *FHost; }
    const TInterfaceTableModel& Interfaces() const { return *FInterfaces; }
    QProgressBar* ProgressBar() const { return FProgressBar; }
    // The status bar's line about how the settings are kept (empty when all is well).
    QString StoreStatus() const;

  signals:
    // The first show is complete: settings restored and the start-up result reported.
    void firstShown();
    // A test has ended and its lines are in the log pane.
    void testFinished();

  protected:
    void showEvent(QShowEvent* aEvent) override;
    void closeEvent(QCloseEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;

  private:
    void BuildMenus();
    void CentreOnScreen();
    void OpenWideEnoughForALogLine();
    void PlaceAsStored(const TWindowPlace& aPlace);
    void RestoreSettings();
    void ShowPassPhrasesIfSnmpv3();
    void ShowStoreStatus();
    // False when the user chose to keep the window open after hearing that the pass phrases
    // cannot be stored.
    bool KeepSettings();
    void StopTests();
    void SaveLog();
    void ShowAbout();
    void OpenHelp();
    void OnRunningChanged(bool aRunning);
    void OnProgress(int aPercent, const QString& aText);
    // The window's thread, as a test is handed to the runner with these settings.
    void OnTestStarting(const TRunnerSettings& aSettings);
    void OnRecords(const std::vector<TArrivedRecord>& aRecords);
    void ShowError(const QString& aTitle, const QString& aText);

    IFormStore& FStore;
    TWindowDialogs FDialogs;
    TWindowSetup FSetup;
    TFormControls FControls;
    TRunnerSettingsReader FReader{FControls};
    TInterfaceTableModel* FInterfaces = nullptr;
    // What the traffic chart's rounds were read for: request kind, device and index.
    QString FChartSubject;
    TFormRules* FRules = nullptr;
    QProgressBar* FProgressBar = nullptr;
    QLabel* FStoreStatus = nullptr;
    // Declared before the controller: the worker thread ends before the host goes.
    std::unique_ptr<TWindowHost> FHost;
    std::unique_ptr<TTestController> FTests;
    TLeftColumn* FLeftColumn = nullptr;
    std::optional<TWindowPlace> FStoredPlace;
    int FFirstWidth = kClientSize.width();
    bool FPassPhrasesShown = false;
    bool FShown = false;
    bool FClosed = false;
};

}  // namespace snmpwex::window
