// Bit rates as a person reads them: the largest unit of bit/s that keeps the number at one or
// more (1000 steps, as line speeds are counted).
#pragma once

#include <QString>

namespace snmpwex::window {

struct TRateUnit {
    double scale = 1;  // bit/s per unit
    QString name;      // "Mbit/s"
};

// The unit for values up to aLargest bit/s.
TRateUnit RateUnitFor(double aLargest);
// "100 Mbit/s", "1.5 Gbit/s", "0 bit/s": up to four significant digits.
QString RateText(double aBitsPerSecond);

}  // namespace snmpwex::window
