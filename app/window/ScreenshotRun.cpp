/*
 * Drives one unattended run. The window's first showing selects the uptime request, clicks Start
 * and arms the time limit. Whichever comes first, the end of the test or the limit, closes the
 * window and exits the event loop. FDone then turns the other into a no-op. Take exits with 0 only
 * if the PNG was written, and with 1 otherwise.
 */
#include "app/window/ScreenshotRun.h"

#include <cstdio>

#include <QCoreApplication>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/window/MainWindow.h"

namespace snmpwex::window {

TScreenshotRun::TScreenshotRun(TMainWindow& aWindow, QString aFile)
    : QObject(&aWindow), FWindow(aWindow), FFile(std::move(aFile)) {
    connect(&FWindow, &TMainWindow::firstShown, this, &TScreenshotRun::Start);
    connect(&FWindow, &TMainWindow::testFinished, this, &TScreenshotRun::Take);
}

void TScreenshotRun::Start() {
    FWindow.Controls().Request(TRequestKind::rkUptime).button->setChecked(true);
    FWindow.Controls().start->click();
    QTimer::singleShot(kTimeLimit, this, &TScreenshotRun::GiveUp);
}

void TScreenshotRun::Take() {
    if (FDone) {
        return;
    }
    FDone = true;
    const bool saved = FWindow.grab().save(FFile, "PNG");
    if (!saved) {
        std::fprintf(stderr, "snmpwex: could not write the picture %s\n", qPrintable(FFile));
    }
    FWindow.close();
    QCoreApplication::exit(saved ? 0 : 1);
}

void TScreenshotRun::GiveUp() {
    if (FDone) {
        return;
    }
    FDone = true;
    std::fprintf(stderr, "snmpwex: the test did not end within %lld s\n",
                 static_cast<long long>(kTimeLimit.count()));
    FWindow.close();
    QCoreApplication::exit(1);
}

}  // namespace snmpwex::window
