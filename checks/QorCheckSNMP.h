// The SNMP single checks: TQorCheckSNMP prepares an SNMP client for every SNMP check, and
// TQorCheckSNMPCustom reads one OID as one measurement (value conversion, change report and
// device restart detection through sysUpTime).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/QorCheck.h"
#include "snmpclient/SNMPNet.h"

namespace snmpwex {

class TOIDValueList;

// sysUpTime.0, read after every measurement to see whether the device restarted.
inline constexpr const char* kSysUpTimeOid = "1.3.6.1.2.1.1.3.0";

// Failed uptime reads after which the restart check stops asking.
inline constexpr std::int64_t kMaxUptimeFailures = 5;

// Resolves the bracketed variables of a sensor name; answers the resolved name.
using TSensorNameResolver = std::function<std::string(
    const std::string& aName, THalPropertyMap& Data, TSNMPObject& aSNMPObject,
    const TOIDValueList* valueDict, const std::string& suffix)>;

class TQorCheckSNMP : public TQorCheck {
  public:
    TQorCheckSNMP();
    TQorCheckSNMP(std::uint32_t aOriginalRequestId, std::shared_ptr<IHalLogger> aLogIntf);
    ~TQorCheckSNMP() override;

    std::unique_ptr<TQorCheck> Create() const override;
    // The SNMP base work: the base work of every check, then a cleared option list and, with
    // the trace switch on, the trace file setting "logfile". Any failure is raised as
    // TQorSNMPException with the same text.
    void Work(THalPropertyMap& Data, TQorCheckResultMessage& ResultMsg) override;
    // Nothing calls it; an SNMP check never asks for more time.
    bool DoTimeout() override;

    // The client's local source addresses.
    const std::string& LocalIp() const { return FSNMPObject->GetLocalIp(); }
    void SetLocalIp(const std::string& aValue) { FSNMPObject->SetLocalIp(aValue); }
    const std::string& LocalIpV6() const { return FSNMPObject->GetLocalIpV6(); }
    void SetLocalIpV6(const std::string& aValue) { FSNMPObject->SetLocalIpV6(aValue); }

    TSNMPNet& SNMPObject() { return *FSNMPObject; }

    using TQorCheck::DoLog;
    // Writes through the check's logger in the sensor context (nothing without a logger).
    void DoLog(const std::string& aText, THalLogLevel aLevel);

    // One GET of aOid with its value text read as a 64-bit integer: aDefault when the text is
    // no integer (a failed read leaves "#N..."), 0 when the request raises.
    std::int64_t ReadInt64(const std::string& aOid, std::int64_t aDefault);
    // sysUpTime.0 in hundredths of a second: 0 when the read fails, -1 with aNote saying why
    // when the device answers with something that is no TimeTicks value.
    std::int64_t ReadUptime(std::string& aNote);
    // Reads the device uptime when aUptime is negative (unknown) and fewer than
    // kMaxUptimeFailures reads failed in a row ("uptimecount"); answers whether the uptime
    // went back since "lastuptime", which then receives aUptime. An uptime that is no TimeTicks
    // value skips the comparison and leaves its note in "uptimenote".
    bool CheckUptime(THalPropertyMap& Data, std::int64_t& aUptime);

    // The row index (the OID arcs after aColumnOid) of the first cell of the column whose
    // value, without blanks, equals aValue without blanks. A remembered index in the
    // setting "index" is tried first with one GET; a found index is remembered there.
    // Raises TQorSNMPException: "#N<result>" for a failed read, and when no cell matches
    // "Could not find data for <value>" (aNotFoundErrorCode -1) or
    // "@#O<code>[<value>]" with aNotFoundErrorCode as error code.
    virtual std::string FindIndexByValue(const std::string& aColumnOid, const std::string& aValue,
                                         THalPropertyMap& Data, std::int32_t aNotFoundErrorCode);
    // After a measurement of a framework sensor: updates the sensor name and, when the client
    // holds options, appends them to the sensor log (SensorLog) under the suffix ".Data".
    virtual void PostWork(THalPropertyMap& Data, TQorCheckResultMessage& ResultMsg,
                          const TOIDValueList* valueDict, const std::string& suffix);
    // When the setting "name" holds "]": resolves its variables with the name resolver and
    // stores a changed name with StoreValuePersistent. Without a resolver nothing changes.
    virtual void updateSensorName(THalPropertyMap& Data, TSNMPObject& aSNMPObject,
                                  const TOIDValueList* valueDict, const std::string& suffix);
    void UpdateCoreServerDataValue(const std::string& aKey, const std::string& aValue,
                                   THalPropertyMap& Data);

    void SetSensorNameResolver(TSensorNameResolver aResolver) {
        FNameResolver = std::move(aResolver);
    }
    // Lines that PostWork appended, each file suffix noted in SensorLogSuffix.
    THalSensorLog& SensorLog() { return FSensorLog; }
    const std::string& SensorLogSuffix() const { return FSensorLogSuffix; }

  protected:
    std::unique_ptr<TSNMPNet> FSNMPObject;
    TSensorNameResolver FNameResolver;
    THalSensorLog FSensorLog;
    std::string FSensorLogSuffix;
};

class TQorCheckSNMPCustom : public TQorCheckSNMP {
  public:
    using TQorCheckSNMP::TQorCheckSNMP;

    std::unique_ptr<TQorCheck> Create() const override;
    // One measurement of the OID in "oid". Failures of the read become error results; only
    // failures of the base work and an uptime beyond 32 bits leave as exceptions.
    void Work(THalPropertyMap& Data, TQorCheckResultMessage& ResultMsg) override;

  protected:
    // Turns an exception of the read into the error result.
    void ReportReadFailure(const std::exception& E, TQorCheckResultMessage& ResultMsg,
                           THalPropertyMap& Data);
};

// The message text of a read that failed with aResult, whose value was left as aValueText:
// the value's own "#N" code with its description when it carries one ("#N-2006 text"), the
// result code with the library's description for the library's own failures, else the bare
// result code ("#N222"). Never a text built from a value and a status.
std::string FailedReadMessage(const std::string& aValueText, std::int32_t aResult);

// Conversions of a value text as the custom check applies them (exposed for reuse and
// tests). Both raise TQorException with a "not a valid" text for anything else.
// A decimal 64-bit integer with an optional sign; blanks around it are allowed.
std::int64_t SnmpTextToInt64(const std::string& aText);
// A floating-point number with "." as decimal separator, whatever the locale.
double SnmpTextToFloat(const std::string& aText);
// Keeps only "+", "-", "." and the digits 0 to 9.
std::string SnmpFloatCharsOnly(const std::string& aText);

}  // namespace snmpwex
