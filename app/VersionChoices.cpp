/*
 * List position and version choice are mapped to each other by scanning kVersionChoices, so table
 * order alone defines each position.
 */
#include "app/VersionChoices.h"

#include "app/ChoiceTable.h"

namespace snmpwex {

TSnmpVersionChoice VersionChoiceAt(long long aPosition) {
    const TVersionChoiceEntry* entry = ChoiceEntryAt(kVersionChoices, aPosition);
    return entry != nullptr ? entry->choice : TSnmpVersionChoice::svNone;
}

// svNone has no table entry, so it falls through to -1.
int VersionPosition(TSnmpVersionChoice aVersion) {
    for (std::size_t i = 0; i < kVersionChoices.size(); ++i) {
        if (kVersionChoices[i].choice == aVersion) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace snmpwex
