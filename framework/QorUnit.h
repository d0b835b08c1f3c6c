// Unit of a result channel of the monitoring product: kind, custom text, speed and volume
// scales.
#pragma once

#include <string>

namespace snmpwex {

enum TQorUnitKind {
    oukNone,
    oukBytesBandwidth,
    oukBytesMemory,
    oukBytesDisk,
    oukTemperature,
    oukPercent,
    oukTimeResponse,
    oukTimeSeconds,
    oukCustom,
    oukIndex,
    oukCount,
    oukCPU,
    oukBytesFile,
    oukSpeedDisk,
    oukSpeedNet,
    oukTimeHours,
};

enum TQorUnitSize {
    ousNone,
    ousOne,
    ousKilo,
    ousMega,
    ousGiga,
    ousTera,
    ousByte,
    ousKiloByte,
    ousMegaByte,
    ousGigaByte,
    ousTeraByte,
    ousBit,
    ousKiloBit,
    ousMegaBit,
    ousGigaBit,
    ousTeraBit,
};

enum TQorUnitTime {
    outNone,
    outSecond,
    outMinute,
    outHour,
    outDay,
};

class TQorUnit {
  public:
    TQorUnitKind FKind = oukNone;
    std::string FCustomUnit;
    TQorUnitSize FSpeedSize = ousNone;
    TQorUnitTime FSpeedTime = outNone;
    TQorUnitSize FVolumeSize = ousNone;

    // Speed time per second; speed and volume sizes by kind (index, count and hours keep
    // theirs).
    void SetDefaults();
    void Assign(const TQorUnit& aSource) { *this = aSource; }
};

}  // namespace snmpwex
