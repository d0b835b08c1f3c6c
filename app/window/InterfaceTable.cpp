/*
 * Shows the interface rows of a scan as a sortable table. The model turns each arriving record of
 * the "interfaces" table into display texts plus, for numeric columns, parsed numbers, and serves
 * them under DisplayRole and kSortRole. TInterfaceSortModel orders rows by kSortRole.
 * TInterfaceTableView shows the model through that proxy and copies rows as tab-separated text,
 * and TInterfacePane adds a Copy button. The model grows in batches through AddRecords and empties
 * through Clear, and its listeners follow rowsInserted and modelReset.
 */
#include "app/window/InterfaceTable.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaObject>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <set>
#include <string_view>
#include <utility>

#include "app/window/RateText.h"

namespace snmpwex::window {

namespace {

using TModel = TInterfaceTableModel;

// Describes one column. An entry's position in kColumns is its column number, the same number that
// RowOf and data use to index a row's text and number arrays.
struct TColumnInfo {
    const char* title;
    // The record's field, or nullptr for a column made from several fields.
    const char* field;
    bool numeric;
};

constexpr std::array<TColumnInfo, TModel::colCount> kColumns{{
    {"Index", "index", true},
    {"Name", "name", false},
    {"Alias", "alias", false},
    {"Description", "description", false},
    {"State", nullptr, false},
    {"Speed", "speed_bps", true},
    {"In octets", "in_octets", true},
    {"Out octets", "out_octets", true},
    {"In errors", "in_errors", true},
    {"Out errors", "out_errors", true},
    {"In discards", "in_discards", true},
    {"Out discards", "out_discards", true},
}};

QString Text(const std::string& aText) {
    return QString::fromUtf8(aText.data(), static_cast<qsizetype>(aText.size()));
}

QString FieldText(const TResultRecord& aRecord, std::string_view aKey) {
    const TRecordValue* value = aRecord.Find(aKey);
    return value != nullptr ? Text(value->text) : QString();
}

// An operational status in words; the words the status names are kept where they read well.
QString OperText(const QString& aOper) {
    if (aOper == QLatin1String("down")) {
        return QObject::tr("not connected");
    }
    if (aOper == QLatin1String("lowerLayerDown")) {
        return QObject::tr("not connected (lower layer down)");
    }
    if (aOper == QLatin1String("notPresent")) {
        return QObject::tr("not present");
    }
    // Any other status, "up" for instance, is shown as the device reported it.
    return aOper;
}

bool IsDigit(QChar aChar) {
    return aChar >= QLatin1Char('0') && aChar <= QLatin1Char('9');
}

}  // namespace

QString InterfaceStateText(const QString& aAdmin, const QString& aOper) {
    // The administrative status decides first. Admin "down" reads "disabled" whatever the link
    // does. Admin "testing" reads "testing (admin)" unless the link is testing too, in which case
    // the operational word "testing" is shown.
    if (aAdmin == QLatin1String("down")) {
        return QObject::tr("disabled");
    }
    if (aAdmin == QLatin1String("testing") && aOper != QLatin1String("testing")) {
        return QObject::tr("testing (admin)");
    }
    return OperText(aOper);
}

// Digit runs compare by value (leading zeros ignored, a longer run is larger), everything else
// by character, without regard to case.
bool NaturalLess(const QString& aLeft, const QString& aRight) {
    // i and j walk the two strings separately because a digit run may be longer in one string than
    // in the other. For "eth9" against "eth10", the "eth" parts match, then the runs "9" and "10"
    // differ in length, so "eth9" comes first.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < aLeft.size() && j < aRight.size()) {
        if (IsDigit(aLeft[i]) && IsDigit(aRight[j])) {
            qsizetype endI = i;
            qsizetype endJ = j;
            while (endI < aLeft.size() && IsDigit(aLeft[endI])) {
                ++endI;
            }
            while (endJ < aRight.size() && IsDigit(aRight[endJ])) {
                ++endJ;
            }
            QStringView left = QStringView(aLeft).mid(i, endI - i);
            QStringView right = QStringView(aRight).mid(j, endJ - j);
            // At least one digit is kept, so "000" reads as "0" and equals "0".
            while (left.size() > 1 && left.front() == QLatin1Char('0')) {
                left = left.mid(1);
            }
            while (right.size() > 1 && right.front() == QLatin1Char('0')) {
                right = right.mid(1);
            }
            // Once zeros are stripped, a longer run is a larger number. Runs of equal length
            // compare digit by digit as text, which gives numeric order without any conversion
            // that could overflow.
            if (left.size() != right.size()) {
                return left.size() < right.size();
            }
            if (const int c = left.compare(right); c != 0) {
                return c < 0;
            }
            i = endI;
            j = endJ;
            continue;
        }
        // Outside digit runs, case-folded characters compare by UTF-16 code unit.
        const QChar a = aLeft[i].toCaseFolded();
        const QChar b = aRight[j].toCaseFolded();
        if (a != b) {
            return a < b;
        }
        ++i;
        ++j;
    }
    // When one string has run out, the one with less left over (the prefix) comes first, so "eth"
    // sorts before "eth0".
    if ((aLeft.size() - i) != (aRight.size() - j)) {
        return (aLeft.size() - i) < (aRight.size() - j);
    }
    // Equal but for case or leading zeros: a fixed order all the same.
    return aLeft < aRight;
}

TInterfaceTableModel::TInterfaceTableModel(QObject* aParent) : QAbstractTableModel(aParent) {}

std::optional<TInterfaceTableModel::TRow> TInterfaceTableModel::RowOf(
    const TResultRecord& aRecord) {
    const TRecordValue* table = aRecord.Find("table");
    // Only row records of the "interfaces" table become rows; any other record gives nothing, and
    // AddRecords passes it over.
    if (aRecord.kind != TRecordKind::rkRow || table == nullptr || table->text != "interfaces") {
        return std::nullopt;
    }
    TRow row;
    for (int column = 0; column < colCount; ++column) {
        const TColumnInfo& info = kColumns[static_cast<std::size_t>(column)];
        // The State column has no field of its own; it is filled from admin and oper below.
        if (info.field == nullptr) {
            continue;
        }
        row.text[static_cast<std::size_t>(column)] = FieldText(aRecord, info.field);
        if (info.numeric) {
            bool ok = false;
            // Text that does not parse as an unsigned number, such as an empty field, leaves the
            // column's number unset, so the cell sorts as unknown.
            const qulonglong number = row.text[static_cast<std::size_t>(column)].toULongLong(&ok);
            if (ok) {
                row.number[static_cast<std::size_t>(column)] = number;
            }
        }
    }
    row.admin = FieldText(aRecord, "admin");
    row.oper = FieldText(aRecord, "oper");
    row.text[colState] = InterfaceStateText(row.admin, row.oper);
    // A parsed speed is shown through RateText, while the raw bit count stays in number for
    // sorting and the tooltip. A speed that did not parse keeps its text.
    if (row.number[colSpeed]) {
        row.text[colSpeed] = RateText(static_cast<double>(*row.number[colSpeed]));
    }
    return row;
}

void TInterfaceTableModel::AddRecords(const std::vector<TArrivedRecord>& aRecords) {
    std::vector<TRow> rows;
    for (const TArrivedRecord& arrived : aRecords) {
        if (std::optional<TRow> row = RowOf(arrived.record)) {
            rows.push_back(std::move(*row));
        }
    }
    // A batch without interface rows emits nothing, so listeners see no empty insertion.
    if (rows.empty()) {
        return;
    }
    const int first = static_cast<int>(FRows.size());
    // New rows are appended: with 10 rows held and 3 arriving, rows 10 to 12 are announced.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    std::move(rows.begin(), rows.end(), std::back_inserter(FRows));
    endInsertRows();
}

void TInterfaceTableModel::Clear() {
    // Clearing an empty table emits no reset, so listeners such as the pick list do not rebuild
    // for nothing.
    if (FRows.empty()) {
        return;
    }
    beginResetModel();
    FRows.clear();
    endResetModel();
}

std::vector<TInterfaceTableModel::TInterfaceChoice> TInterfaceTableModel::Choices() const {
    std::vector<TInterfaceChoice> choices;
    std::set<qulonglong> seen;
    for (const TRow& row : FRows) {
        // A spin box holds an int; a device's index beyond it cannot be picked.
        const std::optional<qulonglong> index = row.number[colIndex];
        // Each index is offered once, and the first row in scan order wins. Rows without a parsed
        // index, or with one above int, are left out: indexes 3, 3 and 5000000000 give one choice,
        // 3.
        if (!index || *index > static_cast<qulonglong>(std::numeric_limits<int>::max()) ||
            !seen.insert(*index).second) {
            continue;
        }
        choices.push_back({*index, row.text[colName], row.text[colAlias]});
    }
    return choices;
}

int TInterfaceTableModel::rowCount(const QModelIndex& aParent) const {
    return aParent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TInterfaceTableModel::columnCount(const QModelIndex& aParent) const {
    return aParent.isValid() ? 0 : colCount;
}

QVariant TInterfaceTableModel::data(const QModelIndex& aIndex, int aRole) const {
    // An index past the rows or columns gets an empty value instead of reading past the arrays.
    if (!aIndex.isValid() || aIndex.row() >= rowCount() || aIndex.column() >= colCount) {
        return {};
    }
    const TRow& row = FRows[static_cast<std::size_t>(aIndex.row())];
    const auto column = static_cast<std::size_t>(aIndex.column());
    const bool disabled = row.admin == QLatin1String("down");
    const bool notConnected = !disabled && (row.oper == QLatin1String("down") ||
                                            row.oper == QLatin1String("lowerLayerDown"));
    switch (aRole) {
        case Qt::DisplayRole:
            return row.text[column];
        // Numeric columns give their number as ULongLong, or an invalid value when it did not
        // parse; text columns give the shown text. TInterfaceSortModel relies on these two shapes.
        case kSortRole:
            if (kColumns[column].numeric) {
                return row.number[column] ? QVariant(*row.number[column]) : QVariant();
            }
            return row.text[column];
        case Qt::TextAlignmentRole:
            return kColumns[column].numeric ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::ToolTipRole:
            if (aIndex.column() == colState) {
                return tr("Administrative status: %1, operational status: %2")
                    .arg(row.admin.isEmpty() ? tr("not read") : row.admin,
                         row.oper.isEmpty() ? tr("not read") : row.oper);
            }
            if (aIndex.column() == colSpeed && row.number[colSpeed]) {
                // The speed cell shows RateText, and its tooltip gives the exact figure, for
                // example "1000000000 bit/s".
                return tr("%1 bit/s").arg(*row.number[colSpeed]);
            }
            return {};
        case Qt::ForegroundRole:
            // A switched-off port is greyed out as a whole; one without a link keeps its
            // text and is marked in its state.
            if (disabled) {
                // The palette's disabled text brush greys every cell of the row.
                return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
            }
            return {};
        case Qt::BackgroundRole:
            if (notConnected && aIndex.column() == colState) {
                // Only the State cell of an enabled port without a link gets a fill colour.
                return QBrush(QColor(255, 224, 160));
            }
            return {};
        default:
            return {};
    }
}

QVariant TInterfaceTableModel::headerData(int aSection, Qt::Orientation aOrientation,
                                          int aRole) const {
    if (aOrientation != Qt::Horizontal || aRole != Qt::DisplayRole || aSection < 0 ||
        aSection >= colCount) {
        return QAbstractTableModel::headerData(aSection, aOrientation, aRole);
    }
    return tr(kColumns[static_cast<std::size_t>(aSection)].title);
}

bool TInterfaceSortModel::lessThan(const QModelIndex& aLeft, const QModelIndex& aRight) const {
    const QVariant left = aLeft.data(TInterfaceTableModel::kSortRole);
    const QVariant right = aRight.data(TInterfaceTableModel::kSortRole);
    // Rows without a sort value come first: invalid sorts before valid, and two invalid values
    // count as equal.
    if (!left.isValid() || !right.isValid()) {
        return !left.isValid() && right.isValid();
    }
    // Numeric columns give ULongLong or invalid values and text columns give strings, so within
    // one column both sides take the same branch.
    if (left.typeId() == QMetaType::ULongLong && right.typeId() == QMetaType::ULongLong) {
        return left.toULongLong() < right.toULongLong();
    }
    return NaturalLess(left.toString(), right.toString());
}

TInterfaceTableView::TInterfaceTableView(TInterfaceTableModel& aModel, QWidget* aParent)
    : QTableView(aParent), FModel(aModel), FSorted(this) {
    // The view shows the proxy, not the model itself, so view row numbers are sorted positions.
    FSorted.setSourceModel(&FModel);
    // With dynamic sorting, rows that arrive later are placed by the current sort instead of
    // appended at the bottom.
    FSorted.setDynamicSortFilter(true);
    setModel(&FSorted);
    setSortingEnabled(true);
    // Scan order until a header is clicked.
    sortByColumn(-1, Qt::AscendingOrder);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->setVisible(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(verticalHeader()->minimumSectionSize());
    // Columns as wide as what they hold, once per batch of rows (a scan adds rows in batches).
    connect(&FModel, &QAbstractItemModel::rowsInserted, this, [this] {
        // std::exchange sets the flag and returns its old value, so only the first batch before
        // the queued call runs schedules a fit; three batches in one event-loop pass yield one
        // resize.
        if (!std::exchange(FFitPending, true)) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    FFitPending = false;
                    resizeColumnsToContents();
                },
                Qt::QueuedConnection);
        }
    });
}

QString TInterfaceTableView::RowsAsText() const {
    QStringList lines;
    QStringList header;
    for (int column = 0; column < FSorted.columnCount(); ++column) {
        header.append(FSorted.headerData(column, Qt::Horizontal).toString());
    }
    lines.append(header.join(QLatin1Char('\t')));
    std::vector<int> rows;
    if (selectionModel() != nullptr) {
        for (const QModelIndex& index : selectionModel()->selectedRows()) {
            rows.push_back(index.row());
        }
    }
    // Selection order depends on how the rows were clicked; sorting puts them back in the order
    // the table shows.
    std::sort(rows.begin(), rows.end());
    if (rows.empty()) {
        for (int row = 0; row < FSorted.rowCount(); ++row) {
            rows.push_back(row);
        }
    }
    for (const int row : rows) {
        QStringList cells;
        for (int column = 0; column < FSorted.columnCount(); ++column) {
            // A tab or line break inside a device's text would split the cell.
            QString cell = FSorted.index(row, column).data().toString();
            cell.replace(QLatin1Char('\t'), QLatin1Char(' '));
            cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
            cell.replace(QLatin1Char('\r'), QLatin1Char(' '));
            cells.append(cell);
        }
        lines.append(cells.join(QLatin1Char('\t')));
    }
    // The header line comes first, then one line per row, each ending in a line break, the last
    // one included.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void TInterfaceTableView::CopyRows() const {
    QApplication::clipboard()->setText(RowsAsText());
}

void TInterfaceTableView::keyPressEvent(QKeyEvent* aEvent) {
    // The platform's copy shortcut copies whole rows with their header. The event is accepted so
    // that QTableView does not handle it as well; other keys go on to QTableView.
    if (aEvent->matches(QKeySequence::Copy)) {
        CopyRows();
        aEvent->accept();
        return;
    }
    QTableView::keyPressEvent(aEvent);
}

TInterfacePane::TInterfacePane(TInterfaceTableModel& aModel, QWidget* aParent) : QWidget(aParent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    FView = new TInterfaceTableView(aModel, this);
    column->addWidget(FView, 1);
    auto* buttons = new QHBoxLayout();
    FCopy = new QPushButton(tr("Copy"), this);
    FCopy->setToolTip(tr("Copy the selected rows, or all rows, as tab-separated text (Ctrl+C)"));
    buttons->addWidget(FCopy);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // The button and the copy shortcut both end in CopyRows.
    connect(FCopy, &QPushButton::clicked, FView, &TInterfaceTableView::CopyRows);
}

}  // namespace snmpwex::window
