// "Diagnose SNMPv3": engine discovery, one GET per security level up to the form's, a search
// for the right algorithm after a wrong digest or a privacy time-out, and one verdict that
// names the setting to fix. Every try is a single exchange of TV3Probe (a library instance of
// its own credential set, the form's time-out); Stop ends the diagnosis between and within
// tries. Pass phrases are never written into the lines.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "snmpclient/SNMPConfig.h"
#include "snmpclient/V3Probe.h"

namespace snmpwex {

enum class TV3Verdict {
    vdNoAnswer,
    vdV3NotEnabled,
    vdUnknownUser,
    vdLevelNotAllowed,
    vdWrongAuthPass,
    vdWrongAuthAlgorithm,
    vdWrongPrivPass,
    vdWrongPrivAlgorithm,
    vdNotInTimeWindow,
    vdNoAccess,
    vdAllWork,
    vdUnexplained,  // the device answered in a way none of the above explains
    vdStopped,
};

struct TV3DiagnosisResult {
    TV3Verdict Verdict = TV3Verdict::vdUnexplained;
    // The algorithms the device accepted where the form's did not work.
    std::optional<TipnsnmpmgrAuthenticationProtocols> RightAuth;
    std::optional<TipnsnmpmgrEncodeProtocols> RightPriv;
};

// What the diagnosis needs besides the SNMPv3 tries.
struct TV3DiagnosisHooks {
    std::function<void(const std::string&)> log;
    std::function<bool()> stopRequested;
    // Whether the device answers a GET of sysUpTime.0 over SNMP v2c with the form's community
    // field; asked only when the engine discovery got no answer.
    std::function<bool()> answersV2c;
};

// Whether the device answers a GET of sysUpTime.0 over SNMP v2c with aCommunity at the
// configuration's host, port and time-out (an error status is an answer too). One attempt.
bool AnswersV2c(const TSNMPConfig& aConfig, const std::string& aCommunity);

class TV3Diagnosis {
  public:
    TV3Diagnosis(const TV3Probe& aProbe, TV3DiagnosisHooks aHooks);
    // aConfig: the form's SNMPv3 settings (security level from its pass phrases).
    TV3DiagnosisResult Run(const TSNMPConfig& aConfig);
    // The verdict line, without the "Verdict: " lead.
    static std::string VerdictText(const TV3DiagnosisResult& aResult, const TSNMPConfig& aConfig);

  private:
    enum class TLevel { lvNoAuth, lvAuthNoPriv, lvAuthPriv };
    enum class TTry {
        tyWorks,     // answered with the value
        tyNoAccess,  // authenticated, but the object is not in the user's view
        tyReport,    // a report other than the ones below
        tyUnknownUser,
        tyLevel,  // usmStatsUnsupportedSecLevels
        tyWrongDigest,
        tyTimeWindow,
        tyDecryption,
        tyTimeout,
        tyStopped,
        tyFailed,
    };

    bool DiscoverEngine(const TSNMPConfig& aConfig, TV3DiagnosisResult& aResult);
    TTry TryLevel(const TSNMPConfig& aConfig, TLevel aLevel, const std::string& aLabel);
    // What an answer or a report of a try says, logged after aLead.
    TTry AnswerOutcome(const TV3Exchange& aExchange, const std::string& aLead) const;
    TTry ReportOutcome(const TV3Exchange& aExchange, const std::string& aLead) const;
    TV3DiagnosisResult Verdict(const TSNMPConfig& aConfig, TLevel aFormLevel);
    TV3DiagnosisResult AfterAuthentication(const TSNMPConfig& aConfig, TTry aAuthTry);
    TV3DiagnosisResult PrivacyVerdict(const TSNMPConfig& aConfig, TTry aPrivTry);
    std::optional<TipnsnmpmgrAuthenticationProtocols> FindAuth(const TSNMPConfig& aConfig);
    std::optional<TipnsnmpmgrEncodeProtocols> FindPriv(const TSNMPConfig& aConfig);
    template <typename TChoices, typename TProtocol>
    std::optional<TProtocol> FindAccepted(const TSNMPConfig& aConfig, const TChoices& aChoices,
                                          TProtocol TSNMPConfig::*aSetting, TLevel aLevel);
    bool Stopped() const { return FHooks.stopRequested && FHooks.stopRequested(); }
    void Log(const std::string& aText) const;

    const TV3Probe& FProbe;
    TV3DiagnosisHooks FHooks;
    std::vector<std::uint8_t> FEngineId;
    // The engine's boot count has reached its limit: it refuses every authenticated request.
    bool FBootsAtLimit = false;
    bool FStopped = false;
};

}  // namespace snmpwex
