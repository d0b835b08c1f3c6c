// The texts and places behind the "Help" menu.
#pragma once

#include <QString>
#include <QUrl>

namespace snmpwex::window {

// "Halvern Wexbench <version>", then the notice with aYear, then where the manual is.
QString AboutText(const QString& aVersion, int aYear);

// The program's README as a local file URL: beside the program, else in the installed
// documentation folder, else the source tree's (aSourceReadme). An empty URL when none exists.
QUrl ReadmeUrl(const QString& aProgramFolder, const QString& aSourceReadme);

}  // namespace snmpwex::window
