// Where a walk's variables come from: one GET-NEXT request per variable, or GETBULK answers of
// many. The walk (Walk.h) shows the variables and decides where the walk ends; a source
// only hands them out in the order the agent answered them, so both give the same lines.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
// starts after the last variable of the answer before. An agent that answers tooBig, or does not
// answer at all (many devices drop an answer that grew too large), is asked again at once for
// half as many variables, down to one; the smaller number stays for the rest of the walk. A
// GETBULK for one variable that gets no answer either hands the rest of the walk to GET-NEXT
// requests, with one notice; each request of the walk starts after the variable handed out
// last, so none is skipped or handed out twice.
class TGetBulkWalkSource final : public TWalkSource {
  public:
    using TNotice = std::function<void(const std::string&)>;

    // aRepetitions below 1 asks for one variable per request. aNotice receives the line that
    // says the walk goes on with GET-NEXT.
    TGetBulkWalkSource(TSNMPObject& aNet, std::string aRoot, std::int32_t aRepetitions,
                       TNotice aNotice);
    ~TGetBulkWalkSource() override;
    std::int32_t Next(TWalkVariable& aVariable) override;

    // Whether the client's configured version can carry a GETBULK (v2c and v3).
    static bool Possible(const TSNMPObject& aNet);
    // The max-repetitions the next request asks for.
    std::int32_t Repetitions() const { return FRepetitions; }

  private:
    // Fills FAnswers with the answer to a request after FCurrent. The code of a request that
    // brought no variable; 0 otherwise. Falls back to GET-NEXT when GETBULK gets no answer.
    std::int32_t Request();
    // One GETBULK after FCurrent, tried once: a time-out is answered with fewer repetitions,
    // not with the same request again.
    std::int32_t RequestOnce();

    TSNMPObject& FNet;
    std::string FCurrent;
    std::int32_t FRepetitions;
    TNotice FNotice;
    TOIDValueList FAnswers;
    int FNext = 0;
    std::unique_ptr<TGetNextWalkSource> FGetNext;  // the rest of the walk after the fallback
};

}  // namespace snmpwex
