/*
 * Finds out why an SNMPv3 setting fails by questioning the device in steps through a TV3Probe. Run
 * discovers the engine first; when discovery times out, the answersV2c hook tells a device without
 * SNMPv3 apart from one that does not answer. It then sends GET sysUpTime.0 at noAuthNoPriv and at
 * each higher level up to the form's own, and TryLevel reduces every exchange to a TTry. Verdict,
 * AfterAuthentication and PrivacyVerdict turn the tries into one TV3Verdict, trying the other
 * algorithms when a digest is wrong or privacy fails, and VerdictText words it.
 */
#include "app/V3Diagnosis.h"

#include <array>
#include <string_view>
#include <utility>

#include "app/EngineIdText.h"
#include "app/RunnerText.h"
#include "app/SecurityChoices.h"
#include "snmpclient/SNMPNet.h"
#include "snmpconst/SnmpResultCodes.h"

namespace snmpwex {

namespace {

constexpr const char* kSysUpTime = "1.3.6.1.2.1.1.3.0";
constexpr std::uint8_t kNoSuchObject = 0x80;
constexpr std::uint8_t kNoSuchInstance = 0x81;
constexpr std::int32_t kErrorStatusNoAccess = 6;
constexpr std::int32_t kErrorStatusAuthorization = 16;
// snmpEngineBoots stops here; such an engine takes no authenticated request until it is
// configured anew.
constexpr std::uint32_t kEngineBootsLimit = 2147483647;

// Falls back to "MD5" for a protocol missing from kAuthChoices; PrivLabel does the same with
// "AES".
std::string AuthLabel(TipnsnmpmgrAuthenticationProtocols aProtocol) {
    for (const TAuthChoiceEntry& entry : kAuthChoices) {
        if (entry.protocol == aProtocol) {
            return std::string(entry.label);
        }
    }
    return "MD5";
}

std::string PrivLabel(TipnsnmpmgrEncodeProtocols aProtocol) {
    for (const TPrivChoiceEntry& entry : kPrivChoices) {
        if (entry.protocol == aProtocol) {
            return std::string(entry.label);
        }
    }
    return "AES";
}

// "2 s", "0.25 s"
std::string SecondsText(std::int32_t aMicroseconds) {
    // Example: 2000000 gives "2 s" and 250000 gives "250 ms". Only whole milliseconds are shown,
    // so 1500 gives "1 ms".
    if (aMicroseconds % 1000000 == 0) {
        return std::to_string(aMicroseconds / 1000000) + " s";
    }
    return std::to_string(aMicroseconds / 1000) + " ms";
}

// The level follows which pass phrases are empty, as AtLevel sets them: no auth pass means
// noAuthNoPriv whatever the privacy pass holds.
std::string LevelLabel(const TSNMPConfig& aConfig) {
    if (aConfig.AuthPass.empty()) {
        return "noAuthNoPriv";
    }
    if (aConfig.EncPass.empty()) {
        return "authNoPriv (" + AuthLabel(aConfig.AuthMode) + ")";
    }
    return "authPriv (" + AuthLabel(aConfig.AuthMode) + ", " + PrivLabel(aConfig.EncMode) + ")";
}

// A verdict with neither right algorithm set.
TV3DiagnosisResult Only(TV3Verdict aVerdict) {
    return {aVerdict, std::nullopt, std::nullopt};
}

// Works on a copy, so the form's pass phrases stay untouched for the next try.
TSNMPConfig AtLevel(TSNMPConfig aConfig, bool aAuth, bool aPriv) {
    if (!aAuth) {
        aConfig.AuthPass.clear();
    }
    if (!aPriv) {
        aConfig.EncPass.clear();
    }
    return aConfig;
}

}  // namespace

// Sends one GET of sysUpTime.0 as v2c with aCommunity on a copy of aConfig, with one retry; any
// non-negative result counts as an answer.
bool AnswersV2c(const TSNMPConfig& aConfig, const std::string& aCommunity) {
    TSNMPNet net;
    TSNMPConfig config = aConfig;
    config.Version = snmpverV2c;
    config.Community = aCommunity;
    config.SecurityId = 0;
    net.SetConfig(config);
    net.SetRetry(1);
    std::string value;
    return net.Get(kSysUpTime, value, false) >= 0;
}

TV3Diagnosis::TV3Diagnosis(const TV3Probe& aProbe, TV3DiagnosisHooks aHooks)
    : FProbe(aProbe), FHooks(std::move(aHooks)) {}

void TV3Diagnosis::Log(const std::string& aText) const {
    if (FHooks.log) {
        FHooks.log(aText);
    }
}

// Stops after discovery unless the engine answered. The form's level is read from its pass phrases
// the same way LevelLabel reads it.
TV3DiagnosisResult TV3Diagnosis::Run(const TSNMPConfig& aConfig) {
    TV3DiagnosisResult result;
    Log("Step 1: engine discovery");
    if (!DiscoverEngine(aConfig, result)) {
        return result;
    }
    if (Stopped()) {
        return Only(TV3Verdict::vdStopped);
    }
    Log("Step 2: security levels for user \"" + PrintableLogText(aConfig.User) + "\"");
    const TLevel formLevel = aConfig.AuthPass.empty()  ? TLevel::lvNoAuth
                             : aConfig.EncPass.empty() ? TLevel::lvAuthNoPriv
                                                       : TLevel::lvAuthPriv;
    result = Verdict(aConfig, formLevel);
    // TryLevel sets FStopped, so a stop during any try turns whatever verdict came out into
    // vdStopped.
    return FStopped ? Only(TV3Verdict::vdStopped) : result;
}

bool TV3Diagnosis::DiscoverEngine(const TSNMPConfig& aConfig, TV3DiagnosisResult& aResult) {
    const TV3Engine engine = FProbe.Discover(aConfig);
    // The stop is checked right after Discover, so a canceled discovery ends as vdStopped rather
    // than as a failure or as no answer.
    if (Stopped()) {
        aResult.Verdict = TV3Verdict::vdStopped;
        return false;
    }
    if (engine.Answered) {
        // Every later Get sends this engine ID. Boots and time are logged and checked only when
        // both came back; otherwise FBootsAtLimit stays false.
        FEngineId = engine.EngineId;
        Log("Engine ID: " + EngineIdHex(engine.EngineId));
        Log("Engine ID decoded: " + EngineIdDescription(engine.EngineId));
        if (engine.Boots && engine.Time) {
            Log("Engine boots: " + std::to_string(*engine.Boots) + ", engine time: " +
                std::to_string(*engine.Time) + " s (" + DurationText(*engine.Time) + ")");
            FBootsAtLimit = *engine.Boots >= kEngineBootsLimit;
            if (FBootsAtLimit) {
                Log("Engine boots at the limit " + std::to_string(kEngineBootsLimit) +
                    ": the engine answers no authenticated request");
            }
        }
        return true;
    }
    if (!engine.TimedOut) {
        Log("Engine discovery failed: " + engine.ErrorText);
        aResult.Verdict = TV3Verdict::vdUnexplained;
        return false;
    }
    Log("No answer to the engine discovery within " + SecondsText(aConfig.Timeout));
    // Runs only with a user name and a hook: an answer to v2c while v3 gets none means SNMPv3 is
    // not enabled.
    if (!aConfig.User.empty() && FHooks.answersV2c) {
        Log("SNMP v2c check: GET sysUpTime.0 with the community field");
        if (FHooks.answersV2c()) {
            Log("SNMP v2c: the device answers");
            aResult.Verdict = TV3Verdict::vdV3NotEnabled;
            return false;
        }
        Log("SNMP v2c: no answer either");
    }
    // A stop during the v2c check turns no answer into vdStopped.
    aResult.Verdict = Stopped() ? TV3Verdict::vdStopped : TV3Verdict::vdNoAnswer;
    return false;
}

TV3Diagnosis::TTry TV3Diagnosis::TryLevel(const TSNMPConfig& aConfig, TLevel aLevel,
                                          const std::string& aLabel) {
    // Checked before each exchange, so a stop between tries sends nothing more and sets FStopped
    // for Run.
    if (Stopped()) {
        FStopped = true;
        return TTry::tyStopped;
    }
    // Example: lvAuthNoPriv gives auth true and priv false, so only the privacy pass phrase is
    // cleared; lvNoAuth clears both.
    const TSNMPConfig config =
        AtLevel(aConfig, aLevel != TLevel::lvNoAuth, aLevel == TLevel::lvAuthPriv);
    // Each try is one GET of sysUpTime.0 with the discovered engine ID; the lead names the try and
    // the level actually sent.
    const TV3Exchange exchange = FProbe.Get(config, kSysUpTime, FEngineId);
    const std::string lead = aLabel + " " + LevelLabel(config) + ": ";
    switch (exchange.Kind) {
        case TV3ExchangeKind::ekAnswer:
            return AnswerOutcome(exchange, lead);
        case TV3ExchangeKind::ekReport:
            return ReportOutcome(exchange, lead);
        case TV3ExchangeKind::ekTimeout:
            Log(lead + "no answer within " + SecondsText(config.Timeout));
            return TTry::tyTimeout;
        case TV3ExchangeKind::ekStopped:
            FStopped = true;
            return TTry::tyStopped;
        case TV3ExchangeKind::ekFailed:
            break;
    }
    // Reached only from ekFailed: the probe's error text and code are logged and the try counts as
    // failed.
    Log(lead + "failed: " + exchange.ErrorText + " (" + std::to_string(exchange.Error) + ")");
    return TTry::tyFailed;
}

// An answer of the object, or of its absence from the user's view, means the user
// authenticated.
TV3Diagnosis::TTry TV3Diagnosis::AnswerOutcome(const TV3Exchange& aExchange,
                                               const std::string& aLead) const {
    // Status 0 with noSuchObject or noSuchInstance, or an authorization or noAccess status, gives
    // tyNoAccess; any other nonzero status is tyFailed.
    const std::int32_t status = aExchange.ErrorStatus;
    if (status == 0 &&
        (aExchange.ValueType == kNoSuchObject || aExchange.ValueType == kNoSuchInstance)) {
        Log(aLead + "answer noSuchObject (sysUpTime.0 is not in the user's view)");
        return TTry::tyNoAccess;
    }
    if (status == kErrorStatusAuthorization || status == kErrorStatusNoAccess) {
        Log(aLead + "answer with error status " + std::to_string(status) +
            (status == kErrorStatusAuthorization ? " (authorizationError)" : " (noAccess)"));
        return TTry::tyNoAccess;
    }
    if (status != 0) {
        Log(aLead + "answer with error status " + std::to_string(status));
        return TTry::tyFailed;
    }
    // sysUpTime counts hundredths of a second, so 360000 is shown with the duration of 3600 s.
    Log(aLead + "answer sysUpTime.0 = " + std::to_string(aExchange.IntegerValue) + " (" +
        DurationText(aExchange.IntegerValue / 100) + ")");
    return TTry::tyWorks;
}

TV3Diagnosis::TTry TV3Diagnosis::ReportOutcome(const TV3Exchange& aExchange,
                                               const std::string& aLead) const {
    struct TReportMeaning {
        std::string_view Name;
        TTry Try;
    };
    static constexpr std::array<TReportMeaning, 5> kMeanings{{
        {"usmStatsUnknownUserNames", TTry::tyUnknownUser},
        {"usmStatsUnsupportedSecLevels", TTry::tyLevel},
        {"usmStatsWrongDigests", TTry::tyWrongDigest},
        {"usmStatsNotInTimeWindows", TTry::tyTimeWindow},
        {"usmStatsDecryptionErrors", TTry::tyDecryption},
    }};
    // The report OID becomes a counter name. A name outside the table gives tyReport, which no
    // verdict case names, so it falls to their default branch.
    const std::string name = ReportCounterName(aExchange.ReportOid);
    Log(aLead + "report " + name + " = " + std::to_string(aExchange.ReportCounter));
    for (const TReportMeaning& meaning : kMeanings) {
        if (meaning.Name == name) {
            return meaning.Try;
        }
    }
    return TTry::tyReport;
}

TV3DiagnosisResult TV3Diagnosis::Verdict(const TSNMPConfig& aConfig, TLevel aFormLevel) {
    // An unknown user at noAuthNoPriv ends the diagnosis at once, whatever the form's level.
    const TTry noAuth = TryLevel(aConfig, TLevel::lvNoAuth, "Level 1");
    if (noAuth == TTry::tyUnknownUser) {
        return Only(TV3Verdict::vdUnknownUser);
    }
    // A noAuthNoPriv form is judged by level 1 alone.
    if (aFormLevel == TLevel::lvNoAuth) {
        switch (noAuth) {
            case TTry::tyWorks:
                return Only(TV3Verdict::vdAllWork);
            case TTry::tyNoAccess:
                return Only(TV3Verdict::vdNoAccess);
            case TTry::tyLevel:
                return Only(TV3Verdict::vdLevelNotAllowed);
            default:
                return Only(TV3Verdict::vdUnexplained);
        }
    }
    const TTry auth = TryLevel(aConfig, TLevel::lvAuthNoPriv, "Level 2");
    switch (auth) {
        case TTry::tyUnknownUser:
            return Only(TV3Verdict::vdUnknownUser);
        case TTry::tyLevel:
            return Only(TV3Verdict::vdLevelNotAllowed);
        case TTry::tyTimeWindow:
            return Only(TV3Verdict::vdNotInTimeWindow);
        case TTry::tyTimeout:
            // With snmpEngineBoots at its limit, a timeout of the authenticated request is read as
            // the time-window problem.
            return Only(FBootsAtLimit ? TV3Verdict::vdNotInTimeWindow : TV3Verdict::vdUnexplained);
        case TTry::tyWrongDigest: {
            Log("Step 3: the same pass phrase with the other authentication algorithms");
            const auto right = FindAuth(aConfig);
            // None of the other algorithms works with this pass phrase, so the pass phrase itself
            // is wrong.
            if (!right) {
                return Only(TV3Verdict::vdWrongAuthPass);
            }
            TSNMPConfig corrected = aConfig;
            corrected.AuthMode = *right;
            TV3DiagnosisResult result{TV3Verdict::vdWrongAuthAlgorithm, right, std::nullopt};
            if (aFormLevel == TLevel::lvAuthPriv) {
                // The privacy key is made with the authentication hash: only now can privacy
                // be told apart.
                const TV3DiagnosisResult privacy = AfterAuthentication(corrected, TTry::tyWorks);
                // Privacy is retried with the corrected algorithm. Only a found privacy algorithm
                // is kept; any other outcome leaves RightPriv empty, and the verdict stays the
                // wrong authentication algorithm.
                result.RightPriv = privacy.RightPriv;
            }
            return result;
        }
        case TTry::tyWorks:
        case TTry::tyNoAccess:
            // Works and no access at authNoPriv both mean authentication passed; an authPriv form
            // goes on to level 3 with that outcome.
            if (aFormLevel == TLevel::lvAuthNoPriv) {
                return Only(auth == TTry::tyWorks ? TV3Verdict::vdAllWork : TV3Verdict::vdNoAccess);
            }
            return AfterAuthentication(aConfig, auth);
        default:
            return Only(TV3Verdict::vdUnexplained);
    }
}

// The authPriv try once authentication is known to work (aAuthTry: what authNoPriv got).
TV3DiagnosisResult TV3Diagnosis::AfterAuthentication(const TSNMPConfig& aConfig, TTry aAuthTry) {
    const TTry priv = TryLevel(aConfig, TLevel::lvAuthPriv, "Level 3");
    switch (priv) {
        case TTry::tyWorks:
            return Only(TV3Verdict::vdAllWork);
        case TTry::tyNoAccess:
            return Only(TV3Verdict::vdNoAccess);
        case TTry::tyLevel:
            return Only(TV3Verdict::vdLevelNotAllowed);
        case TTry::tyTimeWindow:
            return Only(TV3Verdict::vdNotInTimeWindow);
        case TTry::tyTimeout:
        case TTry::tyDecryption:
            // A boot count at its limit explains a privacy timeout or decryption error before
            // other privacy algorithms are tried.
            if (FBootsAtLimit) {
                return Only(TV3Verdict::vdNotInTimeWindow);
            }
            return PrivacyVerdict(aConfig, priv);
        default:
            // Any other privacy outcome keeps authNoPriv's no-access finding, or else is
            // unexplained.
            return Only(aAuthTry == TTry::tyNoAccess ? TV3Verdict::vdNoAccess
                                                     : TV3Verdict::vdUnexplained);
    }
}

TV3DiagnosisResult TV3Diagnosis::PrivacyVerdict(const TSNMPConfig& aConfig, TTry /*aPrivTry*/) {
    Log("Step 3: the same privacy pass phrase with the other privacy algorithms");
    // The form's authentication algorithm and pass phrase stay set, so only the privacy algorithm
    // varies; if none is accepted, the privacy pass phrase is wrong.
    const auto right = FindPriv(aConfig);
    if (!right) {
        return Only(TV3Verdict::vdWrongPrivPass);
    }
    return {TV3Verdict::vdWrongPrivAlgorithm, std::nullopt, right};
}

// The first of aChoices other than the form's that the device accepts at aLevel; the other
// settings stay the form's.
template <typename TChoices, typename TProtocol>
std::optional<TProtocol> TV3Diagnosis::FindAccepted(const TSNMPConfig& aConfig,
                                                    const TChoices& aChoices,
                                                    TProtocol TSNMPConfig::*aSetting,
                                                    TLevel aLevel) {
    // Tries run in aChoices order. Works and no access both count as accepted because both show
    // the user authenticated; a stop ends the search, and any other outcome moves on to the next
    // choice.
    for (const auto& entry : aChoices) {
        if (entry.protocol == aConfig.*aSetting) {
            continue;
        }
        TSNMPConfig other = aConfig;
        other.*aSetting = entry.protocol;
        const TTry outcome = TryLevel(other, aLevel, "Try");
        if (outcome == TTry::tyWorks || outcome == TTry::tyNoAccess) {
            return entry.protocol;
        }
        if (outcome == TTry::tyStopped) {
            break;
        }
    }
    return std::nullopt;
}

std::optional<TipnsnmpmgrAuthenticationProtocols> TV3Diagnosis::FindAuth(
    const TSNMPConfig& aConfig) {
    // Searched at authNoPriv so that the privacy settings play no part in the result.
    return FindAccepted(aConfig, kAuthChoices, &TSNMPConfig::AuthMode, TLevel::lvAuthNoPriv);
}

std::optional<TipnsnmpmgrEncodeProtocols> TV3Diagnosis::FindPriv(const TSNMPConfig& aConfig) {
    // Searched at authPriv with aConfig's authentication algorithm, which may be the corrected
    // one.
    return FindAccepted(aConfig, kPrivChoices, &TSNMPConfig::EncMode, TLevel::lvAuthPriv);
}

std::string TV3Diagnosis::VerdictText(const TV3DiagnosisResult& aResult,
                                      const TSNMPConfig& aConfig) {
    // RightAuth and RightPriv are read only for the verdicts that Verdict and PrivacyVerdict
    // return with them set.
    const std::string user = "user \"" + PrintableLogText(aConfig.User) + "\"";
    switch (aResult.Verdict) {
        case TV3Verdict::vdNoAnswer:
            return "no answer at the address and port: check them, and that an SNMP agent runs "
                   "there and lets this computer in";
        case TV3Verdict::vdV3NotEnabled:
            return "SNMPv3 is not enabled on the device (it answers SNMP v2c)";
        case TV3Verdict::vdUnknownUser:
            return "the device does not know " + user;
        case TV3Verdict::vdLevelNotAllowed:
            return "the security level " + LevelLabel(aConfig) + " is not allowed for " + user;
        case TV3Verdict::vdWrongAuthPass:
            return "wrong authentication pass phrase for " + user;
        case TV3Verdict::vdWrongAuthAlgorithm: {
            std::string text = "wrong authentication algorithm: the device expects " +
                               AuthLabel(*aResult.RightAuth) + " for " + user;
            if (aResult.RightPriv) {
                text += ", and " + PrivLabel(*aResult.RightPriv) + " for privacy";
            }
            return text;
        }
        case TV3Verdict::vdWrongPrivPass:
            return "wrong privacy pass phrase for " + user;
        case TV3Verdict::vdWrongPrivAlgorithm:
            return "wrong privacy algorithm: the device expects " + PrivLabel(*aResult.RightPriv) +
                   " for " + user;
        case TV3Verdict::vdNotInTimeWindow:
            return "clock or boots problem: the device's engine takes no authenticated request "
                   "as in its time window, also after a resynchronisation (a boot count at its "
                   "limit needs the engine configured anew)";
        case TV3Verdict::vdNoAccess:
            return "no access to the view: " + user +
                   " authenticates, but may not read sysUpTime.0 (check the device's access and "
                   "view settings for it)";
        case TV3Verdict::vdAllWork:
            return "all settings work";
        case TV3Verdict::vdUnexplained:
            return "the device's answers fit no known SNMPv3 problem; see the steps above";
        case TV3Verdict::vdStopped:
            // vdStopped breaks out to the cancel text after the switch.
            break;
    }
    return "diagnosis canceled by user";
}

}  // namespace snmpwex
