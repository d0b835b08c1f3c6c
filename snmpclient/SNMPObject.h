// The SNMP client's base: retry loops, walks and list reads built on three request
// operations that an implementation (TSNMPNet) provides.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "snmpclient/SNMPConfig.h"
#include "snmpconst/SnmpResultCodes.h"

namespace snmpwex {

class TOIDValue;
class TOIDValueList;
class THalPropertyMap;
struct THalIP;

// Receives the client's step-by-step trace lines.
using TInfo = std::function<void(const std::string& info)>;

// A caller's per-sensor log: the client only appends lines while it is enabled; the caller
// writes them wherever it keeps its log.
struct THalSensorLog {
    bool Enabled = false;
    std::vector<std::string> Lines;
};

// SNMP command codes of the requests the client sends.
inline constexpr std::uint8_t kSNMPMsgGet = 0xA0;
inline constexpr std::uint8_t kSNMPMsgGetNext = 0xA1;
inline constexpr std::uint8_t kSNMPMsgGetBulk = 0xA5;

// The OID text that a get-next answers at the end of the MIB: it lies outside every subtree
// that starts with 1, so a walking caller stops.
inline constexpr const char* kSNMPLastOidOfMibTree = "9";

// Most lists are read in requests of at most this many OIDs.
inline constexpr int kSNMPMaxOidsPerRequest = 20;

class TSNMPObject {
  public:
    TSNMPObject();
    virtual ~TSNMPObject();
    TSNMPObject(const TSNMPObject&) = delete;
    TSNMPObject& operator=(const TSNMPObject&) = delete;

    // --- Request operations, provided by the implementation ------------------------------

    virtual std::int32_t DoRequestText(std::string& aOid, std::string& aValue, bool aSigned,
                                       std::uint8_t aPduType) = 0;
    virtual std::int32_t DoRequestValue(TOIDValue& aValue, std::uint8_t aPduType, bool aSigned) = 0;
    virtual std::int32_t DoRequest(TOIDValueList& aList, std::uint8_t aPduType, bool aSigned,
                                   std::int32_t aMaxRepetitions, std::int32_t aNonRepeaters) = 0;

    // --- Reads with retries: up to retry() attempts while the result is negative, a pause
    // of the configured delay after each; with retry() 0 nothing is sent and the result is
    // the time-out code.

    virtual std::int32_t Get(const std::string& oid, std::string& value, bool Signed);
    virtual std::int32_t Get(TOIDValue& oidvalue, bool Signed);
    // Get-next of one value: its oid becomes the next OID ("9" at the end of the MIB).
    // Throws TQorSNMPException when sanity checks are on and the OID did not advance.
    virtual std::int32_t GetNext(TOIDValue& aOIDvalue, bool aSigned, bool aSanityChecks);
    virtual std::int32_t GetNext(std::string& oid, std::string& value, bool Signed,
                                 bool aSanityChecks);
    // GETBULK: the first value is renamed to the first answer and every further answer is
    // appended to the list. Throws TQorSNMPException when an answer repeats the OID before it.
    virtual std::int32_t GetNext(TOIDValueList& aOIDValues, std::int32_t aMaxBulkFetch,
                                 std::int32_t aMaxNonRep, bool aSigned, bool aSanityChecks);
    virtual std::int32_t Get(TOIDValueList& oidlist, bool Signed);
    // valuelist and resultlist receive one text and one decimal result per OID, by position.
    virtual std::int32_t Get(const std::vector<std::string>& oidlist,
                             std::vector<std::string>& valuelist,
                             std::vector<std::string>& resultlist, bool Signed, bool UseSingleGet,
                             bool separateErrorResults);

    // Configures the client for a device address from a settings map.
    virtual void DoConfig(const THalIP& ip, THalPropertyMap& ConfigData);

    // --- Configuration and state -----------------------------------------------------------

    const TSNMPConfig& GetConfig() const { return FConfig; }
    void SetConfig(const TSNMPConfig& aConfig);
    std::int32_t GetRetry() const { return FRetry; }
    void SetRetry(std::int32_t aRetry) { FRetry = aRetry; }
    std::int32_t GetDelay() const { return FDelay; }
    void SetDelay(std::int32_t aDelay) { FDelay = aDelay; }
    TSNMPAuthState GetStatus() const { return FStatus; }
    bool GetChanged() const { return FChanged; }
    const std::string& GetLocalIp() const { return FLocalIp; }
    void SetLocalIp(const std::string& aIp) { FLocalIp = aIp; }
    const std::string& GetLocalIpV6() const { return FLocalIpV6; }
    void SetLocalIpV6(const std::string& aIp) { FLocalIpV6 = aIp; }
    // ASN.1 type of the last variable handled in the last response.
    std::uint8_t getvartype() const { return FVarType; }

    void SetOnInfo(TInfo aOnInfo) { FOnInfo = std::move(aOnInfo); }
    bool hasOnInfo() const { return static_cast<bool>(FOnInfo); }
    // Hands the text to the log handler; false when none is set.
    bool doOnInfo(const std::string& aMsgStr) const;

    // String values of these OIDs are decoded with the null-byte flag set.
    void AddNullbyteOID(const std::string& oid);
    bool IsNullbyteOID(const std::string& oid) const;

    // Free-form options. An empty key is ignored (false).
    bool SetOption(const std::string& aKey, const std::string& aValue,
                   THalSensorLog* aTarget = nullptr);
    std::string GetOption(const std::string& aKey) const;
    bool HasOptions() const;
    void ClearOptions();
    void dumpOptions(THalSensorLog* aTarget) const;

    // Turns an answer of a get-next into the walk's view of it: "9" at the end of the MIB,
    // the value's result otherwise. Throws TQorSNMPException when the OID did not advance.
    std::int32_t CheckGetNextReturn(TOIDValue* aOIDValue, std::int32_t aCurrRet,
                                    const std::string& aLogVal, const std::string& aLastOID);

    // The type name of an ASN.1 type code ("ASN_INTEGER", ...).
    static std::string SnmpDatatypeToString(std::uint8_t ADataType);

  protected:
    // Runs aRequest up to FRetry times while the result is negative, pausing FDelay ms after
    // every attempt; aBeforeTry (may be empty) runs before each attempt with its number.
    std::int32_t RetryLoop(const std::function<void(int)>& aBeforeTry,
                           const std::function<std::int32_t()>& aRequest);
    void PauseAfterAttempt() const;
    bool EndOfMib(std::int32_t aResult) const;

    TSNMPConfig FConfig;
    std::int32_t FDelay = 0;
    std::int32_t FRetry = 0;
    TSNMPAuthState FStatus = ssInactive;
    bool FChanged = false;
    TInfo FOnInfo;
    std::uint8_t FVarType = 0;
    std::string FLocalIp;
    std::string FLocalIpV6;
    std::set<std::string> FNullByteEnabledOIDs;
    std::unique_ptr<std::map<std::string, std::string>> FSNMPOptions;
};

}  // namespace snmpwex
