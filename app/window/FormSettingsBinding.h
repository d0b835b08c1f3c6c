// The window's remembered controls to and from the settings record of the settings file,
// with the window's selection rules for stored numbers that fit no entry.
#pragma once

#include "app/window/FormControls.h"
#include "app/window/settings/FormSettings.h"

namespace snmpwex::window {

// A request kind outside 1..9 (or none) checks "Read Device Uptime"; a "Local IP" or version
// position beyond its list selects nothing; "auth"/"enc" 0 is MD5/DES, anything else SHA/AES.
void ApplyToControls(const TFormSettings& aSettings, const TFormControls& aControls);
// What closing the window writes: the controls as they stand (kind unset when no request is
// checked).
TFormSettings FormSettingsOf(const TFormControls& aControls);

}  // namespace snmpwex::window
