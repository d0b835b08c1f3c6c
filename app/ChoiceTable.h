// Lookups shared by the tables of choices (SecurityChoices.h, VersionChoices.h,
// ReadAsChoices.h): an entry is found by its choice, by its list position or by its
// command-line word.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace snmpwex {

// The entry of a choice; the first entry for one the table lacks.
template <typename TEntry, std::size_t N>
const TEntry& ChoiceEntryOf(const std::array<TEntry, N>& aEntries,
                            decltype(TEntry::choice) aChoice) {
    for (const TEntry& entry : aEntries) {
        if (entry.choice == aChoice) {
            return entry;
        }
    }
    return aEntries.front();
}

// The entry at a list position or stored number; nothing beyond the list.
template <typename TEntry, std::size_t N>
const TEntry* ChoiceEntryAt(const std::array<TEntry, N>& aEntries, long long aPosition) {
    const bool listed = aPosition >= 0 && aPosition < static_cast<long long>(N);
    return listed ? &aEntries[static_cast<std::size_t>(aPosition)] : nullptr;
}

// The entry of a command-line word; nothing for a word no entry has.
template <typename TEntry, std::size_t N>
const TEntry* ChoiceEntryOfWord(const std::array<TEntry, N>& aEntries, std::string_view aWord) {
    for (const TEntry& entry : aEntries) {
        if (entry.cliWord == aWord) {
            return &entry;
        }
    }
    return nullptr;
}

// "md5, sha, ... or sha512": the command-line words of a table, for help texts and errors.
template <typename TEntry, std::size_t N>
std::string ChoiceWordList(const std::array<TEntry, N>& aEntries) {
    std::string text;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) {
            text += i + 1 == N ? " or " : ", ";
        }
        text += aEntries[i].cliWord;
    }
    return text;
}

}  // namespace snmpwex
