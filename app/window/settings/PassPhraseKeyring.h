// The SNMPv3 pass phrases in the desktop's secret service, so they never sit in a file in clear.
#pragma once

#include <QString>

#include <chrono>
#include <optional>
#include <string>

namespace snmpwex::window {

struct TPassPhrases {
    std::string authPass;  // "Password:"
    std::string privPass;  // "v3 Encryption Key:"

    bool operator==(const TPassPhrases&) const = default;
};

// How the last call to the secret service ended, with the reason a person is told.
struct TKeyringOutcome {
    enum class TState { ksDone, ksNoService, ksNoAnswer, ksRefused };
    TState state = TState::ksDone;
    std::string reason;  // empty when done

    bool Done() const { return state == TState::ksDone; }
};

// Reads and writes the two pass phrases as entries "snmp/pass" and "snmp/key" of one service
// in the secret service (QtKeychain; libsecret on this platform). Needs a QCoreApplication.
// Each call blocks in a local event loop that leaves user input alone, for at most the
// timeout per entry; a service that does not answer in time counts as no service (its late
// answer is dropped). Reads are bounded short, since the window waits for them; writes wait
// long enough for a person to answer the keyring's own unlock prompt.
// Without a known session bus nothing is called: D-Bus would otherwise start a bus of its own
// for the program (and a keyring daemon on it), which outlives the program.
class TPassPhraseKeyring {
  public:
    static constexpr std::chrono::milliseconds kDefaultReadTimeout{3000};
    static constexpr std::chrono::milliseconds kDefaultWriteTimeout{60000};

    explicit TPassPhraseKeyring(QString aService = QStringLiteral("snmpwex"),
                                std::chrono::milliseconds aReadTimeout = kDefaultReadTimeout,
                                std::chrono::milliseconds aWriteTimeout = kDefaultWriteTimeout);

    // The stored phrases; an entry not stored yet reads as empty. nullopt when no secret
    // service answers or it refuses access (LastOutcome says which).
    std::optional<TPassPhrases> Load();
    // True once the secret service has taken both values; an empty value removes its entry.
    bool Save(const TPassPhrases& aPhrases);
    const TKeyringOutcome& LastOutcome() const { return FOutcome; }

    // Without DBUS_SESSION_BUS_ADDRESS, D-Bus (Qt's own, GLib's under libsecret) starts a bus
    // of its own for the program ("autolaunch") and leaves it running, with a keyring daemon
    // that may take the keyboard for its unlock prompt. Called before the QApplication exists,
    // this sets the address to the user's bus at its usual place ($XDG_RUNTIME_DIR/bus, else
    // /run/user/<uid>/bus), so that a missing bus stays missing.
    static void PinSessionBusAddress();
    // False when the session bus's address is a socket that does not exist (no call is made
    // then); true for any other address.
    static bool SessionBusKnown();

  private:
    std::optional<std::string> Read(const QString& aKey);
    bool Write(const QString& aKey, const std::string& aValue);
    bool Usable();

    QString FService;
    std::chrono::milliseconds FReadTimeout;
    std::chrono::milliseconds FWriteTimeout;
    TKeyringOutcome FOutcome;
};

}  // namespace snmpwex::window
