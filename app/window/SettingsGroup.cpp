/*
 * Builds the "1. Set SNMP Settings" section into the form controls. A TRowGrid stacks label and
 * field rows in a two-column grid and makes each label the buddy of its field. Helpers build the
 * compound rows, such as the device address with port and v4/v6 and the context with the time-out,
 * and also the SNMPv3 credential rows. Rows are added in the order they appear on screen, and
 * controls are created in that same order. Each choice list is filled from its choice array in
 * order, so a list's index is the entry's position in the array.
 */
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
    // The button group, exclusive by default, makes the pair exclude each other only. Checking the
    // first button means the pair never starts with neither checked.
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
    // The first entry of the array is the default choice.
    list->setCurrentIndex(0);
    return list;
}

QLabel* NewLabel(const QString& aText, QWidget* aBuddy, QWidget* aParent) {
    auto* label = new QLabel(aText, aParent);
    // The buddy takes the focus when the label's mnemonic is used.
    label->setBuddy(aBuddy);
    return label;
}

// Rows of a label and its field in a two-column grid, top to bottom.
class TRowGrid {
  public:
    // The grid becomes aParent's layout and is owned by that widget, so the builder object can go
    // once the rows are added.
    explicit TRowGrid(QWidget* aParent) : FParent(aParent), FGrid(new QGridLayout(aParent)) {
        FGrid->setContentsMargins(0, 0, 0, 0);
        FGrid->setHorizontalSpacing(8);
        FGrid->setVerticalSpacing(4);
        FGrid->setColumnStretch(1, 1);
    }
    QWidget* Parent() const { return FParent; }
    // A row of a label for aField and the field itself (or the row that holds it, aWidget).
    QLabel* Add(const QString& aLabel, QWidget* aField, QWidget* aWidget = nullptr) {
        QLabel* label = NewLabel(aLabel, aField, FParent);
        FGrid->addWidget(label, FRow, 0);
        // For a compound row the label's buddy is aField, but the cell holds aWidget. For example,
        // "Device IP/Port:" focuses the address line while its cell shows the whole row with port
        // and v4/v6.
        FGrid->addWidget(aWidget != nullptr ? aWidget : aField, FRow, 1);
        ++FRow;
        return label;
    }
    // One widget across both columns, on a row of its own.
    void AddAcross(QWidget* aWidget) { FGrid->addWidget(aWidget, FRow++, 0, 1, 2); }

  private:
    QWidget* FParent;
    QGridLayout* FGrid;
    int FRow = 0;
};

// Address, port and the v4/v6 choice on one row.
QWidget* NewDeviceRow(TFormControls& c, QWidget* aParent) {
    auto* device = new QWidget(aParent);
    auto* deviceRow = new QHBoxLayout(device);
    deviceRow->setContentsMargins(0, 0, 0, 0);
    c.address = new QLineEdit(device);
    // Default port 161; with no range given, any int is accepted.
    c.port = NewSpinField(161, device);
    c.port->setToolTip(QObject::tr("SNMP port of the device"));
    deviceRow->addWidget(c.address, 1);
    deviceRow->addWidget(c.port);
    deviceRow->addWidget(
        NewRadioPair(c.ipv4, QObject::tr("v4"), c.ipv6, QObject::tr("v6"), device));
    return device;
}

// Context and time-out share a row: the column must fit the window's smallest height.
QWidget* NewContextRow(TFormControls& c, QWidget* aParent) {
    auto* contextRow = new QWidget(aParent);
    auto* contextLayout = new QHBoxLayout(contextRow);
    contextLayout->setContentsMargins(0, 0, 0, 0);
    c.context = new QLineEdit(contextRow);
    auto* timeoutLabel = new QLabel(QObject::tr("Timeout:"), contextRow);
    // A time-out of 0 would give up before any answer could come.
    c.timeout = NewSpinField(2, contextRow, 1);
    timeoutLabel->setBuddy(c.timeout);
    contextLayout->addWidget(c.context, 1);
    contextLayout->addSpacing(8);
    contextLayout->addWidget(timeoutLabel);
    contextLayout->addWidget(c.timeout);
    return contextRow;
}

// The SNMPv3 credentials: algorithms and pass phrases, enabled by the version rules.
void AddSnmpv3Rows(TFormControls& c, TRowGrid& aGrid) {
    QWidget* w = aGrid.Parent();
    c.auth = NewChoiceList(kAuthChoices, w);
    // Add returns the label, and each label is kept beside its field so that the two can be
    // switched together.
    c.authLabel = aGrid.Add(QObject::tr("Authentication:"), c.auth);
    c.authPass = new QLineEdit(w);
    // Password echo mode hides the typed characters of both pass phrases.
    c.authPass->setEchoMode(QLineEdit::Password);
    c.authPassLabel = aGrid.Add(QObject::tr("Password:"), c.authPass);
    c.priv = NewChoiceList(kPrivChoices, w);
    c.privLabel = aGrid.Add(QObject::tr("Encryption:"), c.priv);
    c.privPass = new QLineEdit(w);
    c.privPass->setEchoMode(QLineEdit::Password);
    c.privPassLabel = aGrid.Add(QObject::tr("v3 Encryption Key:"), c.privPass);
}

QLabel* NewHeading(const QString& aText, QWidget* aParent) {
    auto* heading = new QLabel(aText, aParent);
    // The heading sits on the content widget, which has the normal font, so its bold has to be set
    // here.
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    return heading;
}

// The check boxes under "Advanced Settings", three to a row.
QWidget* NewAdvancedOptions(TFormControls& c, QWidget* aParent) {
    auto* options = new QWidget(aParent);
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
    // The last option spans all three columns of the third row.
    optionGrid->addWidget(c.hideDataType, 2, 0, 1, 3);
    return options;
}

}  // namespace

TSectionBox* NewSettingsGroup(TFormControls& c, const QStringList& aLocalIps, QWidget* aParent) {
    auto* box = new TSectionBox(QObject::tr("1. Set SNMP Settings"), aParent);
    QWidget* w = box->content();
    TRowGrid grid(w);

    c.localIp = new QComboBox(w);
    // "Any" is item 0 and selected, and the given addresses follow it; the settings reader relies
    // on this order.
    c.localIp->addItem(QString::fromLatin1(kLocalIpAny));
    c.localIp->addItems(aLocalIps);
    c.localIp->setCurrentIndex(0);
    grid.Add(QObject::tr("Local IP:"), c.localIp);
    QWidget* device = NewDeviceRow(c, w);
    grid.Add(QObject::tr("Device IP/Port:"), c.address, device);
    c.version = NewChoiceList(kVersionChoices, w);
    grid.Add(QObject::tr("SNMP Version:"), c.version);
    // The community starts as "public".
    c.community = new QLineEdit(QStringLiteral("public"), w);
    c.communityLabel = grid.Add(QObject::tr("Community:"), c.community);
    AddSnmpv3Rows(c, grid);
    QWidget* contextRow = NewContextRow(c, w);
    grid.Add(QObject::tr("Context:"), c.context, contextRow);

    grid.AddAcross(NewHeading(QObject::tr("Advanced Settings"), w));
    grid.AddAcross(NewAdvancedOptions(c, w));
    c.readAs = NewChoiceList(kReadAsChoices, w);
    grid.Add(QObject::tr("Read As:"), c.readAs);
    // The TRowGrid goes out of scope here, but its layout stays on w.
    return box;
}

}  // namespace snmpwex::window
