#include "app/window/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include <exception>

#include "app/Runner.h"
#include "app/window/ApplicationIdentity.h"
#include "app/window/FormRules.h"
#include "app/window/FormSettingsBinding.h"
#include "app/window/FormStore.h"
#include "app/window/HelpAndAbout.h"
#include "app/window/LogPane.h"
#include "app/window/RequestGroup.h"
#include "app/window/RunGroup.h"
#include "app/window/SectionBox.h"
#include "app/window/SettingsGroup.h"
#include "app/window/TestController.h"
#include "app/window/WindowHost.h"

#ifndef SNMPWEX_VERSION_TEXT
#define SNMPWEX_VERSION_TEXT "0.0.0"
#endif

namespace snmpwex::window {

namespace {
// The settings and request sections share a column of this width on the left.
constexpr int kLeftColumnWidth = 392;
}  // namespace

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
    auto* left = new QVBoxLayout();
    left->setSpacing(6);
    TSectionBox* settings = NewSettingsGroup(FControls, FSetup.localIps, central);
    TSectionBox* requests = NewRequestGroup(FControls, central);
    settings->setFixedWidth(kLeftColumnWidth);
    requests->setFixedWidth(kLeftColumnWidth);
    left->addWidget(settings);
    left->addWidget(requests);
    left->addStretch(1);
    columns->addLayout(left);
    columns->addWidget(NewRunGroup(FControls, central), 1);
    setCentralWidget(central);

    FProgressBar = new QProgressBar(this);
    FProgressBar->setRange(0, 100);
    FProgressBar->setValue(0);
    FProgressBar->setTextVisible(false);
    FProgressBar->setFixedWidth(160);
    // Shown while a test runs.
    FProgressBar->setVisible(false);
    statusBar()->addPermanentWidget(FProgressBar);
    BuildMenus();

    FRules = new TFormRules(FControls, this);
    FHost = std::make_unique<TWindowHost>(
        [this](const QString& aTitle, const QString& aText) { ShowError(aTitle, aText); });
    FTests = std::make_unique<TTestController>(
        *FHost, [this] { return FReader.Read(); }, [this] { return FReader.Repeat(); });

    connect(FRules, &TFormRules::snmpv3Touched, this,
            [this] { FTests->Runner().SetSnmpv3Changed(); });
    connect(FHost.get(), &TWindowHost::linesArrived, FControls.log, &TLogPane::AppendLines);
    connect(FHost.get(), &TWindowHost::runningChanged, this, &TMainWindow::OnRunningChanged);
    connect(FHost.get(), &TWindowHost::progressChanged, this, &TMainWindow::OnProgress);
    // Lines of a test that never started running (an empty address) wait for the next flush.
    connect(FTests.get(), &TTestController::testFinished, this, [this] {
        FHost->Flush();
        emit testFinished();
    });
    connect(FControls.start, &QPushButton::clicked, FTests.get(), &TTestController::StartPressed);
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
    CentreOnScreen();
    RestoreSettings();
    // After the first paint, so the message box has a window to sit on.
    QMetaObject::invokeMethod(
        this,
        [this] {
            FTests->Runner().ReportStartupResult(FSetup.startResult);
            emit firstShown();
        },
        Qt::QueuedConnection);
}

void TMainWindow::RestoreSettings() {
    TFormSettings settings = FStore.Load();
    FSetup.preset.ApplyTo(settings);
    ApplyToControls(settings, FControls);
    FRules->ApplyVersionRules();
    const std::string status = FStore.StatusMessage();
    if (!status.empty()) {
        statusBar()->showMessage(QString::fromStdString(status));
    }
}

void TMainWindow::closeEvent(QCloseEvent* aEvent) {
    if (!FClosed) {
        FClosed = true;
        // Keeping the pass phrases may wait for the keyring in a nested event loop: a repeat
        // tick in there would start a test in a closing window. Tests and timer stop first.
        StopTests();
        if (FShown) {
            KeepSettings();
        }
    }
    aEvent->accept();
}

void TMainWindow::KeepSettings() {
    try {
        FStore.Save(FormSettingsOf(FControls));
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("snmpwex"), QString::fromStdString(e.what()));
    }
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
    if (aRunning) {
        statusBar()->clearMessage();
    }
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
