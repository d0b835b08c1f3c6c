/*
 * Copies the window's remembered settings between a TFormSettings record and the controls:
 * ApplyToControls writes each field into its control, and FormSettingsOf builds a fresh record
 * from the controls as they stand. A stored number is clamped to int before it reaches a spin box,
 * and a list position outside its list becomes no selection, so any number read from the file can
 * be shown. Request rows are looked up through TFormControls::Request, which throws
 * std::out_of_range for a kind without a row.
 */
#include "app/window/FormSettingsBinding.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "app/SecurityChoices.h"
#include "app/window/FileField.h"

namespace snmpwex::window {

namespace {

// Clamps before narrowing so a stored number cannot wrap to an unrelated int: 5000000000 becomes
// 2147483647, and the spin box then keeps the value within its own range.
int SpinNumber(long long aValue) {
    return static_cast<int>(std::clamp<long long>(aValue, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

void SetSpin(QSpinBox* aSpin, long long aValue) {
    aSpin->setValue(SpinNumber(aValue));
}

// A position beyond the list (or below it) leaves the list without a selection.
void SelectPosition(QComboBox* aList, long long aPosition) {
    // With three entries, for example, both 3 and -1 give index -1; the cast cannot overflow
    // because the position is already below count().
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
    // A number no request kind has leaves the design's choice, "Read Device Uptime".
    const std::optional<TRequestKind> kind = s.kind ? RequestKindOfStored(*s.kind) : std::nullopt;
    c.Request(kind.value_or(TRequestKind::rkUptime)).button->setChecked(true);
    SetSpin(c.Request(TRequestKind::rkCounter32).index, s.counter32Index);
    SetSpin(c.Request(TRequestKind::rkCounter64).index, s.counter64Index);
    c.Request(TRequestKind::rkCustomOid).text->setText(FromUtf8(s.customOid));
    SetSpin(c.timeout, s.timeout);
    c.Request(TRequestKind::rkWalk).text->setText(FromUtf8(s.walkOid));
    c.walkBulk->setChecked(s.walkBulk);
    SelectPosition(c.localIp, s.bindIp);
    SelectPosition(c.version, s.version);
    // A number no entry has shows the first entry, the default.
    c.auth->setCurrentIndex(static_cast<int>(AuthChoiceAt(s.auth)));
    c.priv->setCurrentIndex(static_cast<int>(PrivChoiceAt(s.enc)));
    c.authPass->setText(FromUtf8(s.authPass));
    c.privPass->setText(FromUtf8(s.privPass));
    c.context->setText(FromUtf8(s.context));
    c.Request(TRequestKind::rkOidLib).file->setText(FromUtf8(s.oidLib));
    c.Request(TRequestKind::rkScript).file->setText(FromUtf8(s.script));
}

TFormSettings FormSettingsOf(const TFormControls& c) {
    TFormSettings s;
    s.ip = ToUtf8(c.address->text());
    s.port = c.port->value();
    s.community = ToUtf8(c.community->text());
    // Cleared first so that a form with no checked request writes no kind at all.
    s.kind.reset();
    // Every row is visited, so if several buttons were checked, the last one in table order would
    // decide. The kind is stored as its storedKind number, not as its enum value.
    for (const TRequestRow& row : c.requests) {
        if (row.button->isChecked()) {
            s.kind = RequestKindEntry(row.kind).storedKind;
        }
    }
    s.counter32Index = c.Request(TRequestKind::rkCounter32).index->value();
    s.counter64Index = c.Request(TRequestKind::rkCounter64).index->value();
    s.customOid = ToUtf8(c.Request(TRequestKind::rkCustomOid).text->text());
    s.walkOid = ToUtf8(c.Request(TRequestKind::rkWalk).text->text());
    s.walkBulk = c.walkBulk->isChecked();
    s.timeout = c.timeout->value();
    // An empty selection gives -1 here, and ApplyToControls turns -1 back into no selection, so an
    // empty choice survives a round trip.
    s.bindIp = c.localIp->currentIndex();
    s.version = c.version->currentIndex();
    s.auth = static_cast<long long>(AuthChoiceAt(c.auth->currentIndex()));
    s.enc = static_cast<long long>(PrivChoiceAt(c.priv->currentIndex()));
    s.authPass = ToUtf8(c.authPass->text());
    s.privPass = ToUtf8(c.privPass->text());
    s.oidLib = ToUtf8(c.Request(TRequestKind::rkOidLib).file->text());
    s.script = ToUtf8(c.Request(TRequestKind::rkScript).file->text());
    s.context = ToUtf8(c.context->text());
    return s;
}

}  // namespace snmpwex::window
