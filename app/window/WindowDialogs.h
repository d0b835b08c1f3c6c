// The dialogs the window opens, as replaceable functions: the program shows real ones, tests
// answer them without a person.
#pragma once

#include <functional>

#include <QString>
#include <QUrl>

class QWidget;

namespace snmpwex::window {

struct TWindowDialogs {
    // A message box with one OK button; returns when it is closed.
    std::function<void(QWidget* aParent, const QString& aTitle, const QString& aText)> error;
    std::function<void(QWidget* aParent, const QString& aTitle, const QString& aText)> information;
    // A warning with the buttons "Close Anyway" and "Cancel"; true for "Close Anyway".
    std::function<bool(QWidget* aParent, const QString& aTitle, const QString& aText)> closeAnyway;
    // The file "Save Log to File" writes to; empty when the user cancels.
    std::function<QString(QWidget* aParent)> saveLogFile;
    // Opens a document in the desktop's default viewer; false when that failed.
    std::function<bool(const QUrl& aUrl)> openUrl;

    static TWindowDialogs System();
};

}  // namespace snmpwex::window
