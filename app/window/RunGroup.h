// "3. Run Test": Start/Stop, the repeat timer's setting, the log pane and its commands, and
// beside the log the last interface scan's table and the traffic chart.
#pragma once

#include "app/window/FormControls.h"

class QWidget;

namespace snmpwex::window {

class TInterfaceTableModel;
class TSectionBox;

TSectionBox* NewRunGroup(TFormControls& aControls, TInterfaceTableModel& aInterfaces,
                         QWidget* aParent);

}  // namespace snmpwex::window
