// A group box with a bold caption whose contents keep the window's normal font (a font set on
// a group box would otherwise reach every control inside it).
#pragma once

#include <QGroupBox>

namespace snmpwex::window {

class TSectionBox : public QGroupBox {
    Q_OBJECT

  public:
    explicit TSectionBox(const QString& aTitle, QWidget* aParent = nullptr);

    // The widget to lay the section's controls out on.
    QWidget* content() const { return FContent; }

  private:
    QWidget* FContent;
};

}  // namespace snmpwex::window
