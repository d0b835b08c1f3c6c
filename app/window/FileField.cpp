#include "app/window/FileField.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace snmpwex::window {

// Joins a line edit that takes all spare width with a small browse button. Text access passes
// straight to the edit. An event filter on the edit refreshes its tool tip when the mouse enters,
// and the button opens a dialog for an existing file that starts at the path already typed.
TFileField::TFileField(QString aFilter, QString aDefaultSuffix, QWidget* aParent)
    : QWidget(aParent),
      FFilter(std::move(aFilter)),
      FDefaultSuffix(std::move(aDefaultSuffix)),
      FEdit(new QLineEdit(this)),
      FBrowse(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    // Zero margins let the pair take the room of a single field in a form.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FBrowse);
    FBrowse->setText("...");
    FBrowse->setToolTip(tr("Browse"));
    // Focusing the field moves focus to its edit.
    setFocusProxy(FEdit);
    FEdit->installEventFilter(this);
    connect(FBrowse, &QToolButton::clicked, this, &TFileField::Browse);
}

QString TFileField::text() const {
    return FEdit->text();
}

void TFileField::setText(const QString& aText) {
    FEdit->setText(aText);
}

bool TFileField::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == FEdit && aEvent->type() == QEvent::Enter) {
        // The tool tip is set only on entry, so it shows the text as it was when the mouse
        // arrived.
        FEdit->setToolTip(FEdit->text());
    }
    // The event is not consumed; the edit still handles it.
    return QWidget::eventFilter(aWatched, aEvent);
}

void TFileField::Browse() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(FFilter);
    dialog.setDefaultSuffix(FDefaultSuffix);
    const QFileInfo current(FEdit->text());
    // An empty field leaves the dialog at its default directory.
    if (!FEdit->text().isEmpty()) {
        dialog.setDirectory(current.absolutePath());
        dialog.selectFile(current.fileName());
    }
    // Cancelling, or accepting with no file chosen, leaves the text unchanged.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        FEdit->setText(dialog.selectedFiles().constFirst());
    }
}

}  // namespace snmpwex::window
