#include "app/window/RequestGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

#include <span>
#include <vector>

#include "app/window/FileField.h"
#include "app/window/InterfacePickList.h"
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
        case TRequestArgument::argInterfaceIndex: {
            // The spin, and beside it the interfaces of the last scan to pick from.
            auto* field = new QWidget(aParent);
            auto* line = new QHBoxLayout(field);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(4);
            aRow.index = NewSpinField(1, field);
            aRow.pick = new TInterfacePickList(*aRow.index, field);
            line->addWidget(aRow.index);
            line->addWidget(aRow.pick, 1);
            return field;
        }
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

// Where a request's button goes in the grid: its line and column, and whether it spans both
// columns (a button without a field and without a partner beside it).
struct TButtonPlace {
    int line = 0;
    int column = 0;
    bool wholeLine = false;
    int partnerOf = -1;  // the table row whose line it shares
};

// One line per request, except that requests without an argument that come after the last one
// with an argument go beside an earlier request without an argument (the nearest first): the
// group then keeps the height the window's design allows as the table grows.
std::vector<TButtonPlace> ButtonPlaces(std::span<const TRequestKindEntry> aTable) {
    int lastWithArgument = -1;
    for (int i = 0; i < static_cast<int>(aTable.size()); ++i) {
        if (aTable[static_cast<std::size_t>(i)].argument != TRequestArgument::argNone) {
            lastWithArgument = i;
        }
    }
    std::vector<TButtonPlace> places(aTable.size());
    std::vector<int> alone;  // rows without an argument whose second column is free
    int line = 0;
    for (int i = 0; i < static_cast<int>(aTable.size()); ++i) {
        TButtonPlace& place = places[static_cast<std::size_t>(i)];
        const bool noArgument =
            aTable[static_cast<std::size_t>(i)].argument == TRequestArgument::argNone;
        if (noArgument && i > lastWithArgument && !alone.empty()) {
            TButtonPlace& partner = places[static_cast<std::size_t>(alone.back())];
            partner.wholeLine = false;
            place = {partner.line, 1, false, alone.back()};
            alone.pop_back();
            continue;
        }
        place = {line++, 0, noArgument, -1};
        if (noArgument) {
            alone.push_back(i);
        }
    }
    return places;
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
    const std::span<const TRequestKindEntry> table = RequestKindTable();
    const std::vector<TButtonPlace> places = ButtonPlaces(table);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const TRequestKindEntry& entry = table[i];
        const TButtonPlace& place = places[i];
        TRequestRow& request = c.requests.emplace_back(TRequestRow{entry.kind});
        // The field is made after the button so that it follows the button in the tab order.
        request.button = new QRadioButton(Text(entry.windowLabel), w);
        kinds->addButton(request.button);
        QWidget* field = NewArgumentField(entry, request, w);
        if (field != nullptr) {
            grid->addWidget(request.button, place.line, 0);
            grid->addWidget(field, place.line, 1);
        } else if (place.partnerOf >= 0) {
            grid->addWidget(request.button, place.line, place.column);
            // Tab follows the lines: from the partner to this button.
            QWidget::setTabOrder(c.requests[static_cast<std::size_t>(place.partnerOf)].button,
                                 request.button);
        }
    }
    // The buttons without a field, once it is known which of them share their line.
    for (std::size_t i = 0; i < table.size(); ++i) {
        const TButtonPlace& place = places[i];
        if (table[i].argument == TRequestArgument::argNone && place.partnerOf < 0) {
            grid->addWidget(c.requests[i].button, place.line, 0, 1, place.wholeLine ? 2 : 1);
        }
    }
    c.Request(TRequestKind::rkUptime).button->setChecked(true);
    return box;
}

}  // namespace snmpwex::window
