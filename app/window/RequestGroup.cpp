#include "app/window/RequestGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

#include "app/window/FileField.h"
#include "app/window/SectionBox.h"
#include "app/window/SpinFields.h"

namespace snmpwex::window {

namespace {

QString Text(std::string_view aText) {
    return QString::fromUtf8(aText.data(), static_cast<qsizetype>(aText.size()));
}

// The field of a request's argument, filled into its row; nothing for a request without one.
QWidget* NewArgumentField(const TRequestKindEntry& aEntry, TRequestRow& aRow, QWidget* aParent) {
    switch (aEntry.argument) {
        case TRequestArgument::argInterfaceIndex:
            return aRow.index = NewSpinField(1, aParent);
        case TRequestArgument::argOid:
            return aRow.text = new QLineEdit(aParent);
        case TRequestArgument::argFile:
            return aRow.file =
                       new TFileField(Text(aEntry.fileFilter), Text(aEntry.fileSuffix), aParent);
        case TRequestArgument::argNone:
            break;
    }
    return nullptr;
}

}  // namespace

TSectionBox* NewRequestGroup(TFormControls& c, QWidget* aParent) {
    auto* box = new TSectionBox(QObject::tr("2. Select Request Type"), aParent);
    QWidget* w = box->content();
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    auto* kinds = new QButtonGroup(box);
    c.requests.clear();
    int row = 0;
    for (const TRequestKindEntry& entry : RequestKindTable()) {
        TRequestRow& request = c.requests.emplace_back(TRequestRow{entry.kind});
        // The field is made after the button so that it follows the button in the tab order.
        request.button = new QRadioButton(Text(entry.windowLabel), w);
        kinds->addButton(request.button);
        QWidget* field = NewArgumentField(entry, request, w);
        if (field == nullptr) {
            grid->addWidget(request.button, row, 0, 1, 2);
        } else {
            // Spins keep their size; text and file fields take the width of the group.
            const bool wide = request.index == nullptr;
            grid->addWidget(request.button, row, 0);
            grid->addWidget(field, row, 1, wide ? Qt::Alignment() : Qt::AlignLeft);
        }
        ++row;
    }
    c.Request(TRequestKind::rkUptime).button->setChecked(true);
    return box;
}

}  // namespace snmpwex::window
