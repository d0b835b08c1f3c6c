/*
 * Copies the form's controls into one TRunnerSettings value; the reader keeps nothing but the
 * reference to the controls, which must outlive it. Read() takes each line, spin, check box and
 * choice index in turn, then the checked request kind, then the argument field of every request
 * row, and last the repeat setting. Repeat() is also callable alone, for the timer's ticks.
 */
#include "app/window/RunnerSettingsReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "app/ReadAsChoices.h"
#include "app/SecurityChoices.h"
#include "app/VersionChoices.h"
#include "app/window/FileField.h"

namespace snmpwex::window {

namespace {

std::string Text(const QLineEdit* aEdit) {
    return aEdit->text().toStdString();
}

// The argument fields of every request row into the settings each request kind reads.
void ReadRequestArguments(const TFormControls& c, TRunnerSettings& s) {
    // Every row is read, not only the checked one. Each row writes through the member pointer its
    // kind's table entry names: the index spin goes into indexSetting, and the OID line or file
    // field goes into textSetting. A row with no field writes nothing.
    for (const TRequestRow& row : c.requests) {
        const TRequestKindEntry& entry = RequestKindEntry(row.kind);
        if (row.index != nullptr) {
            s.*entry.indexSetting = row.index->value();
        } else if (row.text != nullptr) {
            s.*entry.textSetting = Text(row.text);
        } else if (row.file != nullptr) {
            s.*entry.textSetting = row.file->text().toStdString();
        }
    }
}

}  // namespace

TRequestKind TRunnerSettingsReader::Request() const {
    for (const TRequestRow& row : FControls.requests) {
        // The first checked row wins; the exclusive button group allows at most one.
        if (row.button->isChecked()) {
            return row.kind;
        }
    }
    // The single read the test falls back to with nothing checked.
    return TRequestKind::rkUptime;
}

TRunnerSettings TRunnerSettingsReader::Read() const {
    const TFormControls& c = FControls;
    TRunnerSettings s;
    // No selection (a stored position beyond the list) binds no local address.
    s.localIp =
        c.localIp->currentIndex() < 0 ? std::string() : c.localIp->currentText().toStdString();
    s.localIps.clear();
    // Item 0 is the "Any" entry the settings group adds first, so the local addresses start at
    // index 1.
    for (int i = 1; i < c.localIp->count(); ++i) {
        s.localIps.push_back(c.localIp->itemText(i).toStdString());
    }
    s.address = Text(c.address);
    s.port = c.port->value();
    s.ipv6 = c.ipv6->isChecked();
    // The choice lists hold their arrays' entries in order, so the current index maps back through
    // the ChoiceAt functions.
    s.version = VersionChoiceAt(c.version->currentIndex());
    s.community = Text(c.community);
    s.auth = AuthChoiceAt(c.auth->currentIndex());
    s.authPass = Text(c.authPass);
    s.priv = PrivChoiceAt(c.priv->currentIndex());
    s.privPass = Text(c.privPass);
    s.context = Text(c.context);
    s.timeout = c.timeout->value();
    s.force32bit = c.force32bit->isChecked();
    s.slow = c.slow->isChecked();
    s.isSigned = c.isSigned->isChecked();
    s.singleGet = c.singleGet->isChecked();
    s.useGetNext = c.useGetNext->isChecked();
    s.walkBulk = c.walkBulk->isChecked();
    s.hideDataType = c.hideDataType->isChecked();
    s.readAs = ReadAsAt(c.readAs->currentIndex());
    s.logRawPackets = c.logRawPackets->isChecked();
    s.request = Request();
    ReadRequestArguments(c, s);
    const TRepeatSetting repeat = Repeat();
    s.repeat = repeat.enabled;
    s.repeatSeconds = repeat.seconds;
    return s;
}

TRepeatSetting TRunnerSettingsReader::Repeat() const {
    return TRepeatSetting{FControls.repeat->isChecked(),
                          static_cast<double>(FControls.repeatSeconds->value())};
}

}  // namespace snmpwex::window
