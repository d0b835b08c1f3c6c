// What the window remembers between runs: the settings file plus the pass phrases in the
// keyring. The window calls Load() at its first show and Save() when it closes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "app/window/settings/FormSettings.h"
#include "app/window/settings/PassPhraseKeyring.h"

namespace snmpwex::window {

// The two SNMPv3 pass phrases never go into the settings file: they live in the keyring.
// A file from before that still holds "pass"/"key" is honoured when read, and loses the two
// lines only once the keyring has accepted their values. Without a keyring the pass phrases
// are not kept at all, and such an old file keeps its two lines byte for byte, so nothing is
// lost until a keyring turns up.
class TSettingsStore {
  public:
    static constexpr std::string_view kNoKeyringMessage =
        "SNMPv3 pass phrases are not saved: no keyring available";
    static constexpr std::string_view kUnreadableMessage =
        "Settings file could not be read, defaults are shown: ";

    // aFile: the settings file, "snmpwex.ini" in the data folder (PlatformPaths.h).
    // aKeyring is borrowed and must outlive the store.
    TSettingsStore(std::filesystem::path aFile, TPassPhraseKeyring& aKeyring);

    // The file's settings; each pass phrase from the file when it still holds it, else from
    // the keyring (empty when the keyring has none or is not available).
    TFormSettings Load();
    // Hands the pass phrases to the keyring, then writes the file without them. Throws
    // std::runtime_error with a readable message when the file cannot be written (or, with
    // no keyring, an old file cannot be read to keep its pass phrase lines).
    void Save(const TFormSettings& aSettings);

    // kUnreadableMessage and the reason after a Load() that could not read an existing file,
    // kNoKeyringMessage after a Load() or Save() that found no keyring (both joined by "; ");
    // empty otherwise.
    std::string StatusMessage() const;

  private:
    std::filesystem::path FFile;
    TPassPhraseKeyring& FKeyring;
    bool FKeyringMissing = false;
    std::string FReadProblem;
};

}  // namespace snmpwex::window
