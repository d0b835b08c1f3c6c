// Where a walk's variables come from: one GET-NEXT request per variable, or GETBULK answers of
// many. The walk (Walk.h) shows the variables and decides where the walk ends; a source
// only hands them out in the order the agent answered them, so both give the same lines.
#pragma once

#include <cstdint>
#include <string>

#include "snmpclient/OIDValueList.h"

namespace snmpwex {

class TSNMPObject;

// One variable of a walk as it is shown.
struct TWalkVariable {
    std::string oid;
    std::string value;      // the value's text
    std::uint8_t type = 0;  // ASN.1 type of the answer
};

class TWalkSource {
  public:
    virtual ~TWalkSource() = default;
    // The variable after the one handed out last (after the root at first) and its result
    // code: 0, the code of a failed request, or the variable's own code. The end of the MIB
    // view is the OID kSNMPLastOidOfMibTree with code 0. The client's sanity check raises
    // TQorSNMPException for an answer that repeats the OID before it.
    virtual std::int32_t Next(TWalkVariable& aVariable) = 0;
};

// One GET-NEXT request per variable.
class TGetNextWalkSource final : public TWalkSource {
  public:
    TGetNextWalkSource(TSNMPObject& aNet, std::string aRoot);
    std::int32_t Next(TWalkVariable& aVariable) override;

  private:
    TSNMPObject& FNet;
    std::string FCurrent;
};

// GETBULK requests (no non-repeaters) for up to a number of variables each; the next request
// starts after the last variable of the answer before. An agent that answers tooBig is asked
// again for half as many variables, down to one; the smaller number stays for the rest of the
// walk.
class TGetBulkWalkSource final : public TWalkSource {
  public:
    // aRepetitions below 1 asks for one variable per request.
    TGetBulkWalkSource(TSNMPObject& aNet, std::string aRoot, std::int32_t aRepetitions);
    std::int32_t Next(TWalkVariable& aVariable) override;

    // Whether the client's configured version can carry a GETBULK (v2c and v3).
    static bool Possible(const TSNMPObject& aNet);
    // The max-repetitions the next request asks for.
    std::int32_t Repetitions() const { return FRepetitions; }

  private:
    // Fills FAnswers with the answer to a request after FCurrent. The code of a request that
    // brought no variable; 0 otherwise.
    std::int32_t Request();

    TSNMPObject& FNet;
    std::string FCurrent;
    std::int32_t FRepetitions;
    TOIDValueList FAnswers;
    int FNext = 0;
};

}  // namespace snmpwex
