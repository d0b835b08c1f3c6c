// Every control of the tester's window that holds a setting or starts something, in the order
// the window lays them out. The panels create them; the classes that read and write settings
// (RunnerSettingsReader, FormSettingsBinding) and the form rules work on this record, so none
// of them needs to know how the window is laid out. The window owns the widgets.
#pragma once

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace snmpwex::window {

class TFileField;
class TLogPane;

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

    // "2. Select Request Type"
    QRadioButton* uptime = nullptr;
    QRadioButton* counter32 = nullptr;
    QSpinBox* counter32Index = nullptr;
    QRadioButton* counter64 = nullptr;
    QSpinBox* counter64Index = nullptr;
    QRadioButton* scanInterfaces = nullptr;
    QRadioButton* customOid = nullptr;
    QLineEdit* customOidText = nullptr;
    QRadioButton* walk = nullptr;
    QLineEdit* walkOid = nullptr;
    QRadioButton* oidLib = nullptr;
    TFileField* oidLibFile = nullptr;
    QRadioButton* script = nullptr;
    TFileField* scriptFile = nullptr;
    QRadioButton* multiget = nullptr;
    QSpinBox* multigetIndex = nullptr;

    // "3. Run Test"
    QPushButton* start = nullptr;
    QCheckBox* repeat = nullptr;
    QSpinBox* repeatSeconds = nullptr;
    TLogPane* log = nullptr;
    QPushButton* saveLog = nullptr;
    QPushButton* clearLog = nullptr;
    QCheckBox* logRawPackets = nullptr;
};

}  // namespace snmpwex::window
