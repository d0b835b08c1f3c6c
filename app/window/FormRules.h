// The small rules between the window's controls: what the SNMP version enables, how the two
// OID fields are tidied when left, and which clicks mark the SNMPv3 credentials as changed.
#pragma once

#include <QObject>
#include <QString>

#include "app/window/FormControls.h"

namespace snmpwex::window {

// "Custom OID:" as left: blanks and control characters removed at both ends.
QString TidyCustomOid(const QString& aText);
// "Walk:" as left: one trailing "." removed.
QString TidyWalkOid(const QString& aText);

class TFormRules : public QObject {
    Q_OBJECT

  public:
    TFormRules(const TFormControls& aControls, QObject* aParent = nullptr);

    // Labels, SNMPv3 controls and the 64-bit counter as the selected version asks for them.
    void ApplyVersionRules();

  signals:
    // A click on MD5, SHA, DES or AES, or into one of the two pass phrase fields.
    void snmpv3Touched();

  protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

  private:
    const TFormControls& FControls;
};

}  // namespace snmpwex::window
