/*
 * Picks the largest decimal bit-rate unit the value's magnitude reaches and prints the value in it
 * to four significant digits: 1234567 gives Mbit/s and "1.235 Mbit/s".
 */
#include "app/window/RateText.h"

#include <array>
#include <cmath>

namespace snmpwex::window {

TRateUnit RateUnitFor(double aLargest) {
    static const std::array<TRateUnit, 5> kUnits{{{1e12, QStringLiteral("Tbit/s")},
                                                  {1e9, QStringLiteral("Gbit/s")},
                                                  {1e6, QStringLiteral("Mbit/s")},
                                                  {1e3, QStringLiteral("kbit/s")},
                                                  {1, QStringLiteral("bit/s")}}};
    for (const TRateUnit& unit : kUnits) {
        // fabs gives negative rates the same unit as positive ones.
        if (std::fabs(aLargest) >= unit.scale) {
            return unit;
        }
    }
    // Magnitudes below 1, zero included, fall through to bit/s.
    return kUnits.back();
}

QString RateText(double aBitsPerSecond) {
    const TRateUnit unit = RateUnitFor(aBitsPerSecond);
    return QString::number(aBitsPerSecond / unit.scale, 'g', 4) + QLatin1Char(' ') + unit.name;
}

}  // namespace snmpwex::window
