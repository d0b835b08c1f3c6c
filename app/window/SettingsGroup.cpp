#include "app/window/SettingsGroup.h"

#include <array>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>

#include "app/RunnerSettings.h"
#include "app/SecurityChoices.h"
#include "app/window/SectionBox.h"
#include "app/window/SpinFields.h"

namespace snmpwex::window {

namespace {

// Two radio buttons that exclude each other but not the other pairs of the section.
QWidget* NewRadioPair(QRadioButton*& aFirst, const QString& aFirstText, QRadioButton*& aSecond,
                      const QString& aSecondText, QWidget* aParent) {
    auto* row = new QWidget(aParent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    aFirst = new QRadioButton(aFirstText, row);
    aSecond = new QRadioButton(aSecondText, row);
    layout->addWidget(aFirst);
    layout->addWidget(aSecond);
    layout->addStretch(1);
    auto* group = new QButtonGroup(row);
    group->addButton(aFirst);
    group->addButton(aSecond);
    aFirst->setChecked(true);
    return row;
}

// A drop-down list of the choices' entries, in their order, the first selected.
template <typename TEntry, std::size_t N>
QComboBox* NewChoiceList(const std::array<TEntry, N>& aChoices, QWidget* aParent) {
    auto* list = new QComboBox(aParent);
    for (const TEntry& entry : aChoices) {
        list->addItem(
            QString::fromUtf8(entry.label.data(), static_cast<qsizetype>(entry.label.size())));
    }
    list->setCurrentIndex(0);
    return list;
}

QLabel* NewLabel(const QString& aText, QWidget* aBuddy, QWidget* aParent) {
    auto* label = new QLabel(aText, aParent);
    label->setBuddy(aBuddy);
    return label;
}

}  // namespace

TSectionBox* NewSettingsGroup(TFormControls& c, const QStringList& aLocalIps, QWidget* aParent) {
    auto* box = new TSectionBox(QObject::tr("1. Set SNMP Settings"), aParent);
    QWidget* w = box->content();
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    int row = 0;
    const auto addRow = [&](QLabel* aLabel, QWidget* aField) {
        grid->addWidget(aLabel, row, 0);
        grid->addWidget(aField, row, 1);
        ++row;
    };

    c.localIp = new QComboBox(w);
    c.localIp->addItem(QString::fromLatin1(kLocalIpAny));
    c.localIp->addItems(aLocalIps);
    c.localIp->setCurrentIndex(0);
    addRow(NewLabel(QObject::tr("Local IP:"), c.localIp, w), c.localIp);

    auto* device = new QWidget(w);
    auto* deviceRow = new QHBoxLayout(device);
    deviceRow->setContentsMargins(0, 0, 0, 0);
    c.address = new QLineEdit(device);
    c.port = NewSpinField(161, device);
    c.port->setToolTip(QObject::tr("SNMP port of the device"));
    deviceRow->addWidget(c.address, 1);
    deviceRow->addWidget(c.port);
    deviceRow->addWidget(
        NewRadioPair(c.ipv4, QObject::tr("v4"), c.ipv6, QObject::tr("v6"), device));
    addRow(NewLabel(QObject::tr("Device IP/Port:"), c.address, w), device);

    c.version = new QComboBox(w);
    c.version->addItems({QObject::tr("SNMP v1"), QObject::tr("SNMP v2c"), QObject::tr("SNMP v3")});
    c.version->setCurrentIndex(0);
    addRow(NewLabel(QObject::tr("SNMP Version:"), c.version, w), c.version);

    c.community = new QLineEdit(QStringLiteral("public"), w);
    c.communityLabel = NewLabel(QObject::tr("Community:"), c.community, w);
    addRow(c.communityLabel, c.community);

    c.auth = NewChoiceList(kAuthChoices, w);
    c.authLabel = NewLabel(QObject::tr("Authentication:"), c.auth, w);
    addRow(c.authLabel, c.auth);

    c.authPass = new QLineEdit(w);
    c.authPass->setEchoMode(QLineEdit::Password);
    c.authPassLabel = NewLabel(QObject::tr("Password:"), c.authPass, w);
    addRow(c.authPassLabel, c.authPass);

    c.priv = NewChoiceList(kPrivChoices, w);
    c.privLabel = NewLabel(QObject::tr("Encryption:"), c.priv, w);
    addRow(c.privLabel, c.priv);

    c.privPass = new QLineEdit(w);
    c.privPass->setEchoMode(QLineEdit::Password);
    c.privPassLabel = NewLabel(QObject::tr("v3 Encryption Key:"), c.privPass, w);
    addRow(c.privPassLabel, c.privPass);

    // Context and time-out share a row: the column must fit the window's smallest height.
    auto* contextRow = new QWidget(w);
    auto* contextLayout = new QHBoxLayout(contextRow);
    contextLayout->setContentsMargins(0, 0, 0, 0);
    c.context = new QLineEdit(contextRow);
    auto* timeoutLabel = new QLabel(QObject::tr("Timeout:"), contextRow);
    c.timeout = NewSpinField(2, contextRow);
    timeoutLabel->setBuddy(c.timeout);
    contextLayout->addWidget(c.context, 1);
    contextLayout->addSpacing(8);
    contextLayout->addWidget(timeoutLabel);
    contextLayout->addWidget(c.timeout);
    addRow(NewLabel(QObject::tr("Context:"), c.context, w), contextRow);

    auto* advanced = new QLabel(QObject::tr("Advanced Settings"), w);
    QFont heading = advanced->font();
    heading.setBold(true);
    advanced->setFont(heading);
    grid->addWidget(advanced, row++, 0, 1, 2);

    auto* options = new QWidget(w);
    auto* optionGrid = new QGridLayout(options);
    optionGrid->setContentsMargins(0, 0, 0, 0);
    optionGrid->setVerticalSpacing(4);
    c.force32bit = new QCheckBox(QObject::tr("Force 32-bit"), options);
    c.slow = new QCheckBox(QObject::tr("\"Slow\" Tweak"), options);
    c.isSigned = new QCheckBox(QObject::tr("Signed"), options);
    c.singleGet = new QCheckBox(QObject::tr("Single Get"), options);
    c.useGetNext = new QCheckBox(QObject::tr("Use GetNext"), options);
    c.walkBulk = new QCheckBox(QObject::tr("Walk with GetBulk"), options);
    c.hideDataType = new QCheckBox(QObject::tr("Hide SNMP Datatype from Walk"), options);
    optionGrid->addWidget(c.force32bit, 0, 0);
    optionGrid->addWidget(c.slow, 0, 1);
    optionGrid->addWidget(c.isSigned, 0, 2);
    optionGrid->addWidget(c.singleGet, 1, 0);
    optionGrid->addWidget(c.useGetNext, 1, 1);
    optionGrid->addWidget(c.walkBulk, 1, 2);
    optionGrid->addWidget(c.hideDataType, 2, 0, 1, 3);
    grid->addWidget(options, row++, 0, 1, 2);

    c.readAs = new QComboBox(w);
    c.readAs->addItems({QObject::tr("String"), QObject::tr("Integer"), QObject::tr("Float"),
                        QObject::tr("Hex Bytes")});
    c.readAs->setCurrentIndex(0);
    addRow(NewLabel(QObject::tr("Read As:"), c.readAs, w), c.readAs);
    return box;
}

}  // namespace snmpwex::window
