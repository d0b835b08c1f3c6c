/*
 * Fills in the default scales for the unit's current kind, so FKind must be set before SetDefaults
 * is called.
 */
#include "framework/QorUnit.h"

namespace snmpwex {

void TQorUnit::SetDefaults() {
    FSpeedTime = outSecond;
    switch (FKind) {
        case oukNone:
        case oukTemperature:
        case oukPercent:
        case oukTimeResponse:
        case oukTimeSeconds:
        case oukCustom:
        case oukCPU:
            FSpeedSize = ousOne;
            FVolumeSize = ousOne;
            break;
        case oukBytesBandwidth:
            FSpeedSize = ousKiloBit;
            FVolumeSize = ousKiloByte;
            break;
        case oukBytesMemory:
        case oukBytesDisk:
            FSpeedSize = ousMegaByte;
            FVolumeSize = ousMegaByte;
            break;
        case oukBytesFile:
            FSpeedSize = ousByte;
            FVolumeSize = ousByte;
            break;
        case oukSpeedDisk:
            FSpeedSize = ousMegaBit;
            FVolumeSize = ousMegaBit;
            break;
        case oukSpeedNet:
            FSpeedSize = ousKiloBit;
            FVolumeSize = ousKiloBit;
            break;
        // These kinds keep whatever sizes they already had, which on a new unit are ousNone; only
        // their speed time is reset.
        case oukIndex:
        case oukCount:
        case oukTimeHours:
            break;
    }
}

}  // namespace snmpwex
