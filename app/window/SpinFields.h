// Spin fields as the window uses them: any integer unless a range is given, sized for the
// numbers people type rather than for the widest value the range allows.
#pragma once

#include <limits>

#include <QSpinBox>

namespace snmpwex::window {

inline QSpinBox* NewSpinField(int aValue, QWidget* aParent,
                              int aMinimum = std::numeric_limits<int>::min(),
                              int aMaximum = std::numeric_limits<int>::max(), int aWidth = 72) {
    auto* spin = new QSpinBox(aParent);
    spin->setRange(aMinimum, aMaximum);
    spin->setValue(aValue);
    spin->setFixedWidth(aWidth);
    return spin;
}

}  // namespace snmpwex::window
