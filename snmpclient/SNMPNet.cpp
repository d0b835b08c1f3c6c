#include "snmpclient/SNMPNet.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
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
#include "snmpclient/SNMPSecurity.h"
#include "snmpclient/SNMPSessionCache.h"
#include "snmpclient/SessionReadAhead.h"
#include "snmpclient/SessionRecord.h"
#include "snmpclient/SnmpKeys.h"
#include "snmpclient/VariableDecoder.h"
#include "values/TextTrim.h"
#include "wrapper/HalvernSNMPWrapper.h"

#include <net-snmp/library/snmp.h>

namespace snmpwex {

namespace {

// Net-SNMP's synchronous exchange status and its time-out error number.
constexpr int kStatSuccess = 0;
constexpr int kStatTimeout = 2;
constexpr int kNetSnmpErrTimeout = -24;
constexpr int kNetSnmpErrGeneric = -1;
// Net-SNMP's library default store and its "dump packets" switch.
constexpr int kDsLibraryStore = 0;
constexpr int kDsDumpPacket = 4;

constexpr std::uint8_t kAsnEndOfMibView = 0x82;
constexpr int kOidBufferLength = 128;
constexpr int kProtocolOidLength = 10;

oid kUsmNoAuthProtocol[kProtocolOidLength] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 1};
oid kUsmHMACMD5AuthProtocol[kProtocolOidLength] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 2};
oid kUsmHMACSHA1AuthProtocol[kProtocolOidLength] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 3};
oid kUsmNoPrivProtocol[kProtocolOidLength] = {1, 3, 6, 1, 6, 3, 10, 1, 2, 1};
oid kUsmDESPrivProtocol[kProtocolOidLength] = {1, 3, 6, 1, 6, 3, 10, 1, 2, 2};
oid kUsmAESPrivProtocol[kProtocolOidLength] = {1, 3, 6, 1, 6, 3, 10, 1, 2, 4};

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

// Error texts keep their control characters other than line breaks.
std::string Trimmed(const std::string& aText) {
    return ::Trimmed(aText, TBlankSet::BlankOrLineBreak);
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

std::string DottedOid(const netsnmp_variable_list& aVariable) {
    std::string text;
    for (std::size_t i = 0; i < aVariable.name_length; ++i) {
        if (i > 0) {
            text += '.';
        }
        text += std::to_string(static_cast<unsigned long>(aVariable.name[i]));
    }
    return text;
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

}  // namespace

struct TSNMPNet::TAttemptOutcome {
    std::int32_t Result = 0;
    // A GETBULK on a session below v2c ends the whole request at once.
    bool EndRequest = false;
};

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
    std::int32_t result = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const TAttemptOutcome outcome =
            RunAttempt(attempt, aList, aPduType, aSigned, aMaxRepetitions, aNonRepeaters);
        result = outcome.Result;
        if (outcome.EndRequest || result == 0 || FConfig.Version != snmpverV3) {
            break;
        }
    }
    return result;
}

TSNMPNet::TAttemptOutcome TSNMPNet::RunAttempt(int aAttempt, TOIDValueList& aList,
                                               std::uint8_t aPduType, bool aSigned,
                                               std::int32_t aMaxRepetitions,
                                               std::int32_t aNonRepeaters) {
    TAttemptOutcome outcome;
    std::int32_t& result = outcome.Result;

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
    TInstanceLease lease(index);
    TSessionHolder openedAhead(index, ahead ? ahead->Handle : nullptr);
    if (index < 0) {
        result = kSNMPResultNoSession;
        SetAll(aList, "Could not create SNMP Session (" + std::to_string(index) + ")", result);
        return outcome;
    }

    if (!FConfig.Logfile.empty()) {
        hsw_netsnmp_ds_set_boolean(index, kDsLibraryStore, kDsDumpPacket, 1);
        hsw_snmp_enable_filelog(index, LogfileName(FConfig.Logfile, index).c_str(), 0);
    }

    const std::string P = logging ? "DoRequest[" + RightAligned2(aAttempt) + "]" : std::string();
    const auto log = [&](const std::string& aText) {
        if (logging) {
            doOnInfo(P + aText);
        }
    };

    SetAll(aList, std::string(), kSNMPResultReset);

    int state = 2;
    // Texts that the session record points at while the session is prepared and opened.
    TSessionRecord record;
    std::string& peer = record.Peer;
    std::string user = FConfig.User;
    const std::string& authPass = FConfig.AuthPass;
    const std::string& encPass = FConfig.EncPass;
    netsnmp_session session;
    std::memset(&session, 0, sizeof session);
    std::optional<TSNMPEngineIds> knownEngine;
    std::string caught;
    bool failed = false;
    try {
        log(" Init Session");
        hsw_snmp_sess_init(index, &session);
        if (!PortFits16Bits(FConfig.Port)) {
            throw std::out_of_range("Range check error: port " + std::to_string(FConfig.Port) +
                                    " does not fit 16 bits");
        }
        record = TSessionRecord::FromConfig(FConfig);
        record.Apply(session);
        state = 3;
        log(" Init; Host: " + peer + ", Timeout: " + std::to_string(FConfig.Timeout) +
            ", Version: " + std::to_string(static_cast<int>(FConfig.Version)));

        std::int32_t keyResult = 0;
        if (FConfig.Version == snmpverV3) {
            state = 4;
            session.securityName = user.data();
            session.securityNameLen = user.size();
            if (authPass.empty()) {
                state = 13;
                session.securityLevel = SNMP_SEC_LEVEL_NOAUTH;
                session.securityAuthProto = kUsmNoAuthProtocol;
                session.securityAuthProtoLen = kProtocolOidLength;
                session.securityPrivProto = kUsmNoPrivProtocol;
                session.securityPrivProtoLen = kProtocolOidLength;
            } else {
                state = 5;
                const bool withPrivacy = !encPass.empty();
                session.securityLevel =
                    withPrivacy ? SNMP_SEC_LEVEL_AUTHPRIV : SNMP_SEC_LEVEL_AUTHNOPRIV;
                if (!withPrivacy) {
                    session.securityPrivProto = kUsmNoPrivProtocol;
                } else if (FConfig.EncMode == DESPrivProtocol) {
                    session.securityPrivProto = kUsmDESPrivProtocol;
                } else {
                    session.securityPrivProto = kUsmAESPrivProtocol;
                }
                session.securityPrivProtoLen = kProtocolOidLength;
                state = 6;
                session.securityAuthProto = FConfig.AuthMode == authpHMACSHA96
                                                ? kUsmHMACSHA1AuthProtocol
                                                : kUsmHMACMD5AuthProtocol;
                session.securityAuthProtoLen = kProtocolOidLength;
                state = 7;
                log(" Init: Generate KU");
                // The whole key buffer is offered: Net-SNMP refuses to generate into less.
                session.securityAuthKeyLen = sizeof session.securityAuthKey;
                if (CachedGenerateKu(index, session.securityAuthProto, kProtocolOidLength, authPass,
                                     session.securityAuthKey, &session.securityAuthKeyLen) != 0) {
                    state = 8;
                    keyResult = kSNMPResultGenerateAuth;
                } else {
                    state = 9;
                    if (withPrivacy) {
                        state = 10;
                        session.securityPrivKeyLen = sizeof session.securityPrivKey;
                        if (CachedGenerateKu(index, session.securityAuthProto, kProtocolOidLength,
                                             encPass, session.securityPrivKey,
                                             &session.securityPrivKeyLen) != 0) {
                            state = 11;
                            keyResult = kSNMPResultGeneratePriv;
                        } else {
                            state = 12;
                        }
                    }
                }
            }
        }

        if (keyResult != 0) {
            result = keyResult;
            SetAll(aList, "#N", result);
            log(" Init: Error " + std::to_string(result));
        } else {
            state = 14;
            if (FConfig.Version == snmpverV3) {
                // A peer whose engine answered before needs no discovery exchange: the session
                // is opened with that engine's IDs, as discovery would have set them.
                knownEngine = LookupEngineIds(peer);
                if (knownEngine) {
                    session.securityEngineID = knownEngine->SecurityEngineId.data();
                    session.securityEngineIDLen = knownEngine->SecurityEngineId.size();
                    if (!knownEngine->ContextEngineId.empty()) {
                        session.contextEngineID = knownEngine->ContextEngineId.data();
                        session.contextEngineIDLen = knownEngine->ContextEngineId.size();
                    }
                    session.flags |= SNMP_FLAGS_DONT_PROBE;
                }
            }
            void* handle = nullptr;
            if (ahead) {
                // Opened on the helper thread from the same record.
                handle = openedAhead.Release();
            } else {
                std::lock_guard guard(SessionOpenLock());
                log(" Session: Open");
                handle = hsw_snmp_sess_open(index, &session);
            }
            state = 15;
            if (handle == nullptr) {
                state = 34;
                int systemError = 0;
                int snmpError = 0;
                TNetSnmpText message(index);
                hsw_snmp_error(index, &session, &systemError, &snmpError, message.Place());
                state = 35;
                // An open that failed without an error number must still read as a failure.
                result = snmpError != 0 ? snmpError : kSNMPResultOpenSession;
                SetAll(aList,
                       "#N" + std::to_string(kSNMPResultOpenSession) + " " +
                           Trimmed(WithoutFirstNoError(message.Text())),
                       result);
                state = 36;
            } else {
                state = 16;
                TSessionHolder opened(index, handle);
                const bool closeOnHelper = StartReadAhead(readAhead, ahead.has_value());
                TPduHolder request(index);
                log(" Session: Send Request");
                if (aPduType == kSNMPMsgGet) {
                    *request.Place() = hsw_snmp_pdu_create(index, SNMP_MSG_GET);
                } else if (aPduType == kSNMPMsgGetBulk) {
                    if (session.version < SNMP_VERSION_2c) {
                        log(" BulkWalk: Requires v2c or v3 ");
                        opened.Close();
                        outcome.Result = kSNMPResultBulkNeedsV2;
                        outcome.EndRequest = true;
                        return outcome;
                    }
                    *request.Place() = hsw_snmp_pdu_create(index, SNMP_MSG_GETBULK);
                    if (request.Get() != nullptr) {
                        request.Get()->non_repeaters = aNonRepeaters;
                        request.Get()->max_repetitions = aMaxRepetitions;
                    }
                } else {
                    *request.Place() = hsw_snmp_pdu_create(index, SNMP_MSG_GETNEXT);
                }
                log(" Session: Send Done");
                state = 17;
                if (request.Get() == nullptr) {
                    state = 31;
                    result = kSNMPResultCreatePdu;
                    SetAll(aList, "#N", result);
                } else {
                    state = 18;
                    for (int i = 0; i < aList.Count(); ++i) {
                        TOIDValue* value = aList.GetItem(i);
                        state = 19;
                        oid name[kOidBufferLength];
                        std::size_t nameLength = kOidBufferLength;
                        if (hsw_read_objid(index, value->oid().c_str(), name, &nameLength) == 0) {
                            state = 23;
                            value->setString("#N");
                            value->setSnmpresult(kSNMPResultConvertOid);
                            result = kSNMPResultConvertOid;
                            state = 24;
                            continue;
                        }
                        state = 20;
                        if (hsw_snmp_add_null_var(index, request.Get(), name, nameLength) ==
                            nullptr) {
                            state = 21;
                            value->setString("#N");
                            value->setSnmpresult(kSNMPResultAddOid);
                            result = kSNMPResultAddOid;
                        } else {
                            state = 22;
                        }
                    }
                    state = 25;
                    if (result != 0) {
                        request.Reset();
                    } else {
                        const std::string handleText =
                            logging ? std::to_string(reinterpret_cast<std::uintptr_t>(handle))
                                    : std::string();
                        log(" SynchResponse[" + handleText + "] Start ");
                        state = 26;
                        TPduHolder response(index);
                        // Net-SNMP takes over the request PDU, whatever the outcome.
                        const int status = hsw_snmp_sess_synch_response(
                            index, handle, request.Release(), response.Place());
                        state = 27;
                        log(" SynchResponse[" + handleText +
                            "] Done:  Status=" + std::to_string(status));
                        if (status == kStatSuccess) {
                            if (FConfig.Version == snmpverV3 && response.Get() != nullptr) {
                                NoteEngineIds(peer, *response.Get(), knownEngine);
                            }
                            result = ProcessResponse(response.Get(), aList, aPduType, aSigned, P);
                        } else if (status == kStatTimeout || status == kNetSnmpErrTimeout) {
                            result = kSNMPResultTimeout;
                            SetAll(aList, "#N", result);
                            log(" Timeout");
                            state = 28;
                        } else {
                            state = 29;
                            int systemError = 0;
                            int snmpError = 0;
                            TNetSnmpText message(index);
                            hsw_snmp_sess_error(index, handle, &systemError, &snmpError,
                                                message.Place());
                            log(" Other Error: " + std::to_string(status) + " " +
                                std::to_string(snmpError) + " " + message.Text());
                            if (snmpError == kNetSnmpErrTimeout) {
                                result = kSNMPResultTimeout;
                                SetAll(aList, "#N", result);
                            } else {
                                // A failed exchange without an error number must still read
                                // as a failure.
                                result = snmpError != 0 ? snmpError : kNetSnmpErrGeneric;
                                SetAll(aList, WithoutFirstNoError(message.Text()) + " ", result);
                            }
                            state = 30;
                        }
                    }
                }
                state = 32;
                if (closeOnHelper) {
                    FReadAhead->Close(TOpenedSession{lease.Release(), opened.Release()});
                } else {
                    opened.Close();
                }
                state = 33;
            }
        }
        state = 37;
    } catch (const std::exception& e) {
        failed = true;
        caught = e.what();
    } catch (...) {
        failed = true;
        caught = "Unknown exception";
    }
    // The keys were copied into the library's own session; none stays behind on the stack.
    explicit_bzero(session.securityAuthKey, sizeof session.securityAuthKey);
    explicit_bzero(session.securityPrivKey, sizeof session.securityPrivKey);
    // A failed exchange may mean the engine data is stale (the agent restarted with another
    // engine ID or boot count): the next request discovers the engine again. An answer with
    // an SNMP error status came from the right engine and keeps it.
    if (FConfig.Version == snmpverV3 && (failed || result < 0)) {
        ForgetEngineIds(peer);
    }
    if (failed) {
        log(" SNMPERR_EXCEPTION: " + caught + " (State=" + std::to_string(state) + ")");
        result = kSNMPResultException;
        SetAll(aList,
               "#N" + std::to_string(kSNMPResultException) + " " + caught +
                   " (State=" + std::to_string(state) + ")",
               result);
    }
    return outcome;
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
                                       std::uint8_t aPduType, bool aSigned,
                                       const std::string& aLogPrefix) {
    std::int32_t result = 0;
    if (aResponse == nullptr) {
        result = kSNMPResultNoVariables;
        SetAll(aList, "#N", result);
        return result;
    }
    const long errorStatus = aResponse->errstat;
    bool decode = false;
    if (errorStatus == 0) {
        decode = true;
    } else if (errorStatus == kSNMPResultNoSuchName) {
        result = kSNMPResultNoSuchName;
        SetAll(aList, "#N", result);
        decode = true;
    } else {
        // Statuses 1 and 3 to 17, and any status outside the defined range, are failures
        // of the whole request: nothing of the answer is taken as data.
        result = SaturatedInt32(errorStatus);
        SetAll(aList, "#N", result);
    }
    if (!decode) {
        return result;
    }
    if (aResponse->variables == nullptr && errorStatus == 0) {
        result = kSNMPResultNoVariables;
        SetAll(aList, "#N", result);
        return result;
    }

    const bool logging = hasOnInfo();
    const bool bulk = aPduType == kSNMPMsgGetBulk;
    int variableNumber = 0;
    for (const netsnmp_variable_list* variable = aResponse->variables; variable != nullptr;
         variable = variable->next_variable, ++variableNumber) {
        FVarType = variable->type;
        const bool endOfMibView = variable->type == kAsnEndOfMibView;
        int target = -1;
        if (bulk) {
            std::string oidText;
            if (endOfMibView) {
                oidText = kSNMPLastOidOfMibTree;
                result = kSNMPResultEndOfMibView;
            } else {
                oidText = DottedOid(*variable);
            }
            if (variableNumber == 0 && aList.Count() > 0) {
                TOIDValue* first = aList.GetItem(0);
                first->setName(oidText);
                first->setOid(oidText);
                target = 0;
            } else {
                auto appended = std::make_unique<TOIDValue>(oidText, oidText, -1);
                appended->setSigned(ovsGlobal);
                // The list owns what it appends, even when it only refers to the caller's
                // values; it may merge an answer whose name it already holds.
                const TOIDValue* holder = aList.Add(std::move(appended));
                for (int i = aList.Count() - 1; i >= 0; --i) {
                    if (aList.GetItem(i) == holder) {
                        target = i;
                        break;
                    }
                }
                if (target < 0) {
                    continue;
                }
            }
        } else if (aList.Count() == 1) {
            target = 0;
        } else {
            const std::string oidText = DottedOid(*variable);
            for (int i = 0; i < aList.Count(); ++i) {
                if (aList.GetItem(i)->oid() == oidText) {
                    target = i;
                    break;
                }
            }
            if (target < 0) {
                continue;
            }
        }

        TOIDValue& value = *aList.GetItem(target);
        const std::uint8_t type = variable->type;
        const bool nullByteFlag = (type == 0x03 || type == 0x04 || type == 0x44 || type == 0x45) &&
                                  IsNullbyteOID(value.oid());
        const bool valueSigned =
            value.Signed() == ovsSigned || (value.Signed() == ovsGlobal && aSigned);
        TSNMPVariableHelperParams params;
        params.initRec(DefaultFormatSettings(), valueSigned, logging, nullByteFlag);
        std::uint8_t dataType = value.dataType();
        DisplayHintType displayHint = value.displayHint();
        value.setSnmpresult(
            DecodeVariable(variable, *value.getHalVariantPtr(), params, dataType, displayHint));
        value.setDisplayHint(displayHint);
        value.setDataType(dataType);
        if (errorStatus != 0 && aResponse->errindex == target + 1) {
            value.setSnmpresult(SaturatedInt32(errorStatus));
        }
        if (endOfMibView && bulk) {
            value.setSnmpresult(kSNMPResultEndOfMibView);
        }
        if (logging) {
            if (result == 0) {
                doOnInfo(aLogPrefix + ".Response[" + RightAligned2(target) + "]  " +
                         value.getValueWithDescriptor(true, true));
            } else {
                doOnInfo(aLogPrefix + ".Response[" + std::to_string(target) +
                         "]  Status: " + value.getSNMPResultDesc(true, true));
            }
        }
        if (result == 0) {
            result = value.snmpresult();
        }
        if (aPduType == kSNMPMsgGetNext) {
            value.setOid(DottedOid(*variable));
        }
        if (endOfMibView && bulk) {
            break;
        }
    }
    return result;
}

}  // namespace snmpwex
