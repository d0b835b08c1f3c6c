#include "app/window/settings/SettingsStore.h"

#include <exception>
#include <utility>

#include "app/window/settings/IniText.h"

namespace snmpwex::window {

namespace {

// A phrase that was never typed cannot be lost; one that a kept line of the file holds is not.
bool Lost(const std::string& aPhrase, const std::optional<std::string>& aFileLine, bool aStored) {
    return !aPhrase.empty() && !aStored && aFileLine != aPhrase;
}

TPassPhraseLine LineFor(const std::string& aPhrase, const std::optional<std::string>& aFileLine,
                        bool aStored) {
    return !aStored && aFileLine == aPhrase ? TPassPhraseLine::pplKeep : TPassPhraseLine::pplRemove;
}

}  // namespace

TSettingsStore::TSettingsStore(std::filesystem::path aFile, TPassPhraseKeyring& aKeyring)
    : FFile(std::move(aFile)), FKeyring(aKeyring) {}

TFormSettings TSettingsStore::Load() {
    // A file that exists but cannot be read gives the defaults; the user is told why, since
    // closing the window cannot keep the settings either (what the file holds would be lost).
    FReadProblem.clear();
    TIniText text("");
    try {
        text = TIniText::FromFile(FFile);
    } catch (const std::exception& e) {
        FReadProblem = std::string(kUnreadableMessage) + e.what();
    }
    FFilePass = text.Value("snmp", "pass");
    FFileKey = text.Value("snmp", "key");
    return ReadFormSettings(text);
}

TPassPhrases TSettingsStore::LoadPassPhrases() {
    if (!FInKeyring) {
        // Asked even when the file still holds both phrases: the window tells at once whether
        // they can be kept.
        FInKeyring = FKeyring.Load();
        NoteKeyringOutcome();
    }
    const TPassPhrases fromKeyring = FInKeyring->value_or(TPassPhrases{});
    return TPassPhrases{FFilePass.value_or(fromKeyring.authPass),
                        FFileKey.value_or(fromKeyring.privPass)};
}

// Only a window that has shown SNMPv3 asked the keyring; before that nobody could type a
// phrase. A keyring that did not answer then gets what was typed since, never empty entries
// that would remove phrases nobody has seen.
bool TSettingsStore::KeyringWanted(const TPassPhrases& aPhrases) const {
    if (!FInKeyring) {
        return false;
    }
    if (*FInKeyring) {
        return aPhrases != **FInKeyring;
    }
    return Lost(aPhrases.authPass, FFilePass, false) || Lost(aPhrases.privPass, FFileKey, false);
}

TSaveOutcome TSettingsStore::Save(const TFormSettings& aSettings) {
    const TPassPhrases phrases{aSettings.authPass, aSettings.privPass};
    TSaveOutcome outcome;
    bool stored = FInKeyring.has_value() && FInKeyring->has_value() && **FInKeyring == phrases;
    if (KeyringWanted(phrases)) {
        stored = FKeyring.Save(phrases);
        NoteKeyringOutcome();
        if (stored) {
            FInKeyring = phrases;
        } else {
            outcome.passPhrasesLost = FKeyring.LastOutcome().reason;
        }
    }
    WriteFormSettings(FFile, aSettings,
                      TPassPhraseLines{LineFor(phrases.authPass, FFilePass, stored),
                                       LineFor(phrases.privPass, FFileKey, stored)});
    if (!Lost(phrases.authPass, FFilePass, stored) && !Lost(phrases.privPass, FFileKey, stored)) {
        outcome.passPhrasesLost.clear();
    }
    // What the file holds now.
    FFilePass = LineFor(phrases.authPass, FFilePass, stored) == TPassPhraseLine::pplKeep
                    ? FFilePass
                    : std::nullopt;
    FFileKey = LineFor(phrases.privPass, FFileKey, stored) == TPassPhraseLine::pplKeep
                   ? FFileKey
                   : std::nullopt;
    return outcome;
}

void TSettingsStore::NoteKeyringOutcome() {
    const TKeyringOutcome& outcome = FKeyring.LastOutcome();
    FKeyringProblem =
        outcome.Done() ? std::string() : std::string(kNotSavedMessage) + outcome.reason;
}

std::string TSettingsStore::StatusMessage() const {
    std::string message = FReadProblem;
    if (!FKeyringProblem.empty()) {
        message += (message.empty() ? "" : "; ") + FKeyringProblem;
    }
    return message;
}

}  // namespace snmpwex::window
