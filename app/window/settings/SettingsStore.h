// What the window remembers between runs: the settings file plus the pass phrases in the
// keyring. The window calls Load() at its first show, LoadPassPhrases() once it shows SNMPv3,
// and Save() when it closes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/window/settings/FormSettings.h"
#include "app/window/settings/PassPhraseKeyring.h"

namespace snmpwex::window {

// How a Save() went for the pass phrases (the file itself either was written or Save threw).
struct TSaveOutcome {
    // Empty when every pass phrase typed is kept; else why some could not be stored.
    std::string passPhrasesLost;
};

// The two SNMPv3 pass phrases never go into the settings file: they live in the keyring,
// which is asked only when the window shows SNMPv3 and written only when a phrase changed.
// A file from before that still holds "pass"/"key" is honoured when read; a line goes once
// the keyring has taken its phrase, or once the user has changed the phrase (the line then
// no longer holds what the user wants). An unchanged line stays byte for byte while no
// keyring takes it, so nothing is lost until a keyring turns up.
class TSettingsStore {
  public:
    static constexpr std::string_view kNotSavedMessage = "SNMPv3 pass phrases are not saved: ";
    static constexpr std::string_view kNoKeyringMessage =
        "SNMPv3 pass phrases are not saved: no keyring available";
    static constexpr std::string_view kUnreadableMessage =
        "Settings file could not be read, defaults are shown: ";

    // aFile: the settings file, "snmpwex.ini" in the data folder (PlatformPaths.h).
    // aKeyring is borrowed and must outlive the store.
    TSettingsStore(std::filesystem::path aFile, TPassPhraseKeyring& aKeyring);

    // The file's settings, with the pass phrases the file still holds. No keyring call.
    TFormSettings Load();
    // The pass phrases to show with SNMPv3: each from the file when it still holds it, else
    // from the keyring (empty when the keyring has none or is not available). Asks the keyring
    // on the first call only.
    TPassPhrases LoadPassPhrases();
    // Hands changed pass phrases to the keyring, then writes the file without them. Throws
    // std::runtime_error with a readable message when the file cannot be written (or an
    // existing one cannot be read to keep what it holds).
    TSaveOutcome Save(const TFormSettings& aSettings);

    // kUnreadableMessage and the reason after a Load() that could not read an existing file,
    // kNotSavedMessage and the reason after a keyring call that failed (kNoKeyringMessage when
    // there is no keyring), both joined by "; "; empty otherwise.
    std::string StatusMessage() const;

  private:
    // Whether the keyring needs a write for aPhrases.
    bool KeyringWanted(const TPassPhrases& aPhrases) const;
    void NoteKeyringOutcome();

    std::filesystem::path FFile;
    TPassPhraseKeyring& FKeyring;
    // The file's "pass" and "key" values at Load(), when it held the lines.
    std::optional<std::string> FFilePass;
    std::optional<std::string> FFileKey;
    // What the keyring answered, once it was asked; nullopt inside when it could not answer.
    std::optional<std::optional<TPassPhrases>> FInKeyring;
    std::string FKeyringProblem;
    std::string FReadProblem;
};

}  // namespace snmpwex::window
