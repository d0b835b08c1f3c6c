/*
 * Maps a list position to its reading, and positions outside the list give raNone.
 */
#include "app/ReadAsChoices.h"

#include "app/ChoiceTable.h"

namespace snmpwex {

TReadAs ReadAsAt(long long aPosition) {
    const TReadAsEntry* entry = ChoiceEntryAt(kReadAsChoices, aPosition);
    return entry != nullptr ? entry->choice : TReadAs::raNone;
}

}  // namespace snmpwex
