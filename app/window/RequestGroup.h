// "2. Select Request Type": the nine request kinds, one exclusive group, each with its
// parameter beside it.
#pragma once

#include "app/window/FormControls.h"

class QWidget;

namespace snmpwex::window {

class TSectionBox;

inline constexpr const char* kOidLibFilter = "OIDLIBs (*.oidlib)";
inline constexpr const char* kScriptFilter = "Wexbench Script  (*.txt)";

TSectionBox* NewRequestGroup(TFormControls& aControls, QWidget* aParent);

}  // namespace snmpwex::window
