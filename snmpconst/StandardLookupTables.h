// The seven standard lookup dictionaries behind TQorSNMPUtils::getLookupEntry. Internal to
// snmpconst; callers use TQorSNMPUtils.
#pragma once

#include "snmpconst/DeviceTypes.h"

namespace snmpwex {

struct TStandardLookupTables {
    TDeviceTypesStringKeyObjectDictionary autonomousTypes;
    TDeviceTypesStringKeyObjectDictionary swRunStatus;
    TDeviceTypesStringKeyObjectDictionary deviceStatus;
    TDeviceTypesStringKeyObjectDictionary swRunTypes;
    TDeviceTypesStringKeyObjectDictionary svcOperState;
    TDeviceTypesStringKeyObjectDictionary svcInstState;
    TDeviceTypesStringKeyObjectDictionary svcCanPause;
};

// Built on first call (thread-safe), never changed afterwards.
const TStandardLookupTables& StandardLookupTables();

}  // namespace snmpwex
