/*
 * Looks up authentication and privacy entries by choice and by list position; a position with no
 * entry falls back to the first entry, MD5 or DES.
 */
#include "app/SecurityChoices.h"

#include "app/ChoiceTable.h"

namespace snmpwex {

const TAuthChoiceEntry& AuthChoiceEntry(TAuthChoice aChoice) {
    return ChoiceEntryOf(kAuthChoices, aChoice);
}

const TPrivChoiceEntry& PrivChoiceEntry(TPrivChoice aChoice) {
    return ChoiceEntryOf(kPrivChoices, aChoice);
}

TAuthChoice AuthChoiceAt(long long aPosition) {
    const TAuthChoiceEntry* entry = ChoiceEntryAt(kAuthChoices, aPosition);
    return (entry != nullptr ? *entry : kAuthChoices.front()).choice;
}

TPrivChoice PrivChoiceAt(long long aPosition) {
    const TPrivChoiceEntry* entry = ChoiceEntryAt(kPrivChoices, aPosition);
    return (entry != nullptr ? *entry : kPrivChoices.front()).choice;
}

}  // namespace snmpwex
