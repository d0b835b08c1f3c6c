// Where the window's remembered controls come from at first show and go to on close. The
// program uses the settings file with the keyring (TSettingsStore); tests may keep them in
// memory.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "app/window/settings/FormSettings.h"
#include "app/window/settings/PassPhraseKeyring.h"
#include "app/window/settings/SettingsStore.h"

namespace snmpwex::window {

class IFormStore {
  public:
    virtual ~IFormStore() = default;
    virtual TFormSettings Load() = 0;
    // The SNMPv3 pass phrases, asked for once the window shows SNMPv3 (they may come from the
    // keyring).
    virtual TPassPhrases LoadPassPhrases() = 0;
    // Throws std::runtime_error with a readable message when the settings cannot be kept;
    // says in its outcome when pass phrases could not be.
    virtual TSaveOutcome Save(const TFormSettings& aSettings) = 0;
    // A line for the status bar about how the settings are kept (empty when all is well).
    virtual std::string StatusMessage() const = 0;
};

// Any store with Load, LoadPassPhrases, Save and StatusMessage of these shapes, borrowed.
template <class TStore>
class TFormStoreOf final : public IFormStore {
  public:
    explicit TFormStoreOf(TStore& aStore) : FStore(aStore) {}
    TFormSettings Load() override { return FStore.Load(); }
    TPassPhrases LoadPassPhrases() override { return FStore.LoadPassPhrases(); }
    TSaveOutcome Save(const TFormSettings& aSettings) override { return FStore.Save(aSettings); }
    std::string StatusMessage() const override { return FStore.StatusMessage(); }

  private:
    TStore& FStore;
};

// The store of a window whose data folder cannot be made (APPDATA naming a file, say): the
// window starts with the defaults, keeps nothing and says why in its status bar.
class TUnsavedFormStore final : public IFormStore {
  public:
    static constexpr std::string_view kMessage = "Settings cannot be saved: ";

    explicit TUnsavedFormStore(std::string aReason) : FReason(std::move(aReason)) {}
    TFormSettings Load() override { return TFormSettings{}; }
    TPassPhrases LoadPassPhrases() override { return TPassPhrases{}; }
    TSaveOutcome Save(const TFormSettings&) override { return TSaveOutcome{}; }
    std::string StatusMessage() const override { return std::string(kMessage) + FReason; }

  private:
    std::string FReason;
};

}  // namespace snmpwex::window
