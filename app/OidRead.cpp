#include "app/OidRead.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "app/ChoiceTable.h"
#include "app/MessageText.h"
#include "app/ReadAsChoices.h"
#include "app/Runner.h"
#include "app/RunnerText.h"
#include "app/ValueRecords.h"
#include "checks/CheckKeys.h"
#include "checks/QorCheckSNMP.h"
#include "framework/FrameworkKeys.h"
#include "framework/QorMessages.h"
#include "snmpclient/LocalIpChoice.h"
#include "snmpclient/SNMPObject.h"
#include "snmpclient/VariableDecoder.h"
#include "values/FormatSettings.h"

namespace snmpwex {

namespace {

// Whether the check reported the read as failed (its records carry an error event instead of
// a value).
bool IsFailure(const TQorData& aRecord) {
    return aRecord.Event == qeError || aRecord.Event == qeWorkException ||
           aRecord.Event == qeSocketError || aRecord.Event == qeBlocked;
}

bool ReadFailed(const TQorCheckResultMessage& aMessage) {
    return std::any_of(aMessage.FData.begin(), aMessage.FData.end(), IsFailure);
}

// The error number of a failed read (the record's value), 0 when no record says.
std::int64_t ErrorNumber(const TQorCheckResultMessage& aMessage) {
    const auto it = std::find_if(aMessage.FData.begin(), aMessage.FData.end(), IsFailure);
    return it == aMessage.FData.end() ? 0 : it->ValueI;
}

// The result code of a failed read: the error record's number when the client gave one (a
// socket error or an exception carries another kind of number).
std::int32_t FailureCode(const TQorCheckResultMessage& aMessage) {
    for (const TQorData& record : aMessage.FData) {
        if (record.Event == qeError) {
            return static_cast<std::int32_t>(record.ValueI);
        }
    }
    return TRunner::kUnknownReadFailure;
}

// The check takes what to read through the test's map, so the OID and the type "Read As:"
// asks for go there before each read.
void PrepareRead(THalPropertyMap& aData, const TRunnerSettings& aSettings,
                 const std::string& aOid) {
    aData[kKeyLastMsg].SetAsString("");
    aData[kKeyOid].SetAsString(aOid);
    // With nothing selected the type of the test before stays.
    if (aSettings.readAs != TReadAs::raNone) {
        aData[kKeySnmpType].SetAsString(ChoiceEntryOf(kReadAsChoices, aSettings.readAs).checkType);
    }
}

// The check's work between the hooks; a raising read reaches the failed hook, then the caller.
void RunCheck(TRunner& aRunner, const TReadHooks& aHooks, TQorCheckSNMPCustom& aCheck,
              TQorCheckResultMessage& aMessage) {
    if (aHooks.before) {
        aHooks.before(aRunner);
    }
    try {
        aCheck.Work(aRunner.Data(), aMessage);
    } catch (...) {
        if (aHooks.failed) {
            aHooks.failed(aRunner);
        }
        throw;
    }
    if (aHooks.after) {
        aHooks.after(aRunner);
    }
}

// The value of a read that did not fail, as "Read As:" asks for it.
std::string ValueText(TReadAs aReadAs, const TQorCheckResultMessage& aMessage) {
    const std::string& msg = aMessage.FMsg;
    const std::string suffix = msg.empty() ? std::string() : " (" + MessageDisplayText(msg) + ")";
    const TQorData first = aMessage.FData.empty() ? TQorData{} : aMessage.FData.front();
    switch (aReadAs) {
        case TReadAs::raInteger:
            return std::to_string(first.ValueI) + suffix;
        case TReadAs::raFloat:
            return FloatToText(first.ValueF(), DefaultFormatSettings()) + suffix;
        case TReadAs::raHexBytes:
            return HexBytes(msg);
        case TReadAs::raString:
        case TReadAs::raNone:
            break;
    }
    return MessageDisplayText(DeviceText(msg));
}

}  // namespace

std::string ReadOid(TRunner& aRunner, const TReadHooks& aHooks, const std::string& aOid) {
    const TRunnerSettings& settings = aRunner.Settings();
    THalPropertyMap& data = aRunner.Data();
    PrepareRead(data, settings, aOid);
    auto check = std::make_unique<TQorCheckSNMPCustom>();
    if (settings.ipv6) {
        data[kKeyIpVersion].SetAsInteger(1);
    }
    ApplyLocalIpChoice(*check, settings.localIp);
    auto message = std::make_unique<TQorCheckResultMessage>();
    RunCheck(aRunner, aHooks, *check, *message);

    const std::int64_t datatype = data[kKeyDataType].AsInteger();
    if (datatype < 0 || datatype > 255) {
        throw std::out_of_range("Range check error: data type " + std::to_string(datatype));
    }
    aRunner.info("SNMP Datatype: " +
                 TSNMPObject::SnmpDatatypeToString(static_cast<std::uint8_t>(datatype)));
    if (data.Exists(kKeyUptimeNote)) {
        aRunner.info(data[kKeyUptimeNote].AsString());
        data.Delete(kKeyUptimeNote);
    }

    if (ReadFailed(*message)) {
        aRunner.NoteFailedRead(FailureCode(*message));
        aRunner.Host().Record(
            FailedReadRecord(aOid, ErrorNumber(*message), MessageDisplayText(message->FMsg)));
        // The record holds the error number, not a value: whatever "Read As:" asks for, the
        // failure is shown as the failure it is.
        return MessageDisplayText(message->FMsg);
    }
    aRunner.Host().Record(
        ValueRecord(aOid, static_cast<std::uint8_t>(datatype),
                    data.Exists(kKeyLastValue) ? data[kKeyLastValue].AsString() : std::string()));
    return ValueText(settings.readAs, *message);
}

}  // namespace snmpwex
