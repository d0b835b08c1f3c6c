/*
 * Implements the base client's read operations on top of the three request operations a subclass
 * provides. Every read goes through RetryLoop, which calls DoRequestValue or DoRequest up to
 * FRetry times while the result is negative and not the stopped code, pausing FDelay after each
 * call. The get-next reads then turn end-of-MIB results into the OID "9" with result 0, and can
 * throw when an answer's OID did not advance. Lists longer than kSNMPMaxOidsPerRequest are sent in
 * blocks that share the caller's value objects. Trace lines go out only when an FOnInfo handler is
 * set.
 */
#include "snmpclient/SNMPObject.h"

#include <chrono>
#include <thread>

#include "framework/HalIP.h"
#include "framework/HalProperty.h"
#include "framework/QorTime.h"
#include "snmpclient/OIDValue.h"
#include "snmpclient/OIDValueList.h"
#include "snmpclient/QorSNMPException.h"
#include "snmpconst/QorSNMPUtils.h"

namespace snmpwex {

namespace {

void AddSensorLogLine(THalSensorLog& aTarget, const std::string& aText) {
    // Each line carries an "[INFO]" tag and the local date and time before the text.
    aTarget.Lines.push_back("[INFO][" + LocalDateTimeText() + "] " + aText);
}

}  // namespace

TSNMPObject::TSNMPObject() {
    FStatus = ssInactive;
    // A fresh client already treats this one OID as null-byte enabled; AddNullbyteOID adds further
    // ones.
    FNullByteEnabledOIDs.insert("1.3.6.1.2.1.2.2.1.6");
}

TSNMPObject::~TSNMPObject() = default;

void TSNMPObject::SetConfig(const TSNMPConfig& aConfig) {
    FConfig = aConfig;
    // Replacing the configuration sets FChanged; nothing in this file clears it again.
    FChanged = true;
}

// The base does nothing with the settings; TSNMPNet overrides this.
void TSNMPObject::DoConfig(const THalIP& /*ip*/, THalPropertyMap& /*ConfigData*/) {}

bool TSNMPObject::doOnInfo(const std::string& aMsgStr) const {
    if (!FOnInfo) {
        return false;
    }
    FOnInfo(aMsgStr);
    return true;
}

void TSNMPObject::AddNullbyteOID(const std::string& oid) {
    FNullByteEnabledOIDs.insert(oid);
}

bool TSNMPObject::IsNullbyteOID(const std::string& oid) const {
    return FNullByteEnabledOIDs.contains(oid);
}

bool TSNMPObject::SetOption(const std::string& aKey, const std::string& aValue,
                            THalSensorLog* aTarget) {
    if (aKey.empty()) {
        return false;
    }
    // The options map is created on the first accepted option, which is why the readers below
    // check for null first.
    if (!FSNMPOptions) {
        FSNMPOptions = std::make_unique<std::map<std::string, std::string>>();
    }
    (*FSNMPOptions)[aKey] = aValue;
    // The option is stored whatever the log state; only the log line depends on an enabled target.
    if (aTarget != nullptr && aTarget->Enabled) {
        AddSensorLogLine(*aTarget, "SNMP Option Set: " + aKey + " = " + aValue);
    }
    return true;
}

std::string TSNMPObject::GetOption(const std::string& aKey) const {
    if (!FSNMPOptions) {
        return {};
    }
    const auto found = FSNMPOptions->find(aKey);
    return found == FSNMPOptions->end() ? std::string() : found->second;
}

bool TSNMPObject::HasOptions() const {
    return FSNMPOptions && !FSNMPOptions->empty();
}

void TSNMPObject::ClearOptions() {
    if (FSNMPOptions) {
        FSNMPOptions->clear();
    }
}

void TSNMPObject::dumpOptions(THalSensorLog* aTarget) const {
    if (aTarget == nullptr || !HasOptions() || !aTarget->Enabled) {
        return;
    }
    for (const auto& [key, value] : *FSNMPOptions) {
        AddSensorLogLine(*aTarget, "SNMPOptions['" + key + "'].asString := '" + value + "';");
    }
}

std::string TSNMPObject::SnmpDatatypeToString(std::uint8_t ADataType) {
    return TQorSNMPUtils::GetSNMPDataTypeString(ADataType);
}

void TSNMPObject::PauseAfterAttempt() const {
    // FDelay is in milliseconds; zero or a negative value means no pause.
    if (FDelay > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(FDelay));
    }
}

std::int32_t TSNMPObject::RetryLoop(const std::function<void(int)>& aBeforeTry,
                                    const std::function<std::int32_t()>& aRequest) {
    // Starting from the time-out code means FRetry <= 0 runs no attempt and returns time-out.
    // Example: FRetry 3 with attempts giving -1, -1, 0 makes three calls and three pauses, then
    // returns 0. The pause also follows a successful attempt.
    std::int32_t result = kSNMPResultTimeout;
    for (int attempt = 1; result < 0 && result != kSNMPResultStopped && attempt <= FRetry;
         ++attempt) {
        if (aBeforeTry) {
            aBeforeTry(attempt);
        }
        result = aRequest();
        PauseAfterAttempt();
    }
    return result;
}

bool TSNMPObject::EndOfMib(std::int32_t aResult) const {
    // In SNMPv1 an agent signals the end of the MIB with noSuchName; other versions signal it only
    // with endOfMibView.
    return aResult == kSNMPResultEndOfMibView ||
           (aResult == kSNMPResultNoSuchName && FConfig.Version == snmpverV1);
}

std::int32_t TSNMPObject::Get(TOIDValue& oidvalue, bool Signed) {
    if (hasOnInfo()) {
        doOnInfo("GET[OIDVal]: " + oidvalue.oid());
    }
    return RetryLoop(
        [this](int attempt) {
            if (hasOnInfo()) {
                doOnInfo("GET[OIDVal]: Try " + std::to_string(attempt));
            }
        },
        [&] { return DoRequestValue(oidvalue, kSNMPMsgGet, Signed); });
}

std::int32_t TSNMPObject::Get(const std::string& oid, std::string& value, bool Signed) {
    TOIDValue temp(oid, oid, -1);
    std::int32_t result = Get(temp, Signed);
    // When the request itself succeeded, the variable's own result becomes the return value. The
    // value text is copied out even after a failed request.
    if (result == 0) {
        if (hasOnInfo()) {
            doOnInfo("GET[Str,Str]: " + oid);
        }
        result = temp.snmpresult();
    }
    value = temp.getStringOldSchool();
    return result;
}

std::int32_t TSNMPObject::Get(TOIDValueList& oidlist, bool Signed) {
    // Single mode sends one retried Get per value. ovsSigned forces signed decoding and ovsGlobal
    // follows the caller's flag. The last non-zero single result is returned, so earlier errors
    // are overwritten by later ones.
    if (FConfig.UseSingleGet) {
        std::int32_t result = 0;
        for (int i = 0; i < oidlist.Count(); ++i) {
            TOIDValue& value = *oidlist.GetItem(i);
            const bool valueSigned =
                value.Signed() == ovsSigned || (value.Signed() == ovsGlobal && Signed);
            const std::int32_t single = Get(value, valueSigned);
            if (single != 0) {
                result = single;
            }
        }
        return result;
    }
    // Example: 45 OIDs go out as blocks 0-19, 20-39 and 40-44, each with its own retries.
    if (oidlist.Count() > kSNMPMaxOidsPerRequest) {
        std::int32_t result = 0;
        for (int first = 0; first < oidlist.Count(); first += kSNMPMaxOidsPerRequest) {
            const int last = std::min(first + kSNMPMaxOidsPerRequest, oidlist.Count()) - 1;
            TOIDValueList block;
            // The block does not own its items, so destroying it leaves them in oidlist. Answers
            // land directly in the caller's objects.
            block.SetOwnsObjects(false);
            for (int i = first; i <= last; ++i) {
                block.Add(oidlist.GetItem(i));
            }
            if (hasOnInfo()) {
                doOnInfo("GET part List (" + std::to_string(first) + "-" + std::to_string(last) +
                         "): " + block.CommaText());
            }
            const std::int32_t blockResult = RetryLoop(
                [this](int attempt) {
                    if (hasOnInfo()) {
                        doOnInfo("Try " + std::to_string(attempt));
                    }
                },
                [&] { return DoRequest(block, kSNMPMsgGet, Signed, kSNMPMaxOidsPerRequest, 1); });
            // A block's error replaces the running result, but a time-out never overwrites an
            // error already recorded. A time-out therefore shows only when it is the first
            // failure.
            if (blockResult != 0 && !(blockResult == kSNMPResultTimeout && result != 0)) {
                result = blockResult;
            }
        }
        return result;
    }
    if (hasOnInfo()) {
        doOnInfo("GET List: " + oidlist.CommaText());
    }
    return RetryLoop(
        [this](int attempt) {
            if (hasOnInfo()) {
                doOnInfo("GET List: Try " + std::to_string(attempt));
            }
        },
        [&] { return DoRequest(oidlist, kSNMPMsgGet, Signed, kSNMPMaxOidsPerRequest, 1); });
}

std::int32_t TSNMPObject::Get(const std::vector<std::string>& oidlist,
                              std::vector<std::string>& valuelist,
                              std::vector<std::string>& resultlist, bool Signed, bool UseSingleGet,
                              bool /*separateErrorResults*/) {
    if (UseSingleGet) {
        // A true flag stays in FConfig for every later call; false never clears it.
        FConfig.UseSingleGet = true;
    }
    valuelist.assign(oidlist.size(), std::string());
    // Positions whose OID is not found afterwards keep an empty text and the result "0".
    resultlist.assign(oidlist.size(), "0");
    TOIDValueList values;
    for (std::size_t i = 0; i < oidlist.size(); ++i) {
        values.AddOid(oidlist[i], static_cast<std::int32_t>(i));
    }
    const std::int32_t result = Get(values, Signed);
    // A list holds one value per OID, so every position is filled from the value of its
    // OID: an OID given twice gets the answer at both positions.
    for (std::size_t i = 0; i < oidlist.size(); ++i) {
        int index = -1;
        if (values.Find(oidlist[i], index)) {
            const TOIDValue& value = *values.GetItem(index);
            valuelist[i] = value.getStringOldSchool();
            resultlist[i] = std::to_string(value.snmpresult());
        }
    }
    return result;
}

std::int32_t TSNMPObject::GetNext(TOIDValue& aOIDvalue, bool aSigned, bool aSanityChecks) {
    if (hasOnInfo()) {
        doOnInfo("GET BULK[TOIDVals]: " + aOIDvalue.oid());
    }
    std::string previousOid = aOIDvalue.oid();
    std::int32_t result = RetryLoop(nullptr, [&] {
        // The OID is refreshed inside each attempt, so the sanity check compares the answer with
        // the OID the last attempt asked for.
        previousOid = aOIDvalue.oid();
        return DoRequestValue(aOIDvalue, kSNMPMsgGetNext, aSigned);
    });
    if (EndOfMib(result)) {
        // End of MIB becomes success with the OID "9", so a walking caller stops on the OID rather
        // than on an error.
        aOIDvalue.setOid(kSNMPLastOidOfMibTree);
        if (hasOnInfo()) {
            doOnInfo("GET BULK[TOIDVals]:  SNMP_LAST_OID_OF_MIB_TREE");
        }
        return 0;
    }
    if (result != 0) {
        return result;
    }
    // The request succeeded, so the variable's own result is what the caller gets.
    result = aOIDvalue.snmpresult();
    // The check runs when either the caller's flag or the configuration asks for it.
    if ((aSanityChecks || FConfig.SanityChecks) && aOIDvalue.oid() == previousOid) {
        if (hasOnInfo()) {
            doOnInfo("GET BULK[TOIDVals]: Sanity Check failed OID did not change: " +
                     aOIDvalue.oid());
        }
        throw TQorSNMPException("Error: GetNext returned same OID: " + aOIDvalue.name() + " (" +
                                previousOid + "), Please contact device manufacturer for support");
    }
    return result;
}

std::int32_t TSNMPObject::GetNext(std::string& oid, std::string& value, bool Signed,
                                  bool aSanityChecks) {
    if (hasOnInfo()) {
        doOnInfo("GET NEXT: " + oid);
    }
    TOIDValue temp(oid, oid, -1);
    const std::int32_t result = GetNext(temp, Signed, aSanityChecks);
    oid = temp.oid();
    value = temp.getStringOldSchool();
    return result;
}

std::int32_t TSNMPObject::GetNext(TOIDValueList& aOIDValues, std::int32_t aMaxBulkFetch,
                                  std::int32_t aMaxNonRep, bool aSigned, bool /*aSanityChecks*/) {
    // The first answer is checked against the OID the request asked for; an empty list leaves this
    // empty.
    std::string last = aOIDValues.Count() > 0 ? aOIDValues.GetItem(0)->oid() : std::string();
    if (hasOnInfo()) {
        doOnInfo("GET BULK[TOIDVals]: " + last);
    }
    std::int32_t result = RetryLoop(nullptr, [&] {
        return DoRequest(aOIDValues, kSNMPMsgGetBulk, aSigned, aMaxBulkFetch, aMaxNonRep);
    });
    // Without an attempt, or when the session cannot do GETBULK, no value was touched by an
    // answer: checking them as answers would call the untouched request OID a repeated one.
    if (FRetry <= 0 || result == kSNMPResultBulkNeedsV2) {
        return result;
    }
    // Each value is checked against the one before it, and result is overwritten on every pass.
    // The last value's outcome is returned, and an earlier value's error is lost unless a check
    // throws.
    for (int i = 0; i < aOIDValues.Count(); ++i) {
        TOIDValue* value = aOIDValues.GetItem(i);
        result = CheckGetNextReturn(value, result, "GET BULK", last);
        last = value->oid();
    }
    return result;
}

std::int32_t TSNMPObject::CheckGetNextReturn(TOIDValue* aOIDValue, std::int32_t aCurrRet,
                                             const std::string& aLogVal,
                                             const std::string& aLastOID) {
    if (aOIDValue == nullptr) {
        // A missing value leaves the running result as it was.
        return aCurrRet;
    }
    if (EndOfMib(aOIDValue->snmpresult())) {
        aOIDValue->setOid(kSNMPLastOidOfMibTree);
        if (hasOnInfo()) {
            doOnInfo(aLogVal + ": SNMP_LAST_OID_OF_MIB_TREE");
        }
        return 0;
    }
    if (aOIDValue->snmpresult() != 0) {
        return aOIDValue->snmpresult();
    }
    // The previous OID is empty only for an empty starting list, and then only the sanity setting
    // forces the comparison. With a non-empty previous OID the comparison always runs, whatever
    // FConfig.SanityChecks says.
    if (aLastOID.empty() && !FConfig.SanityChecks) {
        return 0;
    }
    // An OID that did not advance would make a walk ask from the same place again, so it is raised
    // as an exception instead of being returned.
    if (aLastOID == aOIDValue->oid()) {
        if (hasOnInfo()) {
            doOnInfo(aLogVal + "[TOIDVals]: " + "Sanity Check failed OID did not change: " +
                     aOIDValue->oid());
        }
        throw TQorSNMPException("Error: " + aLogVal + " returned same OID: " + aOIDValue->name() +
                                " (" + aLastOID +
                                "), Please contact device manufacturer for support");
    }
    return 0;
}

}  // namespace snmpwex
