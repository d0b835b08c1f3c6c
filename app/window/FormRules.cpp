#include "app/window/FormRules.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "app/VersionChoices.h"
#include "values/TextTrim.h"

namespace snmpwex::window {

// The field's text as the runner trims every setting: blanks and control characters (bytes up
// to 32; in UTF-8 no other character contains such a byte).
QString TidyCustomOid(const QString& aText) {
    return QString::fromStdString(Trimmed(aText.toStdString(), TBlankSet::BlankOrControl));
}

QString TidyWalkOid(const QString& aText) {
    return aText.endsWith(QLatin1Char('.')) ? aText.chopped(1) : aText;
}

TFormRules::TFormRules(const TFormControls& aControls, QObject* aParent)
    : QObject(aParent), FControls(aControls) {
    const TFormControls& c = FControls;
    connect(c.version, &QComboBox::currentIndexChanged, this, &TFormRules::ApplyVersionRules);
    QLineEdit* customOid = c.Request(TRequestKind::rkCustomOid).text;
    connect(customOid, &QLineEdit::editingFinished, this,
            [customOid] { customOid->setText(TidyCustomOid(customOid->text())); });
    QLineEdit* walkOid = c.Request(TRequestKind::rkWalk).text;
    connect(walkOid, &QLineEdit::editingFinished, this,
            [walkOid] { walkOid->setText(TidyWalkOid(walkOid->text())); });
    // Picking an entry counts even when it is the one shown, as a click on a radio button did.
    for (QComboBox* list : {c.auth, c.priv}) {
        connect(list, &QComboBox::activated, this, &TFormRules::snmpv3Touched);
    }
    c.authPass->installEventFilter(this);
    c.privPass->installEventFilter(this);
}

bool TFormRules::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aEvent->type() == QEvent::MouseButtonPress &&
        (aWatched == FControls.authPass || aWatched == FControls.privPass)) {
        emit snmpv3Touched();
    }
    return QObject::eventFilter(aWatched, aEvent);
}

void TFormRules::ApplyVersionRules() {
    const TFormControls& c = FControls;
    const TSnmpVersionChoice v = VersionChoiceAt(c.version->currentIndex());
    const bool v3 = v == TSnmpVersionChoice::svV3;
    c.communityLabel->setText(v3 ? tr("SNMP User:") : tr("Community:"));
    // Disabled labels are drawn in the greyed text colour of the style.
    for (QLabel* label : {c.authLabel, c.authPassLabel, c.privPassLabel, c.privLabel}) {
        label->setEnabled(v3);
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{c.auth, c.priv, c.authPass, c.privPass}) {
        control->setEnabled(v3);
    }
    // The SNMPv3 diagnosis needs SNMPv3 settings.
    QRadioButton* diagnose = c.Request(TRequestKind::rkDiagnoseV3).button;
    diagnose->setEnabled(v3);
    if (!v3 && diagnose->isChecked()) {
        c.Request(TRequestKind::rkUptime).button->setChecked(true);
    }
    // SNMP v1 has no 64-bit counters.
    QRadioButton* counter64 = c.Request(TRequestKind::rkCounter64).button;
    const bool v1 = v == TSnmpVersionChoice::svV1;
    counter64->setEnabled(!v1);
    if (v1 && counter64->isChecked()) {
        c.Request(TRequestKind::rkCounter32).button->setChecked(true);
    }
}

}  // namespace snmpwex::window
