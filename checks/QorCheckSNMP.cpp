/*
 * Turns one SNMP read into check results and supplies the helpers that convert value texts and
 * failure texts. TQorCheckSNMP owns the client and prepares it in each run. It reads sysUpTime to
 * detect restarts, finds table rows by cell value, and updates sensor names.
 * TQorCheckSNMPCustom::Work runs that base work first, then configures the client, reads one OID,
 * converts its text by the configured type and reports it. It ends with the restart check. The
 * property map carries state between runs (the last value, last uptime, uptime failure count and
 * remembered row index), and SetPosition marks each step reached.
 */
#include "checks/QorCheckSNMP.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <optional>

#include "checks/CheckKeys.h"
#include "checks/OidSubtree.h"
#include "checks/SnmpDebug.h"
#include "framework/FrameworkKeys.h"
#include "framework/QorCodes.h"
#include "framework/QorData.h"
#include "framework/QorExceptions.h"
#include "framework/QorTime.h"
#include "snmpclient/OIDValue.h"
#include "snmpclient/OIDValueList.h"
#include "snmpclient/QorSNMPException.h"
#include "snmpclient/SnmpKeys.h"
#include "snmpconst/SnmpResultCodes.h"
#include "snmpconst/SnmpTypeCodes.h"
#include "values/HalVariant.h"
#include "values/TextCase.h"
#include "values/TextTrim.h"
#include "values/ValueErrors.h"

namespace snmpwex {

namespace {

// CR LF, CR and LF each become one blank, as the result message text has them.
std::string LineBreaksToBlanks(const std::string& aText) {
    std::string out;
    out.reserve(aText.size());
    for (std::size_t i = 0; i < aText.size(); ++i) {
        if (aText[i] == '\r') {
            out += ' ';
            // A CR directly followed by LF is one break, so "a\r\nb" gives "a b" with one blank,
            // not two.
            if (i + 1 < aText.size() && aText[i + 1] == '\n') {
                ++i;
            }
        } else if (aText[i] == '\n') {
            out += ' ';
        } else {
            out += aText[i];
        }
    }
    return out;
}

// The leading decimal integer of aText (after blanks), if there is one.
std::optional<std::int64_t> LeadingInteger(const std::string& aText) {
    const std::string text = Trimmed(aText);
    std::int64_t value = 0;
    const char* first = text.data();
    // from_chars accepts a leading '-' but not a '+', so a '+' is stepped over by hand.
    if (!text.empty() && text.front() == '+') {
        ++first;
    }
    // Parsing stops at the first non-digit, so "10061 Connection refused" gives 10061; a number
    // beyond 64 bits gives an error and so nullopt.
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc() || end == first) {
        return std::nullopt;
    }
    return value;
}

// Whether aText starts with a complete "#N" code ("#N-2006 text"): the client's own coded
// description of the failure, which says more than the bare result code.
bool StartsWithSnmpCode(const std::string& aText) {
    if (!aText.starts_with("#N")) {
        return false;
    }
    std::size_t end = 2;
    while (end < aText.size() &&
           (std::isdigit(static_cast<unsigned char>(aText[end])) != 0 || aText[end] == '-')) {
        ++end;
    }
    // At least one digit or dash must follow "#N", then the end or a blank: "#N-2006 text" and
    // "#N222" qualify, "#N" and "#N12x" do not.
    return end > 2 && (end == aText.size() || aText[end] == ' ');
}

// A missing setting gives 0, as does one whose text does not start with a number; "3 tries" gives
// 3.
std::int64_t IntegerSetting(THalPropertyMap& Data, std::string_view aKey) {
    if (!Data.Exists(aKey)) {
        return 0;
    }
    const std::optional<std::int64_t> value = LeadingInteger(QorSettingText(Data, aKey));
    return value.value_or(0);
}

}  // namespace

std::string FailedReadMessage(const std::string& aValueText, std::int32_t aResult) {
    // A value text with its own complete code is passed on whole, description included.
    if (StartsWithSnmpCode(aValueText)) {
        return aValueText;
    }
    const std::string text = Trimmed(aValueText);
    // Only the library's own failures leave a description as the value text; after an error
    // status or an exception the text is a value (or its placeholder) and says nothing about
    // the failure.
    if (aResult < 0 && !text.empty() && !text.starts_with('#')) {
        // A negative result with a plain text such as "Timeout" gives the result code, a blank,
        // then "Timeout".
        return QorCodeSnmpResult(aResult) + " " + text;
    }
    // An empty text, a text starting with '#' or a non-negative result leaves only the code.
    return QorCodeSnmpResult(aResult);
}

std::int64_t SnmpTextToInt64(const std::string& aText) {
    const std::string text = Trimmed(aText);
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (!text.empty() && text.front() == '+') {
        ++first;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // Only the whole text may be the number: "12abc", "" and values beyond 64 bits are refused,
    // and after a '+' a second sign ("+-5", "++5") is refused, while "-5" passes.
    if (error != std::errc() || end != last || first == last ||
        (first != text.data() && (*first == '+' || *first == '-'))) {
        throw TQorException("'" + aText + "' is not a valid integer value");
    }
    return value;
}

double SnmpTextToFloat(const std::string& aText) {
    const std::string text = Trimmed(aText);
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (!text.empty() && text.front() == '+') {
        ++first;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // Same rules as the integer form; the parse uses "." whatever the locale, and an exponent such
    // as "1e3" is accepted.
    if (error != std::errc() || end != last || first == last ||
        (first != text.data() && (*first == '+' || *first == '-'))) {
        throw TQorException("'" + aText + "' is not a valid floating point value");
    }
    return value;
}

// Units and blanks are removed, so "23.5 C" gives "23.5"; a sign inside the number stays, so
// "12-3" then fails the float conversion.
std::string SnmpFloatCharsOnly(const std::string& aText) {
    std::string out;
    out.reserve(aText.size());
    for (const char c : aText) {
        if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) {
            out += c;
        }
    }
    return out;
}

// --- TQorCheckSNMP --------------------------------------------------------------------------

TQorCheckSNMP::TQorCheckSNMP() : TQorCheckSNMP(0, nullptr) {}

// Each check builds its own client; the info callback is attached only if the info log exists when
// the check is made.
TQorCheckSNMP::TQorCheckSNMP(std::uint32_t aOriginalRequestId, std::shared_ptr<IHalLogger> aLogIntf)
    : TQorCheck(aOriginalRequestId, std::move(aLogIntf)),
      FSNMPObject(std::make_unique<TSNMPNet>()) {
    // Only a switched-on info log costs the client its step texts.
    if (SnmpInfoLog() != nullptr) {
        // The callback captures nothing and forwards each step line of the client to the info log.
        FSNMPObject->SetOnInfo([](const std::string& aLine) { SnmpInfoLogLine(aLine); });
    }
}

TQorCheckSNMP::~TQorCheckSNMP() = default;

// A fresh check with a new client of its own that shares the logger and request id; no client
// state moves over.
std::unique_ptr<TQorCheck> TQorCheckSNMP::Create() const {
    return std::make_unique<TQorCheckSNMP>(FOriginalRequestId, FLogIntf);
}

bool TQorCheckSNMP::DoTimeout() {
    return false;
}

void TQorCheckSNMP::DoLog(const std::string& aText, THalLogLevel aLevel) {
    DoLog(aText, THalLogContext::Sensor, aLevel);
}

void TQorCheckSNMP::Work(THalPropertyMap& Data, TQorCheckResultMessage& ResultMsg) {
    Data.SetPosition(300);
    try {
        TQorCheck::Work(Data, ResultMsg);
        // Clearing first keeps options of an earlier run out of what PostWork dumps when
        // HasOptions is true.
        FSNMPObject->ClearOptions();
        // An empty name means no trace file, and the logfile setting is left as it is.
        const std::string traceFile = SnmpTraceFile("snmptrace %s.log");
        if (!traceFile.empty()) {
            Data.GetItem(kKeyLogfile).SetAsString(traceFile);
        }
        Data.SetPosition(301);
    } catch (const std::exception& e) {
        // Only the text survives; the original exception type is lost to callers.
        throw TQorSNMPException(e.what());
    }
    Data.SetPosition(302);
}

// A read that fails without throwing leaves a non-numeric text, so it also yields aDefault; the
// result code itself is not checked.
std::int64_t TQorCheckSNMP::ReadInt64(const std::string& aOid, std::int64_t aDefault) {
    try {
        std::string text;
        FSNMPObject->Get(aOid, text, false);
        try {
            return SnmpTextToInt64(text);
        } catch (const TQorException&) {
            return aDefault;
        }
    } catch (const std::exception&) {
        return 0;
    }
}

std::int64_t TQorCheckSNMP::ReadUptime(std::string& aNote) {
    TOIDValue value(kSysUpTimeOid, kSysUpTimeOid, -1);
    try {
        // A failed request, a failed value and an exception all give 0, so 0 means no uptime known
        // rather than a device just started.
        if (FSNMPObject->Get(value, false) != 0 || value.snmpresult() != 0)
            return 0;
    } catch (const std::exception&) {
        return 0;
    }
    // TimeTicks are unsigned 32-bit by definition; a device that sends another type or size
    // gives no uptime to compare, and that is no reason to fail the read beside it.
    const std::uint64_t ticks = value.getUInt64(0);
    // For example a Counter64, or a TimeTicks value of 4294967296, gives -1 and a note naming the
    // type and number.
    if (value.dataType() != kAsnTimeTicks || ticks > std::numeric_limits<std::uint32_t>::max()) {
        aNote = "Device uptime (" + std::string(kSysUpTimeOid) + ") is " + value.getDataTypeDesc() +
                " " + std::to_string(ticks) + ", not 32-bit TimeTicks: restart detection skipped";
        return -1;
    }
    return static_cast<std::int64_t>(ticks);
}

bool TQorCheckSNMP::CheckUptime(THalPropertyMap& Data, std::int64_t& aUptime) {
    // The counter in kKeyUptimeCount is reset whenever ReadUptime returns and raised by one when
    // anything in this block throws; once it reaches kMaxUptimeFailures no read is tried and
    // aUptime stays as given.
    if (aUptime < 0 && IntegerSetting(Data, kKeyUptimeCount) < kMaxUptimeFailures) {
        try {
            std::string note;
            aUptime = ReadUptime(note);
            Data.GetItem(kKeyUptimeCount).SetAsInteger(0);
            if (!note.empty()) {
                Data.GetItem(kKeyUptimeNote).SetAsString(note);
                aUptime = 0;
                // Returning here keeps the stored last uptime unchanged, so a later valid reading
                // is still compared with the last good one.
                return false;
            }
        } catch (const std::exception&) {
            Data.GetItem(kKeyUptimeCount).SetAsInteger(IntegerSetting(Data, kKeyUptimeCount) + 1);
            aUptime = 0;
        }
    }
    // A restart is an uptime that went down: last 500000 and now 1200 gives true. An uptime of 0
    // never counts as a restart.
    const bool restarted = aUptime > 0 && IntegerSetting(Data, kKeyLastUptime) > aUptime;
    // Stored even when 0 or negative, so the run after a failed read cannot report a restart.
    Data.GetItem(kKeyLastUptime).SetAsInteger(aUptime);
    return restarted;
}

std::string TQorCheckSNMP::FindIndexByValue(const std::string& aColumnOid,
                                            const std::string& aValue, THalPropertyMap& Data,
                                            std::int32_t aNotFoundErrorCode) {
    // Blanks are ignored on both sides, so "eth 0" matches a cell "eth0".
    const std::string wanted = WithoutBlanks(aValue);
    const std::string remembered = QorSettingText(Data, kKeyIndex);
    // A remembered index that still reads but no longer matches is kept for now, and the walk
    // below may overwrite it; one that fails to read is forgotten.
    if (!remembered.empty()) {
        std::string cell;
        const std::int32_t result = FSNMPObject->Get(aColumnOid + "." + remembered, cell, true);
        if (result != 0) {
            Data.Delete(kKeyIndex);
        } else if (WithoutBlanks(cell) == wanted) {
            return remembered;
        }
    }
    // The walk moves forward only through GetNext writing the next OID into oid, and stops at the
    // first read error.
    std::string oid = aColumnOid;
    for (;;) {
        std::string cell;
        const std::int32_t result = FSNMPObject->GetNext(oid, cell, true, true);
        if (result != 0) {
            throw TQorSNMPException(QorCodeSnmpResult(result), result);
        }
        // Leaving the column's subtree means every row was seen without a match.
        if (!IsInSubtree(oid, aColumnOid)) {
            if (aNotFoundErrorCode == -1) {
                throw TQorSNMPException("Could not find data for " + aValue);
            }
            throw TQorSNMPException(QorCodeMessageParam(aNotFoundErrorCode, aValue),
                                    aNotFoundErrorCode);
        }
        if (WithoutBlanks(cell) == wanted) {
            // For column 1.3.6.1.2.1.2.2.1.2 and cell OID 1.3.6.1.2.1.2.2.1.2.5 the index is "5",
            // remembered for the next run's one-GET check.
            const std::string index(SubtreeSuffix(oid, aColumnOid));
            Data.GetItem(kKeyIndex).SetAsString(index);
            return index;
        }
    }
}

void TQorCheckSNMP::PostWork(THalPropertyMap& Data, TQorCheckResultMessage& ResultMsg,
                             const TOIDValueList* valueDict, const std::string& suffix) {
    (void)ResultMsg;
    updateSensorName(Data, *FSNMPObject, valueDict, suffix);
    if (FSNMPObject->HasOptions()) {
        FSensorLogSuffix = ".Data";
        FSNMPObject->dumpOptions(&FSensorLog);
    }
}

void TQorCheckSNMP::updateSensorName(THalPropertyMap& Data, TSNMPObject& aSNMPObject,
                                     const TOIDValueList* valueDict, const std::string& suffix) {
    const std::string name = QorSettingText(Data, kKeyName);
    // A name without "]" holds no variable, so the resolver is not called.
    if (name.find(']') == std::string::npos || !FNameResolver) {
        return;
    }
    const std::string resolved = FNameResolver(name, Data, aSNMPObject, valueDict, suffix);
    // Only a changed name is written, so an unchanged name costs no persistent store.
    if (resolved != name) {
        StoreValuePersistent(kKeyName, resolved, Data);
    }
}

void TQorCheckSNMP::UpdateCoreServerDataValue(const std::string& aKey, const std::string& aValue,
                                              THalPropertyMap& Data) {
    StoreValuePersistent(aKey, aValue, Data);
}

// --- TQorCheckSNMPCustom --------------------------------------------------------------------

std::unique_ptr<TQorCheck> TQorCheckSNMPCustom::Create() const {
    return std::make_unique<TQorCheckSNMPCustom>(FOriginalRequestId, FLogIntf);
}

void TQorCheckSNMPCustom::Work(THalPropertyMap& Data, TQorCheckResultMessage& ResultMsg) {
    Data.SetPosition(305);
    // Outside the try: a failure of the base work leaves Work as an exception, with no result
    // record.
    TQorCheckSNMP::Work(Data, ResultMsg);

    std::unique_ptr<TOIDValue> value;
    try {
        Data.SetPosition(306);
        // Exactly one record from here on; the steps below use front(), and the no-response test
        // relies on this size of one.
        ResultMsg.FData.assign(1, TQorData{});
        FSNMPObject->DoConfig(GetHostIP(), Data);
        const bool monitorChange = QorSettingBoolText(Data, kKeyMonitorChange, false);

        Data.SetPosition(307);
        const std::string oid = QorSettingText(Data, kKeyOid);
        value = std::make_unique<TOIDValue>(oid, oid, -1);
        const std::string type = QorSettingText(Data, kKeySnmpType);
        // Reading is unsigned unless kKeyUnsigned exists and is false.
        bool isSigned = false;
        if (Data.Exists(kKeyUnsigned)) {
            isSigned = !Data.GetItem(kKeyUnsigned).AsBoolean();
        }

        Data.SetPosition(308);
        std::int32_t result = 0;
        if (Data.Exists(kKeyUseGetNext) && Data.GetItem(kKeyUseGetNext).AsBoolean()) {
            result = FSNMPObject->GetNext(*value, isSigned, true);
            // The client reports the end of the MIB view as a success on its last-OID mark;
            // for a single read there is no value there.
            if (result == kSNMPResultSuccess && value->oid() == kSNMPLastOidOfMibTree) {
                result = kSNMPResultEndOfMibView;
            }
        } else {
            result = FSNMPObject->Get(*value, isSigned);
        }
        // Taken whatever the result, because a failed read leaves its description here for
        // FailedReadMessage.
        std::string valueText = value->getStringOldSchool();

        Data.SetPosition(309);
        // The data type is recorded even when the read failed.
        Data.GetItem(kKeyDataType).SetAsInteger(FSNMPObject->getvartype());

        if (result != 0) {
            OnError(qeError, ResultMsg, FailedReadMessage(valueText, result), result, Data);
        } else {
            Data.SetPosition(310);
            std::string message(kQorCodeSuccess);
            TQorData& record = ResultMsg.FData.front();
            record.ChannelID = 0;
            // Float uses the stripped display text; counter and integer parse the raw data value
            // text; string reports the text as message with ValueI 0.
            if (type == kSnmpTypeFloat) {
                valueText = SnmpFloatCharsOnly(valueText);
                record.Event = qeFloat;
                record.SetValueF(SnmpTextToFloat(valueText));
            } else if (type == kSnmpTypeDiff) {
                record.Event = qeCounter;
                record.ValueI = SnmpTextToInt64(value->dataValue().getString());
            } else if (type == kSnmpTypeString) {
                record.Event = qeInteger;
                record.ValueI = 0;
                message = valueText;
            } else {
                record.Event = qeInteger;
                const std::int64_t number = SnmpTextToInt64(value->dataValue().getString());
                // With unsigned reading a negative number such as -1 becomes 18446744073709551615,
                // beyond the signed range, so it raises TValueRangeError, which the catch below
                // reports as a read failure.
                if (!isSigned && number < 0) {
                    const std::uint64_t unsignedForm = TCastHelper::reinterpretUnsigned(number);
                    if (unsignedForm >
                        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                        throw TValueRangeError(
                            "Range check error: " + std::to_string(unsignedForm) +
                            " does not fit a signed 64-bit integer");
                    }
                    record.ValueI = static_cast<std::int64_t>(unsignedForm);
                } else {
                    record.ValueI = number;
                }
            }
            record.Time = QorTime().NowUTC();

            Data.SetPosition(311);
            // Change is reported only when a previous value exists, so the first run after the
            // setting is missing reports none; the compared text is the stripped one for floats.
            if (monitorChange && Data.Exists(kKeyLastValue) &&
                valueText != QorSettingText(Data, kKeyLastValue)) {
                TQorData changed;
                changed.Time = record.Time;
                changed.Event = qeTextChanged;
                changed.ChannelID = -1;
                changed.ValueI = 0;
                ResultMsg.FData.push_back(changed);
                message = "Content changed: " + valueText;
            }
            Data.GetItem(kKeyLastValue).SetAsString(valueText);

            Data.SetPosition(312);
            SendMsgOnce(message, ResultMsg, Data);
        }
    } catch (const std::exception& E) {
        // Conversion and range errors of the steps above land here as well as client failures.
        Data.SetPosition(314);
        ReportReadFailure(E, ResultMsg, Data);
    }
    Data.SetPosition(313);
    value.reset();

    std::int64_t uptime = -1;
    // The only no-response case is one error record whose ValueI is kSNMPResultTimeout, then the
    // uptime is set to 0 without a read.
    const bool noResponse = ResultMsg.FData.size() == 1 &&
                            ResultMsg.FData.front().Event == qeError &&
                            ResultMsg.FData.front().ValueI == kSNMPResultTimeout;
    if (noResponse) {
        // A device that did not answer is not asked for its uptime.
        uptime = 0;
    } else if (CheckUptime(Data, uptime)) {
        // On a restart the measurement moves to the second record and the first becomes the
        // qeRestarted record.
        ResultMsg.FData.resize(2);
        ResultMsg.FData[1] = ResultMsg.FData[0];
        TQorData& restart = ResultMsg.FData[0];
        restart.Event = qeRestarted;
        restart.ChannelID = 0;
        restart.ValueI = 0;
    }
    // An uptime still unknown (the restart check gave up asking) is reported as 0.
    if (uptime > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max())) {
        // Only an uptime beyond 4294967295 reaches this; -1 from an abandoned check becomes 0
        // below.
        throw TValueRangeError("Range check error: uptime " + std::to_string(uptime) +
                               " does not fit 32 bits");
    }
    ResultMsg.FUptime = uptime < 0 ? 0 : static_cast<std::uint32_t>(uptime);
    Data.SetPosition(315);
}

void TQorCheckSNMPCustom::ReportReadFailure(const std::exception& E,
                                            TQorCheckResultMessage& ResultMsg,
                                            THalPropertyMap& Data) {
    // Line breaks become blanks before trimming, so a multi-line exception text gives a one-line
    // error message.
    const std::string message = Trimmed(LineBreaksToBlanks(E.what()));
    if (const auto* socket = dynamic_cast<const TSocketException*>(&E)) {
        // The error number is the exception's own, not a number parsed from its text.
        OnError(qeError, ResultMsg, "#S" + std::to_string(socket->LastError()), socket->LastError(),
                Data);
        return;
    }
    const std::size_t hash = message.find('#');
    // Matched in lower case, so "SOCKET ERROR # 10061" qualifies; "Socket Error # 10061 Connection
    // refused" gives "#S10061" with code 10061.
    if (LocaleLowerText(message).find("socket error") != std::string::npos &&
        hash != std::string::npos) {
        // "Socket Error # 10061 Connection refused": the number after "#" and one blank.
        const std::optional<std::int64_t> number =
            hash + 2 <= message.size() ? LeadingInteger(message.substr(hash + 2)) : std::nullopt;
        // A missing number or one outside 32 bits gives "#S0" with code -1.
        const bool fits = number && *number >= std::numeric_limits<std::int32_t>::min() &&
                          *number <= std::numeric_limits<std::int32_t>::max();
        OnError(qeError, ResultMsg, "#S" + std::to_string(fits ? *number : 0),
                fits ? static_cast<std::int32_t>(*number) : -1, Data);
        return;
    }
    // Any other exception is reported through OnException with its own text.
    OnException(qeError, ResultMsg, Data, E);
}

}  // namespace snmpwex
