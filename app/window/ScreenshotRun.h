// An unattended run that pictures the window: at first show it starts "Read Device Uptime",
// and when that test has ended it saves Qt's own rendering of the window as a PNG file and
// closes the window. The program does this when SNMPWEX_SCREENSHOT names the file (tests and
// the README's picture use it).
#pragma once

#include <chrono>

#include <QObject>
#include <QString>

namespace snmpwex::window {

class TMainWindow;

class TScreenshotRun : public QObject {
    Q_OBJECT

  public:
    // Gives up (exit status 1, no picture) when the test has not ended within this time.
    static constexpr std::chrono::seconds kTimeLimit{60};

    TScreenshotRun(TMainWindow& aWindow, QString aFile);

  private:
    void Start();
    void Take();
    void GiveUp();

    TMainWindow& FWindow;
    QString FFile;
    bool FDone = false;
};

}  // namespace snmpwex::window
