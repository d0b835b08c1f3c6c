// A file name field with a browse button. Its tool tip follows the text each time the mouse
// enters the field, so a long path can be read in full.
#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace snmpwex::window {

class TFileField : public QWidget {
    Q_OBJECT

  public:
    // aFilter in QFileDialog's form ("OIDLIBs (*.oidlib)"); aDefaultSuffix without the dot,
    // empty for none.
    TFileField(QString aFilter, QString aDefaultSuffix, QWidget* aParent = nullptr);

    QString text() const;
    void setText(const QString& aText);
    QLineEdit* edit() const { return FEdit; }
    QToolButton* browseButton() const { return FBrowse; }
    const QString& filter() const { return FFilter; }

  protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

  private:
    void Browse();

    QString FFilter;
    QString FDefaultSuffix;
    QLineEdit* FEdit;
    QToolButton* FBrowse;
};

}  // namespace snmpwex::window
