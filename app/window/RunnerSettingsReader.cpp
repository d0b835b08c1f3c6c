#include "app/window/RunnerSettingsReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "app/SecurityChoices.h"
#include "app/window/FileField.h"

namespace snmpwex::window {

namespace {

std::string Text(const QLineEdit* aEdit) {
    return aEdit->text().toStdString();
}

// List positions beyond the version entries (none selected) give svNone.
TSnmpVersionChoice Version(const QComboBox* aList) {
    switch (aList->currentIndex()) {
        case 0:
            return TSnmpVersionChoice::svV1;
        case 1:
            return TSnmpVersionChoice::svV2c;
        case 2:
            return TSnmpVersionChoice::svV3;
        default:
            return TSnmpVersionChoice::svNone;
    }
}

TReadAs ReadAs(const QComboBox* aList) {
    const int index = aList->currentIndex();
    if (index < 0 || index > static_cast<int>(TReadAs::raHexBytes)) {
        return TReadAs::raNone;
    }
    return static_cast<TReadAs>(index);
}

}  // namespace

TRequestKind TRunnerSettingsReader::Request() const {
    const TFormControls& c = FControls;
    const std::pair<const QRadioButton*, TRequestKind> kinds[] = {
        {c.counter32, TRequestKind::rkCounter32},
        {c.counter64, TRequestKind::rkCounter64},
        {c.scanInterfaces, TRequestKind::rkScanInterfaces},
        {c.customOid, TRequestKind::rkCustomOid},
        {c.walk, TRequestKind::rkWalk},
        {c.oidLib, TRequestKind::rkOidLib},
        {c.script, TRequestKind::rkScript},
        {c.multiget, TRequestKind::rkMultigetTest},
    };
    for (const auto& [button, kind] : kinds) {
        if (button->isChecked()) {
            return kind;
        }
    }
    // "Read Device Uptime", and the single read the test falls back to with nothing checked.
    return TRequestKind::rkUptime;
}

TRunnerSettings TRunnerSettingsReader::Read() const {
    const TFormControls& c = FControls;
    TRunnerSettings s;
    // No selection (a stored position beyond the list) binds no local address.
    s.localIp =
        c.localIp->currentIndex() < 0 ? std::string() : c.localIp->currentText().toStdString();
    s.localIps.clear();
    for (int i = 1; i < c.localIp->count(); ++i) {
        s.localIps.push_back(c.localIp->itemText(i).toStdString());
    }
    s.address = Text(c.address);
    s.port = c.port->value();
    s.ipv6 = c.ipv6->isChecked();
    s.version = Version(c.version);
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
    s.readAs = ReadAs(c.readAs);
    s.logRawPackets = c.logRawPackets->isChecked();
    s.request = Request();
    s.counter32Index = c.counter32Index->value();
    s.counter64Index = c.counter64Index->value();
    s.multigetIndex = c.multigetIndex->value();
    s.customOid = Text(c.customOidText);
    s.walkOid = Text(c.walkOid);
    s.oidLibFile = c.oidLibFile->text().toStdString();
    s.scriptFile = c.scriptFile->text().toStdString();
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
