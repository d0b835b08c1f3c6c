// "1. Set SNMP Settings": device, SNMP version and credentials, advanced options.
#pragma once

#include <QStringList>

#include "app/window/FormControls.h"

class QWidget;

namespace snmpwex::window {

class TSectionBox;

// Creates the section's controls into aControls, in tab order; aLocalIps are the entries of
// "Local IP:" after "Any".
TSectionBox* NewSettingsGroup(TFormControls& aControls, const QStringList& aLocalIps,
                              QWidget* aParent);

}  // namespace snmpwex::window
