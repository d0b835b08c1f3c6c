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

// Reads and writes the two pass phrases as entries "snmp/pass" and "snmp/key" of one service
// in the secret service (QtKeychain; libsecret on this platform). Needs a QCoreApplication.
// Each call blocks in a local event loop that leaves user input alone, for at most the
// timeout per entry; a service that does not answer in time counts as no service (its late
// answer is dropped).
class TPassPhraseKeyring {
  public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{3000};

    explicit TPassPhraseKeyring(QString aService = QStringLiteral("snmpwex"),
                                std::chrono::milliseconds aTimeout = kDefaultTimeout);

    // The stored phrases; an entry not stored yet reads as empty. nullopt when no secret
    // service answers or it refuses access.
    std::optional<TPassPhrases> Load();
    // True once the secret service has accepted both values.
    bool Save(const TPassPhrases& aPhrases);

  private:
    std::optional<std::string> Read(const QString& aKey);
    bool Write(const QString& aKey, const std::string& aValue);

    QString FService;
    std::chrono::milliseconds FTimeout;
};

}  // namespace snmpwex::window
