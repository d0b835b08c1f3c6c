/*
 * Builds the About text and looks up the README that online help opens.
 */
#include "app/window/HelpAndAbout.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace snmpwex::window {

QString AboutText(const QString& aVersion, int aYear) {
    return QStringLiteral(
               "Halvern Wexbench %1\n"
               "Copyright (c) %2 the snmpwex developers\n"
               "Tests SNMP access to network devices. Help > Online Help... opens "
               "the manual.")
        .arg(aVersion)
        .arg(aYear, 4, 10, QLatin1Char('0'));
}

QUrl ReadmeUrl(const QString& aProgramFolder, const QString& aSourceReadme) {
    const QDir folder(aProgramFolder);
    const QStringList candidates{
        folder.filePath(QStringLiteral("README.md")),
        folder.filePath(QStringLiteral("../share/doc/snmpwex/README.md")),
        aSourceReadme,
    };
    for (const QString& candidate : candidates) {
        // The first existing regular file wins, and an empty source path is skipped. The path is
        // made absolute so that a relative program folder still yields a complete file URL.
        if (!candidate.isEmpty() && QFileInfo(candidate).isFile()) {
            return QUrl::fromLocalFile(QFileInfo(candidate).absoluteFilePath());
        }
    }
    return QUrl();
}

}  // namespace snmpwex::window
