// How the window program shows itself to the desktop: the desktop entry it belongs to and its
// icon. The entry (packaging/snmpwex.desktop) names the same icon and the window's title.
#pragma once

#include <QIcon>
#include <QString>

namespace snmpwex::window {

// Base name of the desktop entry and of the icon in the desktop's icon theme.
inline constexpr const char* kDesktopName = "snmpwex";

// The icon theme's "snmpwex" icon when one is installed, else the copy built into the program.
QIcon ApplicationIcon();

}  // namespace snmpwex::window
