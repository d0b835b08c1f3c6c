#include "snmpclient/SNMPNet.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "framework/HalIP.h"
#include "framework/HalProperty.h"
#include "snmpclient/OIDValue.h"
#include "snmpclient/OIDValueList.h"
#include "snmpclient/QorSNMPException.h"
#include "snmpclient/RequestStop.h"
#include "snmpclient/SNMPSecurity.h"
#include "snmpclient/SNMPSessionCache.h"
#include "snmpclient/SessionReadAhead.h"
#include "snmpclient/SessionRecord.h"
#include "snmpclient/SnmpKeys.h"
#include "snmpclient/VariableDecoder.h"
#include "snmpconst/SnmpResultCodes.h"
#include "snmpconst/SnmpTypeCodes.h"
#include "values/TextTrim.h"
#include "wrapper/HalvernSNMPWrapper.h"

#include <net-snmp/library/snmp.h>

namespace snmpwex {

namespace {

// Net-SNMP's synchronous exchange status.
constexpr int kStatSuccess = 0;
constexpr int kStatTimeout = 2;
// Net-SNMP's library default store and its "dump packets" switch.
constexpr int kDsLibraryStore = 0;
constexpr int kDsDumpPacket = 4;

constexpr int kOidBufferLength = 128;

// Security protocol objects as the library knows them. The session record points at them (it
// takes them as modifiable), so they live for the whole program.
oid kUsmNoAuthProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 1};
oid kUsmHMACMD5AuthProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 2};
oid kUsmHMACSHA1AuthProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 3};
oid kUsmHMAC128SHA224AuthProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 4};
oid kUsmHMAC192SHA256AuthProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 5};
oid kUsmHMAC256SHA384AuthProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 6};
oid kUsmHMAC384SHA512AuthProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 7};
oid kUsmNoPrivProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 2, 1};
oid kUsmDESPrivProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 2, 2};
oid kUsmAESPrivProtocol[] = {1, 3, 6, 1, 6, 3, 10, 1, 2, 4};
// AES-192 and AES-256 have no standard USM object; the library names them with these, and
// picks the key extension from which of the two families the object belongs to.
oid kUsmAES192PrivProtocol[] = {1, 3, 6, 1, 4, 1, 14832, 1, 3};
oid kUsmAES256PrivProtocol[] = {1, 3, 6, 1, 4, 1, 14832, 1, 4};
oid kUsmAES192CiscoPrivProtocol[] = {1, 3, 6, 1, 4, 1, 9, 12, 6, 1, 1};
oid kUsmAES256CiscoPrivProtocol[] = {1, 3, 6, 1, 4, 1, 9, 12, 6, 1, 2};

struct TProtocolOid {
    oid* Oid;
    std::size_t Length;
};

template <std::size_t N>
constexpr TProtocolOid ProtocolOid(oid (&aOid)[N]) {
    return {aOid, N};
}

// HMAC-MD5-96 for any mode that names no other protocol.
TProtocolOid AuthProtocolOid(TipnsnmpmgrAuthenticationProtocols aMode) {
    switch (aMode) {
        case authpHMACSHA96:
            return ProtocolOid(kUsmHMACSHA1AuthProtocol);
        case authpHMAC128SHA224:
            return ProtocolOid(kUsmHMAC128SHA224AuthProtocol);
        case authpHMAC192SHA256:
            return ProtocolOid(kUsmHMAC192SHA256AuthProtocol);
        case authpHMAC256SHA384:
            return ProtocolOid(kUsmHMAC256SHA384AuthProtocol);
        case authpHMAC384SHA512:
            return ProtocolOid(kUsmHMAC384SHA512AuthProtocol);
        default:
            return ProtocolOid(kUsmHMACMD5AuthProtocol);
    }
}

// AES (128 bit) for any mode that names no other cipher, "no privacy" included: a privacy
// pass phrase asks for privacy.
TProtocolOid PrivProtocolOid(TipnsnmpmgrEncodeProtocols aMode) {
    switch (aMode) {
        case DESPrivProtocol:
            return ProtocolOid(kUsmDESPrivProtocol);
        case AES192PrivProtocol:
            return ProtocolOid(kUsmAES192PrivProtocol);
        case AES256PrivProtocol:
            return ProtocolOid(kUsmAES256PrivProtocol);
        case AES192CiscoPrivProtocol:
            return ProtocolOid(kUsmAES192CiscoPrivProtocol);
        case AES256CiscoPrivProtocol:
            return ProtocolOid(kUsmAES256CiscoPrivProtocol);
        default:
            return ProtocolOid(kUsmAESPrivProtocol);
    }
}

std::string RightAligned2(int aValue) {
    std::string text = std::to_string(aValue);
    if (text.size() < 2) {
        text.insert(0, 2 - text.size(), ' ');
    }
    return text;
}

std::string WithoutFirstNoError(std::string aMessage) {
    static constexpr std::string_view kNoError = "(No error)";
    const auto pos = aMessage.find(kNoError);
    if (pos != std::string::npos) {
        aMessage.erase(pos, kNoError.size());
    }
    return aMessage;
}

// The packet log name: the first "%s" of the pattern becomes the instance index, "%%" a
// single "%"; nothing else of the setting is interpreted.
std::string LogfileName(const std::string& aPattern, std::int32_t aIndex) {
    std::string name;
    bool substituted = false;
    for (std::size_t i = 0; i < aPattern.size(); ++i) {
        if (aPattern[i] == '%' && i + 1 < aPattern.size()) {
            if (aPattern[i + 1] == '%') {
                name += '%';
                ++i;
                continue;
            }
            if (aPattern[i + 1] == 's' && !substituted) {
                name += std::to_string(aIndex);
                substituted = true;
                ++i;
                continue;
            }
        }
        name += aPattern[i];
    }
    return name;
}

std::string DottedOid(const oid* aName, std::size_t aLength) {
    std::string text;
    for (std::size_t i = 0; i < aLength; ++i) {
        if (i > 0) {
            text += '.';
        }
        text += std::to_string(static_cast<unsigned long>(aName[i]));
    }
    return text;
}

std::string DottedOid(const netsnmp_variable_list& aVariable) {
    return DottedOid(aVariable.name, aVariable.name_length);
}

bool PortFits16Bits(std::int32_t aPort) {
    return aPort >= 0 && aPort <= 0xFFFF;
}

std::int32_t SaturatedInt32(long aValue) {
    return static_cast<std::int32_t>(std::clamp<long>(aValue,
                                                      std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max()));
}

// Keeps the engine IDs of an SNMPv3 answer for the next session towards the same peer.
void NoteEngineIds(const std::string& aPeer, const netsnmp_pdu& aResponse,
                   const std::optional<TSNMPEngineIds>& aKnown) {
    if (aResponse.securityEngineID == nullptr || aResponse.securityEngineIDLen == 0) {
        return;
    }
    TSNMPEngineIds ids;
    ids.SecurityEngineId.assign(aResponse.securityEngineID,
                                aResponse.securityEngineID + aResponse.securityEngineIDLen);
    if (aResponse.contextEngineID != nullptr) {
        ids.ContextEngineId.assign(aResponse.contextEngineID,
                                   aResponse.contextEngineID + aResponse.contextEngineIDLen);
    }
    if (aKnown && aKnown->SecurityEngineId == ids.SecurityEngineId &&
        aKnown->ContextEngineId == ids.ContextEngineId) {
        return;
    }
    RememberEngineIds(aPeer, std::move(ids));
}

void SetAll(TOIDValueList& aList, const std::string& aText, std::int32_t aResult) {
    for (int i = 0; i < aList.Count(); ++i) {
        TOIDValue* value = aList.GetItem(i);
        value->setString(aText);
        value->setSnmpresult(aResult);
    }
}

// A library instance taken from the wrapper's pool for one attempt; given back on every path.
class TInstanceLease {
  public:
    explicit TInstanceLease(std::int32_t aIndex) : FIndex(aIndex) {}
    ~TInstanceLease() {
        if (FIndex >= 0) {
            EndSession(FIndex);
        }
    }
    TInstanceLease(const TInstanceLease&) = delete;
    TInstanceLease& operator=(const TInstanceLease&) = delete;
    std::int32_t Index() const { return FIndex; }
    // Hands the instance over to whoever gives it back instead.
    std::int32_t Release() {
        const std::int32_t index = FIndex;
        FIndex = -1;
        return index;
    }

  private:
    std::int32_t FIndex;
};

// An open Net-SNMP single session; closed at the latest when the holder goes.
class TSessionHolder {
  public:
    TSessionHolder(std::int32_t aIndex, void* aHandle) : FIndex(aIndex), FHandle(aHandle) {}
    ~TSessionHolder() { Close(); }
    TSessionHolder(const TSessionHolder&) = delete;
    TSessionHolder& operator=(const TSessionHolder&) = delete;
    void* Handle() const { return FHandle; }
    void* Release() {
        void* handle = FHandle;
        FHandle = nullptr;
        return handle;
    }
    void Close() {
        if (FHandle != nullptr) {
            void* handle = FHandle;
            FHandle = nullptr;
            hsw_snmp_sess_close(FIndex, handle);
        }
    }

  private:
    std::int32_t FIndex;
    void* FHandle;
};

// A PDU that Net-SNMP allocated and that has not been handed back to it.
class TPduHolder {
  public:
    explicit TPduHolder(std::int32_t aIndex, netsnmp_pdu* aPdu = nullptr)
        : FIndex(aIndex), FPdu(aPdu) {}
    ~TPduHolder() { Reset(); }
    TPduHolder(const TPduHolder&) = delete;
    TPduHolder& operator=(const TPduHolder&) = delete;
    netsnmp_pdu* Get() const { return FPdu; }
    netsnmp_pdu** Place() {
        Reset();
        return &FPdu;
    }
    netsnmp_pdu* Release() {
        netsnmp_pdu* pdu = FPdu;
        FPdu = nullptr;
        return pdu;
    }
    void Reset() {
        if (FPdu != nullptr) {
            netsnmp_pdu* pdu = Release();
            hsw_snmp_free_pdu(FIndex, pdu);
        }
    }

  private:
    std::int32_t FIndex;
    netsnmp_pdu* FPdu;
};

// A message text that Net-SNMP allocated; released through the same library instance.
class TNetSnmpText {
  public:
    explicit TNetSnmpText(std::int32_t aIndex) : FIndex(aIndex) {}
    ~TNetSnmpText() {
        if (FText != nullptr) {
            hsw_netsnmp_free(FIndex, FText);
        }
    }
    TNetSnmpText(const TNetSnmpText&) = delete;
    TNetSnmpText& operator=(const TNetSnmpText&) = delete;
    char** Place() { return &FText; }
    std::string Text() const { return FText != nullptr ? std::string(FText) : std::string(); }

  private:
    std::int32_t FIndex;
    char* FText = nullptr;
};

// Runs on the read-ahead helper thread: a v1 or v2c session as an attempt would open it.
TOpenedSession OpenSessionAhead(TSessionRecord aRecord, std::int32_t aSecurityId) {
    const std::int32_t index = StartSession3(0, 0, aSecurityId);
    TInstanceLease lease(index);
    if (index < 0) {
        return {};
    }
    netsnmp_session session;
    std::memset(&session, 0, sizeof session);
    hsw_snmp_sess_init(index, &session);
    aRecord.Apply(session);
    void* handle = nullptr;
    {
        std::lock_guard guard(SessionOpenLock());
        handle = hsw_snmp_sess_open(index, &session);
    }
    if (handle == nullptr) {
        return {};
    }
    return TOpenedSession{lease.Release(), handle};
}

std::int32_t ToInt32(std::int64_t aValue, const char* aKey) {
    if (aValue < std::numeric_limits<std::int32_t>::min() ||
        aValue > std::numeric_limits<std::int32_t>::max()) {
        throw std::out_of_range(std::string("Range check error: \"") + aKey + "\" value " +
                                std::to_string(aValue) + " does not fit 32 bits");
    }
    return static_cast<std::int32_t>(aValue);
}

// Net-SNMP's packet dump into the log file the pattern names; none for an empty pattern.
void EnablePacketLog(std::int32_t aIndex, const std::string& aPattern) {
    if (!aPattern.empty()) {
        hsw_netsnmp_ds_set_boolean(aIndex, kDsLibraryStore, kDsDumpPacket, 1);
        hsw_snmp_enable_filelog(aIndex, LogfileName(aPattern, aIndex).c_str(), 0);
    }
}

void MarkFailed(TOIDValue& aValue, std::int32_t aResult) {
    aValue.setString("#N");
    aValue.setSnmpresult(aResult);
}

void UseNoAuthentication(netsnmp_session& aSession) {
    aSession.securityLevel = SNMP_SEC_LEVEL_NOAUTH;
    aSession.securityAuthProto = kUsmNoAuthProtocol;
    aSession.securityAuthProtoLen = std::size(kUsmNoAuthProtocol);
    aSession.securityPrivProto = kUsmNoPrivProtocol;
    aSession.securityPrivProtoLen = std::size(kUsmNoPrivProtocol);
}

// authPriv with a privacy pass phrase, else authNoPriv.
void UsePrivacy(netsnmp_session& aSession, bool aWithPrivacy, TipnsnmpmgrEncodeProtocols aEncMode) {
    aSession.securityLevel = aWithPrivacy ? SNMP_SEC_LEVEL_AUTHPRIV : SNMP_SEC_LEVEL_AUTHNOPRIV;
    const TProtocolOid priv =
        aWithPrivacy ? PrivProtocolOid(aEncMode) : ProtocolOid(kUsmNoPrivProtocol);
    aSession.securityPrivProto = priv.Oid;
    aSession.securityPrivProtoLen = priv.Length;
}

// The engine IDs must stay in place until the session is open.
void UseEngineIds(netsnmp_session& aSession, TSNMPEngineIds& aIds) {
    aSession.securityEngineID = aIds.SecurityEngineId.data();
    aSession.securityEngineIDLen = aIds.SecurityEngineId.size();
    if (!aIds.ContextEngineId.empty()) {
        aSession.contextEngineID = aIds.ContextEngineId.data();
        aSession.contextEngineIDLen = aIds.ContextEngineId.size();
    }
    aSession.flags |= SNMP_FLAGS_DONT_PROBE;
}

// What a response's error status makes of the request before its variables are read.
struct TStatusOutcome {
    std::int32_t Result = kSNMPResultSuccess;
    bool ReadVariables = false;
};

TStatusOutcome TakeErrorStatus(const netsnmp_pdu* aResponse, TOIDValueList& aList) {
    if (aResponse == nullptr) {
        SetAll(aList, "#N", kSNMPResultNoVariables);
        return {kSNMPResultNoVariables, false};
    }
    const long errorStatus = aResponse->errstat;
    if (errorStatus == kSNMPResultSuccess) {
        if (aResponse->variables != nullptr) {
            return {kSNMPResultSuccess, true};
        }
        SetAll(aList, "#N", kSNMPResultNoVariables);
        return {kSNMPResultNoVariables, false};
    }
    // Statuses 1 and 3 to 17, and any status outside the defined range, are failures of the
    // whole request: nothing of the answer is taken as data. After noSuchName the variables
    // are still read.
    const std::int32_t result = SaturatedInt32(errorStatus);
    SetAll(aList, "#N", result);
    return {result, errorStatus == kSNMPResultNoSuchName};
}

// Where a GETBULK answer goes: the first renames the list's first value, every further one is
// appended. -1 when the list does not hold the appended value.
int BulkTarget(TOIDValueList& aList, const netsnmp_variable_list& aVariable, bool aFirst,
               bool aEndOfMibView) {
    const std::string oidText =
        aEndOfMibView ? std::string(kSNMPLastOidOfMibTree) : DottedOid(aVariable);
    if (aFirst && aList.Count() > 0) {
        TOIDValue* first = aList.GetItem(0);
        first->setName(oidText);
        first->setOid(oidText);
        return 0;
    }
    auto appended = std::make_unique<TOIDValue>(oidText, oidText, -1);
    appended->setSigned(ovsGlobal);
    // The list owns what it appends, even when it only refers to the caller's values; it may
    // merge an answer whose name it already holds.
    const TOIDValue* holder = aList.Add(std::move(appended));
    for (int i = aList.Count() - 1; i >= 0; --i) {
        if (aList.GetItem(i) == holder) {
            return i;
        }
    }
    return -1;
}

// Where a GET or GET-NEXT answer goes: the only value asked for, else the value of the answer's
// OID; -1 for an OID not asked for.
int RequestedTarget(TOIDValueList& aList, const netsnmp_variable_list& aVariable) {
    if (aList.Count() == 1) {
        return 0;
    }
    const std::string oidText = DottedOid(aVariable);
    for (int i = 0; i < aList.Count(); ++i) {
        // ".1.3.6..." names the same object as "1.3.6...", which the answer carries.
        std::string_view asked = aList.GetItem(i)->oid();
        if (asked.starts_with('.')) {
            asked.remove_prefix(1);
        }
        if (asked == oidText) {
            return i;
        }
    }
    return -1;
}

// A GET's answer must name the very OID asked for: an answer for any other OID (or none) is
// not the value that was asked for, whatever it holds.
bool AnswersFor(const std::vector<std::string>& aAskedOids, int aTarget,
                const netsnmp_variable_list& aVariable) {
    const auto index = static_cast<std::size_t>(aTarget);
    return index < aAskedOids.size() && !aAskedOids[index].empty() &&
           aAskedOids[index] == DottedOid(aVariable);
}

void DecodeInto(const TSNMPObject& aNet, TOIDValue& aValue, const netsnmp_variable_list& aVariable,
                bool aSigned, bool aLogging) {
    const std::uint8_t type = aVariable.type;
    const bool nullByteFlag = (type == kAsnBitString || type == kAsnOctetString ||
                               type == kAsnOpaque || type == kAsnNsap) &&
                              aNet.IsNullbyteOID(aValue.oid());
    const bool valueSigned =
        aValue.Signed() == ovsSigned || (aValue.Signed() == ovsGlobal && aSigned);
    TSNMPVariableHelperParams params;
    params.initRec(DefaultFormatSettings(), valueSigned, aLogging, nullByteFlag);
    std::uint8_t dataType = aValue.dataType();
    DisplayHintType displayHint = aValue.displayHint();
    aValue.setSnmpresult(
        DecodeVariable(&aVariable, *aValue.getHalVariantPtr(), params, dataType, displayHint));
    aValue.setDisplayHint(displayHint);
    aValue.setDataType(dataType);
}

// An error status names the variable it is about by position; an end of the MIB view marks
// its own value.
void MarkAnswerStatus(TOIDValue& aValue, const netsnmp_pdu& aResponse, int aTarget,
                      bool aEndOfMibView) {
    if (aResponse.errstat != kSNMPResultSuccess && aResponse.errindex == aTarget + 1) {
        aValue.setSnmpresult(SaturatedInt32(aResponse.errstat));
    }
    if (aEndOfMibView) {
        aValue.setSnmpresult(kSNMPResultEndOfMibView);
    }
}

void LogAnswer(const TSNMPObject& aNet, bool aLogging, const std::string& aPrefix, int aTarget,
               const TOIDValue& aValue, std::int32_t aResult) {
    if (!aLogging) {
        return;
    }
    if (aResult == kSNMPResultSuccess) {
        aNet.doOnInfo(aPrefix + ".Response[" + RightAligned2(aTarget) + "]  " +
                      aValue.getValueWithDescriptor(true, true));
    } else {
        aNet.doOnInfo(aPrefix + ".Response[" + std::to_string(aTarget) +
                      "]  Status: " + aValue.getSNMPResultDesc(true, true));
    }
}

// How far an attempt got. The numbers are what the "State=" text of an attempt that raised an
// exception shows, and must not change.
enum class TAttemptState : int {
    PreparingRecord = 2,
    NamesSet = 3,
    V3SetupStarted = 4,
    AuthPassPresent = 5,
    PrivProtocolChosen = 6,
    AuthProtocolChosen = 7,
    AuthKeyFailed = 8,
    AuthKeyMade = 9,
    MakingPrivKey = 10,
    PrivKeyFailed = 11,
    PrivKeyMade = 12,
    NoAuthChosen = 13,
    OpeningSession = 14,
    OpenCalled = 15,
    SessionOpen = 16,
    PduCreated = 17,
    AddingVariables = 18,
    ParsingOid = 19,
    OidParsed = 20,
    AddVariableFailed = 21,
    VariableAdded = 22,
    ParseOidFailed = 23,
    ParseOidFailureMarked = 24,
    VariablesHandled = 25,
    Exchanging = 26,
    Exchanged = 27,
    TimeoutHandled = 28,
    HandlingOtherError = 29,
    OtherErrorHandled = 30,
    CreatePduFailed = 31,
    ClosingSession = 32,
    SessionClosed = 33,
    OpenFailed = 34,
    OpenErrorRead = 35,
    OpenErrorHandled = 36,
    Finished = 37,
};

}  // namespace

struct TSNMPNet::TAttemptOutcome {
    std::int32_t Result = 0;
    // A GETBULK on a session below v2c ends the whole request at once.
    bool EndRequest = false;
};

// What a request asks for; the same for each of its attempts.
struct TSNMPNet::TRequest {
    TOIDValueList& List;
    std::uint8_t PduType;
    bool Signed;
    std::int32_t MaxRepetitions;
    std::int32_t NonRepeaters;
};

// One attempt of a request: the steps from the session record to the decoded answer, and what
// they share. It holds the attempt's library instance (and the session opened ahead for it, if
// any) and gives them back when it goes.
class TSNMPNet::TAttempt {
  public:
    TAttempt(TSNMPNet& aNet, const TRequest& aRequest, std::int32_t aIndex,
             const std::optional<TOpenedSession>& aAhead,
             const std::optional<TSessionRecord>& aReadAhead, bool aLogging, int aNumber)
        : Lease(aIndex),
          OpenedAhead(aIndex, aAhead ? aAhead->Handle : nullptr),
          TookAhead(aAhead.has_value()),
          Net(aNet),
          Config(aNet.FConfig),
          Request(aRequest),
          Index(aIndex),
          ReadAhead(aReadAhead),
          Logging(aLogging),
          LogPrefix(aLogging ? "DoRequest[" + RightAligned2(aNumber) + "]" : std::string()),
          User(Config.User) {
        std::memset(&Session, 0, sizeof Session);
    }

    // Runs the steps; an exception in them becomes the result kSNMPResultException.
    TAttemptOutcome Run();

  private:
    // First, so that they go last: after everything that still refers to the session. A
    // session opened ahead stays with OpenedAhead until the attempt uses it.
    TInstanceLease Lease;
    TSessionHolder OpenedAhead;
    const bool TookAhead;
    TSNMPNet& Net;
    const TSNMPConfig& Config;
    const TRequest& Request;
    const std::int32_t Index;
    const std::optional<TSessionRecord>& ReadAhead;
    const bool Logging;
    const std::string LogPrefix;
    // Texts that the session record points at while the session is prepared and opened.
    TSessionRecord Record;
    std::string User;
    std::optional<TSNMPEngineIds> KnownEngine;
    netsnmp_session Session;
    TAttemptState State = TAttemptState::PreparingRecord;
    TAttemptOutcome Outcome;
    // Stop ended the exchange, and the library closed the session with it.
    bool SessionClosed = false;
    // The OIDs put into the request, as the agent must name them in a GET's answer; one per
    // value of the list, empty for a value that could not be added.
    std::vector<std::string> AskedOids;

    void Log(const std::string& aText) const {
        if (Logging) {
            Net.doOnInfo(LogPrefix + aText);
        }
    }
    // The attempt's result, also given to every value with aText.
    void SetResult(std::int32_t aResult, const std::string& aText) {
        Outcome.Result = aResult;
        SetAll(Request.List, aText, aResult);
    }

    void RunSteps();
    void InitSession();
    std::int32_t SetSecurity();
    std::int32_t GenerateKeys(bool aWithPrivacy);
    // False when Net-SNMP refuses the pass phrase.
    template <std::size_t N>
    bool MakeKey(const std::string& aPassPhrase, u_char (&aKey)[N], std::size_t& aKeyLength);
    bool DiscoverEngine();
    void* OpenSession();
    void ReportOpenFailure();
    void ExchangeOnSession(void* aHandle);
    bool CreatePdu(TPduHolder& aPdu) const;
    void AddVariables(TPduHolder& aPdu);
    void SendAndDecode(TPduHolder& aPdu, void* aHandle);
    void ReportExchangeError(void* aHandle, int aStatus);
    void ReportException(const std::string& aCaught);
};

TSNMPNet::TAttemptOutcome TSNMPNet::TAttempt::Run() {
    SetAll(Request.List, std::string(), kSNMPResultReset);
    std::string caught;
    bool failed = false;
    try {
        RunSteps();
    } catch (const std::exception& e) {
        failed = true;
        caught = e.what();
    } catch (...) {
        failed = true;
        caught = "Unknown exception";
    }
    // The keys were copied into the library's own session; none stays behind on the stack.
    explicit_bzero(Session.securityAuthKey, sizeof Session.securityAuthKey);
    explicit_bzero(Session.securityPrivKey, sizeof Session.securityPrivKey);
    // A failed exchange may mean the engine data is stale (the agent restarted with another
    // engine ID or boot count): the next request discovers the engine again. An answer with
    // an SNMP error status came from the right engine and keeps it.
    if (Config.Version == snmpverV3 && (failed || Outcome.Result < 0)) {
        ForgetEngineIds(Record.Peer);
    }
    if (failed) {
        ReportException(caught);
    }
    return Outcome;
}

void TSNMPNet::TAttempt::RunSteps() {
    InitSession();
    const std::int32_t keyResult = Config.Version == snmpverV3 ? SetSecurity() : kSNMPResultSuccess;
    if (keyResult != kSNMPResultSuccess) {
        SetResult(keyResult, "#N");
        Log(" Init: Error " + std::to_string(keyResult));
    } else if (!DiscoverEngine()) {
        // Stop or no answer: the result is set.
    } else if (void* handle = OpenSession(); handle != nullptr) {
        ExchangeOnSession(handle);
    }
    State = TAttemptState::Finished;
}

// The library finds an unknown SNMPv3 engine inside the first send, in an exchange nothing can
// interrupt (a silent device holds it for the whole time-out and retries). Under a stop query
// the engine is found here first, by the same probe (an empty GET without authentication that
// draws a report naming the engine), on an exchange Stop ends; the session then opens with the
// engine known, as for a peer that answered before. False when the attempt ends here.
bool TSNMPNet::TAttempt::DiscoverEngine() {
    if (Config.Version != snmpverV3 || TookAhead || !HasRequestStop() ||
        LookupEngineIds(Record.Peer)) {
        return true;
    }
    netsnmp_session probe = Session;
    probe.securityName = nullptr;
    probe.securityNameLen = 0;
    probe.securityLevel = SNMP_SEC_LEVEL_NOAUTH;
    probe.securityAuthProto = nullptr;
    probe.securityAuthProtoLen = 0;
    probe.securityPrivProto = nullptr;
    probe.securityPrivProtoLen = 0;
    probe.securityAuthKeyLen = 0;
    probe.securityPrivKeyLen = 0;
    explicit_bzero(probe.securityAuthKey, sizeof probe.securityAuthKey);
    explicit_bzero(probe.securityPrivKey, sizeof probe.securityPrivKey);
    void* handle = nullptr;
    {
        std::lock_guard guard(SessionOpenLock());
        handle = hsw_snmp_sess_open(Index, &probe);
    }
    if (handle == nullptr) {
        return true;  // the session's own open tells why
    }
    TSessionHolder opened(Index, handle);
    // The open sets the library's own probe up again; only the open session's flag holds.
    netsnmp_session* openedSession = hsw_snmp_sess_session(Index, handle);
    TPduHolder request(Index, hsw_snmp_pdu_create(Index, SNMP_MSG_GET));
    if (openedSession == nullptr || request.Get() == nullptr) {
        return true;
    }
    openedSession->flags |= SNMP_FLAGS_DONT_PROBE;
    // The probe's own form: an empty user name without authentication. The library frees the
    // name with the PDU.
    netsnmp_pdu& pdu = *request.Get();
    pdu.version = SNMP_VERSION_3;
    pdu.securityModel = SNMP_SEC_MODEL_USM;
    pdu.securityLevel = SNMP_SEC_LEVEL_NOAUTH;
    pdu.securityName = strdup("");
    pdu.securityNameLen = 0;
    Log(" Engine discovery: Start");
    TPduHolder answer(Index);
    const int status = SynchResponseOrStop(Index, handle, request.Release(), answer.Place(),
                                           AskRequestStop, nullptr);
    if (status == HSW_STAT_STOPPED) {
        opened.Release();
        SetResult(kSNMPResultStopped, "#N");
        Log(" Engine discovery: Stopped");
        return false;
    }
    if (answer.Get() != nullptr && answer.Get()->securityEngineIDLen > 0) {
        NoteEngineIds(Record.Peer, *answer.Get(), std::nullopt);
        Log(" Engine discovery: Done");
        return true;
    }
    if (status == kStatTimeout) {
        SetResult(kSNMPResultTimeout, "#N");
        Log(" Engine discovery: Timeout");
        return false;
    }
    Log(" Engine discovery: Status=" + std::to_string(status));
    return true;
}

void TSNMPNet::TAttempt::InitSession() {
    Log(" Init Session");
    hsw_snmp_sess_init(Index, &Session);
    if (!PortFits16Bits(Config.Port)) {
        throw std::out_of_range("Range check error: port " + std::to_string(Config.Port) +
                                " does not fit 16 bits");
    }
    Record = TSessionRecord::FromConfig(Config);
    Record.Apply(Session);
    State = TAttemptState::NamesSet;
    Log(" Init; Host: " + Record.Peer + ", Timeout: " + std::to_string(Config.Timeout) +
        ", Version: " + std::to_string(static_cast<int>(Config.Version)));
}

// The SNMPv3 user, security level and protocols; the result of the key generation.
std::int32_t TSNMPNet::TAttempt::SetSecurity() {
    State = TAttemptState::V3SetupStarted;
    Session.securityName = User.data();
    Session.securityNameLen = User.size();
    if (Config.AuthPass.empty()) {
        State = TAttemptState::NoAuthChosen;
        UseNoAuthentication(Session);
        return kSNMPResultSuccess;
    }
    State = TAttemptState::AuthPassPresent;
    const bool withPrivacy = !Config.EncPass.empty();
    UsePrivacy(Session, withPrivacy, Config.EncMode);
    State = TAttemptState::PrivProtocolChosen;
    const TProtocolOid auth = AuthProtocolOid(Config.AuthMode);
    Session.securityAuthProto = auth.Oid;
    Session.securityAuthProtoLen = auth.Length;
    State = TAttemptState::AuthProtocolChosen;
    return GenerateKeys(withPrivacy);
}

std::int32_t TSNMPNet::TAttempt::GenerateKeys(bool aWithPrivacy) {
    Log(" Init: Generate KU");
    if (!MakeKey(Config.AuthPass, Session.securityAuthKey, Session.securityAuthKeyLen)) {
        State = TAttemptState::AuthKeyFailed;
        return kSNMPResultGenerateAuth;
    }
    State = TAttemptState::AuthKeyMade;
    if (!aWithPrivacy) {
        return kSNMPResultSuccess;
    }
    State = TAttemptState::MakingPrivKey;
    if (!MakeKey(Config.EncPass, Session.securityPrivKey, Session.securityPrivKeyLen)) {
        State = TAttemptState::PrivKeyFailed;
        return kSNMPResultGeneratePriv;
    }
    State = TAttemptState::PrivKeyMade;
    return kSNMPResultSuccess;
}

// Both keys are hashed with the authentication protocol, so they are as long as its digest (16
// to 64 bytes). The whole key buffer is offered: Net-SNMP refuses to generate into less than
// the digest. The library localises them when the session opens, and extends a privacy key that
// is shorter than the cipher's key (an AES-256 key from MD5) as the privacy protocol asks.
template <std::size_t N>
bool TSNMPNet::TAttempt::MakeKey(const std::string& aPassPhrase, u_char (&aKey)[N],
                                 std::size_t& aKeyLength) {
    aKeyLength = N;
    return CachedGenerateKu(Index, Session.securityAuthProto, Session.securityAuthProtoLen,
                            aPassPhrase, aKey, &aKeyLength) == 0;
}

// The open session's handle; none when the open failed (and the values say why).
void* TSNMPNet::TAttempt::OpenSession() {
    State = TAttemptState::OpeningSession;
    if (Config.Version == snmpverV3) {
        // A peer whose engine answered before needs no discovery exchange: the session is
        // opened with that engine's IDs, as discovery would have set them.
        KnownEngine = LookupEngineIds(Record.Peer);
        if (KnownEngine) {
            UseEngineIds(Session, *KnownEngine);
        }
    }
    void* handle = nullptr;
    if (TookAhead) {
        // Opened on the helper thread from the same record.
        handle = OpenedAhead.Release();
    } else {
        std::lock_guard guard(SessionOpenLock());
        Log(" Session: Open");
        handle = hsw_snmp_sess_open(Index, &Session);
    }
    State = TAttemptState::OpenCalled;
    if (handle == nullptr) {
        ReportOpenFailure();
    }
    return handle;
}

void TSNMPNet::TAttempt::ReportOpenFailure() {
    State = TAttemptState::OpenFailed;
    int systemError = 0;
    int snmpError = 0;
    TNetSnmpText message(Index);
    hsw_snmp_error(Index, &Session, &systemError, &snmpError, message.Place());
    State = TAttemptState::OpenErrorRead;
    // An open that failed without an error number must still read as a failure.
    Outcome.Result = snmpError != 0 ? snmpError : kSNMPResultOpenSession;
    SetAll(Request.List,
           "#N" + std::to_string(kSNMPResultOpenSession) + " " +
               // Error texts keep their control characters other than line breaks.
               Trimmed(WithoutFirstNoError(message.Text()), TBlankSet::BlankOrLineBreak),
           Outcome.Result);
    State = TAttemptState::OpenErrorHandled;
}

void TSNMPNet::TAttempt::ExchangeOnSession(void* aHandle) {
    State = TAttemptState::SessionOpen;
    TSessionHolder opened(Index, aHandle);
    const bool closeOnHelper = Net.StartReadAhead(ReadAhead, TookAhead);
    TPduHolder request(Index);
    Log(" Session: Send Request");
    if (!CreatePdu(request)) {
        Log(" BulkWalk: Requires v2c or v3 ");
        opened.Close();
        Outcome = TAttemptOutcome{.Result = kSNMPResultBulkNeedsV2, .EndRequest = true};
        return;
    }
    Log(" Session: Send Done");
    State = TAttemptState::PduCreated;
    if (request.Get() == nullptr) {
        State = TAttemptState::CreatePduFailed;
        SetResult(kSNMPResultCreatePdu, "#N");
    } else {
        AddVariables(request);
        if (Outcome.Result != kSNMPResultSuccess) {
            request.Reset();
        } else {
            SendAndDecode(request, aHandle);
        }
    }
    State = TAttemptState::ClosingSession;
    if (SessionClosed) {
        opened.Release();
    } else if (closeOnHelper) {
        Net.FReadAhead->Close(TOpenedSession{Lease.Release(), opened.Release()});
    } else {
        opened.Close();
    }
    State = TAttemptState::SessionClosed;
}

// False, with no PDU made, for a GETBULK on a session below v2c. Any type other than GET and
// GETBULK makes a GETNEXT.
bool TSNMPNet::TAttempt::CreatePdu(TPduHolder& aPdu) const {
    if (Request.PduType == kSNMPMsgGet) {
        *aPdu.Place() = hsw_snmp_pdu_create(Index, SNMP_MSG_GET);
    } else if (Request.PduType != kSNMPMsgGetBulk) {
        *aPdu.Place() = hsw_snmp_pdu_create(Index, SNMP_MSG_GETNEXT);
    } else if (Session.version < SNMP_VERSION_2c) {
        return false;
    } else {
        *aPdu.Place() = hsw_snmp_pdu_create(Index, SNMP_MSG_GETBULK);
        if (aPdu.Get() != nullptr) {
            aPdu.Get()->non_repeaters = Request.NonRepeaters;
            aPdu.Get()->max_repetitions = Request.MaxRepetitions;
        }
    }
    return true;
}

// Every value's OID as a variable of the request; a value whose OID cannot be taken fails on
// its own, and the attempt with it.
void TSNMPNet::TAttempt::AddVariables(TPduHolder& aPdu) {
    State = TAttemptState::AddingVariables;
    AskedOids.assign(static_cast<std::size_t>(Request.List.Count()), std::string());
    for (int i = 0; i < Request.List.Count(); ++i) {
        TOIDValue* value = Request.List.GetItem(i);
        State = TAttemptState::ParsingOid;
        oid name[kOidBufferLength];
        std::size_t nameLength = kOidBufferLength;
        if (hsw_read_objid(Index, value->oid().c_str(), name, &nameLength) == 0) {
            State = TAttemptState::ParseOidFailed;
            MarkFailed(*value, kSNMPResultConvertOid);
            Outcome.Result = kSNMPResultConvertOid;
            State = TAttemptState::ParseOidFailureMarked;
            continue;
        }
        State = TAttemptState::OidParsed;
        if (hsw_snmp_add_null_var(Index, aPdu.Get(), name, nameLength) == nullptr) {
            State = TAttemptState::AddVariableFailed;
            MarkFailed(*value, kSNMPResultAddOid);
            Outcome.Result = kSNMPResultAddOid;
        } else {
            State = TAttemptState::VariableAdded;
            AskedOids[static_cast<std::size_t>(i)] = DottedOid(name, nameLength);
        }
    }
    State = TAttemptState::VariablesHandled;
}

void TSNMPNet::TAttempt::SendAndDecode(TPduHolder& aPdu, void* aHandle) {
    const std::string handleText =
        Logging ? std::to_string(reinterpret_cast<std::uintptr_t>(aHandle)) : std::string();
    Log(" SynchResponse[" + handleText + "] Start ");
    State = TAttemptState::Exchanging;
    TPduHolder response(Index);
    // Net-SNMP takes over the request PDU, whatever the outcome.
    const int status = SynchResponseOrStop(Index, aHandle, aPdu.Release(), response.Place(),
                                           HasRequestStop() ? AskRequestStop : nullptr, nullptr);
    State = TAttemptState::Exchanged;
    Log(" SynchResponse[" + handleText + "] Done:  Status=" + std::to_string(status));
    if (status == HSW_STAT_STOPPED) {
        SessionClosed = true;
        SetResult(kSNMPResultStopped, "#N");
        Log(" Stopped");
    } else if (status == kStatSuccess) {
        if (Config.Version == snmpverV3 && response.Get() != nullptr) {
            NoteEngineIds(Record.Peer, *response.Get(), KnownEngine);
        }
        Outcome.Result = Net.ProcessResponse(response.Get(), Request.List, AskedOids,
                                             Request.PduType, Request.Signed, LogPrefix);
    } else if (status == kStatTimeout || status == kSNMPResultNetSnmpTimeout) {
        SetResult(kSNMPResultTimeout, "#N");
        Log(" Timeout");
        State = TAttemptState::TimeoutHandled;
    } else {
        ReportExchangeError(aHandle, status);
    }
}

void TSNMPNet::TAttempt::ReportExchangeError(void* aHandle, int aStatus) {
    State = TAttemptState::HandlingOtherError;
    int systemError = 0;
    int snmpError = 0;
    TNetSnmpText message(Index);
    hsw_snmp_sess_error(Index, aHandle, &systemError, &snmpError, message.Place());
    Log(" Other Error: " + std::to_string(aStatus) + " " + std::to_string(snmpError) + " " +
        message.Text());
    if (snmpError == kSNMPResultNetSnmpTimeout) {
        SetResult(kSNMPResultTimeout, "#N");
    } else {
        // A failed exchange without an error number must still read as a failure.
        Outcome.Result = snmpError != 0 ? snmpError : kSNMPResultNetSnmpGeneric;
        SetAll(Request.List, WithoutFirstNoError(message.Text()) + " ", Outcome.Result);
    }
    State = TAttemptState::OtherErrorHandled;
}

void TSNMPNet::TAttempt::ReportException(const std::string& aCaught) {
    const std::string state = " (State=" + std::to_string(static_cast<int>(State)) + ")";
    Log(" SNMPERR_EXCEPTION: " + aCaught + state);
    Outcome.Result = kSNMPResultException;
    SetAll(Request.List, "#N" + std::to_string(kSNMPResultException) + " " + aCaught + state,
           Outcome.Result);
}

TSNMPNet::TSNMPNet() = default;
TSNMPNet::~TSNMPNet() = default;

std::optional<TSessionRecord> TSNMPNet::ReadAheadRecord(int aAttempt, bool aLogging) const {
    const bool communityVersion = FConfig.Version == snmpverV1 || FConfig.Version == snmpverV2c;
    if (aAttempt > 0 || aLogging || FConfig.Reload || !FConfig.Logfile.empty() ||
        !communityVersion || !PortFits16Bits(FConfig.Port)) {
        return std::nullopt;
    }
    return TSessionRecord::FromConfig(FConfig);
}

std::optional<TOpenedSession> TSNMPNet::TakeSessionOpenedAhead(
    const std::optional<TSessionRecord>& aRecord) {
    if (!FReadAhead) {
        return std::nullopt;
    }
    if (!aRecord || FAheadRecord != aRecord) {
        FReadAhead->DiscardAll();
        FAheadRecord.reset();
        return std::nullopt;
    }
    return FReadAhead->TakeNext();
}

bool TSNMPNet::StartReadAhead(const std::optional<TSessionRecord>& aRecord, bool aTookAhead) {
    const bool repeated = aRecord && (aTookAhead || FLastRecord == aRecord);
    FLastRecord = aRecord;
    if (!repeated) {
        return false;
    }
    try {
        if (!FReadAhead) {
            FReadAhead = std::make_unique<TSessionReadAhead>();
        }
        FAheadRecord = aRecord;
        FReadAhead->KeepReady([record = *aRecord, securityId = FConfig.SecurityId] {
            return OpenSessionAhead(record, securityId);
        });
    } catch (const std::system_error&) {
        // No helper thread could start: requests open and close their sessions themselves.
        return false;
    }
    return true;
}

std::int32_t TSNMPNet::DoRequestText(std::string& aOid, std::string& aValue, bool aSigned,
                                     std::uint8_t aPduType) {
    TOIDValue temp(aOid, aOid, -1);
    const std::int32_t result = DoRequestValue(temp, aPduType, aSigned);
    aValue = temp.getStringOldSchool();
    if (aPduType == kSNMPMsgGetNext) {
        aOid = temp.oid();
    }
    return result;
}

std::int32_t TSNMPNet::DoRequestValue(TOIDValue& aValue, std::uint8_t aPduType, bool aSigned) {
    TOIDValueList list;
    list.SetOwnsObjects(false);
    list.Add(&aValue);
    // Answers a GETBULK appends belong to this list and go with it; the caller's value is
    // only referred to.
    return DoRequest(list, aPduType, aSigned, 1, 0);
}

std::int32_t TSNMPNet::DoRequest(TOIDValueList& aList, std::uint8_t aPduType, bool aSigned,
                                 std::int32_t aMaxRepetitions, std::int32_t aNonRepeaters) {
    const TRequest request{aList, aPduType, aSigned, aMaxRepetitions, aNonRepeaters};
    if (RequestStopAsked()) {
        SetAll(aList, "#N", kSNMPResultStopped);
        return kSNMPResultStopped;
    }
    std::int32_t result = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const TAttemptOutcome outcome = RunAttempt(attempt, request);
        result = outcome.Result;
        // The end of the MIB view in a GETBULK answer is an answer, not a failure that a
        // reloaded instance could mend.
        if (outcome.EndRequest || result == 0 || result == kSNMPResultEndOfMibView ||
            result == kSNMPResultStopped || FConfig.Version != snmpverV3) {
            break;
        }
    }
    return result;
}

TSNMPNet::TAttemptOutcome TSNMPNet::RunAttempt(int aAttempt, const TRequest& aRequest) {
    if (aAttempt > 0) {
        FConfig.Reload = true;
    }
    if (FConfig.SecurityId < 0) {
        throw std::out_of_range("Range check error: security id " +
                                std::to_string(FConfig.SecurityId) + " is negative");
    }
    const bool logging = hasOnInfo();
    const std::optional<TSessionRecord> readAhead = ReadAheadRecord(aAttempt, logging);
    const std::optional<TOpenedSession> ahead = TakeSessionOpenedAhead(readAhead);
    const std::int32_t index =
        ahead ? ahead->Index
              : StartSession3(FConfig.Version == snmpverV3, FConfig.Reload, FConfig.SecurityId);
    FConfig.Reload = false;
    TAttempt attempt(*this, aRequest, index, ahead, readAhead, logging, aAttempt);
    if (index < 0) {
        SetAll(aRequest.List, "Could not create SNMP Session (" + std::to_string(index) + ")",
               kSNMPResultNoSession);
        return TAttemptOutcome{.Result = kSNMPResultNoSession};
    }
    EnablePacketLog(index, FConfig.Logfile);
    return attempt.Run();
}

void TSNMPNet::DoConfig(const THalIP& ip, THalPropertyMap& ConfigData) {
    SetConfigValues(*this, ip, ConfigData);
}

void TSNMPNet::SetConfigValues(TSNMPNet& aNet, const THalIP& ip, THalPropertyMap& ConfigData) {
    TSNMPConfig& config = aNet.FConfig;
    try {
        if (ip.IsIPv6) {
            config.Host = "udp6:[" + ip.ToString() + "]";
            config.LocalIp = aNet.FLocalIpV6;
        } else {
            config.Host = ip.ToString();
            config.LocalIp = aNet.FLocalIp;
        }
        // An absent key reads as an empty property: empty text, 0, false. It is not added
        // to the map by reading it.
        const auto present = [&](const char* aKey) { return ConfigData.Exists(aKey); };
        const auto text = [&](const char* aKey) {
            return present(aKey) ? ConfigData.GetItem(aKey).AsString() : std::string();
        };
        const auto integer = [&](const char* aKey) -> std::int64_t {
            return present(aKey) ? ConfigData.GetItem(aKey).AsInteger() : 0;
        };
        const auto boolean = [&](const char* aKey) {
            return present(aKey) && ConfigData.GetItem(aKey).AsBoolean();
        };

        config.Port = ToInt32(integer(kKeySnmpPort), kKeySnmpPort);
        if (present(kKeyTimeout)) {
            const std::int64_t seconds = integer(kKeyTimeout);
            constexpr std::int64_t kMicrosecondsPerSecond = 1000000;
            if (seconds > std::numeric_limits<std::int32_t>::max() / kMicrosecondsPerSecond ||
                seconds < std::numeric_limits<std::int32_t>::min() / kMicrosecondsPerSecond) {
                throw std::overflow_error("Integer overflow: \"timeout\" of " + text(kKeyTimeout) +
                                          " seconds does not fit 32 bits in microseconds");
            }
            const std::int64_t microseconds = seconds * kMicrosecondsPerSecond;
            config.Timeout = static_cast<std::int32_t>(microseconds);
        } else {
            config.Timeout = 5000000;
        }
        config.Reload = boolean(kKeyReload);
        config.Context = present(kKeySnmpContext) ? text(kKeySnmpContext) : std::string();

        const std::string version = text(kKeySnmpVersion);
        if (version == kSnmpVersionV1) {
            config.Version = snmpverV1;
            config.Community = text(kKeySnmpCommunityV1);
        } else if (version == kSnmpVersionV2) {
            config.Version = snmpverV2c;
            config.Community = text(kKeySnmpCommunityV2);
        } else if (version == kSnmpVersionV3) {
            config.Sessionboot = ToInt32(integer(kKeySnmpV3Boot), kKeySnmpV3Boot);
            config.Version = snmpverV3;
            config.User = text(kKeySnmpUser);
            config.AuthPass = text(kKeySnmpAuthPass);
            config.AuthMode = static_cast<TipnsnmpmgrAuthenticationProtocols>(
                AuthProtocolFromName(text(kKeySnmpAuthMode)));
            config.EncMode = static_cast<TipnsnmpmgrEncodeProtocols>(
                EncodeProtocolFromName(text(kKeySnmpEncMode)));
            config.EncPass = text(kKeySnmpEncPass);
            if (present(kKeySecurityId)) {
                config.SecurityId = ToInt32(integer(kKeySecurityId), kKeySecurityId);
            } else {
                config.SecurityId = GetSecurityId(config);
                ConfigData.GetItem(kKeySecurityId).SetAsInteger(config.SecurityId);
            }
        }

        if (!text(kKeySnmpDelay).empty()) {
            const std::int32_t delay = ToInt32(integer(kKeySnmpDelay), kKeySnmpDelay);
            // A negative pause would never end; above 100 ms the setting is taken as a typo.
            aNet.FDelay = delay > 100 ? 1 : std::max(delay, 0);
        } else {
            aNet.FDelay = 0;
        }
        if (!text(kKeyRetrySnmp).empty()) {
            aNet.FRetry = boolean(kKeyRetrySnmp) ? 3 : 1;
        } else {
            aNet.FRetry = 1;
        }
        config.UseSingleGet = boolean(kKeyUseSingleGet);
        config.UseBulkGetNext = present(kKeyUseBulkGetNext) ? boolean(kKeyUseBulkGetNext) : true;
        config.Logfile = text(kKeyLogfile);
    } catch (const TQorSNMPException&) {
        throw;
    } catch (const std::exception& e) {
        throw TQorSNMPException(e.what());
    }
}

std::string TSNMPNet::GetDebugDesc(TSNMPNet& /*aNet*/, THalPropertyMap& aConfigData) {
    if (!aConfigData.Exists(kKeyTimeout)) {
        return {};
    }
    return "timeout: " + aConfigData.GetItem(kKeyTimeout).AsString();
}

std::int32_t TSNMPNet::ProcessResponse(const snmp_pdu* aResponse, TOIDValueList& aList,
                                       const std::vector<std::string>& aAskedOids,
                                       std::uint8_t aPduType, bool aSigned,
                                       const std::string& aLogPrefix) {
    const TStatusOutcome status = TakeErrorStatus(aResponse, aList);
    if (!status.ReadVariables) {
        return status.Result;
    }
    std::int32_t result = status.Result;
    const bool logging = hasOnInfo();
    const bool bulk = aPduType == kSNMPMsgGetBulk;
    int variableNumber = 0;
    for (const netsnmp_variable_list* variable = aResponse->variables; variable != nullptr;
         variable = variable->next_variable, ++variableNumber) {
        FVarType = variable->type;
        const bool endOfMibView = bulk && variable->type == kAsnEndOfMibView;
        if (endOfMibView) {
            result = kSNMPResultEndOfMibView;
        }
        const int target = bulk ? BulkTarget(aList, *variable, variableNumber == 0, endOfMibView)
                                : RequestedTarget(aList, *variable);
        if (target < 0) {
            continue;
        }
        TOIDValue& value = *aList.GetItem(target);
        if (aPduType == kSNMPMsgGet && !AnswersFor(aAskedOids, target, *variable)) {
            MarkFailed(value, kSNMPResultOtherOid);
            LogAnswer(*this, logging, aLogPrefix, target, value, kSNMPResultOtherOid);
            if (result == kSNMPResultSuccess) {
                result = kSNMPResultOtherOid;
            }
            continue;
        }
        DecodeInto(*this, value, *variable, aSigned, logging);
        MarkAnswerStatus(value, *aResponse, target, endOfMibView);
        LogAnswer(*this, logging, aLogPrefix, target, value, result);
        if (result == kSNMPResultSuccess) {
            result = value.snmpresult();
        }
        if (aPduType == kSNMPMsgGetNext) {
            value.setOid(DottedOid(*variable));
        }
        if (endOfMibView) {
            break;
        }
    }
    return result;
}

}  // namespace snmpwex
