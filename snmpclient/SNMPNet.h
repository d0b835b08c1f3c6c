// The SNMP client over the wrapper library: every request attempt takes a Net-SNMP library
// instance from the wrapper's pool, opens one session on it, sends one PDU, decodes the
// answer into the request's TOIDValue objects, closes the session and gives the instance back.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "snmpclient/SNMPObject.h"
#include "snmpclient/SessionRecord.h"

struct snmp_pdu;

namespace snmpwex {

class TSessionReadAhead;
struct TOpenedSession;

class TSNMPNet : public TSNMPObject {
  public:
    TSNMPNet();
    ~TSNMPNet() override;

    std::int32_t DoRequestText(std::string& aOid, std::string& aValue, bool aSigned,
                               std::uint8_t aPduType) override;
    std::int32_t DoRequestValue(TOIDValue& aValue, std::uint8_t aPduType, bool aSigned) override;
    // At most two attempts; the second (SNMPv3 only, after a failed first) runs on a reloaded
    // library instance. Throws std::out_of_range for a negative SecurityId.
    std::int32_t DoRequest(TOIDValueList& aList, std::uint8_t aPduType, bool aSigned,
                           std::int32_t aMaxRepetitions, std::int32_t aNonRepeaters) override;

    // Reads the configuration for a device address from a settings map. Any error while
    // reading (no integer, beyond 32 bits, time-out overflow) is raised as TQorSNMPException
    // with the error's message.
    void DoConfig(const THalIP& ip, THalPropertyMap& ConfigData) override;
    static void SetConfigValues(TSNMPNet& aNet, const THalIP& ip, THalPropertyMap& ConfigData);
    // "timeout: " and the "timeout" setting when the map holds that key; empty otherwise.
    static std::string GetDebugDesc(TSNMPNet& aNet, THalPropertyMap& aConfigData);

  private:
    struct TAttemptOutcome;
    struct TRequest;
    class TAttempt;  // the steps of one attempt and what they share
    TAttemptOutcome RunAttempt(int aAttempt, const TRequest& aRequest);
    // Takes a response PDU into the list's values; returns the request result.
    // aAskedOids: the dotted OIDs the request named, one per value (a GET's answer must name
    // them).
    std::int32_t ProcessResponse(const snmp_pdu* aResponse, TOIDValueList& aList,
                                 const std::vector<std::string>& aAskedOids, std::uint8_t aPduType,
                                 bool aSigned, const std::string& aLogPrefix);

    // Read-ahead: a request that repeats the session record of the one before (a walk) has
    // the sessions of the next requests opened on a helper thread while it waits for its answer.
    // Only first attempts of v1 and v2c without packet log or trace take part: their sessions
    // share library instance 0 and carry nothing from one request to the next.
    std::optional<TSessionRecord> ReadAheadRecord(int aAttempt, bool aLogging) const;
    // A session opened ahead for aRecord; those opened for another record are closed.
    std::optional<TOpenedSession> TakeSessionOpenedAhead(
        const std::optional<TSessionRecord>& aRecord);
    // Has sessions kept ready for the next requests when this request repeats the last record;
    // true when this request's session is then closed on the helper thread.
    bool StartReadAhead(const std::optional<TSessionRecord>& aRecord, bool aTookAhead);

    std::unique_ptr<TSessionReadAhead> FReadAhead;
    std::optional<TSessionRecord> FAheadRecord;  // what the sessions opened ahead are opened for
    std::optional<TSessionRecord> FLastRecord;   // the read-ahead record of the last request
};

}  // namespace snmpwex
