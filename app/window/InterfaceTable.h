// The rows of the last interface scan: a table model filled from the scan's row records, a
// view that sorts numbers as numbers and copies rows as tab-separated text, and the wording
// that tells a port switched off ("disabled") from one with nothing plugged in ("not
// connected").
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <QTableView>
#include <QVariant>

#include "app/ResultRecord.h"
#include "app/window/WindowHost.h"

class QPushButton;

namespace snmpwex::window {

// The interface's state in words, from ifAdminStatus and ifOperStatus as the records give
// them ("up", "down", "lowerLayerDown", ...): an interface switched off is "disabled" whatever
// its link does; one switched on without a link is "not connected". Empty when neither is
// known.
QString InterfaceStateText(const QString& aAdmin, const QString& aOper);

// Names with numbers in them order as people expect: "Gi1/0/2" before "Gi1/0/10".
bool NaturalLess(const QString& aLeft, const QString& aRight);

class TInterfaceTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum TColumn {
        colIndex,
        colName,
        colAlias,
        colDescription,
        colState,
        colSpeed,
        colInOctets,
        colOutOctets,
        colInErrors,
        colOutErrors,
        colInDiscards,
        colOutDiscards,
        colCount
    };
    // The value a column sorts by: a number for numeric columns (nothing when the record did
    // not have it), the text otherwise.
    static constexpr int kSortRole = Qt::UserRole + 1;

    // One interface as the pick lists offer it.
    struct TInterfaceChoice {
        qulonglong index = 0;
        QString name;
        QString alias;
    };

    explicit TInterfaceTableModel(QObject* aParent = nullptr);

    // The records of a scan's interface rows; other records are passed over.
    void AddRecords(const std::vector<TArrivedRecord>& aRecords);
    void Clear();
    // The interfaces in scan order, those without a usable index left out.
    std::vector<TInterfaceChoice> Choices() const;

    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation,
                        int aRole = Qt::DisplayRole) const override;

  private:
    struct TRow {
        std::array<QString, colCount> text;
        std::array<std::optional<qulonglong>, colCount> number;
        QString admin;
        QString oper;
    };
    static std::optional<TRow> RowOf(const TResultRecord& aRecord);

    std::vector<TRow> FRows;
};

// Sorts by the model's sort role: numbers by value, texts naturally, missing values first.
class TInterfaceSortModel : public QSortFilterProxyModel {
    Q_OBJECT

  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

  protected:
    bool lessThan(const QModelIndex& aLeft, const QModelIndex& aRight) const override;
};

// The table with its header sorting on click; Ctrl+C and CopyRows put the selected rows (all
// rows when none is selected) on the clipboard in the order shown, header line first.
class TInterfaceTableView : public QTableView {
    Q_OBJECT

  public:
    explicit TInterfaceTableView(TInterfaceTableModel& aModel, QWidget* aParent = nullptr);

    // The rows CopyRows would copy, as tab-separated lines.
    QString RowsAsText() const;
    void CopyRows() const;

  protected:
    void keyPressEvent(QKeyEvent* aEvent) override;

  private:
    TInterfaceTableModel& FModel;
    TInterfaceSortModel FSorted;
    bool FFitPending = false;
};

// The "Interfaces" tab: the view and its Copy button.
class TInterfacePane : public QWidget {
    Q_OBJECT

  public:
    explicit TInterfacePane(TInterfaceTableModel& aModel, QWidget* aParent = nullptr);
    TInterfaceTableView* View() const { return FView; }
    QPushButton* CopyButton() const { return FCopy; }

  private:
    TInterfaceTableView* FView = nullptr;
    QPushButton* FCopy = nullptr;
};

}  // namespace snmpwex::window
