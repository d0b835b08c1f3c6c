#include "app/window/FormSettingsBinding.h"

#include <algorithm>
#include <array>
#include <limits>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "app/SecurityChoices.h"
#include "app/window/FileField.h"

namespace snmpwex::window {

namespace {

// The request radio buttons in the order of the stored kinds 1..9.
std::array<QRadioButton*, 9> KindButtons(const TFormControls& c) {
    return {c.counter32, c.counter64, c.customOid, c.uptime,  c.scanInterfaces,
            c.oidLib,    c.walk,      c.script,    c.multiget};
}

int SpinNumber(long long aValue) {
    return static_cast<int>(std::clamp<long long>(aValue, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

void SetSpin(QSpinBox* aSpin, long long aValue) {
    aSpin->setValue(SpinNumber(aValue));
}

// A position beyond the list (or below it) leaves the list without a selection.
void SelectPosition(QComboBox* aList, long long aPosition) {
    aList->setCurrentIndex(
        aPosition >= 0 && aPosition < aList->count() ? static_cast<int>(aPosition) : -1);
}

QString FromUtf8(const std::string& aText) {
    return QString::fromStdString(aText);
}

std::string ToUtf8(const QString& aText) {
    return aText.toStdString();
}

}  // namespace

void ApplyToControls(const TFormSettings& s, const TFormControls& c) {
    c.address->setText(FromUtf8(s.ip));
    SetSpin(c.port, s.port);
    c.community->setText(FromUtf8(s.community));
    const auto buttons = KindButtons(c);
    const bool known = s.kind && *s.kind >= 1 && *s.kind <= static_cast<int>(buttons.size());
    buttons[known ? static_cast<std::size_t>(*s.kind - 1) : 3]->setChecked(true);
    SetSpin(c.counter32Index, s.counter32Index);
    SetSpin(c.counter64Index, s.counter64Index);
    c.customOidText->setText(FromUtf8(s.customOid));
    SetSpin(c.timeout, s.timeout);
    c.walkOid->setText(FromUtf8(s.walkOid));
    c.walkBulk->setChecked(s.walkBulk);
    SelectPosition(c.localIp, s.bindIp);
    SelectPosition(c.version, s.version);
    // A number no entry has shows the first entry, the default.
    c.auth->setCurrentIndex(static_cast<int>(AuthChoiceAt(s.auth)));
    c.priv->setCurrentIndex(static_cast<int>(PrivChoiceAt(s.enc)));
    c.authPass->setText(FromUtf8(s.authPass));
    c.privPass->setText(FromUtf8(s.privPass));
    c.context->setText(FromUtf8(s.context));
    c.oidLibFile->setText(FromUtf8(s.oidLib));
    c.scriptFile->setText(FromUtf8(s.script));
}

TFormSettings FormSettingsOf(const TFormControls& c) {
    TFormSettings s;
    s.ip = ToUtf8(c.address->text());
    s.port = c.port->value();
    s.community = ToUtf8(c.community->text());
    s.kind.reset();
    const auto buttons = KindButtons(c);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked()) {
            s.kind = static_cast<int>(i) + 1;
        }
    }
    s.counter32Index = c.counter32Index->value();
    s.counter64Index = c.counter64Index->value();
    s.customOid = ToUtf8(c.customOidText->text());
    s.walkOid = ToUtf8(c.walkOid->text());
    s.walkBulk = c.walkBulk->isChecked();
    s.timeout = c.timeout->value();
    s.bindIp = c.localIp->currentIndex();
    s.version = c.version->currentIndex();
    s.auth = static_cast<long long>(AuthChoiceAt(c.auth->currentIndex()));
    s.enc = static_cast<long long>(PrivChoiceAt(c.priv->currentIndex()));
    s.authPass = ToUtf8(c.authPass->text());
    s.privPass = ToUtf8(c.privPass->text());
    s.oidLib = ToUtf8(c.oidLibFile->text());
    s.script = ToUtf8(c.scriptFile->text());
    s.context = ToUtf8(c.context->text());
    return s;
}

}  // namespace snmpwex::window
