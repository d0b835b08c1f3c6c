#include "app/SecurityChoices.h"

namespace snmpwex {

namespace {

template <typename TEntry, std::size_t N>
const TEntry& EntryOf(const std::array<TEntry, N>& aEntries, decltype(TEntry::choice) aChoice) {
    for (const TEntry& entry : aEntries) {
        if (entry.choice == aChoice) {
            return entry;
        }
    }
    return aEntries.front();
}

template <typename TEntry, std::size_t N>
decltype(TEntry::choice) ChoiceAt(const std::array<TEntry, N>& aEntries, long long aPosition) {
    const bool listed = aPosition >= 0 && aPosition < static_cast<long long>(N);
    return aEntries[listed ? static_cast<std::size_t>(aPosition) : 0].choice;
}

}  // namespace

const TAuthChoiceEntry& AuthChoiceEntry(TAuthChoice aChoice) {
    return EntryOf(kAuthChoices, aChoice);
}

const TPrivChoiceEntry& PrivChoiceEntry(TPrivChoice aChoice) {
    return EntryOf(kPrivChoices, aChoice);
}

TAuthChoice AuthChoiceAt(long long aPosition) {
    return ChoiceAt(kAuthChoices, aPosition);
}

TPrivChoice PrivChoiceAt(long long aPosition) {
    return ChoiceAt(kPrivChoices, aPosition);
}

}  // namespace snmpwex
