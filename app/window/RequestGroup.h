// "2. Select Request Type": one row per request kind of the request kind table, one exclusive
// group, each with its argument's field beside it.
#pragma once

#include "app/window/FormControls.h"

class QWidget;

namespace snmpwex::window {

class TSectionBox;

TSectionBox* NewRequestGroup(TFormControls& aControls, QWidget* aParent);

}  // namespace snmpwex::window
