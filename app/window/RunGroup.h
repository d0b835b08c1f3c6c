// "3. Run Test": Start/Stop, the repeat timer's setting, the log pane and its commands.
#pragma once

#include "app/window/FormControls.h"

class QWidget;

namespace snmpwex::window {

class TSectionBox;

TSectionBox* NewRunGroup(TFormControls& aControls, QWidget* aParent);

}  // namespace snmpwex::window
