/*
 * Keeps a combo box and an index spin box in step both ways: picking an entry writes that entry's
 * stored index into the spin, and every spin change reselects the entry with that index. Entries
 * are rebuilt from the model's Choices whenever rows arrive or the model resets; Refill runs only
 * once SetSource has given it a model.
 */
#include "app/window/InterfacePickList.h"

#include <QAbstractItemView>
#include <QSignalBlocker>
#include <QSpinBox>

#include "app/window/InterfaceTable.h"

namespace snmpwex::window {

namespace {
// Wide enough for "10001 — Gi1/0/48", however long the names of the list are.
constexpr int kShownChars = 14;
constexpr int kPopupWidth = 320;
}  // namespace

TInterfacePickList::TInterfacePickList(QSpinBox& aSpin, QWidget* aParent)
    : QComboBox(aParent), FSpin(aSpin) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(kShownChars);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    view()->setMinimumWidth(kPopupWidth);
    setPlaceholderText(tr("(no scan yet)"));
    setToolTip(tr("The interfaces of the last interface scan"));
    setEnabled(false);
    // Entries made by Refill carry the interface index as int data; the validity check leaves the
    // spin untouched for an entry without data.
    connect(this, &QComboBox::activated, this, [this](int aEntry) {
        const QVariant index = itemData(aEntry);
        if (index.isValid()) {
            FSpin.setValue(index.toInt());
        }
    });
    connect(&FSpin, &QSpinBox::valueChanged, this, &TInterfacePickList::ShowSpinValue);
}

void TInterfacePickList::SetSource(const TInterfaceTableModel& aModel) {
    FModel = &aModel;
    connect(&aModel, &QAbstractItemModel::rowsInserted, this, &TInterfacePickList::Refill);
    connect(&aModel, &QAbstractItemModel::modelReset, this, &TInterfacePickList::Refill);
    Refill();
}

void TInterfacePickList::Refill() {
    // Signals stay blocked during the rebuild so that listeners do not see the passing selections
    // that clear and addItem cause.
    const QSignalBlocker quiet(this);
    clear();
    const auto choices = FModel->Choices();
    for (const auto& choice : choices) {
        QString text = QString::number(choice.index);
        for (const QString& part : {choice.name, choice.alias}) {
            if (!part.isEmpty()) {
                text += QStringLiteral(" — ") + part;
            }
        }
        addItem(text, QVariant(static_cast<int>(choice.index)));
    }
    setEnabled(count() > 0);
    setPlaceholderText(count() > 0 ? tr("(pick one)") : tr("(no scan yet)"));
    ShowSpinValue();
}

void TInterfacePickList::ShowSpinValue() {
    const QSignalBlocker quiet(this);
    // findData gives -1 when no entry holds the spin's value (spin 7 against indexes 1 to 3, for
    // example), which leaves no selection so the placeholder shows.
    setCurrentIndex(findData(QVariant(FSpin.value())));
}

}  // namespace snmpwex::window
