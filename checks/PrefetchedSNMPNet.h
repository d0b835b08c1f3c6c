// An SNMP client that reads whole table columns ahead with GETBULK and then answers GET and
// GET-NEXT of single variables in them from what it read, so that code written as one request
// per variable (the interface scan) costs a few large requests instead of thousands of small
// ones. Everything else, and every variable it did not read ahead, goes to the device as
// usual: the answers are the device's either way.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "snmpclient/SNMPNet.h"

namespace snmpwex {

class TOIDValue;

class TPrefetchedSNMPNet : public TSNMPNet {
  public:
    TPrefetchedSNMPNet();
    ~TPrefetchedSNMPNet() override;

    // Walks each subtree with GETBULK requests of aRepetitions variables and keeps the answers.
    // A subtree whose walk did not reach its end (a failed request, SNMP v1, which has no
    // GETBULK) answers GET-NEXT from the device; what was read of it still answers GET.
    // Returns the number of variables kept.
    std::size_t Prefetch(const std::vector<std::string>& aSubtrees, std::int32_t aRepetitions);
    // Forgets what was read ahead.
    void ClearPrefetched();
    // GET and GET-NEXT requests answered from what was read ahead.
    std::size_t PrefetchedAnswers() const { return FAnswered; }

    std::int32_t DoRequest(TOIDValueList& aList, std::uint8_t aPduType, bool aSigned,
                           std::int32_t aMaxRepetitions, std::int32_t aNonRepeaters) override;

  private:
    using TArcs = std::vector<std::uint32_t>;
    // False when the walk of the subtree ended early.
    bool PrefetchSubtree(const std::string& aRoot, std::int32_t aRepetitions);
    // The kept variable of aOid, or after aOid within a completely read subtree; nullptr when
    // the device must be asked.
    const TOIDValue* Kept(const std::string& aOid) const;
    const TOIDValue* KeptAfter(const std::string& aOid) const;

    std::map<TArcs, std::unique_ptr<TOIDValue>> FKept;
    // Roots of the subtrees read to their end.
    std::vector<TArcs> FComplete;
    bool FPrefetching = false;
    std::size_t FAnswered = 0;
};

}  // namespace snmpwex
