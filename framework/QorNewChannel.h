// Description of a result channel of the monitoring product: name, value mode, unit and
// limits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/QorUnit.h"

namespace snmpwex {

enum TQorValueMode { ovmNone, ovmAbsolute, ovmDifference };
enum TQorCustomChannelAlertingMode { occamNone, occamLimits };

class TQorNewChannelInfo {
  public:
    TQorNewChannelInfo();
    explicit TQorNewChannelInfo(std::string aName);
    TQorNewChannelInfo(const TQorNewChannelInfo& aSource);
    TQorNewChannelInfo& operator=(const TQorNewChannelInfo& aSource);

    std::string FName;  // also the channel's key
    std::string FInternalName;
    TQorValueMode FMode = ovmAbsolute;
    std::unique_ptr<TQorUnit> FUnitInfo;
    bool FSum = false;
    bool FShowInChart = true;
    bool FShowInTable = true;
    bool FFloat = false;
    std::int32_t FDecimalmode = -1;
    std::int32_t FDecimaldigits = 0;
    TQorCustomChannelAlertingMode FAlertingMode = occamNone;
    std::string FLimitMinWarning;
    std::string FLimitMaxWarning;
    std::string FLimitMinError;
    std::string FLimitMaxError;
    std::string FLimitErrorMsg;
    std::string FLimitWarningMsg;
    std::string FValueLookupName;
    double FFactor = 1.0;

    TQorUnit& UnitInfo() { return *FUnitInfo; }
    const TQorUnit& UnitInfo() const { return *FUnitInfo; }

    // A non-empty text makes the unit custom with that text; an empty text with aClearIfSet
    // turns a set custom text of a custom unit into "#".
    void SetCustomUnits(const std::string& aCustomUnit, bool aClearIfSet);

    // 23 lines joined by CR LF (name, mode, unit kind, custom unit, speed size, speed time,
    // volume size, sum, show in chart, show in table, float, decimal mode, alerting, limits,
    // messages, lookup name, factor, internal name, decimal digits).
    std::string AsText() const;
    // Reads the text form by position; lines from the lookup name on are optional. Raises
    // std::invalid_argument for a missing required line or a number line that is no number.
    void SetAsText(const std::string& aText);
};

}  // namespace snmpwex
