#include "app/window/settings/SettingsStore.h"

#include <exception>
#include <utility>

namespace snmpwex::window {

TSettingsStore::TSettingsStore(std::filesystem::path aFile, TPassPhraseKeyring& aKeyring)
    : FFile(std::move(aFile)), FKeyring(aKeyring) {}

TFormSettings TSettingsStore::Load() {
    TFormSettings settings = ReadFormSettings(FFile);
    // A file that exists but cannot be read gives the defaults; the user is told why, since
    // closing the window will try to replace it.
    TStoredPassPhraseLines inFile;
    FReadProblem.clear();
    try {
        inFile = ReadStoredPassPhraseLines(FFile);
    } catch (const std::exception& e) {
        FReadProblem = std::string(kUnreadableMessage) + e.what();
    }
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
    std::string message = FReadProblem;
    if (FKeyringMissing) {
        message += (message.empty() ? "" : "; ") + std::string(kNoKeyringMessage);
    }
    return message;
}

}  // namespace snmpwex::window
