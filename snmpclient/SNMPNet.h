// The SNMP client over the wrapper library: every request attempt takes a Net-SNMP library
// instance from the wrapper's pool, opens one session on it, sends one PDU, decodes the
// answer into the request's TOIDValue objects, closes the session and gives the instance back.
// A client told to keep its session (a walk) sends all its requests on one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "snmpclient/SNMPObject.h"

struct snmp_pdu;

namespace snmpwex {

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

    // With aKeep, the session of a request that the agent answered stays open (with its library
    // instance) for the next request, which goes out on it when the settings are still the
    // same: a walk pays for a session's set-up once instead of per variable. The packets are
    // those of fresh sessions; only their source port stays. A failed attempt (no answer,
    // a local error), a retry, a reload, a trace handler or a packet log closes the kept
    // session and the requests open their own as without aKeep. Switching it off, or the
    // client going, closes the kept session.
    void KeepSession(bool aKeep);
    // Whether a session is being kept open now; for tests.
    bool HoldsKeptSession() const { return FKept != nullptr; }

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

    class TKeptSession;
    // Whether this attempt may go out on a kept session and leave its own one kept.
    bool MayKeepSession(int aAttempt, bool aLogging) const;
    // The kept session when it was opened with the settings in force; else closes it.
    std::unique_ptr<TKeptSession> TakeKeptSession(bool aMayKeep);

    bool FKeepSession = false;
    std::unique_ptr<TKeptSession> FKept;
};

}  // namespace snmpwex
