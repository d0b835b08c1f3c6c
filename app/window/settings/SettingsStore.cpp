#include "app/window/settings/SettingsStore.h"

#include <exception>
#include <utility>

namespace snmpwex::window {

namespace {

// The old file's pass phrase lines, for reading only: a file that cannot be read gives
// defaults anyway, so it has none to honour.
TStoredPassPhraseLines storedLinesOrNone(const std::filesystem::path& aFile) {
    try {
        return ReadStoredPassPhraseLines(aFile);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

TSettingsStore::TSettingsStore(std::filesystem::path aFile, TPassPhraseKeyring& aKeyring)
    : FFile(std::move(aFile)), FKeyring(aKeyring) {}

TFormSettings TSettingsStore::Load() {
    TFormSettings settings = ReadFormSettings(FFile);
    const TStoredPassPhraseLines inFile = storedLinesOrNone(FFile);
    // Asked even when the file still holds both phrases: the window shows at its first show
    // whether they can be kept.
    const std::optional<TPassPhrases> inKeyring = FKeyring.Load();
    FKeyringMissing = !inKeyring.has_value();
    const TPassPhrases fromKeyring = inKeyring.value_or(TPassPhrases{});
    if (!inFile.pass) {
        settings.authPass = fromKeyring.authPass;
    }
    if (!inFile.key) {
        settings.privPass = fromKeyring.privPass;
    }
    return settings;
}

void TSettingsStore::Save(const TFormSettings& aSettings) {
    FKeyringMissing = !FKeyring.Save(TPassPhrases{aSettings.authPass, aSettings.privPass});
    if (FKeyringMissing) {
        WriteFormSettings(FFile, aSettings, false, ReadStoredPassPhraseLines(FFile));
    } else {
        WriteFormSettings(FFile, aSettings, false);
    }
}

std::string TSettingsStore::StatusMessage() const {
    return FKeyringMissing ? std::string(kNoKeyringMessage) : std::string();
}

}  // namespace snmpwex::window
