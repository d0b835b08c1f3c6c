#include "app/window/RequestGroup.h"

#include <functional>

#include <QButtonGroup>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

#include "app/window/FileField.h"
#include "app/window/SectionBox.h"
#include "app/window/SpinFields.h"

namespace snmpwex::window {

TSectionBox* NewRequestGroup(TFormControls& c, QWidget* aParent) {
    auto* box = new TSectionBox(QObject::tr("2. Select Request Type"), aParent);
    QWidget* w = box->content();
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    auto* kinds = new QButtonGroup(box);
    int row = 0;
    // A request and its parameter, one row each; the parameter is made after the button so
    // that it follows the button in the tab order.
    const auto addRequest = [&](QRadioButton*& aButton, const QString& aText,
                                const std::function<QWidget*()>& aNewField = nullptr,
                                bool aWide = false) {
        aButton = new QRadioButton(aText, w);
        kinds->addButton(aButton);
        QWidget* field = aNewField ? aNewField() : nullptr;
        if (field == nullptr) {
            grid->addWidget(aButton, row, 0, 1, 2);
        } else {
            grid->addWidget(aButton, row, 0);
            grid->addWidget(field, row, 1, aWide ? Qt::Alignment() : Qt::AlignLeft);
        }
        ++row;
    };
    const auto spin = [&](QSpinBox*& aSpin) {
        return [&aSpin, w] {
            aSpin = NewSpinField(1, w);
            return aSpin;
        };
    };

    addRequest(c.uptime, QObject::tr("Read Device Uptime"));
    addRequest(c.counter32, QObject::tr("32-bit Traffic Counter:"), spin(c.counter32Index));
    addRequest(c.counter64, QObject::tr("64-bit Traffic Counter:"), spin(c.counter64Index));
    addRequest(c.scanInterfaces, QObject::tr("Scan Interfaces"));
    addRequest(
        c.customOid, QObject::tr("Custom OID:"), [&] { return c.customOidText = new QLineEdit(w); },
        true);
    addRequest(
        c.walk, QObject::tr("Walk:"), [&] { return c.walkOid = new QLineEdit(w); }, true);
    addRequest(
        c.oidLib, QObject::tr("Scan OIDLIB:"),
        [&] {
            return c.oidLibFile = new TFileField(QString::fromLatin1(kOidLibFilter), QString(), w);
        },
        true);
    addRequest(
        c.script, QObject::tr("Scan Script:"),
        [&] {
            return c.scriptFile =
                       new TFileField(QString::fromLatin1(kScriptFilter), QStringLiteral("txt"), w);
        },
        true);
    addRequest(c.multiget, QObject::tr("Multiget Test:"), spin(c.multigetIndex));
    c.uptime->setChecked(true);
    return box;
}

}  // namespace snmpwex::window
