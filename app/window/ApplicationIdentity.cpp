#include "app/window/ApplicationIdentity.h"

#include <QSize>

// The icon resource lives in a static library: naming its initialiser makes the linker keep it.
// Q_INIT_RESOURCE must not be used inside a namespace.
static void InitIconResource() {
    Q_INIT_RESOURCE(snmpwex_icons);
}

namespace snmpwex::window {

QIcon ApplicationIcon() {
    InitIconResource();
    QIcon builtIn;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        builtIn.addFile(QStringLiteral(":/icons/snmpwex-%1.png").arg(size), QSize(size, size));
    }
    return QIcon::fromTheme(QString::fromLatin1(kDesktopName), builtIn);
}

}  // namespace snmpwex::window
