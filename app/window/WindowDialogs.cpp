/*
 * Fills every member of TWindowDialogs with a lambda that opens a real Qt dialog or desktop
 * service, so the program gets working dialogs while other code can set different functions
 * instead.
 */
#include "app/window/WindowDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace snmpwex::window {

TWindowDialogs TWindowDialogs::System() {
    TWindowDialogs dialogs;
    dialogs.error = [](QWidget* aParent, const QString& aTitle, const QString& aText) {
        QMessageBox::critical(aParent, aTitle, aText, QMessageBox::Ok);
    };
    dialogs.information = [](QWidget* aParent, const QString& aTitle, const QString& aText) {
        QMessageBox::information(aParent, aTitle, aText, QMessageBox::Ok);
    };
    dialogs.closeAnyway = [](QWidget* aParent, const QString& aTitle, const QString& aText) {
        QMessageBox box(QMessageBox::Warning, aTitle, aText, QMessageBox::NoButton, aParent);
        // The button is kept so the answer can be told apart: Cancel and any other way of closing
        // the box give false.
        QPushButton* close = box.addButton(QObject::tr("Close Anyway"), QMessageBox::AcceptRole);
        box.setDefaultButton(box.addButton(QMessageBox::Cancel));
        box.exec();
        return box.clickedButton() == close;
    };
    dialogs.saveLogFile = [](QWidget* aParent) {
        QFileDialog dialog(aParent, QObject::tr("Save Log to File"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(QObject::tr("Textfiles (*.txt)"));
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        // A cancelled dialog and an accepted one with no file both give an empty string, which is
        // how callers learn of a cancel.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return QString();
        }
        return dialog.selectedFiles().constFirst();
    };
    dialogs.openUrl = [](const QUrl& aUrl) { return QDesktopServices::openUrl(aUrl); };
    return dialogs;
}

}  // namespace snmpwex::window
