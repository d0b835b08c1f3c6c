/*
 * Makes the box's own font bold for the caption, then gives the single content widget the normal
 * font back. Controls laid out on content() therefore inherit the normal font.
 */
#include "app/window/SectionBox.h"

#include <QVBoxLayout>

namespace snmpwex::window {

TSectionBox::TSectionBox(const QString& aTitle, QWidget* aParent)
    : QGroupBox(aTitle, aParent), FContent(new QWidget(this)) {
    QFont normal = font();
    QFont bold = normal;
    bold.setBold(true);
    setFont(bold);
    normal.setBold(false);
    FContent->setFont(normal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addWidget(FContent);
}

}  // namespace snmpwex::window
