// Every control of the tester's window that holds a setting or starts something, in the order
// the window lays them out. The panels create them; the classes that read and write settings
// (RunnerSettingsReader, FormSettingsBinding) and the form rules work on this record, so none
// of them needs to know how the window is laid out. The window owns the widgets.
#pragma once

#include <stdexcept>
#include <vector>

#include "app/RequestKindTable.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace snmpwex::window {

class TFileField;
class TInterfacePane;
class TInterfacePickList;
class TLogPane;
class TTrafficChart;

// One row of "2. Select Request Type": the request's button and the field of its argument, if
// it takes one (an index spin with its pick list, a text field or a file field, by the kind's
// argument).
struct TRequestRow {
    TRequestKind kind;
    QRadioButton* button = nullptr;
    QSpinBox* index = nullptr;
    TInterfacePickList* pick = nullptr;
    QLineEdit* text = nullptr;
    TFileField* file = nullptr;
};

struct TFormControls {
    // "1. Set SNMP Settings"
    QComboBox* localIp = nullptr;
    QLineEdit* address = nullptr;
    QSpinBox* port = nullptr;
    QRadioButton* ipv4 = nullptr;
    QRadioButton* ipv6 = nullptr;
    QComboBox* version = nullptr;
    QLabel* communityLabel = nullptr;
    QLineEdit* community = nullptr;
    QLabel* authLabel = nullptr;
    QComboBox* auth = nullptr;
    QLabel* authPassLabel = nullptr;
    QLineEdit* authPass = nullptr;
    QLabel* privLabel = nullptr;
    QComboBox* priv = nullptr;
    QLabel* privPassLabel = nullptr;
    QLineEdit* privPass = nullptr;
    QLineEdit* context = nullptr;
    QSpinBox* timeout = nullptr;
    QCheckBox* force32bit = nullptr;
    QCheckBox* slow = nullptr;
    QCheckBox* isSigned = nullptr;
    QCheckBox* singleGet = nullptr;
    QCheckBox* useGetNext = nullptr;
    QCheckBox* walkBulk = nullptr;
    QCheckBox* hideDataType = nullptr;
    QComboBox* readAs = nullptr;

    // "2. Select Request Type": one row per request kind, in the order of the request kind
    // table.
    std::vector<TRequestRow> requests;

    // The row of a request kind; every kind of the table has one.
    const TRequestRow& Request(TRequestKind aKind) const {
        for (const TRequestRow& row : requests) {
            if (row.kind == aKind) {
                return row;
            }
        }
        throw std::out_of_range("no window row for this request kind");
    }

    // "3. Run Test"
    QPushButton* start = nullptr;
    QCheckBox* repeat = nullptr;
    QSpinBox* repeatSeconds = nullptr;
    // The log and, on tabs beside it, the last interface scan's table and the traffic chart.
    QTabWidget* results = nullptr;
    TLogPane* log = nullptr;
    TInterfacePane* interfaces = nullptr;
    TTrafficChart* traffic = nullptr;
    QPushButton* saveLog = nullptr;
    QPushButton* clearLog = nullptr;
    QCheckBox* logRawPackets = nullptr;
};

}  // namespace snmpwex::window
