#include "app/window/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "app/HostResolution.h"
#include "app/RequestKindTable.h"
#include "app/Runner.h"
#include "app/RunnerSettings.h"
#include "app/VersionChoices.h"
#include "app/window/ApplicationIdentity.h"
#include "app/window/FormRules.h"
#include "app/window/FormSettingsBinding.h"
#include "app/window/FormStore.h"
#include "app/window/HelpAndAbout.h"
#include "app/window/InterfacePickList.h"
#include "app/window/InterfaceTable.h"
#include "app/window/LogPane.h"
#include "app/window/RequestGroup.h"
#include "app/window/RunGroup.h"
#include "app/window/SectionBox.h"
#include "app/window/SettingsGroup.h"
#include "app/window/TestController.h"
#include "app/window/TrafficChart.h"
#include "app/window/WindowHost.h"

#ifndef SNMPWEX_VERSION_TEXT
#define SNMPWEX_VERSION_TEXT "0.0.0"
#endif

namespace snmpwex::window {

namespace {
// The settings and request sections share a column on the left: this wide up to the window's
// first width, then growing by a third of what the window grows beyond it, up to the widest.
constexpr int kLeftColumnWidth = 392;
constexpr int kLeftColumnWidestWidth = 640;
// What the window opens wider than a whole log line needs, where the screen has the room, so
// that the fields show longer names and addresses too.
constexpr int kFieldsGrowth = 300;
}  // namespace

// The left column: as wide as the window asks (SetWidth), and narrower, down to the design
// width, while the window is being made smaller than that allows.
class TLeftColumn : public QWidget {
  public:
    explicit TLeftColumn(QWidget* aParent) : QWidget(aParent) {
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    }
    void SetWidth(int aWidth) {
        if (aWidth != FWidth) {
            FWidth = aWidth;
            updateGeometry();
        }
    }
    QSize sizeHint() const override { return {FWidth, QWidget::sizeHint().height()}; }
    QSize minimumSizeHint() const override {
        return {kLeftColumnWidth, QWidget::minimumSizeHint().height()};
    }

  private:
    int FWidth = kLeftColumnWidth;
};

TMainWindow::TMainWindow(IFormStore& aStore, TWindowDialogs aDialogs, TWindowSetup aSetup,
                         QWidget* aParent)
    : QMainWindow(aParent),
      FStore(aStore),
      FDialogs(std::move(aDialogs)),
      FSetup(std::move(aSetup)) {
    setWindowTitle(QString::fromStdString(DefaultRunnerCaption()));
    setWindowIcon(ApplicationIcon());

    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(6, 6, 6, 6);
    columns->setSpacing(6);
    FLeftColumn = new TLeftColumn(central);
    auto* left = new QVBoxLayout(FLeftColumn);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(6);
    left->addWidget(NewSettingsGroup(FControls, FSetup.localIps, FLeftColumn));
    left->addWidget(NewRequestGroup(FControls, FLeftColumn));
    left->addStretch(1);
    columns->addWidget(FLeftColumn);
    FInterfaces = new TInterfaceTableModel(this);
    columns->addWidget(NewRunGroup(FControls, *FInterfaces, central), 1);
    for (const TRequestRow& row : FControls.requests) {
        if (row.pick != nullptr) {
            row.pick->SetSource(*FInterfaces);
        }
    }
    setCentralWidget(central);

    FProgressBar = new QProgressBar(this);
    FProgressBar->setRange(0, 100);
    FProgressBar->setValue(0);
    FProgressBar->setTextVisible(false);
    FProgressBar->setFixedWidth(160);
    // Shown while a test runs.
    FProgressBar->setVisible(false);
    statusBar()->addPermanentWidget(FProgressBar);
    // How the settings are kept stays in view between tests; a test's progress text covers it
    // only while the test runs.
    FStoreStatus = new QLabel(this);
    statusBar()->addWidget(FStoreStatus, 1);
    BuildMenus();

    FRules = new TFormRules(FControls, this);
    FHost = std::make_unique<TWindowHost>(
        [this](const QString& aTitle, const QString& aText) { ShowError(aTitle, aText); },
        FSetup.recordClock);
    FTests = std::make_unique<TTestController>(
        *FHost,
        [this] {
            TRunnerSettings settings = FReader.Read();
            OnTestStarting(settings);
            return settings;
        },
        [this] { return FReader.Repeat(); });

    connect(FRules, &TFormRules::snmpv3Touched, this,
            [this] { FTests->Runner().SetSnmpv3Changed(); });
    connect(FHost.get(), &TWindowHost::linesArrived, FControls.log, &TLogPane::AppendLines);
    connect(FHost.get(), &TWindowHost::recordsArrived, this, &TMainWindow::OnRecords);
    connect(FHost.get(), &TWindowHost::runningChanged, this, &TMainWindow::OnRunningChanged);
    connect(FControls.traffic, &TTrafficChart::ratesStarted, this,
            [this] { FControls.results->setCurrentWidget(FControls.traffic); });
    connect(FHost.get(), &TWindowHost::progressChanged, this, &TMainWindow::OnProgress);
    // Lines of a test that never started running (an empty address) wait for the next flush.
    connect(FTests.get(), &TTestController::testFinished, this, [this] {
        FHost->Flush();
        emit testFinished();
    });
    connect(FControls.start, &QPushButton::clicked, FTests.get(), &TTestController::StartPressed);
    connect(FTests.get(), &TTestController::repeatEnded, FControls.repeat,
            [this] { FControls.repeat->setChecked(false); });
    connect(FControls.saveLog, &QPushButton::clicked, this, &TMainWindow::SaveLog);
    connect(FControls.clearLog, &QPushButton::clicked, FControls.log, &TLogPane::ClearLog);
    FControls.saveLog->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    FControls.clearLog->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    for (QPushButton* button : {FControls.start, FControls.saveLog, FControls.clearLog}) {
        button->setAutoDefault(true);
    }
    FRules->ApplyVersionRules();

    setMinimumSize(kMinimumSize);
    resize(kClientSize);
}

// The log pane's width grows one for one with the window's while the left column keeps its
// width, so one measurement at the design size tells the width a whole line needs. Measured
// at the first show, when the window's children have been laid out. Room the screen has
// beyond that goes in part to the left column's fields too (see resizeEvent).
void TMainWindow::OpenWideEnoughForALogLine() {
    const QFontMetrics metrics(FControls.log->font());
    const int margins = 2 * static_cast<int>(FControls.log->document()->documentMargin());
    const int line = metrics.horizontalAdvance(QString(kLogLineChars, QLatin1Char('0'))) + margins;
    // The text area: the pane without its frame and vertical scroll bar (the pane's own
    // children are laid out only once it is shown).
    const TLogPane* log = FControls.log;
    const int text =
        log->width() - 2 * log->frameWidth() - log->verticalScrollBar()->sizeHint().width();
    int width = kClientSize.width() + std::max(0, line - text);
    int room = width + kFieldsGrowth;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Room for the frame, which the window system adds around the client area.
        constexpr int kFrameAllowance = 16;
        room = screen->availableGeometry().width() - kFrameAllowance;
    }
    FFirstWidth = std::max(std::min(width, room), kClientSize.width());
    resize(std::max(std::min(width + kFieldsGrowth, room), FFirstWidth), kClientSize.height());
}

void TMainWindow::resizeEvent(QResizeEvent* aEvent) {
    QMainWindow::resizeEvent(aEvent);
    const int grown = std::max(0, width() - FFirstWidth);
    FLeftColumn->SetWidth(std::min(kLeftColumnWidth + grown / 3, kLeftColumnWidestWidth));
}

TMainWindow::~TMainWindow() {
    StopTests();
}

void TMainWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* exit = file->addAction(tr("E&xit"), this, &QWidget::close);
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("Online Help..."), this, &TMainWindow::OpenHelp);
    help->addSeparator();
    help->addAction(tr("About..."), this, &TMainWindow::ShowAbout);
}

void TMainWindow::CentreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void TMainWindow::showEvent(QShowEvent* aEvent) {
    QMainWindow::showEvent(aEvent);
    if (FShown) {
        return;
    }
    FShown = true;
    RestoreSettings();
    OpenWideEnoughForALogLine();
    if (FStoredPlace) {
        PlaceAsStored(*FStoredPlace);
    } else {
        CentreOnScreen();
    }
    // After the first paint, so the message box has a window to sit on.
    QMetaObject::invokeMethod(
        this,
        [this] {
            FTests->Runner().ReportStartupResult(FSetup.startResult);
            emit firstShown();
        },
        Qt::QueuedConnection);
}

// A stored place is taken when the window would still show on a screen; a screen that has
// gone since leaves the window centred at its first size.
void TMainWindow::PlaceAsStored(const TWindowPlace& aPlace) {
    const QRect place(static_cast<int>(aPlace.x), static_cast<int>(aPlace.y),
                      static_cast<int>(aPlace.width), static_cast<int>(aPlace.height));
    const QScreen* screen = QGuiApplication::screenAt(place.center());
    if (screen == nullptr || aPlace.width > QWIDGETSIZE_MAX || aPlace.height > QWIDGETSIZE_MAX) {
        CentreOnScreen();
        return;
    }
    resize(place.size().boundedTo(screen->availableGeometry().size()));
    move(place.topLeft());
}

void TMainWindow::RestoreSettings() {
    TFormSettings settings = FStore.Load();
    FSetup.preset.ApplyTo(settings);
    ApplyToControls(settings, FControls);
    FStoredPlace = settings.place;
    FRules->ApplyVersionRules();
    // The keyring is asked only once the window shows SNMPv3: with v1 and v2c nothing of it
    // is needed, and asking could start a keyring (and its unlock prompt) for nothing.
    ShowPassPhrasesIfSnmpv3();
    connect(FControls.version, &QComboBox::currentIndexChanged, this,
            &TMainWindow::ShowPassPhrasesIfSnmpv3);
    ShowStoreStatus();
}

QString TMainWindow::StoreStatus() const {
    return FStoreStatus->text();
}

void TMainWindow::ShowStoreStatus() {
    FStoreStatus->setText(QString::fromStdString(FStore.StatusMessage()));
}

void TMainWindow::ShowPassPhrasesIfSnmpv3() {
    if (FPassPhrasesShown ||
        VersionChoiceAt(FControls.version->currentIndex()) != TSnmpVersionChoice::svV3) {
        return;
    }
    FPassPhrasesShown = true;
    const TPassPhrases phrases = FStore.LoadPassPhrases();
    // What the user typed meanwhile stays.
    if (FControls.authPass->text().isEmpty()) {
        FControls.authPass->setText(QString::fromStdString(phrases.authPass));
    }
    if (FControls.privPass->text().isEmpty()) {
        FControls.privPass->setText(QString::fromStdString(phrases.privPass));
    }
    ShowStoreStatus();
}

// The window goes without waiting for a running test: it is asked to stop, and the worker
// thread is waited for only once the window is gone (~TMainWindow).
void TMainWindow::closeEvent(QCloseEvent* aEvent) {
    if (FClosed) {
        aEvent->accept();
        return;
    }
    // Keeping the pass phrases may wait for the keyring in a nested event loop: a repeat tick
    // in there would start a test in a closing window.
    FTests->HoldForClose();
    if (FShown && !KeepSettings()) {
        FTests->ResumeAfterClose();
        aEvent->ignore();
        return;
    }
    FClosed = true;
    // A test thread waiting for an error dialog is let go.
    FHost->Shutdown();
    aEvent->accept();
}

bool TMainWindow::KeepSettings() {
    TFormSettings settings = FormSettingsOf(FControls);
    const QRect frame = frameGeometry();
    const QSize client = isMaximized() || isFullScreen() ? normalGeometry().size() : size();
    settings.place = TWindowPlace{frame.x(), frame.y(), client.width(), client.height()};
    TSaveOutcome outcome;
    try {
        outcome = FStore.Save(settings);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("snmpwex"), QString::fromStdString(e.what()));
        return true;
    }
    if (outcome.passPhrasesLost.empty()) {
        return true;
    }
    return FDialogs.closeAnyway(
        this, tr("SNMPv3 pass phrases not saved"),
        tr("The SNMPv3 pass phrases could not be stored: %1.\n\nIf you close now, they have "
           "to be typed again at the next start.")
            .arg(QString::fromStdString(outcome.passPhrasesLost)));
}

// A test thread waiting for an error dialog is let go first, else it could not end.
void TMainWindow::StopTests() {
    FHost->Shutdown();
    FTests->Shutdown();
}

void TMainWindow::keyPressEvent(QKeyEvent* aEvent) {
    // Enter anywhere the focused control does not use it presses the default button.
    if ((aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter) &&
        aEvent->modifiers() == Qt::NoModifier) {
        FControls.start->click();
        return;
    }
    QMainWindow::keyPressEvent(aEvent);
}

void TMainWindow::OnRunningChanged(bool aRunning) {
    FControls.start->setText(aRunning ? tr("Stop") : tr("Start"));
    FControls.saveLog->setEnabled(!aRunning);
    FControls.clearLog->setEnabled(!aRunning);
    FProgressBar->setRange(0, 100);
    FProgressBar->setValue(0);
    FProgressBar->setVisible(aRunning);
    // A scan's or walk's progress text belongs to the test that wrote it.
    statusBar()->clearMessage();
}

void TMainWindow::OnProgress(int aPercent, const QString& aText) {
    if (aPercent < 0) {
        // A walk: the end is not known.
        FProgressBar->setRange(0, 0);
    } else {
        FProgressBar->setRange(0, 100);
        FProgressBar->setValue(aPercent);
    }
    statusBar()->showMessage(aText);
}

// A new scan empties the table (a scan that finds nothing leaves it empty); other tests keep
// the last scan's rows. The chart belongs to one request kind, device and interface: a test
// of another starts it afresh, a round of the same repeat adds to it.
void TMainWindow::OnTestStarting(const TRunnerSettings& aSettings) {
    // Whatever the previous test left in the host's batch belongs to that test.
    FHost->Flush();
    const TRequestKindEntry& entry = RequestKindEntry(aSettings.request);
    if (aSettings.request == TRequestKind::rkScanInterfaces) {
        FInterfaces->Clear();
    }
    QString subject = QString::fromUtf8(entry.windowLabel.data(),
                                        static_cast<qsizetype>(entry.windowLabel.size()));
    if (subject.endsWith(QLatin1Char(':'))) {
        subject.chop(1);
    }
    // The device as the test reaches it: a port written in the address field wins.
    std::string host = aSettings.address;
    auto port = static_cast<qulonglong>(aSettings.port);
    if (const std::optional<TAddressAndPort> split = SplitAddressAndPort(aSettings.address)) {
        host = split->host;
        port = split->port.value_or(port);
    }
    subject = tr("%1 of %2 port %3").arg(subject, QString::fromStdString(host)).arg(port);
    if (entry.indexSetting != nullptr) {
        subject += tr(", interface %1").arg(static_cast<qulonglong>(aSettings.*entry.indexSetting));
    }
    if (subject != FChartSubject) {
        FChartSubject = subject;
        FControls.traffic->SetSubject(subject);
        FControls.traffic->Clear();
    }
}

void TMainWindow::OnRecords(const std::vector<TArrivedRecord>& aRecords) {
    FInterfaces->AddRecords(aRecords);
    std::vector<TTrafficRound> rounds;
    for (const TArrivedRecord& record : aRecords) {
        if (std::optional<TTrafficRound> round = TTrafficRound::Of(record)) {
            rounds.push_back(std::move(*round));
        }
    }
    FControls.traffic->AddRounds(rounds);
}

void TMainWindow::SaveLog() {
    const QString file = FDialogs.saveLogFile(this);
    if (file.isEmpty()) {
        return;
    }
    QString error;
    if (!FControls.log->SaveTo(file, error)) {
        ShowError(tr("Save Log to File"), tr("Could not write %1: %2").arg(file, error));
    }
}

void TMainWindow::ShowAbout() {
    FDialogs.information(
        this, tr("About"),
        AboutText(QStringLiteral(SNMPWEX_VERSION_TEXT), QDate::currentDate().year()));
}

void TMainWindow::OpenHelp() {
    const QUrl readme = ReadmeUrl(QCoreApplication::applicationDirPath(), FSetup.sourceReadme);
    if (readme.isEmpty() || !FDialogs.openUrl(readme)) {
        ShowError(tr("Online Help"), tr("The manual (README.md) could not be opened."));
    }
}

void TMainWindow::ShowError(const QString& aTitle, const QString& aText) {
    FDialogs.error(this, aTitle, aText);
}

}  // namespace snmpwex::window
