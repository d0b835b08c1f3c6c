// Single SNMPv3 exchanges that tell what went wrong, for diagnosing a device's SNMPv3 set-up:
// an engine discovery that keeps the engine's ID, boots and time, and a GET that hands back the
// report an agent answered with (its counter's OID and value) instead of only an error number.
//
// Every exchange takes a library instance of its own credential set's security id from the
// wrapper's pool, as any request does, and gives it back afterwards: the user and keys Net-SNMP
// keeps for one credential set never serve another, so a try with a wrong setting cannot spoil
// a later try with the right one. Once the engine is known, the answer is awaited here in short
// slices, so a stop request ends the wait at once; the discovery itself waits inside the library
// (at most one time-out).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "snmpclient/SNMPConfig.h"

namespace snmpwex {

struct TV3Engine {
    // The engine answered and told its ID.
    bool Answered = false;
    // Nothing came back within the time-out.
    bool TimedOut = false;
    std::vector<std::uint8_t> EngineId;
    // The engine's boots and seconds since then, as its discovery answer gave them.
    std::optional<std::uint32_t> Boots;
    std::optional<std::uint32_t> Time;
    // Why there is no engine: the library's error number and text (a time-out included).
    std::int32_t Error = 0;
    std::string ErrorText;
};

enum class TV3ExchangeKind {
    ekAnswer,   // a response PDU (with or without an error status)
    ekReport,   // a report PDU
    ekTimeout,  // nothing within the time-out
    ekStopped,  // the stop request ended the wait
    ekFailed,   // no request left: no instance, no key, the session did not open
};

struct TV3Exchange {
    TV3ExchangeKind Kind = TV3ExchangeKind::ekFailed;
    // ekAnswer: the error status, and the first variable's type and value (for integer types).
    std::int32_t ErrorStatus = 0;
    std::uint8_t ValueType = 0;
    std::int64_t IntegerValue = 0;
    // ekReport: the counter the report carries.
    std::string ReportOid;
    std::uint64_t ReportCounter = 0;
    // ekFailed, ekTimeout during the session's open: the library's error number and text.
    std::int32_t Error = 0;
    std::string ErrorText;
    // Milliseconds from sending to the outcome.
    double ElapsedMs = 0;
};

class TV3Probe {
  public:
    // aStopRequested is asked while an answer is awaited; true ends the wait.
    explicit TV3Probe(std::function<bool()> aStopRequested);

    // An engine discovery towards the configuration's host and port (user and pass phrases
    // are not used), waiting up to its time-out.
    TV3Engine Discover(const TSNMPConfig& aConfig) const;
    // One GET of aOid with the configuration's user, security level (from the pass phrases),
    // algorithms and context, towards the engine Discover found (aEngineId).
    TV3Exchange Get(const TSNMPConfig& aConfig, const std::string& aOid,
                    const std::vector<std::uint8_t>& aEngineId) const;

    struct TWaitState;

  private:
    // One GET; aEngine, when given, receives the engine the session discovered.
    TV3Exchange Exchange(const TSNMPConfig& aConfig, const std::string& aOid,
                         const std::vector<std::uint8_t>& aEngineId, TV3Engine* aEngine) const;
    bool Send(std::int32_t aIndex, void* aHandle, const std::string& aOid,
              TV3Exchange& aFailed) const;
    // Reads what arrives until the answer, the time-out (microseconds) or the stop request.
    void Await(std::int32_t aIndex, void* aHandle, std::int32_t aTimeout, TWaitState& aState) const;
    static void TakeEngine(std::int32_t aIndex, const std::vector<std::uint8_t>& aEngineId,
                           TV3Engine& aEngine);

    std::function<bool()> FStopRequested;
};

// The name of the usmStats counter a report names ("usmStatsWrongDigests"); the dotted OID for
// any other.
std::string ReportCounterName(const std::string& aOid);

}  // namespace snmpwex
