#include "snmpclient/V3Probe.h"

#include <sys/select.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

#include "snmpclient/OidText.h"
#include "snmpclient/SNMPSecurity.h"
#include "snmpclient/SNMPSessionCache.h"
#include "snmpclient/SessionRecord.h"
#include "snmpclient/UsmProtocols.h"
#include "snmpconst/SnmpResultCodes.h"
#include "wrapper/HalvernSNMPWrapper.h"

#include <net-snmp/library/snmp_api.h>

namespace snmpwex {

namespace {

using std::chrono::steady_clock;

// How long one wait for the answer lasts before the stop request is asked again.
constexpr std::chrono::milliseconds kWaitSlice{25};
constexpr int kOidBufferLength = 128;
// What the discovery asks for; the answer does not matter, only that one comes.
constexpr const char* kDiscoveryOid = "1.3.6.1.2.1.1.3.0";
// The library sends nothing without a user name.
constexpr const char* kDiscoveryUser = "discovery";

struct TUsmCounter {
    std::string_view Oid;
    std::string_view Name;
};
constexpr std::array<TUsmCounter, 6> kUsmCounters{{
    {"1.3.6.1.6.3.15.1.1.1.0", "usmStatsUnsupportedSecLevels"},
    {"1.3.6.1.6.3.15.1.1.2.0", "usmStatsNotInTimeWindows"},
    {"1.3.6.1.6.3.15.1.1.3.0", "usmStatsUnknownUserNames"},
    {"1.3.6.1.6.3.15.1.1.4.0", "usmStatsUnknownEngineIDs"},
    {"1.3.6.1.6.3.15.1.1.5.0", "usmStatsWrongDigests"},
    {"1.3.6.1.6.3.15.1.1.6.0", "usmStatsDecryptionErrors"},
}};

bool IsIntegerType(std::uint8_t aType) {
    return aType == ASN_INTEGER || aType == ASN_COUNTER || aType == ASN_GAUGE ||
           aType == ASN_TIMETICKS;
}

}  // namespace

// Filled by the session's callback inside snmp_sess_read; also called when the session closes
// with the request still pending, so it lives longer than the session.
struct TV3Probe::TWaitState {
    // The library takes a session's callback argument for the state of its own synchronous
    // call and, after some reports, writes 0 into its first int: this member takes that write.
    int LibraryWaiting = 1;
    bool Done = false;
    TV3Exchange Result;
    // The authoritative engine the answer came from.
    std::vector<std::uint8_t> EngineId;
};

namespace {

void TakeAnswer(const netsnmp_pdu& aPdu, TV3Exchange& aResult) {
    const netsnmp_variable_list* variable = aPdu.variables;
    if (aPdu.command == SNMP_MSG_REPORT) {
        aResult.Kind = TV3ExchangeKind::ekReport;
        if (variable != nullptr) {
            aResult.ReportOid = DottedOid(variable->name, variable->name_length);
            if (variable->type == ASN_COUNTER && variable->val.integer != nullptr) {
                aResult.ReportCounter = static_cast<std::uint32_t>(*variable->val.integer);
            }
        }
        return;
    }
    aResult.Kind = TV3ExchangeKind::ekAnswer;
    aResult.ErrorStatus = static_cast<std::int32_t>(aPdu.errstat);
    if (variable != nullptr) {
        aResult.ValueType = variable->type;
        if (IsIntegerType(variable->type) && variable->val.integer != nullptr) {
            aResult.IntegerValue = *variable->val.integer;
        }
    }
}

int OnPdu(int aOperation, netsnmp_session* /*aSession*/, int /*aRequestId*/, netsnmp_pdu* aPdu,
          void* aMagic) {
    auto* state = static_cast<TV3Probe::TWaitState*>(aMagic);
    if (aOperation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && state != nullptr && aPdu != nullptr &&
        !state->Done) {
        state->Done = true;
        TakeAnswer(*aPdu, state->Result);
        if (aPdu->securityEngineID != nullptr) {
            state->EngineId.assign(aPdu->securityEngineID,
                                   aPdu->securityEngineID + aPdu->securityEngineIDLen);
        }
    }
    return 1;
}

class TInstance {
  public:
    explicit TInstance(std::int32_t aIndex) : FIndex(aIndex) {}
    ~TInstance() {
        if (FIndex > 0) {
            EndSession(FIndex);
        }
    }
    TInstance(const TInstance&) = delete;
    TInstance& operator=(const TInstance&) = delete;
    std::int32_t Index() const { return FIndex; }

  private:
    std::int32_t FIndex;
};

class TOpenSession {
  public:
    TOpenSession(std::int32_t aIndex, void* aHandle) : FIndex(aIndex), FHandle(aHandle) {}
    ~TOpenSession() {
        if (FHandle != nullptr) {
            hsw_snmp_sess_close(FIndex, FHandle);
        }
    }
    TOpenSession(const TOpenSession&) = delete;
    TOpenSession& operator=(const TOpenSession&) = delete;
    void* Handle() const { return FHandle; }

  private:
    std::int32_t FIndex;
    void* FHandle;
};

// A session record being prepared; the texts it points at live here until it is open.
struct TPreparedSession {
    TPreparedSession(std::int32_t aIndex, const TSNMPConfig& aConfig,
                     const std::vector<std::uint8_t>& aEngineId)
        : Record(TSessionRecord::FromConfig(aConfig)), User(aConfig.User), EngineId(aEngineId) {
        std::memset(&Session, 0, sizeof Session);
        hsw_snmp_sess_init(aIndex, &Session);
        Record.Apply(Session);
        Session.version = SNMP_VERSION_3;
        Session.securityName = User.data();
        Session.securityNameLen = User.size();
        // With the engine known, the library sends at once and the answer is awaited here,
        // where a stop request reaches the wait. Without one, the library discovers the
        // engine inside the send, in a wait of its own (at most one time-out).
        if (!EngineId.empty()) {
            Session.flags |= SNMP_FLAGS_DONT_PROBE;
            Session.securityEngineID = EngineId.data();
            Session.securityEngineIDLen = EngineId.size();
        }
    }
    ~TPreparedSession() {
        explicit_bzero(Session.securityAuthKey, sizeof Session.securityAuthKey);
        explicit_bzero(Session.securityPrivKey, sizeof Session.securityPrivKey);
    }
    TPreparedSession(const TPreparedSession&) = delete;
    TPreparedSession& operator=(const TPreparedSession&) = delete;

    TSessionRecord Record;
    std::string User;
    std::vector<std::uint8_t> EngineId;
    netsnmp_session Session;
};

// The user's security level and keys; the request result of a refused pass phrase, else 0.
std::int32_t SetSecurity(std::int32_t aIndex, const TSNMPConfig& aConfig,
                         netsnmp_session& aSession) {
    if (aConfig.AuthPass.empty()) {
        UseNoAuthentication(aSession);
        return kSNMPResultSuccess;
    }
    const bool withPrivacy = !aConfig.EncPass.empty();
    UsePrivacy(aSession, withPrivacy, aConfig.EncMode);
    const TProtocolOid auth = AuthProtocolOid(aConfig.AuthMode);
    aSession.securityAuthProto = auth.Oid;
    aSession.securityAuthProtoLen = auth.Length;
    aSession.securityAuthKeyLen = sizeof aSession.securityAuthKey;
    if (CachedGenerateKu(aIndex, auth.Oid, auth.Length, aConfig.AuthPass, aSession.securityAuthKey,
                         &aSession.securityAuthKeyLen) != 0) {
        return kSNMPResultGenerateAuth;
    }
    if (withPrivacy) {
        aSession.securityPrivKeyLen = sizeof aSession.securityPrivKey;
        if (CachedGenerateKu(aIndex, auth.Oid, auth.Length, aConfig.EncPass,
                             aSession.securityPrivKey, &aSession.securityPrivKeyLen) != 0) {
            return kSNMPResultGeneratePriv;
        }
    }
    return kSNMPResultSuccess;
}

// Opens the prepared session (which discovers the engine first); on failure the library's
// error number and text.
void* OpenSession(std::int32_t aIndex, TPreparedSession& aPrepared, std::int32_t& aError,
                  std::string& aErrorText) {
    void* handle = nullptr;
    {
        std::lock_guard guard(SessionOpenLock());
        handle = hsw_snmp_sess_open(aIndex, &aPrepared.Session);
    }
    if (handle == nullptr) {
        int systemError = 0;
        int snmpError = 0;
        char* text = nullptr;
        hsw_snmp_error(aIndex, &aPrepared.Session, &systemError, &snmpError, &text);
        aError = snmpError != 0 ? snmpError : kSNMPResultOpenSession;
        aErrorText = text != nullptr ? std::string(text) : std::string();
        if (text != nullptr) {
            hsw_netsnmp_free(aIndex, text);
        }
    }
    return handle;
}

bool PortFits16Bits(std::int32_t aPort) {
    return aPort >= 0 && aPort <= 0xFFFF;
}

}  // namespace

std::string ReportCounterName(const std::string& aOid) {
    for (const TUsmCounter& counter : kUsmCounters) {
        if (counter.Oid == aOid) {
            return std::string(counter.Name);
        }
    }
    return aOid;
}

TV3Probe::TV3Probe(std::function<bool()> aStopRequested)
    : FStopRequested(std::move(aStopRequested)) {}

TV3Engine TV3Probe::Discover(const TSNMPConfig& aConfig) const {
    // The discovery is a GET from the user at noAuthNoPriv: the library first learns the
    // engine ID (which the agent tells anyone), then the agent answers the GET or refuses it
    // with a report. Either is an answer.
    TSNMPConfig discovery = aConfig;
    if (discovery.User.empty()) {
        discovery.User = kDiscoveryUser;
    }
    discovery.AuthPass.clear();
    discovery.EncPass.clear();
    discovery.Context.clear();
    TV3Engine engine;
    const TV3Exchange exchange = Exchange(discovery, kDiscoveryOid, {}, &engine);
    engine.TimedOut = exchange.Kind == TV3ExchangeKind::ekTimeout;
    if (exchange.Kind == TV3ExchangeKind::ekFailed || exchange.Kind == TV3ExchangeKind::ekStopped) {
        engine.Error = exchange.Error;
        engine.ErrorText = exchange.ErrorText;
    } else if (engine.TimedOut) {
        engine.Error = SNMPERR_TIMEOUT;
    }
    engine.Answered = !engine.EngineId.empty();
    return engine;
}

TV3Exchange TV3Probe::Get(const TSNMPConfig& aConfig, const std::string& aOid,
                          const std::vector<std::uint8_t>& aEngineId) const {
    return Exchange(aConfig, aOid, aEngineId, nullptr);
}

TV3Exchange TV3Probe::Exchange(const TSNMPConfig& aConfig, const std::string& aOid,
                               const std::vector<std::uint8_t>& aEngineId,
                               TV3Engine* aEngine) const {
    TV3Exchange failed;
    if (!PortFits16Bits(aConfig.Port)) {
        failed.Error = kSNMPResultOpenSession;
        failed.ErrorText = "port " + std::to_string(aConfig.Port) + " does not fit 16 bits";
        return failed;
    }
    TSNMPConfig config = aConfig;
    config.Version = snmpverV3;
    const TInstance instance(StartSession3(1, 0, GetSecurityId(config)));
    const std::int32_t index = instance.Index();
    if (index < 0) {
        failed.Error = kSNMPResultNoSession;
        failed.ErrorText = "no library instance (" + std::to_string(index) + ")";
        return failed;
    }
    TWaitState state;
    TPreparedSession prepared(index, config, aEngineId);
    prepared.Session.callback = OnPdu;
    prepared.Session.callback_magic = &state;
    if (const std::int32_t keyResult = SetSecurity(index, config, prepared.Session);
        keyResult != kSNMPResultSuccess) {
        failed.Error = keyResult;
        failed.ErrorText = "the library refused the pass phrase";
        return failed;
    }
    const TOpenSession session(index, OpenSession(index, prepared, failed.Error, failed.ErrorText));
    if (session.Handle() == nullptr) {
        return failed;
    }
    if (!Send(index, session.Handle(), aOid, failed)) {
        return failed;
    }
    Await(index, session.Handle(), config.Timeout, state);
    if (aEngine != nullptr) {
        TakeEngine(index, state.EngineId, *aEngine);
    }
    // The session closes before the state goes: a request still pending calls back on close.
    state.Done = true;
    return state.Result;
}

// Without a known engine the library discovers it inside the send; a discovery without an
// answer fails the send with a time-out.
bool TV3Probe::Send(std::int32_t aIndex, void* aHandle, const std::string& aOid,
                    TV3Exchange& aFailed) const {
    oid name[kOidBufferLength];
    std::size_t nameLength = kOidBufferLength;
    netsnmp_pdu* pdu = hsw_snmp_pdu_create(aIndex, SNMP_MSG_GET);
    if (pdu == nullptr || hsw_read_objid(aIndex, aOid.c_str(), name, &nameLength) == 0 ||
        hsw_snmp_add_null_var(aIndex, pdu, name, nameLength) == nullptr) {
        if (pdu != nullptr) {
            hsw_snmp_free_pdu(aIndex, pdu);
        }
        aFailed.Error = kSNMPResultCreatePdu;
        aFailed.ErrorText = "the request could not be made";
        return false;
    }
    if (hsw_snmp_sess_send(aIndex, aHandle, pdu) != 0) {
        return true;
    }
    hsw_snmp_free_pdu(aIndex, pdu);
    int systemError = 0;
    int snmpError = 0;
    char* text = nullptr;
    hsw_snmp_sess_error(aIndex, aHandle, &systemError, &snmpError, &text);
    aFailed.Error = snmpError != 0 ? snmpError : kSNMPResultNetSnmpGeneric;
    aFailed.ErrorText = text != nullptr ? std::string(text) : std::string();
    if (text != nullptr) {
        hsw_netsnmp_free(aIndex, text);
    }
    if (snmpError == SNMPERR_TIMEOUT) {
        aFailed.Kind = TV3ExchangeKind::ekTimeout;
    }
    return false;
}

void TV3Probe::Await(std::int32_t aIndex, void* aHandle, std::int32_t aTimeout,
                     TWaitState& aState) const {
    const auto deadline = steady_clock::now() + std::chrono::microseconds(aTimeout);
    while (!aState.Done) {
        if (FStopRequested && FStopRequested()) {
            aState.Result.Kind = TV3ExchangeKind::ekStopped;
            return;
        }
        const auto now = steady_clock::now();
        if (now >= deadline) {
            aState.Result.Kind = TV3ExchangeKind::ekTimeout;
            return;
        }
        fd_set readable;
        FD_ZERO(&readable);
        int descriptors = 0;
        int block = 1;
        timeval libraryTimeout{};
        hsw_snmp_sess_select_info(aIndex, aHandle, &descriptors, &readable, &libraryTimeout,
                                  &block);
        const auto slice = std::chrono::duration_cast<std::chrono::microseconds>(
            std::min<steady_clock::duration>(deadline - now, kWaitSlice));
        timeval wait{0, static_cast<suseconds_t>(slice.count())};
        const int ready = select(descriptors, &readable, nullptr, nullptr, &wait);
        if (ready > 0) {
            hsw_snmp_sess_read(aIndex, aHandle, &readable);
        } else if (ready < 0 && errno != EINTR) {
            aState.Result.Kind = TV3ExchangeKind::ekFailed;
            aState.Result.Error = -errno;
            aState.Result.ErrorText = std::strerror(errno);
            return;
        }
    }
}

// The engine that answered, with the boots and time it told (the library keeps them).
void TV3Probe::TakeEngine(std::int32_t aIndex, const std::vector<std::uint8_t>& aEngineId,
                          TV3Engine& aEngine) {
    if (aEngineId.empty()) {
        return;
    }
    aEngine.EngineId = aEngineId;
    u_int boots = 0;
    u_int time = 0;
    if (hsw_get_enginetime(aIndex, aEngineId.data(), static_cast<u_int>(aEngineId.size()), &boots,
                           &time, 0) == SNMPERR_SUCCESS) {
        aEngine.Boots = boots;
        aEngine.Time = time;
    }
}

}  // namespace snmpwex
